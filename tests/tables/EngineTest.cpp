// The engine brought up through the Tarvex layer over the build's Components folder, which
// holds Bandshape beside our other plug-in files: xine looks at the file and passes it by,
// our other plug-ins still serve, and no component named Bandshape is offered anywhere.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/Tarvex.h"

namespace {

// The layer's bring-up with xine's headless outputs, keeping what xine says while it scans
// the plug-in folders.
struct ScannedEngine {
    TarvexEngine *engine = nullptr;
    TarvexVideoPort *video = nullptr;
    TarvexAudioPort *audio = nullptr;
    std::string scan;

    ScannedEngine()
    {
        // Both variables are set before the engine is created and initialised. The component
        // folder is the build's Components folder, the one that holds Bandshape.so.
        setenv(TARVEX_COMPONENT_FOLDER_VARIABLE, LYR_COMPONENTS_DIR, 1);
        setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "none", 1);
        engine = TarvexCreate();
        // Verbosity is raised to LOG only while TarvexInitialize runs, so the scan's messages
        // reach the captured standard output kept in `scan`. It is set back to NONE afterwards.
        xine_engine_set_param(engine, XINE_ENGINE_PARAM_VERBOSITY, XINE_VERBOSITY_LOG);
        ::testing::internal::CaptureStdout();
        TarvexInitialize(engine);
        scan = ::testing::internal::GetCapturedStdout();
        xine_engine_set_param(engine, XINE_ENGINE_PARAM_VERBOSITY, XINE_VERBOSITY_NONE);
        // Either port may come back null. TablesEngine::SetUp checks all three pointers before any
        // test uses them.
        video = TarvexVideoOpen(engine, "none", XINE_VISUAL_TYPE_NONE, nullptr);
        audio = TarvexAudioOpen(engine, "WindowsAudioOutputNew", nullptr);
    }
    ~ScannedEngine()
    {
        // Each port is closed only if it opened, and both are closed before the engine is
        // destroyed.
        if (audio)
            TarvexAudioClose(engine, audio);
        if (video)
            TarvexVideoClose(engine, video);
        TarvexDestroy(engine);
    }
};

class TablesEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // One engine serves the whole suite, so the scan text is captured once and every test
        // reads the same state.
        s_engine = new ScannedEngine();
    }
    static void TearDownTestSuite()
    {
        delete s_engine;
        s_engine = nullptr;
    }
    void SetUp() override
    {
        // Every test stops here if any step of the bring-up answered null.
        ASSERT_TRUE(s_engine->engine && s_engine->video && s_engine->audio);
    }
    static ScannedEngine *s_engine;
};

ScannedEngine *TablesEngine::s_engine = nullptr;

// Takes a null-terminated list and makes an exact, case-sensitive match. A null list contains
// nothing.
bool contains(const char *const *names, const char *wanted)
{
    for (; names && *names; ++names)
        if (std::strcmp(*names, wanted) == 0)
            return true;
    return false;
}

// Looks for a case-insensitive substring, so "bandshape_post" would count as well.
bool mentionsBandshape(const char *const *names)
{
    for (; names && *names; ++names)
        if (strcasestr(*names, "Bandshape"))
            return true;
    return false;
}

TEST_F(TablesEngine, XineOpensTheFileAndPassesItBy)
{
    const std::string file = std::string(LYR_COMPONENTS_DIR) + "/Bandshape.so";
    const std::string skipped = "can't get plugin info from " + file;
    // The scan must report the file as skipped, and separately give the loader's message naming
    // xine_plugin_info as undefined. On failure the first check prints the whole scan.
    EXPECT_NE(s_engine->scan.find(skipped), std::string::npos) << s_engine->scan;
    EXPECT_NE(s_engine->scan.find(file + ": undefined symbol: xine_plugin_info"),
              std::string::npos);
}

TEST_F(TablesEngine, NothingNamedBandshapeIsOffered)
{
    TarvexEngine *engine = s_engine->engine;
    // The eight lists cover every kind of plug-in the engine enumerates.
    const char *const *lists[] = {
        xine_list_audio_output_plugins(engine),  xine_list_video_output_plugins(engine),
        xine_list_input_plugins(engine),         xine_list_demuxer_plugins(engine),
        xine_list_audio_decoder_plugins(engine), xine_list_video_decoder_plugins(engine),
        xine_list_spu_plugins(engine),           xine_list_post_plugins(engine),
    };
    for (const char *const *list : lists)
        EXPECT_FALSE(mentionsBandshape(list));
    // The target arrays end with nullptr, as the processor lookup takes them.
    TarvexAudioPort *audioTargets[] = {s_engine->audio, nullptr};
    TarvexVideoPort *videoTargets[] = {s_engine->video, nullptr};
    // Both ways of reaching a component by name, as a processor and as an audio output, must
    // answer null.
    EXPECT_EQ(TarvexGetProcessor(engine, "Bandshape", 0, audioTargets, videoTargets, nullptr),
              nullptr);
    EXPECT_EQ(TarvexAudioOpen(engine, "Bandshape", nullptr), nullptr);
}

TEST_F(TablesEngine, OurOtherPluginsStillServe)
{
    TarvexEngine *engine = s_engine->engine;
    // Tempovox
    TarvexAudioPort *audioTargets[] = {s_engine->audio, nullptr};
    TarvexVideoPort *videoTargets[] = {s_engine->video, nullptr};
    TarvexAudioOutputData data{};
    TarvexProcessor *p =
        TarvexGetProcessor(engine, "QVAudioProcessing", 0, audioTargets, videoTargets, &data);
    EXPECT_NE(p, nullptr);
    // The processor is removed so the shared engine carries nothing into the next test.
    if (p)
        TarvexRemoveProcessor(engine, p);
    // Scaleview
    EXPECT_TRUE(contains(xine_list_video_output_plugins(engine), "WindowsVistaScaleview"));
    // Discwalk
    TarvexInstance *instance = TarvexCreateInstance(engine, s_engine->audio, s_engine->video);
    ASSERT_NE(instance, nullptr);
    const std::string mrl = std::string("dvd:/") + LYR_SAMPLE_DISC;
    // A nonzero answer means the DVD MRL, "dvd:/" followed by the sample disc's path, was opened.
    EXPECT_NE(TarvexOpenInstance(instance, mrl.c_str()), 0);
    // This is an ASSERT and not an EXPECT because the next line dereferences input_plugin.
    ASSERT_NE(instance->input_plugin, nullptr);
    EXPECT_STREQ(instance->input_plugin->input_class->description, "DVD Unit");
    TarvexCloseInstance(instance);
    TarvexDestroyInstance(instance);
}

} // namespace
