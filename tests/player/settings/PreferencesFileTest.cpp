// The preferences file on real files, applied to a media controller on the
// recording stand-in for the engine: what reaches the controller and the
// processors, what is written back, and what happens to damaged and hostile
// files.
#include <csignal>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "../../support/RunInChild.h"
#include "../../support/DamagedFile.h"
#include "../../support/TempFolder.h"
#include "../media/FakeTarvex.h"
#include "PreferencesTexts.h"
#include "media/MediaController.h"
#include "settings/PreferencesFile.h"

namespace {

// Turns a fatal error report from the controller into an exception, so it shows up as a failed
// test.
void throwingFatal(const char *text)
{
    throw std::runtime_error(text);
}

std::unique_ptr<MediaController> makeController()
{
    // Clears what the engine recorded, so the processors and keys checked later reflect only this
    // controller.
    fake::reset();
    MediaController::SetFatalErrorHandler(throwingFatal);
    return std::make_unique<MediaController>(VideoSurface{});
}

fake::Processor &audio()
{
    // at() throws if the controller never created a processor of this name, failing the test
    // instead of reading a missing entry.
    return *fake::engine().processors.at("QVAudioProcessing");
}

fake::Processor &video()
{
    return *fake::engine().processors.at("Fieldmend");
}

bool sameRect(const WindowRect &a, const WindowRect &b)
{
    return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
}

class Preferences : public ::testing::Test {
protected:
    void TearDown() override
    {
        // Unregisters throwingFatal, so it does not stay installed after this fixture.
        MediaController::SetFatalErrorHandler(nullptr);
    }
    // Loads `text` from the file into fresh settings and a fresh controller.
    void load(const std::string &text)
    {
        writeWholeFile(path, text);
        loadFile();
    }
    // Rebuilds the controller, the settings and the file object on each call, so every load starts
    // from defaults with an empty engine record.
    void loadFile()
    {
        controller = makeController();
        window = MainWindowSettings{};
        file = std::make_unique<PreferencesFile>(path);
        file->Load(window, *controller);
    }
    void save()
    {
        file->Save(window, *controller);
    }
    // Lists the values that a missing or rejected file is expected to leave.
    void expectDefaults()
    {
        const MediaController &c = *controller;
        EXPECT_EQ(c.dTCValue, 1.0);
        EXPECT_EQ(c.dPCValue, 0.0);
        EXPECT_EQ(c.volume, 1.0);
        EXPECT_EQ(c.iPvocType, 2);
        EXPECT_EQ(c.iQualityFactor, 0);
        for (double gain : c.dEQValue)
            EXPECT_EQ(gain, 1.0);
        EXPECT_EQ(c.dEQPreamp, 1.0);
        EXPECT_FALSE(c.iEnableEQ);
        EXPECT_FALSE(c.SeekMode);
        EXPECT_FALSE(c.loopMode);
        EXPECT_EQ(c.deinterlaceMode, 0);
        EXPECT_EQ(window.StartPlayingDiscsFrom, 1);
        EXPECT_FALSE(window.OpenInFullScreenMode);
        EXPECT_TRUE(window.UseLastWindowPos);
        EXPECT_EQ(window.RewindOnPause, 0);
        EXPECT_EQ(window.LastMediaType, 0);
        EXPECT_EQ(window.DVDDevice, 0);
        EXPECT_TRUE(window.LastMediaString.empty());
        EXPECT_EQ(window.EQWindowPos.x, -1);
        EXPECT_TRUE(sameRect(window.MainWindowPos, WindowRect{}));
    }

    TempFolder temp;
    const std::string path = temp.path() + "/Preferences.xml";
    std::unique_ptr<MediaController> controller;
    MainWindowSettings window;
    std::unique_ptr<PreferencesFile> file;
};

TEST_F(Preferences, FirstRunHasTheDefaultsAndWritesThemInTheFileLayout)
{
    // No file exists yet at `path`; loading it yields the defaults.
    loadFile();
    expectDefaults();
    save();
    EXPECT_EQ(readWholeFile(path), kDefaults);
    // Only Preferences.xml is left, so a first save leaves no .bad or temporary file beside it.
    EXPECT_EQ(folderEntries(temp.path()), std::set<std::string>{"Preferences.xml"});
}

TEST_F(Preferences, EveryValueLoadsAndIsWrittenBackUnchanged)
{
    load(kEverySetting);
    // Non-ASCII bytes, an ampersand and quotes in a path survive the load.
    EXPECT_EQ(window.LastUsedVOBPath.utf8_str(),
              std::string("/films/Caf\xC3\xA9 & co/take \"2\".VOB"));
    EXPECT_EQ(window.LastUsedVIDEO_TSPath, "/films/Concert/VIDEO_TS");
    EXPECT_EQ(window.LastMediaString, "dvd://films/Concert/VIDEO_TS");
    EXPECT_EQ(window.LastMediaType, 1);
    EXPECT_EQ(window.RewindOnPause, 3000);
    EXPECT_EQ(window.StartPlayingDiscsFrom, 2);
    EXPECT_TRUE(window.OpenInFullScreenMode);
    EXPECT_FALSE(window.UseLastWindowPos);
    EXPECT_EQ(window.DVDDevice, 1);
    EXPECT_EQ(window.EQWindowPos.x, 100);
    EXPECT_EQ(window.EQWindowPos.y, 200);
    EXPECT_TRUE(sameRect(window.MainWindowPos, WindowRect{10, 20, 800, 600}));
    EXPECT_TRUE(sameRect(window.ControlWindowPos, WindowRect{30, 700, 665, 165}));
    EXPECT_TRUE(sameRect(window.LoopWindowPos, WindowRect{-700, 710, 495, 165}));

    // The playback values reach the controller and, through it, the engine.
    const MediaController &c = *controller;
    EXPECT_TRUE(c.SeekMode);
    EXPECT_EQ(fake::engine().seekStyle, 1);
    EXPECT_EQ(c.dTCValue, 1.33333);
    EXPECT_EQ(audio().doubleValue("dTCValue"), 1.33333);
    EXPECT_EQ(c.dPCValue, -1.5);
    EXPECT_EQ(audio().doubleValue("dPCValue"), -1.5);
    EXPECT_EQ(c.volume, 0.5);
    // Volume 0.5 reaches the engine as 25, and volume 1.0 as 100 in a case below, so the mapping
    // to the key is not linear.
    EXPECT_EQ(fake::engine().keys.at(TarvexKeyVolume), 25);
    EXPECT_EQ(c.deinterlaceMode, 2);
    // Deinterlace mode 2 is expected to set the filter's type to 4 and make it active.
    EXPECT_EQ(video().intValue("type"), 4);
    EXPECT_EQ(video().intValue("active"), 1);
    EXPECT_TRUE(c.loopMode);
    EXPECT_EQ(c.iPvocType, 1);
    EXPECT_EQ(audio().intValue("iPvocType"), 1);
    EXPECT_EQ(c.iQualityFactor, 2);
    EXPECT_EQ(audio().intValue("iQualityFactor"), 2);
    const double gains[7] = {0.5, 0.75, 1.25, 2, 3.5, 0, 12};
    for (int i = 0; i < 7; ++i) {
        EXPECT_EQ(c.dEQValue[i], gains[i]) << i;
        EXPECT_EQ(audio().doubleValue(("dEQValue" + std::to_string(i + 1)).c_str()), gains[i]);
    }
    EXPECT_EQ(c.dEQPreamp, 2.5);
    EXPECT_EQ(audio().doubleValue("dEQPreamp"), 2.5);
    EXPECT_TRUE(c.iEnableEQ);
    EXPECT_EQ(audio().intValue("iEnableEQ"), 1);

    save();
    // Saving unchanged values must reproduce the file byte for byte, layout included.
    EXPECT_EQ(readWholeFile(path), kEverySetting);
}

// One value of the file, and what it leaves in the settings or the controller.
struct ValueCase {
    const char *what;
    std::string elements;
    std::function<void(const MainWindowSettings &, const MediaController &)> check;
};

// Builds one indented, self-closing element line: element("Loop", "int=\"1\"") gives `    <Loop
// int="1" />` and a newline.
std::string element(const std::string &name, const std::string &attributes)
{
    return "    <" + name + " " + attributes + " />\n";
}

TEST_F(Preferences, ValuesAreReadAsFarAsTheProgramCanHoldThem)
{
    using W = const MainWindowSettings &;
    using C = const MediaController &;
    // The cases show the rules. Values beyond a range are clamped: speed to 0.5..4, pitch to -2,
    // gains to 0..12, window coordinates to 16 bits and negative sizes to 0. Unparsable, nan, inf
    // or overflowing values keep the default, and leading digits are read, as in "2000ms".
    // Out-of-range choices fall back to their defaults, though type 3 becomes 2. Type 4 resets
    // speed and pitch read before it, and only the first element of a name counts.
    const ValueCase cases[] = {
        {"type 3 is read as 2", element("SlowDownType", "int=\"3\""),
         [](W, C c) { EXPECT_EQ(c.iPvocType, 2); }},
        {"bypass resets the speed and pitch read before it",
         element("TimeChange", "double=\"1.5\"") + element("PitchChange", "double=\"1\"") +
             element("SlowDownType", "int=\"4\""),
         [](W, C c) {
             EXPECT_EQ(c.iPvocType, 4);
             EXPECT_EQ(c.dTCValue, 1.0);
             EXPECT_EQ(c.dPCValue, 0.0);
         }},
        {"only band 3", element("EQSettings", "EQ_3=\"2.5\""),
         [](W, C c) {
             const double gains[7] = {1, 1, 2.5, 1, 1, 1, 1};
             for (int i = 0; i < 7; ++i)
                 EXPECT_EQ(c.dEQValue[i], gains[i]) << i;
             EXPECT_EQ(c.dEQPreamp, 1.0);
             EXPECT_FALSE(c.iEnableEQ);
         }},
        {"speed not a number", element("TimeChange", "double=\"abc\""),
         [](W, C c) { EXPECT_EQ(c.dTCValue, 1.0); }},
        {"digits then letters", element("RewindOnPause", "int=\"2000ms\""),
         [](W w, C) { EXPECT_EQ(w.RewindOnPause, 2000); }},
        {"speed nan", element("TimeChange", "double=\"nan\""),
         [](W, C c) { EXPECT_EQ(c.dTCValue, 1.0); }},
        {"speed inf", element("TimeChange", "double=\"inf\""),
         [](W, C c) { EXPECT_EQ(c.dTCValue, 1.0); }},
        {"speed overflowing", element("TimeChange", "double=\"1e999\""),
         [](W, C c) { EXPECT_EQ(c.dTCValue, 1.0); }},
        {"speed 0", element("TimeChange", "double=\"0\""),
         [](W, C c) { EXPECT_EQ(c.dTCValue, 0.5); }},
        {"speed negative", element("TimeChange", "double=\"-1\""),
         [](W, C c) { EXPECT_EQ(c.dTCValue, 0.5); }},
        {"speed too slow", element("TimeChange", "double=\"9\""),
         [](W, C c) { EXPECT_EQ(c.dTCValue, 4.0); }},
        {"pitch beyond the slider", element("PitchChange", "double=\"-7\""),
         [](W, C c) { EXPECT_EQ(c.dPCValue, -2.0); }},
        {"volume 50", element("Volume", "double=\"50\""),
         [](W, C c) {
             EXPECT_EQ(c.volume, 1.0);
             EXPECT_EQ(fake::engine().keys.at(TarvexKeyVolume), 100);
         }},
        {"deinterlacing 7", element("DeinterlaceMode", "int=\"7\""),
         [](W, C c) { EXPECT_EQ(c.deinterlaceMode, 0); }},
        {"quality -1", element("SlowDownQuality", "int=\"-1\""),
         [](W, C c) { EXPECT_EQ(c.iQualityFactor, 0); }},
        {"type 5", element("SlowDownType", "int=\"5\""), [](W, C c) { EXPECT_EQ(c.iPvocType, 2); }},
        {"media type 5", element("LastMediaType", "int=\"5\""),
         [](W w, C) { EXPECT_EQ(w.LastMediaType, 0); }},
        {"start choice 3", element("StartPlayingDiscsFrom", "int=\"3\""),
         [](W w, C) { EXPECT_EQ(w.StartPlayingDiscsFrom, 1); }},
        {"drive -3", element("DVDDevice", "int=\"-3\""), [](W w, C) { EXPECT_EQ(w.DVDDevice, 0); }},
        {"x past 16 bits",
         element("MainWindowPos", "x=\"2147483647\" y=\"-40000\" w=\"100\" h=\"-5\""),
         [](W w, C) {
             EXPECT_TRUE(sameRect(w.MainWindowPos, WindowRect{32767, -32768, 100, 0}));
         }},
        {"equaliser position past 16 bits", element("EQWindowPos", "x=\"99999\" y=\"12\""),
         [](W w, C) {
             EXPECT_EQ(w.EQWindowPos.x, 32767);
             EXPECT_EQ(w.EQWindowPos.y, 12);
         }},
        {"rewind past int", element("RewindOnPause", "int=\"99999999999\""),
         [](W w, C) { EXPECT_EQ(w.RewindOnPause, 0); }},
        {"band 1 nan", element("EQSettings", "EQ_1=\"nan\" EQ_2=\"0.5\""),
         [](W, C c) {
             EXPECT_EQ(c.dEQValue[0], 1.0);
             EXPECT_EQ(c.dEQValue[1], 0.5);
         }},
        {"gains beyond the processor's range",
         element("EQSettings", "EQ_1=\"40\" EQ_2=\"-1\" EQ_Preamp=\"1e300\" EQ_Enabled=\"x\""),
         [](W, C c) {
             EXPECT_EQ(c.dEQValue[0], 12.0);
             EXPECT_EQ(c.dEQValue[1], 0.0);
             EXPECT_EQ(c.dEQPreamp, 12.0);
             EXPECT_FALSE(c.iEnableEQ);
         }},
        {"the first element of a name counts",
         element("TimeChange", "int=\"2\"") + element("TimeChange", "double=\"2\""),
         [](W, C c) { EXPECT_EQ(c.dTCValue, 1.0); }},
        {"booleans are any number but 0", element("Loop", "int=\"-4\""),
         [](W, C c) { EXPECT_TRUE(c.loopMode); }},
    };
    // load() rewrites the file and rebuilds everything, so no case sees values left by the one
    // before.
    for (const ValueCase &c : cases) {
        SCOPED_TRACE(c.what);
        load(preferencesFile(c.elements));
        c.check(window, *controller);
    }
}

// What is written back is the value as held: type 3 is saved as 2, and 1.3333333 is saved with
// five decimals. Reloading then gives exactly 1.33333, so exact comparisons hold.
TEST_F(Preferences, WhatWasReadIsWhatIsWrittenNext)
{
    load(preferencesFile(element("SlowDownType", "int=\"3\"") +
                         element("TimeChange", "double=\"1.3333333\"")));
    save();
    const std::string text = readWholeFile(path);
    EXPECT_NE(text.find("<SlowDownType int=\"2\" />"), std::string::npos) << text;
    EXPECT_NE(text.find("<TimeChange double=\"1.33333\" />"), std::string::npos) << text;
    loadFile();
    EXPECT_EQ(controller->dTCValue, 1.33333);
    EXPECT_EQ(controller->iPvocType, 2);
}

struct DamageCase {
    const char *what;
    const char *content; // as placeDamage takes it
};

TEST_F(Preferences, DamagedFileIsKeptAsideAndTheDefaultsWrittenInItsPlace)
{
    const DamageCase cases[] = {
        {"another root", "<?xml version=\"1.0\" ?>\n<Other>\n    <Loop int=\"1\" />\n</Other>\n"},
        {"first element not the root",
         "<?xml version=\"1.0\" ?>\n<Other />\n<QuorvelDVDPlayer>\n    <Loop int=\"1\" />\n"
         "</QuorvelDVDPlayer>\n"},
        {"cut inside the root",
         "<?xml version=\"1.0\" ?>\n<QuorvelDVDPlayer>\n    <Loop int=\"1\" "},
        {"empty", ""},
        {"a folder", nullptr},
        {"a FIFO", "fifo"},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.what);
        // Emptying the folder for each case keeps .bad entries from earlier cases from occupying
        // the name checked here.
        std::filesystem::remove_all(temp.path());
        std::filesystem::create_directory(temp.path());
        const bool regular = isFileDamage(c.content);
        ASSERT_TRUE(placeDamage(path, c.content));
        loadFile();
        expectDefaults();
        save();
        EXPECT_EQ(readWholeFile(path), kDefaults);
        struct stat st;
        // lstat examines the .bad entry itself; for a non-regular case it must be a directory
        // exactly when `content` is null.
        ASSERT_EQ(lstat((path + ".bad").c_str(), &st), 0);
        if (regular)
            EXPECT_EQ(readWholeFile(path + ".bad"), c.content);
        else
            EXPECT_EQ(S_ISDIR(st.st_mode), c.content == nullptr);
    }
}

TEST_F(Preferences, DamagedFileThatCannotBeKeptAsideIsNotOverwritten)
{
    const std::string damaged = "<?xml version=\"1.0\" ?>\n<Other />\n";
    writeWholeFile(path, damaged);
    // Fills ".bad" and ".bad2" to ".bad999", so no name is free to set the damaged file aside.
    for (int n = 1; n <= 999; ++n)
        writeWholeFile(path + ".bad" + (n == 1 ? std::string() : std::to_string(n)), "");
    loadFile();
    // A changed setting gives save something to write, yet the damaged file is expected to stay as
    // it was.
    controller->SetPitch(1.0);
    save();
    EXPECT_EQ(readWholeFile(path), damaged);
    EXPECT_EQ(readWholeFile(path + ".bad"), "");
}

TEST_F(Preferences, CutWriteLeavesTheOldFileWhole)
{
    // In a child, a file size limit of 2000 bytes and a 4000-character path make the new file too
    // big to write whole. The old file must survive unchanged, with no other entry left in the
    // folder.
    const std::string failed = runInChild([](ChildReport &report, const std::string &home) {
        const std::string path = home + "/Preferences.xml";
        writeWholeFile(path, kEverySetting);
        auto controller = makeController();
        MainWindowSettings window;
        PreferencesFile file(path);
        file.Load(window, *controller);
        window.LastUsedVOBPath = wxString('x', 4000);
        // Writes past the limit fail with EFBIG instead of ending the child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {2000, 2000};
        // The limit is set only after Load, so reading the file is not affected.
        setrlimit(RLIMIT_FSIZE, &limit);
        file.Save(window, *controller);
        report.expect(readWholeFile(path) == kEverySetting, "the old file changed");
        report.expect(folderEntries(home) == std::set<std::string>{"Preferences.xml"},
                      "a temporary was left");
    });
    EXPECT_EQ(failed, "");
}

} // namespace
