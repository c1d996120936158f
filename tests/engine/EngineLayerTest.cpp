// The engine layer over xine-lib: our plug-in folder is searched first and our
// inputs win over xine's own; the stand-ins for the engine build's components.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../support/HeadlessEngine.h"
#include "engine/TarvexParameters.h"

namespace {

const std::string kTestComponents = TEST_COMPONENTS_DIR;

TEST(EngineLayer, OurInputWinsOverXinesOwn)
{
    HeadlessEngine e(kTestComponents);
    ASSERT_TRUE(e.engine && e.video && e.audio && e.instance);
    const std::string mrl = std::string("dvd:/") + LYR_SAMPLE_VOB;
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    const char *marker = TarvexPGetMetaDescription(e.instance, TarvexMetaDiscName);
    ASSERT_NE(marker, nullptr);
    EXPECT_STREQ(marker, "served-by-test-input");
}

TEST(EngineLayer, WithoutOurFolderXinesInputServes)
{
    HeadlessEngine e("");
    ASSERT_TRUE(e.instance);
    // xine's own DVD input plays a disc folder (a plain file it refuses).
    const std::string mrl = std::string("dvd:/") + LYR_SAMPLE_DISC;
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    ASSERT_NE(e.instance->input_plugin, nullptr);
    EXPECT_STREQ(e.instance->input_plugin->input_class->identifier, "DVD");
    EXPECT_STREQ(e.instance->input_plugin->input_class->description, "DVD Navigator");
}

TEST(EngineLayer, PositionAndDurationInMilliseconds)
{
    HeadlessEngine e(kTestComponents);
    ASSERT_NE(TarvexOpenInstance(e.instance, LYR_SAMPLE_VOB), 0);
    int length = 0;
    ASSERT_NE(TarvexGetDuration(e.instance, &length), 0);
    EXPECT_NEAR(length, 4000, 500);
    int position = -1;
    TarvexGetPosition(e.instance, &position);
    EXPECT_GE(position, 0);
}

TEST(EngineLayer, KeyResetAfterStartIsAcceptedAndIgnored)
{
    HeadlessEngine e(kTestComponents);
    // A value other than the 0 the layer answers, so a layer that kept it would show it.
    TarvexSetValueForKey(e.instance, TarvexKeyResetAfterStart, 1);
    EXPECT_EQ(TarvexGetValueForKey(e.instance, TarvexKeyResetAfterStart), 0);
}

std::vector<std::string> parameterNames(const TarvexParameterDescriptor *d)
{
    std::vector<std::string> names;
    for (const TarvexParameter *row = d->parameter; row->type != TarvexParamTypeEnd; ++row)
        names.push_back(row->name);
    return names;
}

TEST(EngineLayer, FieldmendPresentsTvtimeUnderThePlayersNames)
{
    HeadlessEngine e(kTestComponents);
    TarvexAudioPort *audioTargets[] = {e.audio, nullptr};
    TarvexVideoPort *videoTargets[] = {e.video, nullptr};
    int extra = 0;
    TarvexProcessor *p =
        TarvexGetProcessor(e.engine, "Fieldmend", 0, audioTargets, videoTargets, &extra);
    ASSERT_NE(p, nullptr);

    TarvexProcessorInput *in = TarvexProcessorGetInput(p, "parameters");
    ASSERT_NE(in, nullptr);
    ASSERT_EQ(in->type, TarvexProcessorDataParameters);
    auto *api = static_cast<TarvexParameterApi *>(in->data);
    const TarvexParameterDescriptor *d = api->get_param_descr();
    const std::vector<std::string> names = parameterNames(d);
    for (const char *wanted :
         {"type", "active", "pd", "frm", "reduceFrameRate", "pff", "cf", "NoImgConv"})
        EXPECT_NE(std::find(names.begin(), names.end(), wanted), names.end()) << wanted;

    // Set "active" through the renamed rows, as the player does, and read it back.
    std::vector<char> block(d->struct_size);
    ASSERT_TRUE(api->get_parameters(TarvexProcessorSelf(p), block.data()));
    for (int value : {1, 0}) {
        ASSERT_EQ(TarvexWriteParameter(d, block.data(), "active", value), TarvexParameterDone);
        ASSERT_TRUE(api->set_parameters(TarvexProcessorSelf(p), block.data()));
        std::vector<char> back(d->struct_size);
        ASSERT_TRUE(api->get_parameters(TarvexProcessorSelf(p), back.data()));
        int read = -1;
        ASSERT_EQ(TarvexReadParameter(d, back.data(), "active", &read), TarvexParameterDone);
        EXPECT_EQ(read, value);
    }

    // Wired into the instance, then the instance is destroyed first, as the player does.
    const char *const *inputs = TarvexGetInputNameForProcessor(p);
    ASSERT_NE(inputs, nullptr);
    ASSERT_NE(inputs[0], nullptr);
    TarvexConnectProcessor(TarvexGetImageInstance(e.instance),
                           TarvexProcessorGetInput(p, inputs[0]));
    TarvexDestroyInstance(e.instance);
    e.instance = nullptr;
    TarvexRemoveProcessor(e.engine, p);
}

TEST(EngineLayer, AudioOffsetReachesTheInstance)
{
    HeadlessEngine e(kTestComponents);
    int32_t offset = 120;
    TarvexVideoWindowInfo window{};
    window.audioOffset = &offset;
    // Our window record travels with a video port of window kind 7; without a display a
    // window-less output stands in for the player's own.
    setenv(TARVEX_VIDEO_DRIVER_VARIABLE, "none", 1);
    TarvexVideoPort *video =
        TarvexVideoOpen(e.engine, "WindowsVistaScaleview", TarvexWindowKindDirectX, &window);
    unsetenv(TARVEX_VIDEO_DRIVER_VARIABLE);
    ASSERT_NE(video, nullptr);
    TarvexInstance *instance = TarvexCreateInstance(e.engine, e.audio, video);
    ASSERT_NE(instance, nullptr);
    TarvexOpenInstance(instance, LYR_SAMPLE_VOB);
    EXPECT_EQ(TarvexGetValueForKey(instance, TarvexKeyAvOffset), 120 * 90);
    offset = -500;
    TarvexApplyAudioOffset(instance);
    EXPECT_EQ(TarvexGetValueForKey(instance, TarvexKeyAvOffset), -500 * 90);
    TarvexCloseInstance(instance);
    TarvexDestroyInstance(instance);
    TarvexVideoClose(e.engine, video);
}

} // namespace
