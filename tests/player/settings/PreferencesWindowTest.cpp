// The main window with its preferences file on an X display: a first run, a
// restart with every setting changed, hostile values and damaged files. The
// rectangles the window writes are wherever the windows stood, so the file's
// text is compared without their values.
#include <clocale>
#include <filesystem>
#include <memory>
#include <regex>
#include <string>

#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/display.h>
#include <wx/msgdlg.h>

#include <wx/uiaction.h>

#include "../../support/DamagedFile.h"
#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "PreferencesTexts.h"
#include "data/DataFolder.h"
#include "media/MediaController.h"
#include "media/ProcessorHandle.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoFrame.h"
#include "panel/ControlFrame.h"

namespace {

// A namespace-scope initializer runs during static initialization, before any test starts. The
// flag it keeps is never read again.
const bool toolkitAdded = AddToolkitEnvironment("player_settings_gui");

// The text with each rectangle's four numbers replaced by "...".
std::string withoutRectangles(const std::string &text)
{
    // Only the three window rectangles are matched. x and y may be negative (LoopWindowPos
    // x="-700" in kEverySetting), w and h may not. EQWindowPos has no w or h, so it is still
    // compared exactly. The pattern is static, so it is compiled once.
    static const std::regex rect(
        R"(<(MainWindowPos|ControlWindowPos|LoopWindowPos) x="-?\d+" y="-?\d+" w="\d+" h="\d+" />)");
    // $1 keeps the element name, so a missing or renamed rectangle still fails the comparison. For
    // example `<MainWindowPos x="10" y="20" w="800" h="600" />` becomes `<MainWindowPos ... />`.
    return std::regex_replace(text, rect, "<$1 ... />");
}

class PreferencesWindow : public MainWindowFixture {
protected:
    // The order matters: the base fixture first, then the data folder, then the path inside it.
    // Every test therefore starts with no preferences file and no kept copies.
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        InitDataFolder();
        path = PreferencesFilePath();
        ASSERT_FALSE(path.empty());
        removePreferenceFiles();
        // The media the files name do not exist: the window says so once.
        boxes = std::make_unique<ModalDialogCatcher>([](wxDialog *dialog) {
            // The cast through wxMessageDialogBase catches message boxes of any concrete class and
            // answers them with OK. Every other dialog gets wxID_NONE.
            return dynamic_cast<wxMessageDialogBase *>(dialog) ? wxID_OK : wxID_NONE;
        });
    }
    void TearDown() override
    {
        // The base teardown runs before the catcher is dropped, so a box raised while the window
        // closes is still answered.
        MainWindowFixture::TearDown();
        boxes.reset();
    }
    // The file and the damaged ones kept beside it.
    void removePreferenceFiles()
    {
        // rfind at position 0 is a prefix test, so it matches "Preferences.xml" and the ".bad"
        // copies. remove_all is needed because a damaged case leaves a folder in the file's place.
        // The plain concatenation relies on DataFolder() ending in a separator.
        for (const std::string &name : folderEntries(DataFolder()))
            if (name.rfind("Preferences.xml", 0) == 0)
                std::filesystem::remove_all(DataFolder() + name);
    }
    void closeWindow()
    {
        MainWindowFixture::closeWindow(200);
    }
    MediaController &controller()
    {
        // Valid only while the window is open, because it dereferences frame.
        return *frame->m_pMediaController;
    }

    std::string path;
    std::unique_ptr<ModalDialogCatcher> boxes;
};

TEST_F(PreferencesWindow, FirstRunStartsWithTheDefaultsAndWritesThem)
{
    openWindow();
    const MediaController &c = controller();
    EXPECT_EQ(c.dTCValue, 1.0);
    EXPECT_EQ(c.dPCValue, 0.0);
    EXPECT_EQ(c.volume, 1.0);
    EXPECT_EQ(c.iPvocType, 2);
    EXPECT_EQ(c.iQualityFactor, 0);
    for (double gain : c.dEQValue)
        EXPECT_EQ(gain, 1.0);
    EXPECT_FALSE(c.iEnableEQ);
    EXPECT_FALSE(c.SeekMode);
    EXPECT_FALSE(c.loopMode);
    EXPECT_EQ(c.deinterlaceMode, 0);
    EXPECT_EQ(frame->StartPlayingDiscsFrom, 1);
    EXPECT_FALSE(frame->OpenInFullScreenMode);
    EXPECT_TRUE(frame->UseLastWindowPos);
    EXPECT_EQ(frame->RewindOnPause, 0);
    closeWindow();
    // The rectangles depend on where the windows stood, so only everything else must match the
    // defaults exactly.
    EXPECT_EQ(withoutRectangles(readWholeFile(path)), withoutRectangles(kDefaults));
}

TEST_F(PreferencesWindow, ARestartKeepsEverySetting)
{
    // The file is written before openWindow because the window reads it while it is being made.
    writeWholeFile(path, kEverySetting);
    openWindow();
    // In the single-quoted attribute, &amp; and &quot; must come back as & and a double quote. The
    // non-ASCII UTF-8 bytes must survive unchanged through utf8_str.
    EXPECT_EQ(frame->LastUsedVOBPath.utf8_str(),
              std::string("/films/Caf\xC3\xA9 & co/take \"2\".VOB"));
    EXPECT_EQ(frame->LastUsedVIDEO_TSPath, "/films/Concert/VIDEO_TS");
    EXPECT_EQ(frame->LastMediaString, "dvd://films/Concert/VIDEO_TS");
    EXPECT_EQ(frame->LastMediaType, 1);
    EXPECT_EQ(frame->RewindOnPause, 3000);
    EXPECT_EQ(frame->StartPlayingDiscsFrom, 2);
    EXPECT_TRUE(frame->OpenInFullScreenMode);
    EXPECT_FALSE(frame->UseLastWindowPos);
    EXPECT_EQ(frame->DVDDevice, 1);
    EXPECT_EQ(frame->EQWindowPos.x, 100);
    EXPECT_EQ(frame->EQWindowPos.y, 200);
    const MediaController &c = controller();
    EXPECT_TRUE(c.SeekMode);
    EXPECT_EQ(c.dTCValue, 1.33333);
    // The time change must also reach the control panel's target speed, not only the controller.
    EXPECT_EQ(frame->m_pControlFrame->m_dTargetSpeed, 1.33333);
    EXPECT_EQ(c.dPCValue, -1.5);
    EXPECT_EQ(c.volume, 0.5);
    EXPECT_EQ(c.deinterlaceMode, 2);
    EXPECT_TRUE(c.loopMode);
    EXPECT_EQ(c.iPvocType, 1);
    EXPECT_EQ(c.iQualityFactor, 2);
    // dEQValue is zero-based, so index 3 holds EQ_4, which is 2 in kEverySetting. The processor's
    // parameter name counts from one.
    EXPECT_EQ(c.dEQValue[3], 2.0);
    EXPECT_EQ(c.audioProcessor->DoubleParameter("dEQValue4"), 2.0);
    EXPECT_EQ(c.dEQPreamp, 2.5);
    EXPECT_EQ(c.audioProcessor->IntParameter("iEnableEQ"), 1);
    closeWindow();
    // The expected text keeps kEverySetting's single-quoted LastUsedVOBPath attribute, so the
    // writer must produce that same quoting and those same entities.
    EXPECT_EQ(withoutRectangles(readWholeFile(path)), withoutRectangles(kEverySetting));
}

// The file is written with a point whatever language the desktop speaks
// (the test runs under LANG=de_DE.UTF-8): nothing may change LC_NUMERIC.
TEST_F(PreferencesWindow, RealsAreWrittenWithSixDigitsAndAPoint)
{
    // Seven significant digits go in. The check below expects six to come out.
    writeWholeFile(path, preferencesFile("    <TimeChange double=\"1.3333333\" />\n"));
    openWindow();
    // The window must leave LC_NUMERIC at "C", because a German numeric locale would write a
    // comma.
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");
    closeWindow();
    const std::string text = readWholeFile(path);
    EXPECT_NE(text.find("<TimeChange double=\"1.33333\" />"), std::string::npos) << text;
}

TEST_F(PreferencesWindow, HostileValuesAreLimitedBeforeTheWindowsUseThem)
{
    // Each value is out of range, and most elements are left out. The elements that are missing
    // take their defaults, which is why EQ_2 to EQ_7 are written as 1 below.
    writeWholeFile(
        path, preferencesFile("    <LastMediaType int=\"5\" />\n"
                              "    <TimeChange double=\"0\" />\n"
                              "    <PitchChange double=\"1e10\" />\n"
                              "    <Volume double=\"1e10\" />\n"
                              "    <EQSettings EQ_1=\"1e300\" EQ_Preamp=\"-5\" />\n"
                              "    <DVDDevice int=\"-3\" />\n"
                              "    <EQWindowPos x=\"2147483647\" y=\"5\" />\n"
                              "    <MainWindowPos x=\"2147483647\" y=\"0\" w=\"100\" h=\"100\" />\n"
                              "    <ControlWindowPos x=\"100\" y=\"100\" w=\"2147483647\" "
                              "h=\"165\" />\n"));
    openWindow();
    // The main window's rectangle overlaps no screen: the default placement.
    // The panel's width, unlimited, would overflow the overlap test.
    int width = 0;
    int height = 0;
    wxDisplaySize(&width, &height);
    // The size expected is 0.7 of the display size in each direction, computed in float as shown
    // here.
    EXPECT_EQ(frame->GetSize(), wxSize(static_cast<int>(0.7f * static_cast<float>(width)),
                                       static_cast<int>(0.7f * static_cast<float>(height))));
    // An x at INT_MAX resets the equalizer window's position to -1; the file check below shows y
    // is reset to -1 as well.
    EXPECT_EQ(frame->EQWindowPos.x, -1);
    EXPECT_EQ(frame->LastMediaType, 0);
    EXPECT_EQ(frame->DVDDevice, 0);
    // A time change of 0 is raised to 0.5 before the panel uses it, and 0.5 is also what gets
    // written.
    EXPECT_EQ(frame->m_pControlFrame->m_dTargetSpeed, 0.5);
    closeWindow();
    const std::string text = readWholeFile(path);
    // The limited values as written: LastMediaType 5 and DVDDevice -3 become 0, PitchChange 1e10
    // becomes 2, Volume 1e10 becomes 1, EQ_1 1e300 becomes 12 and EQ_Preamp -5 becomes 0.
    for (const char *written :
         {"<LastMediaType int=\"0\" />", "<TimeChange double=\"0.5\" />",
          "<PitchChange double=\"2\" />", "<Volume double=\"1\" />",
          "<EQSettings EQ_1=\"12\" EQ_2=\"1\" EQ_3=\"1\" EQ_4=\"1\" EQ_5=\"1\" EQ_6=\"1\" "
          "EQ_7=\"1\" EQ_Preamp=\"0\" EQ_Enabled=\"0\" />",
          "<DVDDevice int=\"0\" />", "<EQWindowPos x=\"-1\" y=\"-1\" />"})
        EXPECT_NE(text.find(written), std::string::npos) << written << "\n" << text;
}

// Quit while in full screen: the file keeps the rectangle the window had
// before it went full screen, and the next start puts the window there.
TEST_F(PreferencesWindow, QuittingInFullScreenKeepsTheWindowedRectangleForTheNextStart)
{
    openWindow();
    const wxRect windowed(130, 110, 720, 480);
    frame->SetSize(windowed);
    // The window manager applies geometry asynchronously, so the test waits up to 5 s before going
    // on.
    ASSERT_TRUE(pumpUntil([&] { return frame->GetRect() == windowed; }, 5000));
    wxCommandEvent fullScreen(wxEVT_MENU, ID_FullScreen);
    frame->GetEventHandler()->ProcessEvent(fullScreen);
    // Full screen is expected to cover display 0 exactly.
    const wxRect monitor = wxDisplay(0u).GetGeometry();
    ASSERT_TRUE(pumpUntil([&] { return frame->GetScreenRect() == monitor; }, 5000));
    ASSERT_TRUE(frame->m_bFullScreen);

    bool closed = false;
    // Comparing the event object means only the frame's own destruction counts. Skip lets any
    // other handler still see the event.
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent &event) {
        closed = closed || event.GetEventObject() == frame;
        event.Skip();
    });
    wxCommandEvent quit(wxEVT_MENU, ID_Exit);
    frame->GetEventHandler()->ProcessEvent(quit);
    ASSERT_TRUE(pumpUntil([&] { return closed; }, 5000));
    // frame is cleared so the fixture does not touch a destroyed window. pumpFor gives the close
    // time to finish before the file is read.
    frame = nullptr;
    pumpFor(200);
    const std::string text = readWholeFile(path);
    // The rectangle written is the windowed one set above, not the monitor's full-screen one.
    EXPECT_NE(text.find("<MainWindowPos x=\"130\" y=\"110\" w=\"720\" h=\"480\" />"),
              std::string::npos)
        << text;

    openWindow();
    // The next start is windowed, and it is placed at the saved rectangle.
    EXPECT_FALSE(frame->m_bFullScreen);
    const wxRect placed = frame->GetRect();
    EXPECT_EQ(placed, windowed) << placed.x << "," << placed.y << " " << placed.width << "x"
                                << placed.height;
}

// Ctrl and Shift held as the window is made: the file is not read, the
// defaults rule, and the file written at the end holds them.
TEST_F(PreferencesWindow, CtrlShiftAtStartSkipsTheFileAndStillWritesItAtTheEnd)
{
    writeWholeFile(path, kEverySetting);
    // The simulated presses go through the display. wxGetKeyState confirms they took effect before
    // the window is made.
    wxUIActionSimulator sim;
    sim.KeyDown(WXK_CONTROL);
    sim.KeyDown(WXK_SHIFT);
    const bool held =
        pumpUntil([] { return wxGetKeyState(WXK_CONTROL) && wxGetKeyState(WXK_SHIFT); }, 2000);
    {
        // The catcher answers every dialog with OK, including the "Not loading preferences" box
        // counted below.
        ModalDialogCatcher catcher([](wxDialog *) { return static_cast<int>(wxID_OK); });
        // Without the keys held, the window would read kEverySetting, so the window is only opened
        // when they are down.
        if (held)
            openWindow();
        // The keys are released before any ASSERT can return early, so a failure does not leave
        // Ctrl and Shift down for later tests.
        sim.KeyUp(WXK_SHIFT);
        sim.KeyUp(WXK_CONTROL);
        pumpUntil([] { return !wxGetKeyState(WXK_CONTROL) && !wxGetKeyState(WXK_SHIFT); }, 2000);
        ASSERT_TRUE(held) << "the keys do not go down";
        ASSERT_EQ(catcher.messageBoxes().size(), 1u);
        EXPECT_EQ(catcher.messageBoxes()[0].message, "Not loading preferences");
        EXPECT_EQ(catcher.messageBoxes()[0].caption, "Lyrandel");
    }
    EXPECT_EQ(controller().dTCValue, 1.0);
    EXPECT_FALSE(controller().loopMode);
    EXPECT_EQ(frame->RewindOnPause, 0);
    EXPECT_EQ(frame->LastMediaString, "");
    closeWindow();
    // The file written at the end holds the defaults, so kEverySetting is overwritten.
    EXPECT_EQ(withoutRectangles(readWholeFile(path)), withoutRectangles(kDefaults));
}

struct DamageCase {
    const char *what;
    // By the checks below, a null content stands for a folder and "fifo" stands for a pipe. Other
    // text is the bytes of a regular file.
    const char *content; // as placeDamage takes it
};

TEST_F(PreferencesWindow, DamagedFileIsKeptAsideAndAValidOneWrittenAtTheEnd)
{
    const DamageCase cases[] = {
        {"cut inside the root", "<?xml version=\"1.0\" ?>\n<QuorvelDVDPlayer>\n    <Loop int"},
        {"a folder", nullptr},
        {"a FIFO", "fifo"},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.what);
        // All cases run in one test, so each one starts with the file and its kept copies removed.
        removePreferenceFiles();
        const bool regular = isFileDamage(c.content);
        ASSERT_TRUE(placeDamage(path, c.content));
        openWindow();
        EXPECT_FALSE(controller().loopMode);
        closeWindow();
        // In every case the damage is kept aside and a full default file is written in its place.
        EXPECT_EQ(withoutRectangles(readWholeFile(path)), withoutRectangles(kDefaults));
        struct stat st;
        // lstat examines the kept entry itself. For a regular file its bytes must equal the
        // damaged content exactly.
        ASSERT_EQ(lstat((path + ".bad").c_str(), &st), 0);
        if (regular)
            EXPECT_EQ(readWholeFile(path + ".bad"), c.content);
        else
            EXPECT_EQ(S_ISFIFO(st.st_mode), c.content != nullptr);
    }
}

} // namespace
