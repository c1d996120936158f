// The sample disc through the Discwalk plug-in file on a headless engine:
// every MRL form, the reports the player reads, DVDChapterOnly, the menu's
// buttons by click, arrows and digits, audio channels, a path that is no disc,
// and the title listing.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <dvdread/nav_types.h>
#include <sys/stat.h>

#include "../support/HeadlessEngine.h"
#include "../support/WaitUntil.h"
#include "EngineEvents.h"

using namespace std::chrono_literals;

namespace {

// Each test below reads this one sample disc, which reports two titles; the open cases show its
// title 1 with three chapters and its title 2 with two.
const std::string kDisc = LYR_SAMPLE_DISC;

// Builds "dvd:/" plus the disc path plus an optional tail, so the tail "/1.2" gives
// "dvd:/<disc>/1.2"; with the default empty tail it names the disc itself, which the Folder case
// shows opening at the menus.
std::string discMrl(const std::string &tail = "")
{
    return "dvd:/" + kDisc + tail;
}

// Turns each ':', '/' and '\\' into '_', so "/data/disc" becomes "_data_disc"; the open test
// expects the disc name metadata to equal this form of the path that was opened.
std::string pathName(std::string path)
{
    for (char &c : path)
        if (c == ':' || c == '/' || c == '\\')
            c = '_';
    return path;
}

// The serial the open test expects: the size of VIDEO_TS.VOB in bytes, written in lowercase hex
// with no prefix, so 4096 bytes gives "1000"; an empty string when stat fails.
std::string menuVobIdentity()
{
    struct stat status;
    if (stat((kDisc + "/VIDEO_TS/VIDEO_TS.VOB").c_str(), &status) != 0)
        return "";
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(status.st_size));
    return text;
}

// Finds the setting by key, overwrites its number and writes the entry back; a failed lookup fails
// the test but, being an ASSERT in a void helper, returns only from this helper.
void setNumber(TarvexEngine *engine, const char *key, int value)
{
    TarvexSettingEntry entry;
    ASSERT_TRUE(TarvexSettingsFind(engine, key, &entry)) << key;
    entry.num_value = value;
    TarvexSettingsSetValue(engine, &entry);
}

// Like setNumber for text; str_value points into the caller's string through const_cast, so value
// must stay alive at least through the SetValue call.
void setText(TarvexEngine *engine, const char *key, const std::string &value)
{
    TarvexSettingEntry entry;
    ASSERT_TRUE(TarvexSettingsFind(engine, key, &entry)) << key;
    entry.str_value = const_cast<char *>(value.c_str());
    TarvexSettingsSetValue(engine, &entry);
}

// Description of the input class serving the instance, or "" when no reader or class is attached,
// so the STREQ and STRNE checks never compare a null pointer.
const char *servedBy(TarvexInstance *instance)
{
    if (!instance->input_plugin || !instance->input_plugin->input_class)
        return "";
    return instance->input_plugin->input_class->description;
}

// One MRL form with the title, chapter and chapter count the engine should report right after
// opening; title 0 with chapter 0 is the menu.
struct OpenCase {
    const char *name;
    const char *mrl;  // "@" stands for the disc's path
    bool defaultPath; // DVDPath names the disc
    unsigned title, chapter, chapters;
};

// Replaces only the first '@' with the disc path; the default-path MRLs hold no '@' and pass
// through unchanged.
std::string expand(const char *mrl)
{
    std::string text = mrl;
    const size_t at = text.find('@');
    if (at != std::string::npos)
        text.replace(at, 1, kDisc);
    return text;
}

class DvdOpen : public ::testing::TestWithParam<OpenCase> {};

// The expected title text is "DVD Menu" for title 0, else for example "Title 1, Chapter 3" for
// title 1 chapter 3; it is compared with the last title event seen.
TEST_P(DvdOpen, ReportsWhereItStands)
{
    const OpenCase &c = GetParam();
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    // The default-path MRLs name no folder, so DVDPath has to hold the disc before the open for
    // the reader to find it.
    if (c.defaultPath)
        setText(e.engine, "DVDPath", kDisc);
    // Listening starts before the open so that title events sent while opening are caught.
    EngineEvents events(e.instance);
    ASSERT_NE(TarvexOpenInstance(e.instance, expand(c.mrl).c_str()), 0) << c.mrl;
    EXPECT_STREQ(servedBy(e.instance), "DVD Unit");
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoVideoHasStill), 1u);
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoTitleNumber), c.title);
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoTitleCount), 2u);
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoChapterNumber), c.chapter);
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoChapterCount), c.chapters);
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoAngleNumber), 0u);
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoAngleCount), 0u);
    // Named after the path actually opened, also when the MRL names none.
    const char *name = TarvexPGetMetaDescription(e.instance, TarvexMetaDiscName);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::string(name), pathName(kDisc));
    const char *serial = TarvexPGetMetaDescription(e.instance, TarvexMetaDiscSerial);
    ASSERT_NE(serial, nullptr);
    EXPECT_EQ(std::string(serial), menuVobIdentity());

    const std::string expected =
        c.title ? "Title " + std::to_string(c.title) + ", Chapter " + std::to_string(c.chapter)
                : "DVD Menu";
    // Title events arrive from the engine's side, so the test waits for at least one before
    // reading the last.
    ASSERT_TRUE(events.waitFor([&] { return !events.titles.empty(); }, 5s));
    EXPECT_EQ(events.titles.back(), expected);
    // GetUrl answers the MRL unchanged.
    EXPECT_STREQ(e.instance->input_plugin->get_mrl(e.instance->input_plugin),
                 expand(c.mrl).c_str());
}

INSTANTIATE_TEST_SUITE_P(
    Forms, DvdOpen,
    ::testing::Values(OpenCase{"Folder", "dvd:/@", false, 0, 0, 0},
                      OpenCase{"FolderTitle", "dvd:/@/2", false, 2, 1, 2},
                      OpenCase{"FolderTitleChapter", "dvd:/@/1.3", false, 1, 3, 3},
                      OpenCase{"FolderMenus", "dvd:/@/0", false, 0, 0, 0},
                      OpenCase{"FolderTitleFromStart", "dvd:/@/1.0", false, 1, 1, 3},
                      OpenCase{"CapitalScheme", "DVD:/@/2.2", false, 2, 2, 2},
                      OpenCase{"DefaultPath", "dvd:/", true, 0, 0, 0},
                      OpenCase{"DefaultPathTitleChapter", "dvd:/2.2", true, 2, 2, 2},
                      OpenCase{"DefaultPathSlashTitle", "dvd://1", true, 1, 1, 3}),
    [](const ::testing::TestParamInfo<OpenCase> &info) { return info.param.name; });

// For a string setting the text is its default; for any other the number is num_default and the
// text, when given, must be its first enum value.
TEST(DvdEngine, SettingsAreRegistered)
{
    HeadlessEngine e;
    struct {
        const char *key;
        int type;
        int number;
        const char *text;
    } settings[] = {
        {"DVDPath", XINE_CONFIG_TYPE_STRING, 0, "/dev/dvd"},
        {"DVDRegion", XINE_CONFIG_TYPE_NUM, 1, nullptr},
        {"DVDSprak", XINE_CONFIG_TYPE_STRING, 0, "en"},
        {"DVDCache", XINE_CONFIG_TYPE_BOOL, 1, nullptr},
        {"DVDSkipStyle", XINE_CONFIG_TYPE_ENUM, 0, "Random 1"},
        {"DVDSeekStyle", XINE_CONFIG_TYPE_ENUM, 0, "Random 4"},
        {"DVDChapterOnly", XINE_CONFIG_TYPE_ENUM, 0, "Random 6"},
    };
    for (const auto &s : settings) {
        TarvexSettingEntry entry;
        ASSERT_TRUE(TarvexSettingsFind(e.engine, s.key, &entry)) << s.key;
        EXPECT_EQ(entry.type, s.type) << s.key;
        if (s.type == XINE_CONFIG_TYPE_STRING) {
            EXPECT_STREQ(entry.str_default, s.text) << s.key;
        } else {
            EXPECT_EQ(entry.num_default, s.number) << s.key;
            if (s.text) {
                EXPECT_STREQ(entry.enum_values[0], s.text) << s.key;
            }
        }
    }
}

// Title 7 lies past the disc's two titles; the open's result is not checked, only that the DVD
// unit is not serving it and that no message carries the disc path.
TEST(DvdEngine, TitleOutsideTheDiscFailsWithoutAMessage)
{
    HeadlessEngine e;
    EngineEvents events(e.instance);
    const std::string mrl = discMrl("/7");
    TarvexOpenInstance(e.instance, mrl.c_str());
    EXPECT_STRNE(servedBy(e.instance), "DVD Unit");
    // The messages are read under the events lock because the engine's thread may append to them.
    std::lock_guard<std::mutex> hold(events.lock());
    for (const EngineEvents::Message &m : events.messages)
        EXPECT_NE(m.parameter, kDisc);
}

TEST(DvdEngine, PathThatIsNoDiscGivesMessage7)
{
    // mkdir's result is ignored, so the folder may already exist from an earlier run; either way
    // it holds no VIDEO_TS.
    const std::string folder = testing::TempDir() + "no-disc-here";
    mkdir(folder.c_str(), 0755);
    HeadlessEngine e;
    EngineEvents events(e.instance);
    const std::string mrl = "dvd:/" + folder;
    EXPECT_EQ(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    const bool seen = events.waitFor(
        [&] {
            for (const EngineEvents::Message &m : events.messages)
                if (m.type == TarvexMessageReadError && m.parameter == folder)
                    return true;
            return false;
        },
        5s);
    EXPECT_TRUE(seen);
}

// The MRL is first tried whole as a disc path ("<disc>/1.1" is none); only
// paths that exist reach libdvdread, which reports the others on stderr.
TEST(DvdEngine, OpeningATitleTriesNoPathThatIsNotThere)
{
    // stderr is captured around the open alone, and the check is only that the literal
    // "<disc>/1.1" is never printed.
    HeadlessEngine e;
    const std::string mrl = discMrl("/1.1");
    testing::internal::CaptureStderr();
    const int opened = TarvexOpenInstance(e.instance, mrl.c_str());
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(opened, 0);
    EXPECT_EQ(said.find(kDisc + "/1.1"), std::string::npos) << said;
    EXPECT_EQ(TarvexPGetInfo(e.instance, TarvexInfoChapterNumber), 1u);
}

// With DVDChapterOnly at 1, a start at chapter 2 ends the stream at that chapter's end; every
// title event must name chapter 2, so none for chapter 3 may appear.
TEST(DvdEngine, ChapterOnlyEndsAfterTheChapter)
{
    HeadlessEngine e;
    setNumber(e.engine, "DVDChapterOnly", 1);
    EngineEvents events(e.instance);
    const std::string mrl = discMrl("/1.2");
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    ASSERT_TRUE(events.waitFinished(15s)) << "chapter 2 did not end the stream";
    std::lock_guard<std::mutex> hold(events.lock());
    for (const std::string &title : events.titles)
        EXPECT_EQ(title, "Title 1, Chapter 2");
}

// Before any open the listing holds nothing; after it, the disc root, then each title, then each
// chapter after the first: title 1 with three chapters gives "/1", "/1.2" and "/1.3", and title 2
// with two gives "/2" and "/2.2".
TEST(DvdEngine, TitleListing)
{
    HeadlessEngine e;
    int count = -1;
    TarvexGetTitles(e.engine, "DVD", "dvd:/", &count);
    EXPECT_EQ(count, 0);

    const std::string mrl = discMrl();
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    TarvexMrl **items = TarvexGetTitles(e.engine, "DVD", "dvd:/", &count);
    ASSERT_NE(items, nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.emplace_back(items[i]->mrl);
        EXPECT_EQ(items[i]->type, static_cast<uint32_t>(mrl_dvd));
    }
    EXPECT_EQ(names, (std::vector<std::string>{"dvd:/", "dvd:/1", "dvd:/1.2", "dvd:/1.3", "dvd:/2",
                                               "dvd:/2.2"}));
}

TEST(DvdEngine, LanguagesReachThePlayer)
{
    HeadlessEngine e;
    const std::string mrl = discMrl("/1");
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    // The wait is on audio channel 1 reading "de"; once that holds, audio channel 0 and subtitle
    // channel 0 must read "en".
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    ASSERT_TRUE(waitUntil(
        [&] {
            char language[XINE_LANG_MAX] = {};
            return TarvexGetAudioLanguage(e.instance, 1, language) &&
                   std::strcmp(language, "de") == 0;
        },
        5s));
    char language[XINE_LANG_MAX] = {};
    EXPECT_TRUE(TarvexGetAudioLanguage(e.instance, 0, language));
    EXPECT_STREQ(language, "en");
    EXPECT_TRUE(TarvexGetSubTitleLanguage(e.instance, 0, language));
    EXPECT_STREQ(language, "en");
}

// The menu's two buttons sit at x 120..319 and 400..599, y 360..439 (the
// disc's highlight records); each plays its title.
enum class Press { Click, Arrows, Digit };

class MenuButton : public ::testing::TestWithParam<Press> {};

TEST_P(MenuButton, SecondButtonPlaysTitle2)
{
    HeadlessEngine e;
    EngineEvents events(e.instance);
    const std::string mrl = discMrl();
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    // The menu is up once its highlight record, with its two buttons, reaches
    // the subpicture decoder, which comes up (empty) before it; a press before
    // the record is dropped.
    ASSERT_TRUE(waitUntil(
        [&] {
            // Both the decoder and its get_interact_info are checked on each poll, since either
            // may be absent at first.
            TarvexSubpictureDecoder *decoder = e.instance->spu_decoder_plugin;
            pci_t record;
            return decoder && decoder->get_interact_info &&
                   decoder->get_interact_info(decoder, &record) && record.hli.hl_gi.btn_ns == 2;
        },
        20s));

    // Posts one event for this instance, with an optional payload and its length.
    auto post = [&](int type, void *data = nullptr, int length = 0) {
        TarvexEvent event{};
        event.stream = e.instance;
        event.type = type;
        event.data = data;
        event.data_length = length;
        TarvexPostEvent(e.instance, &event);
    };
    TarvexInputEventData input{};
    // The point (500, 400) lies inside the second button, x 400..599 and y 360..439.
    input.x = 500;
    input.y = 400;
    switch (GetParam()) {
    case Press::Click:
        // Click: the first event, with the point, must give the highlight pair (1, 2) before the
        // second, with button set to 1, is posted at the same point.
        post(102, &input, sizeof input);
        ASSERT_TRUE(events.waitFor([&] { return !events.highlights.empty(); }, 5s));
        {
            std::lock_guard<std::mutex> hold(events.lock());
            EXPECT_EQ(events.highlights[0], std::make_pair(1, 2));
        }
        input.button = 1;
        post(101, &input, sizeof input);
        break;
    case Press::Arrows:
        // Arrows posts two events without payload; Digit below posts one.
        post(113);
        post(114);
        break;
    case Press::Digit:
        post(122);
        break;
    }
    // The reader runs ahead of the picture (this small title fits the engine's
    // queues whole), so the title text events, not a polled number, tell.
    EXPECT_TRUE(events.waitFor(
        [&] {
            return std::find(events.titles.begin(), events.titles.end(), "Title 2, Chapter 1") !=
                   events.titles.end();
        },
        10s));
}

INSTANTIATE_TEST_SUITE_P(Presses, MenuButton,
                         ::testing::Values(Press::Click, Press::Arrows, Press::Digit),
                         [](const ::testing::TestParamInfo<Press> &info) {
                             return info.param == Press::Click    ? "Click"
                                    : info.param == Press::Arrows ? "Arrows"
                                                                  : "Digit";
                         });

// Frequency of the left channel of a 16-bit stereo WAV, from its zero crossings
// in the middle half of the sound.
double toneOf(const std::string &path)
{
    // The whole file is read into memory; a file too short for a 44-byte header plus 48000 bytes
    // of sound gives 0.
    std::ifstream in(path, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (bytes.size() < 44 + 48000)
        return 0;
    // Each stereo 16-bit frame is 4 bytes, with the left sample in its first 2; memcpy copies them
    // without an unaligned read.
    const size_t frames = (bytes.size() - 44) / 4;
    auto left = [&](size_t i) {
        int16_t sample;
        std::memcpy(&sample, bytes.data() + 44 + i * 4, 2);
        return sample;
    };
    int crossings = 0;
    // Counts sign changes from a quarter to three quarters of the frames, starting one past the
    // quarter so i-1 stays in range.
    for (size_t i = frames / 4 + 1; i < frames * 3 / 4; ++i)
        if ((left(i - 1) < 0) != (left(i) < 0))
            ++crossings;
    // Two crossings per cycle, over a window of frames/2 samples at 48 kHz: 96000 frames give a 1
    // s window, and 880 crossings give 440 Hz.
    return crossings / 2.0 / (frames / 2.0 / 48000.0);
}

// The audio channel to choose and the tone, in Hz, that its output should carry.
class AudioChannel : public ::testing::TestWithParam<std::pair<int, double>> {};

TEST_P(AudioChannel, ChoosesTheTrack)
{
    const std::string wav =
        testing::TempDir() + "channel" + std::to_string(GetParam().first) + ".wav";
    // The WAV path goes into XINE_WAVE_OUTPUT before the engine is built; each channel gets its
    // own file.
    setenv("XINE_WAVE_OUTPUT", wav.c_str(), 1);
    {
        // The engine lives in this block only, so it is torn down before toneOf reads the file.
        HeadlessEngine e(LYR_COMPONENTS_DIR, "wav");
        ASSERT_TRUE(e.instance);
        // DVDChapterOnly makes the stream end after chapter 1, which waitFinished needs.
        setNumber(e.engine, "DVDChapterOnly", 1);
        EngineEvents events(e.instance);
        const std::string mrl = discMrl("/1.1");
        ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
        // The channel is chosen after the open and before playback starts.
        TarvexSetValueForKey(e.instance, TarvexKeyAudioChannel, GetParam().first);
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
        ASSERT_TRUE(events.waitFinished(15s));
    }
    // A 15 Hz margin covers the counting error of the zero crossings.
    EXPECT_NEAR(toneOf(wav), GetParam().second, 15.0);
}

INSTANTIATE_TEST_SUITE_P(Tracks, AudioChannel,
                         ::testing::Values(std::make_pair(0, 440.0), std::make_pair(1, 880.0)));

} // namespace
