// The media controller against a recording stand-in for the engine: what it
// asks the engine for, in which order, and with which values.
#include <gtest/gtest.h>

#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "media/EngineEventAge.h"
#include "FakeTarvex.h"
#include "media/MediaController.h"
#include "media/MediaEngineListener.h"
#include "media/ProcessorHandle.h"

namespace {

// Turns a fatal error into a runtime_error, so a test can catch it and compare its exact text.
void throwingFatal(const char *text)
{
    throw std::runtime_error(text);
}

// The fake engine is one shared object, so each test resets it first. The fatal handler is a
// static setting of MediaController, so TearDown clears it and it does not carry over into other
// suites.
class Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        MediaController::SetFatalErrorHandler(throwingFatal);
    }
    void TearDown() override
    {
        MediaController::SetFatalErrorHandler(nullptr);
    }

    // The surface gets distinct values so the window record test can tell its fields apart. The
    // dispatcher only queues jobs, so a test decides when main-thread work runs and can check what
    // happened before it.
    std::unique_ptr<MediaController> make()
    {
        VideoSurface window;
        window.window = 0x1234;
        window.background = 0x77;
        window.colourKey = 0x10;
        auto c = std::make_unique<MediaController>(window);
        // Queued jobs may reach the controller, so runJobs must be called while the controller
        // still exists.
        c->SetMainThreadDispatcher([this](std::function<void()> job) { jobs.push_back(job); });
        return c;
    }

    void runJobs()
    {
        for (auto &job : jobs)
            job();
        jobs.clear();
    }

    fake::Engine &e()
    {
        return fake::engine();
    }
    // processors.at throws std::out_of_range when no processor with that id is live, for example
    // after CloseAndEject removed it.
    fake::Processor *audio()
    {
        return e().processors.at("QVAudioProcessing");
    }
    fake::Processor *video()
    {
        return e().processors.at("Fieldmend");
    }

    std::vector<std::function<void()>> jobs;
};

// Checks the start-up order: instance before processor lookup, video wiring before the event
// queue, queue before handler. It then checks the defaults: processing on, speed 1.0, type 2, flat
// equaliser, deinterlacer off, no prebuffer, both channels -1.
TEST_F(Controller, BringsUpTheEngineAndWiresBothProcessors)
{
    auto c = make();
    EXPECT_TRUE(e().logged("VideoOpen WindowsVistaScaleview"));
    EXPECT_FALSE(e().logged("VideoOpen WindowsRegularBlitview"));
    EXPECT_TRUE(e().logged("AudioOpen WindowsAudioOutputNew"));
    EXPECT_TRUE(e().logged("Connect audio source -> audio in"));
    EXPECT_TRUE(e().logged("Connect video source -> video"));
    EXPECT_LT(e().indexOf("CreateInstance"), e().indexOf("GetProcessor QVAudioProcessing"));
    EXPECT_LT(e().indexOf("Connect video source"), e().indexOf("CreateEventQueue"));
    EXPECT_LT(e().indexOf("CreateEventQueue"), e().indexOf("CreateEventHandler"));

    EXPECT_EQ(audio()->intValue("iEnableProcessing"), 1);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dTCValue"), 1.0);
    EXPECT_EQ(audio()->intValue("iPvocType"), 2);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dEQPreamp"), 1.0);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dEQValue7"), 1.0);
    EXPECT_EQ(video()->intValue("active"), 0);
    EXPECT_EQ(video()->intValue("frm"), 1);
    EXPECT_EQ(e().keys[TarvexKeyPrebuffer], 0);
    EXPECT_EQ(e().keys[TarvexKeyAudioChannel], -1);
    EXPECT_EQ(e().keys[TarvexKeySubpictureChannel], -1);
    // The window record reaches the output with the audio offset's address.
    EXPECT_EQ(c->VideoWindowInfo().audioOffset, &c->audioOffset);
    EXPECT_EQ(c->VideoWindowInfo().window, 0x1234u);
    EXPECT_EQ(c->VideoWindowInfo().background, 0x77u);
    EXPECT_EQ(c->VideoWindowInfo().colourKey, 0x10u);
    EXPECT_EQ(c->VideoWindowInfo().fullScreen, 0);
    // The full-screen flag shows up in the record VideoWindowInfo returns, going from 0 to 1.
    c->SetFullScreen(true);
    EXPECT_EQ(c->VideoWindowInfo().fullScreen, 1);
}

// With only the scaling output failing, the regular blit output is opened instead and a video port
// still exists.
TEST_F(Controller, FallsBackToTheRegularVideoOutput)
{
    e().failingVideoOutputs = {"WindowsVistaScaleview"};
    auto c = make();
    EXPECT_TRUE(e().logged("VideoOpen WindowsRegularBlitview"));
    EXPECT_NE(c->VideoPort(), nullptr);
}

// One failure setup and the exact fatal message it must produce.
struct MissingCase {
    std::set<std::string> videoFails;
    bool audioFails;
    std::set<std::string> processorsMissing;
    const char *message;
};

class MissingComponents : public Controller, public ::testing::WithParamInterface<MissingCase> {};

TEST_P(MissingComponents, AreFatal)
{
    const MissingCase &m = GetParam();
    e().failingVideoOutputs = m.videoFails;
    e().audioFails = m.audioFails;
    e().missingProcessors = m.processorsMissing;
    // make() must throw. Reaching FAIL means the controller was built without reporting the
    // missing part.
    try {
        make();
        FAIL() << "no fatal error";
    } catch (const std::runtime_error &error) {
        EXPECT_STREQ(error.what(), m.message);
    }
}

// Video is fatal only when both outputs fail, since one failure falls back. Audio output failing
// and each missing processor are fatal on their own.
INSTANTIATE_TEST_SUITE_P(
    Components, MissingComponents,
    ::testing::Values(
        MissingCase{{"WindowsVistaScaleview", "WindowsRegularBlitview"},
                    false,
                    {},
                    "Could not load video out component.\nApplication must quit."},
        MissingCase{{}, true, {}, "Could not load audio out component.\nApplication must quit."},
        MissingCase{{},
                    false,
                    {"QVAudioProcessing"},
                    "Could not load DSP processing component.\nApplication must quit."},
        MissingCase{{},
                    false,
                    {"Fieldmend"},
                    "Could not load the process video component.\nApplication must quit."}));

TEST_F(Controller, VolumeFollowsASquareCurve)
{
    auto c = make();
    c->SetVolume(0.5);
    c->SetVolume(1.0);
    c->SetVolume(0.0);
    EXPECT_EQ(e().writesOf(TarvexKeyVolume), (std::vector<int>{25, 100, 0}));
}

// Choosing type 4 resets speed to 1.0 and pitch to 0, both in the processor and in dTCValue. After
// going back to type 1, a pitch reaches the processor again.
TEST_F(Controller, BypassEngineResetsSpeedAndPitch)
{
    auto c = make();
    c->SetTimeStretch(2.0, false);
    c->SetPitch(-1.5);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dTCValue"), 2.0);
    c->SetPvocType(4);
    EXPECT_EQ(audio()->intValue("iPvocType"), 4);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dTCValue"), 1.0);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dPCValue"), 0.0);
    EXPECT_DOUBLE_EQ(c->dTCValue, 1.0);
    c->SetPvocType(1);
    c->SetPitch(1.0);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dPCValue"), 1.0);
}

TEST_F(Controller, ProcessorSettingsByNameCheckTypeAndAnswer)
{
    // One setting name, whether it is set as an int (1) or a double (2.0), and the answer
    // expected.
    struct Case {
        const char *name;
        bool asInt;
        TarvexParameterResult answer;
    };
    const Case cases[] = {
        {"iQualityFactor", true, TarvexParameterDone},
        {"iEnableEQ", true, TarvexParameterDone}, // a bool row takes an int
        {"dEQPreamp", false, TarvexParameterDone},
        {"dTCValue", true, TarvexParameterWrongType},
        {"iPvocType", false, TarvexParameterWrongType},
        {"readOnlyProbe", true, TarvexParameterReadOnly},
        {"iqualityfactor", true, TarvexParameterUnknown}, // names are case-sensitive
        {"noSuchSetting", false, TarvexParameterUnknown},
    };
    auto c = make();
    for (const Case &k : cases) {
        // Snapshot the exchange count and two values before each call, so a refused set can be
        // shown to leave the processor untouched.
        const int before = audio()->exchanges;
        const double dTC = audio()->doubleValue("dTCValue");
        const int pvoc = audio()->intValue("iPvocType");
        const TarvexParameterResult answer =
            k.asInt ? c->audioProcessor->SetIntParameter(1, k.name)
                    : c->audioProcessor->SetDoubleParameter(2.0, k.name);
        EXPECT_EQ(answer, k.answer) << k.name;
        // A Done answer must mean exactly one set_parameters exchange and the new value stored.
        // Any other answer must mean no exchange at all.
        if (k.answer == TarvexParameterDone) {
            EXPECT_EQ(audio()->exchanges, before + 1) << k.name;
            if (k.asInt)
                EXPECT_EQ(audio()->intValue(k.name), 1) << k.name;
            else
                EXPECT_EQ(audio()->doubleValue(k.name), 2.0) << k.name;
        } else {
            EXPECT_EQ(audio()->exchanges, before) << k.name << " reached the processor";
            EXPECT_EQ(audio()->doubleValue("dTCValue"), dTC) << k.name;
            EXPECT_EQ(audio()->intValue("iPvocType"), pvoc) << k.name;
        }
    }
    // iQualityFactor reads back the 1 written in the loop, and the name list begins with
    // iEnableProcessing.
    EXPECT_EQ(c->audioProcessor->IntParameter("iQualityFactor"), 1);
    EXPECT_EQ(c->audioProcessor->ParameterNames().front(), "iEnableProcessing");
}

TEST_F(Controller, EqualiserBandsGoOneByOne)
{
    auto c = make();
    const double gains[7] = {0.5, 1.5, 2, 3, 4, 5, 6};
    // Seven bands give seven exchanges, one per band. dEQValue1 to dEQValue7 match indices 0 to 6,
    // so dEQValue[1] holds the second gain, 1.5.
    const int before = audio()->exchanges;
    c->SetEQBands(gains);
    EXPECT_EQ(audio()->exchanges, before + 7);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dEQValue1"), 0.5);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dEQValue7"), 6.0);
    EXPECT_DOUBLE_EQ(c->dEQValue[1], 1.5);
}

TEST_F(Controller, EqualiserSwitchAndPreampAreKeptOnlyWhileTheProcessorExists)
{
    auto c = make();
    c->SetEQEnabled(true);
    EXPECT_TRUE(c->iEnableEQ);
    EXPECT_EQ(audio()->intValue("iEnableEQ"), 1);
    c->SetEQPreamp(2.0);
    c->SetEQEnabled(false);
    EXPECT_FALSE(c->iEnableEQ);
    EXPECT_EQ(audio()->intValue("iEnableEQ"), 0);

    // After CloseAndEject there is no processor. The setters then change nothing the controller
    // keeps: iEnableEQ stays false, the preamp stays 2.0, and the bands stay at 1.0.
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    c->CloseAndEject(false);
    ASSERT_EQ(c->audioProcessor, nullptr);
    c->SetEQEnabled(true);
    c->SetEQPreamp(3.0);
    const double gains[7] = {2, 2, 2, 2, 2, 2, 2};
    c->SetEQBands(gains);
    EXPECT_FALSE(c->iEnableEQ);
    EXPECT_DOUBLE_EQ(c->dEQPreamp, 2.0);
    EXPECT_DOUBLE_EQ(c->dEQValue[0], 1.0);

    // The next processor starts from the values kept.
    ASSERT_TRUE(c->Open("/m/b.vob", false));
    // The processor made by the next Open takes the kept switch and preamp values, not the ones
    // set while it was absent.
    EXPECT_EQ(audio()->intValue("iEnableEQ"), 0);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dEQPreamp"), 2.0);
}

// The mode passed to SetDeinterlace, and the type and active values expected on the Fieldmend
// processor.
struct DeinterlaceCase {
    int mode;
    int type;
    int active;
};

class Deinterlace : public Controller, public ::testing::WithParamInterface<DeinterlaceCase> {};

TEST_P(Deinterlace, SetsTheDeinterlacer)
{
    auto c = make();
    c->SetDeinterlace(GetParam().mode);
    EXPECT_EQ(video()->intValue("type"), GetParam().type);
    EXPECT_EQ(video()->intValue("active"), GetParam().active);
}

// Mode 1 gives type 2, and mode 2 gives type 4, both active. Mode 0 and the unlisted mode 7 give
// type 0, inactive.
INSTANTIATE_TEST_SUITE_P(Modes, Deinterlace,
                         ::testing::Values(DeinterlaceCase{0, 0, 0}, DeinterlaceCase{1, 2, 1},
                                           DeinterlaceCase{2, 4, 1}, DeinterlaceCase{7, 0, 0}));

TEST_F(Controller, DeinterlacingWhilePlayingRestartsWhereItStood)
{
    auto c = make();
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    c->Play();
    e().position = 1234;
    // The log is cleared so Stop must be the very first call the change makes, and the restart at
    // 1234 the last.
    e().log.clear();
    c->SetDeinterlace(2);
    EXPECT_EQ(e().indexOf("Stop"), 0);
    EXPECT_EQ(e().log.back(), "Start 1234");
}

// Settings chosen before Open reach the engine. The disc name "MY MOVIE" with serial "1a2b"
// becomes "My_Movie_1a2b". The eject device is the MRL's path without the "dvd:/" prefix and its
// last part. The title text falls back to the MRL.
TEST_F(Controller, OpenRestoresChannelsAndBuildsTheDiscKey)
{
    auto c = make();
    e().meta[TarvexMetaDiscName] = "MY MOVIE";
    e().meta[TarvexMetaDiscSerial] = "1a2b";
    c->SetSeekStyle(1);
    c->SetSubtitleStream(2);
    // Only the key writes Open makes are counted, so EarlyFinishedEvent must be written exactly
    // once, as 0.
    e().keyWrites.clear();
    ASSERT_TRUE(c->Open("dvd://m/VIDEO_TS/1.1", true));
    EXPECT_TRUE(c->isOpen);
    EXPECT_EQ(c->GetDiscName(), "My_Movie_1a2b");
    EXPECT_EQ(e().writesOf(TarvexKeyEarlyFinishedEvent), std::vector<int>{0});
    EXPECT_EQ(e().keys[TarvexKeySubpictureChannel], 2);
    EXPECT_EQ(e().seekStyle, 1);
    EXPECT_EQ(c->EjectDevice(), "/m/VIDEO_TS");
    EXPECT_EQ(c->GetTitleText(), "dvd://m/VIDEO_TS/1.1");
}

TEST_F(Controller, AFailedOpenLeavesTheMediumClosed)
{
    auto c = make();
    e().openSucceeds = false;
    EXPECT_FALSE(c->Open("/m/missing.vob", false));
    EXPECT_FALSE(c->isOpen);
}

// The 307-character path is refused before any Open call is logged. A 255-character one is
// accepted and kept whole in mediaPath.
TEST_F(Controller, AnMrlTooLongIsRefusedNotCut)
{
    auto c = make();
    const std::string longPath = "/m/" + std::string(300, 'x') + ".vob";
    EXPECT_FALSE(c->Open(longPath.c_str(), false));
    EXPECT_EQ(e().indexOf("Open "), -1); // never reaches the engine
    const std::string fits = "/" + std::string(254, 'y');
    EXPECT_TRUE(c->Open(fits.c_str(), false));
    EXPECT_EQ(std::string(c->mediaPath), fits);
}

// Close stops and closes the engine and sets EarlyFinishedEvent to 1. It clears isOpen, the disc
// name and loopStart.
TEST_F(Controller, CloseClearsKeyTitleAndLoopStart)
{
    auto c = make();
    e().meta[TarvexMetaDiscSerial] = "x";
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    c->Play();
    c->loopStart = 500;
    c->Close();
    EXPECT_TRUE(e().logged("Stop"));
    EXPECT_TRUE(e().logged("Close"));
    EXPECT_EQ(e().keys[TarvexKeyEarlyFinishedEvent], 1);
    EXPECT_FALSE(c->isOpen);
    EXPECT_EQ(c->GetDiscName(), "");
    EXPECT_EQ(c->loopStart, 0);
}

TEST_F(Controller, PlayOnADvdStartsAtTheChapterOfTheMrl)
{
    auto c = make();
    ASSERT_TRUE(c->Open("dvd://m/VIDEO_TS/1.3", true));
    // The seek style is set to 1 around the start at time 0 and back to 0 afterwards. A second
    // Play while playing starts nothing more.
    e().seekStyleWrites.clear();
    c->Play();
    EXPECT_EQ(e().seekStyleWrites, (std::vector<int>{1, 0}));
    EXPECT_EQ(e().startTimes, std::vector<int>{0});
    c->Play(); // already playing: nothing more
    EXPECT_EQ(e().startTimes.size(), 1u);
}

TEST_F(Controller, RestartingPlayResendsSpeedAndPitch)
{
    auto c = make();
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    c->Play();
    // Written straight into the field, so only PlayFromTime's own resend can carry 1.5 to the
    // processor.
    c->dTCValue = 1.5; // as the control panel's ramp writes it
    c->PlayFromTime(700, true);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dTCValue"), 1.5);
    EXPECT_EQ(e().startTimes.back(), 700);
}

TEST_F(Controller, CloseAndEjectDestroysThePlayerAndTheNextOpenMakesItAgain)
{
    auto c = make();
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    c->Play();
    e().log.clear();
    // CloseAndEject removes the instance and both processors, in the order checked below.
    c->CloseAndEject(false);
    EXPECT_EQ(c->Instance(), nullptr);
    EXPECT_EQ(c->audioProcessor, nullptr);
    // The queue goes before the instance, and the instance (which unwires the
    // processors) before the processors.
    EXPECT_LT(e().indexOf("DestroyEventQueue"), e().indexOf("DestroyInstance"));
    EXPECT_LT(e().indexOf("DestroyInstance"), e().indexOf("RemoveProcessor QVAudioProcessing"));
    EXPECT_LT(e().indexOf("DestroyInstance"), e().indexOf("RemoveProcessor Fieldmend"));

    // Set while no processor exists, the pitch must still reach the processor the next Open makes.
    // The new instance and its event handler exist before the file is opened.
    c->SetPitch(1.0); // settings survive
    ASSERT_TRUE(c->Open("/m/b.vob", false));
    EXPECT_EQ(e().instancesCreated, 2);
    EXPECT_NE(c->Instance(), nullptr);
    EXPECT_LT(e().indexOf("CreateInstance"), e().indexOf("Open /m/b.vob"));
    EXPECT_LT(e().indexOf("CreateEventHandler"), e().indexOf("Open /m/b.vob"));
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dPCValue"), 1.0);
}

// With nothing open, CloseAndEject keeps the instance.
TEST_F(Controller, CloseAndEjectWithoutAMediumDoesNothing)
{
    auto c = make();
    c->CloseAndEject(true);
    EXPECT_NE(c->Instance(), nullptr);
}

TEST_F(Controller, ShutdownTearsDownInOrder)
{
    {
        auto c = make();
        ASSERT_TRUE(c->Open("/m/a.vob", false));
        e().log.clear();
    }
    const std::vector<std::string> expected = {"Close",
                                               "DestroyEventQueue",
                                               "DestroyInstance",
                                               "RemoveProcessor QVAudioProcessing",
                                               "RemoveProcessor Fieldmend",
                                               "AudioClose",
                                               "VideoClose",
                                               "Destroy"};
    EXPECT_EQ(e().log, expected);
}

TEST_F(Controller, LanguagesOfChannels)
{
    // "deu" is three letters, so it names no language. A channel with no entry gives nullptr, not
    // "Unknown".
    auto c = make();
    e().audioLanguages = {{0, "en"}, {1, "deu"}};
    e().subtitleLanguages = {{0, "iw"}};
    EXPECT_EQ(std::wstring(c->GetAudioLanguageName(0)), L"English");
    EXPECT_EQ(std::wstring(c->GetAudioLanguageName(1)), L"Unknown");
    EXPECT_EQ(c->GetAudioLanguageName(2), nullptr);
    EXPECT_EQ(std::wstring(c->GetSubtitleLanguageName(0)), L"Hebrew");
    EXPECT_EQ(c->GetSubtitleLanguageName(1), nullptr);
}

// The T key's speed change: applied at once, restarting only what plays. A
// paused medium stays paused where it stood.
TEST_F(Controller, ARestartingSpeedChangeRestartsOnlyWhatPlays)
{
    // The engine calls expected from a restarting speed change while playing, and while stopped.
    struct Case {
        const char *what;
        bool playing;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"playing", true, {"Stop", "Start 2200"}},
        {"paused", false, {}},
    };
    for (const Case &k : cases) {
        SCOPED_TRACE(k.what);
        // The loop runs inside one test, so SetUp's reset covers only the first case and each case
        // resets again.
        fake::reset();
        auto c = make();
        ASSERT_TRUE(c->Open("/m/a.vob", false));
        c->Play();
        e().position = 2200;
        if (!k.playing)
            c->StopPlayback();
        e().log.clear();
        c->SetTimeStretch(1.5, true);
        std::vector<std::string> calls;
        // Only Stop and Start entries are kept, so the parameter writes the change also makes do
        // not affect the comparison.
        for (const std::string &entry : e().log)
            if (entry == "Stop" || entry.rfind("Start", 0) == 0)
                calls.push_back(entry);
        EXPECT_EQ(calls, k.calls);
        EXPECT_EQ(e().status, k.playing ? TarvexStatusPlaying : TarvexStatusStopped);
        EXPECT_DOUBLE_EQ(audio()->doubleValue("dTCValue"), 1.5);
    }
}

TEST_F(Controller, AudioTrackChangeRestartsWhereItStood)
{
    auto c = make();
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    c->Play();
    e().position = 2200;
    // Switching audio writes the channel key and restarts at the current position, 2200. A
    // subtitle change writes its key, even -2, with no engine call logged.
    c->SetAudioStream(1);
    EXPECT_EQ(e().keys[TarvexKeyAudioChannel], 1);
    EXPECT_EQ(e().startTimes.back(), 2200);
    e().log.clear();
    c->SetSubtitleStream(-2); // no restart for subtitles
    EXPECT_EQ(e().keys[TarvexKeySubpictureChannel], -2);
    EXPECT_TRUE(e().log.empty());
}

TEST_F(Controller, PostsNavigationEvents)
{
    auto c = make();
    // The event number reaches the engine unchanged.
    c->PostEngineEvent(104);
    EXPECT_EQ(e().postedEvents, std::vector<int>{104});
}

// Events as the engine delivers them.
TarvexEvent event(int type, TarvexInstance *instance, long long secondsFromNow)
{
    TarvexEvent ev{};
    ev.type = type;
    ev.stream = instance;
    // The timestamp is real time plus the offset, because the listener judges an event by how far
    // its time is from now.
    ev.tv.tv_sec = static_cast<time_t>(std::time(nullptr) + secondsFromNow);
    return ev;
}

TEST(EngineEventWindow, ThreeSecondsAwayIsCurrentFourIsNot)
{
    // The window is inclusive: 3 seconds either side is current, 4 is not.
    EXPECT_TRUE(EngineEventIsCurrent(1000, 1000));
    EXPECT_TRUE(EngineEventIsCurrent(1000, 997));
    EXPECT_TRUE(EngineEventIsCurrent(1000, 1003));
    EXPECT_FALSE(EngineEventIsCurrent(1000, 996));
    EXPECT_FALSE(EngineEventIsCurrent(1000, 1004));
}

TEST_F(Controller, TitleTextFromTheEngine)
{
    auto c = make();
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    TarvexTitleEventData title{};
    std::strcpy(title.str, "Main Feature");
    // str_len matches the 12 characters of "Main Feature".
    title.str_len = 12;
    TarvexEvent ev = event(TarvexEventSetTitle, c->Instance(), -1);
    ev.data = &title;
    MediaEngineListener::OnEngineEvent(c.get(), &ev);
    EXPECT_EQ(c->GetTitleText(), "Main Feature");

    // A title 10 seconds old, and one from another instance, are both ignored. After Close the
    // title text falls back to the MRL.
    std::strcpy(title.str, "Stale");
    TarvexEvent stale = event(TarvexEventSetTitle, c->Instance(), -10);
    stale.data = &title;
    MediaEngineListener::OnEngineEvent(c.get(), &stale);
    TarvexEvent other = event(TarvexEventSetTitle, nullptr, 0);
    other.data = &title;
    MediaEngineListener::OnEngineEvent(c.get(), &other);
    EXPECT_EQ(c->GetTitleText(), "Main Feature");

    c->Close();
    EXPECT_EQ(c->GetTitleText(), "/m/a.vob");
}

TEST_F(Controller, ChannelChangeIsNotedForTheWindow)
{
    auto c = make();
    e().keys[TarvexKeySubpictureChannel] = 1;
    e().keys[TarvexKeyAudioChannel] = 2;
    e().info[TarvexInfoMaxSubpictureChannel] = 3;
    // An event 2 seconds ahead is still current. It copies both channel keys and the subpicture
    // count into the controller's fields and raises channelsChanged.
    TarvexEvent ev = event(TarvexEventChannelsChanged, c->Instance(), 2);
    MediaEngineListener::OnEngineEvent(c.get(), &ev);
    EXPECT_TRUE(c->channelsChanged);
    EXPECT_EQ(c->subtitleChannel, 1);
    EXPECT_EQ(c->audioChannel, 2);
    EXPECT_EQ(c->subtitleCount, 3u);
}

// The window must not see the flag and read the channels the event replaces.
TEST_F(Controller, ChannelsAreStoredBeforeTheWindowIsTold)
{
    auto c = make();
    e().keys[TarvexKeySubpictureChannel] = 1;
    e().keys[TarvexKeyAudioChannel] = 2;
    std::vector<bool> flagWhileRead;
    // The flag is recorded at each key read. Both reads must still see false, so the flag is
    // raised only after the new channels are stored.
    e().onKeyRead = [&](int) { flagWhileRead.push_back(c->channelsChanged); };
    TarvexEvent ev = event(TarvexEventChannelsChanged, c->Instance(), 0);
    MediaEngineListener::OnEngineEvent(c.get(), &ev);
    EXPECT_EQ(flagWhileRead, (std::vector<bool>{false, false}));
    EXPECT_TRUE(c->channelsChanged);
}

TEST_F(Controller, AnAudioOffsetReachesTheEngineAsItChanges)
{
    auto c = make();
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    e().appliedOffsets.clear();
    // With an instance, the offset is applied once and is visible through the window record's
    // pointer. Without one it is only stored.
    c->SetAudioOffset(-250);
    EXPECT_EQ(e().appliedOffsets, std::vector<int>{-250});
    EXPECT_EQ(*c->VideoWindowInfo().audioOffset, -250);
    // Without an instance the value waits for the next open.
    c->CloseAndEject(false);
    c->SetAudioOffset(120);
    EXPECT_EQ(e().appliedOffsets, std::vector<int>{-250});
    EXPECT_EQ(c->audioOffset, 120);
}

// A reader's message that the medium cannot be read, as the engine delivers it.
void tellReadError(MediaController &c)
{
    TarvexMessageData message{};
    message.type = TarvexMessageReadError;
    TarvexEvent ev = event(TarvexEventMessage, c.Instance(), 0);
    // The data points at the message, and its size is given, as the listener reads the type from
    // it.
    ev.data = &message;
    ev.data_length = sizeof message;
    MediaEngineListener::OnEngineEvent(&c, &ev);
}

// Next after a read error ended a disc's playback: the reader takes the skip
// from where reading stopped once playback starts again, so the controller
// starts it, once; what still plays was read before the damage. Otherwise
// Next is only posted.
struct SkipCase {
    const char *name;
    const char *mrl;
    bool dvd;
    bool readError;
    int statusAfter; // the engine's, once the error was told
    std::vector<std::string> expected;
};

TEST_F(Controller, NextAfterAReadErrorStartsTheDiscAgain)
{
    // A plain disc skip only posts 115. After a read error on a stopped disc, the skip posts and
    // starts at 0. If the disc still plays, it is stopped first. A file with a read error only
    // posts. In every case the second skip only posts 116, so the restart happens once per error.
    const SkipCase cases[] = {
        {"a disc playing", "dvd://m/VIDEO_TS", true, false, TarvexStatusPlaying, {"Post 115"}},
        {"a disc whose stream a read error ended",
         "dvd://m/VIDEO_TS",
         true,
         true,
         TarvexStatusStopped,
         {"Post 115", "Start 0"}},
        {"a disc still playing what was read before the error",
         "dvd://m/VIDEO_TS",
         true,
         true,
         TarvexStatusPlaying,
         {"Stop", "Post 115", "Start 0"}},
        {"a file whose stream a read error ended",
         "/m/a.vob",
         false,
         true,
         TarvexStatusStopped,
         {"Post 115"}},
    };
    for (const SkipCase &k : cases) {
        SCOPED_TRACE(k.name);
        fake::reset();
        auto c = make();
        ASSERT_TRUE(c->Open(k.mrl, k.dvd));
        c->Play();
        if (k.readError)
            tellReadError(*c);
        e().status = k.statusAfter;
        e().log.clear();
        c->SkipChapter(kEventNextChapter);
        EXPECT_EQ(e().log, k.expected);
        e().log.clear();
        c->SkipChapter(kEventPreviousChapter);
        EXPECT_EQ(e().log, std::vector<std::string>{"Post 116"}) << "the second skip";
    }
}

TEST_F(Controller, AReadErrorOfTheMediumBeforeDoesNotStartTheNextOne)
{
    auto c = make();
    ASSERT_TRUE(c->Open("dvd://m/VIDEO_TS", true));
    c->Play();
    // The read error belongs to the first disc; opening another disc drops it, so Next only posts.
    tellReadError(*c);
    ASSERT_TRUE(c->Open("dvd://n/VIDEO_TS", true));
    e().status = TarvexStatusStopped;
    e().log.clear();
    c->SkipChapter(kEventNextChapter);
    EXPECT_EQ(e().log, std::vector<std::string>{"Post 115"});
}

TEST_F(Controller, EndOfAFileStopsOnTheGuiThread)
{
    auto c = make();
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    c->Play();
    // A finished file queues one main-thread job and changes nothing on the listener's thread. The
    // stop happens only when the job runs.
    TarvexEvent ev = event(TarvexEventPlaybackFinished, c->Instance(), 0);
    MediaEngineListener::OnEngineEvent(c.get(), &ev);
    EXPECT_EQ(e().status, TarvexStatusPlaying); // nothing on the listener thread
    ASSERT_EQ(jobs.size(), 1u);
    runJobs();
    EXPECT_EQ(e().status, TarvexStatusStopped);
}

TEST_F(Controller, EndOfAFileInLoopModeRestartsAtTheLoopStart)
{
    auto c = make();
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    c->Play();
    // In loop mode the finish job restarts at loopStart, 1500, and resends the controller's speed,
    // 1.25.
    c->loopMode = true;
    c->loopStart = 1500;
    c->dTCValue = 1.25;
    TarvexEvent ev = event(TarvexEventPlaybackFinished, c->Instance(), 0);
    MediaEngineListener::OnEngineEvent(c.get(), &ev);
    runJobs();
    EXPECT_EQ(e().startTimes.back(), 1500);
    EXPECT_DOUBLE_EQ(audio()->doubleValue("dTCValue"), 1.25);
}

TEST_F(Controller, EndOfADvdTitleChangesNothing)
{
    auto c = make();
    ASSERT_TRUE(c->Open("dvd://m/VIDEO_TS/1.1", true));
    c->Play();
    // The end of a DVD title adds no engine call, even after the queued jobs run.
    const std::size_t before = e().log.size();
    TarvexEvent ev = event(TarvexEventPlaybackFinished, c->Instance(), 0);
    MediaEngineListener::OnEngineEvent(c.get(), &ev);
    runJobs();
    EXPECT_EQ(e().log.size(), before);
}

TEST_F(Controller, AnEndHandledAfterTheNextOpenIsDropped)
{
    auto c = make();
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    c->Play();
    // The finish job for a.vob runs only after b.vob is open and playing. It must not stop the new
    // medium.
    TarvexEvent ev = event(TarvexEventPlaybackFinished, c->Instance(), 0);
    MediaEngineListener::OnEngineEvent(c.get(), &ev);
    ASSERT_TRUE(c->Open("/m/b.vob", false));
    c->Play();
    runJobs();
    EXPECT_EQ(e().status, TarvexStatusPlaying);
}

TEST_F(Controller, StaleEventsOfAnyTypeAreIgnored)
{
    auto c = make();
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    c->Play();
    // Events 10 seconds away either way, of both types, queue no job and leave channelsChanged
    // unset.
    for (long long away : {-10LL, 10LL}) {
        TarvexEvent finished = event(TarvexEventPlaybackFinished, c->Instance(), away);
        MediaEngineListener::OnEngineEvent(c.get(), &finished);
        TarvexEvent channels = event(TarvexEventChannelsChanged, c->Instance(), away);
        MediaEngineListener::OnEngineEvent(c.get(), &channels);
    }
    EXPECT_TRUE(jobs.empty());
    EXPECT_FALSE(c->channelsChanged);
}

} // namespace

namespace {

TEST_F(Controller, BrowseListIsCopiedAtOnceAndReadOnlyForDiscs)
{
    // The list has 153 entries: "dvd:/", "dvd:/1", 149 chapter entries, one empty entry and
    // "dvd:/2". Chapter c sits at index c, so index 150 is "dvd:/1.150".
    std::vector<std::string> list = {"dvd:/", "dvd:/1"};
    for (int c = 2; c <= 150; ++c)
        list.push_back("dvd:/1." + std::to_string(c));
    list.push_back(""); // an entry without an MRL
    list.push_back("dvd:/2");
    e().browseList = list;
    auto c = make();
    ASSERT_TRUE(c->Open("dvd://m/VIDEO_TS", true));
    const std::vector<std::string> first = c->ReadTitleMrls();
    EXPECT_EQ(first, list);
    // The reader rebuilds its list at the next call; the copy stays.
    e().browseList = {"dvd:/", "dvd:/9"};
    EXPECT_EQ(c->ReadTitleMrls(), (std::vector<std::string>{"dvd:/", "dvd:/9"}));
    EXPECT_EQ(first.size(), 153u);
    EXPECT_EQ(first[150], "dvd:/1.150");

    e().browseList.clear();
    EXPECT_TRUE(c->ReadTitleMrls().empty());
    e().browseList = list;
    // For a medium opened without the disc flag, the list is empty and the engine is never asked
    // for titles.
    ASSERT_TRUE(c->Open("/m/a.vob", false));
    e().log.clear();
    EXPECT_TRUE(c->ReadTitleMrls().empty());
    EXPECT_EQ(e().indexOf("GetTitles"), -1);
}

TEST_F(Controller, AnAngleIsReachedOneStepAtATime)
{
    struct {
        uint32_t playing; // the engine's angle number, from 1
        int target;       // from 0
        std::vector<int> events;
    } cases[] = {
        {1, 2, {117, 117}},
        {3, 0, {118, 118}},
        {2, 1, {}},
        {2, 2, {117}},
    };
    // The engine counts angles from 1 and targets count from 0. Each 117 steps one angle up and
    // each 118 one down. From 1 to target 2 (angle 3) takes two 117s; 3 to target 0 takes two
    // 118s. Target 1 at angle 2 posts nothing.
    auto c = make();
    ASSERT_TRUE(c->Open("dvd://m/VIDEO_TS", true));
    for (const auto &k : cases) {
        e().postedEvents.clear();
        e().info[TarvexInfoAngleNumber] = k.playing;
        c->SelectAngle(k.target);
        EXPECT_EQ(e().postedEvents, k.events) << k.playing << " -> " << k.target;
    }
}

} // namespace
