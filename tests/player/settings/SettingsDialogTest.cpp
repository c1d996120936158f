// The Preferences dialog on an X display, run modally from the main window's
// command and driven from a timer inside its modal run: what it shows for the
// stored settings, what OK and Cancel leave behind (in the file too), the
// refused algorithm, the help page and the settings kept across a restart.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/radiobox.h>
#include <wx/timer.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "data/DataFolder.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "media/ProcessorHandle.h"
#include "settings/SettingsDialog.h"

namespace {

// The call runs during static initialization, as in the window tests. The flag is not read.
const bool toolkitAdded = AddToolkitEnvironment("player_settings_dialog_gui");

// Compared exactly, including the embedded newline.
const char kRefusal[] =
    "Sorry, this slow down type is currently not available.\nMight be in a future update.";

// The six settings the dialog edits, as the main window and the controller keep them.
struct Settings {
    // An index into the slow-down list "Type 1" to "Bypass" (0 to 4). Index 3 is refused and 4
    // greys the quality choice.
    int type;
    // An index into the three quality entries, 0 to 2.
    int quality;
    bool fullScreen;
    bool lastPos;
    // The selection of the start radio box, 0 to 2.
    int start;
    // Milliseconds. The dialog shows and stores whole seconds, so 2500 comes back as 2000.
    int rewindMs;
};

// Every field is compared, so EXPECT_EQ on Settings reports any difference.
bool operator==(const Settings &a, const Settings &b)
{
    return a.type == b.type && a.quality == b.quality && a.fullScreen == b.fullScreen &&
           a.lastPos == b.lastPos && a.start == b.start && a.rewindMs == b.rewindMs;
}

// Gives EXPECT_EQ failures a readable dump instead of raw bytes.
std::ostream &operator<<(std::ostream &out, const Settings &s)
{
    return out << "{type " << s.type << ", quality " << s.quality << ", full screen "
               << s.fullScreen << ", last pos " << s.lastPos << ", start " << s.start << ", rewind "
               << s.rewindMs << "}";
}

wxChoice *choice(wxDialog &d, int id)
{
    // Unchecked casts: the id must name a control of that kind. A missing id gives null, and the
    // caller crashes on it.
    return static_cast<wxChoice *>(d.FindWindow(id));
}
wxCheckBox *checkBox(wxDialog &d, int id)
{
    return static_cast<wxCheckBox *>(d.FindWindow(id));
}
wxRadioBox *radioBox(wxDialog &d)
{
    return static_cast<wxRadioBox *>(d.FindWindow(ID_StartPlayingFrom));
}

// What the user does: a choice picked, a button pressed.
void pick(wxDialog &d, int id, int index)
{
    wxChoice *c = choice(d, id);
    // SetSelection sends no event, so the event a user's pick would raise is built by hand, with
    // its index and text, and given to the control's handler so the dialog's own handlers run.
    c->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, id);
    event.SetEventObject(c);
    event.SetInt(index);
    event.SetString(c->GetString(index));
    c->GetEventHandler()->ProcessEvent(event);
}
void press(wxDialog &d, int id)
{
    wxWindow *button = d.FindWindow(id);
    // The ASSERT returns only from press, not from the test. The script then goes on to its next
    // step.
    ASSERT_NE(button, nullptr) << "no button " << id;
    wxCommandEvent event(wxEVT_BUTTON, id);
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

// One step of a script: true when done, false to be tried again at the next tick.
using Step = std::function<bool(wxDialog &)>;

Step once(std::function<void(wxDialog &)> action)
{
    // Wraps an action as a step that always reports done after running it once.
    return [action](wxDialog &d) {
        action(d);
        return true;
    };
}

// Runs steps from a timer while the dialog runs modally; a script that does
// not get through in time ends the dialog with wxID_ABORT.
class DialogScript : public wxTimer {
public:
    DialogScript(wxDialog &dialog, std::vector<Step> steps)
        : m_dialog(dialog), m_steps(std::move(steps))
    {
        // A 20 ms period. The timer is started before ShowModal, so its ticks arrive inside the
        // dialog's modal loop.
        Start(20);
    }
    void Notify() override
    {
        // 500 ticks of 20 ms is about 10 s. Ending with wxID_ABORT lets ShowModal return, so a
        // stuck script fails instead of hanging the run.
        if (++m_ticks > 500) {
            ADD_FAILURE() << "the script stuck at step " << m_next;
            Stop();
            m_dialog.EndModal(wxID_ABORT);
            return;
        }
        // As many steps run per tick as report done. The loop also stops if the timer was stopped
        // meanwhile.
        while (m_next < m_steps.size() && IsRunning()) {
            // A step that is not done keeps m_next where it is and is tried again on the next
            // tick. This is how qualityEnabled and the help-call wait work.
            if (!m_steps[m_next](m_dialog))
                return;
            ++m_next;
        }
        // All steps are done, so no more ticks are needed.
        Stop();
    }

private:
    wxDialog &m_dialog;
    std::vector<Step> m_steps;
    size_t m_next = 0;
    int m_ticks = 0;
};

// Answers message boxes with OK and records them; runs the Preferences
// dialog for real under the script.
class PreferencesRun {
public:
    explicit PreferencesRun(std::vector<Step> steps)
        : m_catcher([this, steps](wxDialog *dialog) {
              if (!dynamic_cast<SettingsDialog *>(dialog))
                  return static_cast<int>(wxID_OK);
              ++m_runs;
              m_script = std::make_unique<DialogScript>(*dialog, steps);
              return static_cast<int>(wxID_NONE);
          })
    {
    }
    ~PreferencesRun()
    {
        // Stops the timer before the script is destroyed with the run.
        if (m_script)
            m_script->Stop();
    }
    const ModalDialogCatcher &catcher() const
    {
        return m_catcher;
    }
    int runs() const
    {
        return m_runs;
    }

private:
    ModalDialogCatcher m_catcher;
    std::unique_ptr<DialogScript> m_script;
    int m_runs = 0;
};

// Installed in SetUp, so a toolkit assertion becomes a test failure with its place and condition.
void failOnAssert(const wxString &file, int line, const wxString &func, const wxString &cond,
                  const wxString &msg)
{
    ADD_FAILURE() << "toolkit assertion " << cond << " (" << msg << ") in " << func << " at "
                  << file << ":" << line;
}

class PreferencesDialog : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        // The old handler is kept so TearDown can put it back.
        m_oldAssert = wxSetAssertHandler(failOnAssert);
        InitDataFolder();
        // Each test starts from the defaults, with no preferences file. A missing file is not an
        // error for remove.
        std::filesystem::remove(PreferencesFilePath());
    }
    void TearDown() override
    {
        MainWindowFixture::TearDown();
        wxSetAssertHandler(m_oldAssert);
    }
    void openWindow()
    {
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        // Gives the window time to show before commands are sent.
        pumpFor(100);
    }
    void store(const Settings &s)
    {
        // Writes straight into the fields the dialog reads, with no file involved. It must be
        // called after openWindow.
        frame->m_pMediaController->iPvocType = s.type;
        frame->m_pMediaController->iQualityFactor = s.quality;
        frame->OpenInFullScreenMode = s.fullScreen;
        frame->UseLastWindowPos = s.lastPos;
        frame->StartPlayingDiscsFrom = s.start;
        frame->RewindOnPause = s.rewindMs;
    }
    Settings stored() const
    {
        return {frame->m_pMediaController->iPvocType, frame->m_pMediaController->iQualityFactor,
                frame->OpenInFullScreenMode,          frame->UseLastWindowPos,
                frame->StartPlayingDiscsFrom,         frame->RewindOnPause};
    }
    void command(int id)
    {
        // ProcessEvent is synchronous. For ID_Preferences it returns only after the modal dialog
        // ends, so the checks that follow see the finished run.
        wxCommandEvent event(wxEVT_MENU, id);
        frame->GetEventHandler()->ProcessEvent(event);
    }

    wxAssertHandler_t m_oldAssert = nullptr;
};

// Runs first: nothing has opened the dialog before in this process.
TEST_F(PreferencesDialog, OpensOnGeneralFirstThenOnThePageLastShown)
{
    openWindow();
    std::vector<wxString> pages;
    // -2 is no selection the book control gives, so a script that never ran is visible.
    int shown = -2;
    PreferencesRun first({once([&](wxDialog &d) {
        auto *sheet = static_cast<SettingsDialog *>(&d);
        shown = sheet->GetBookCtrl()->GetSelection();
        for (size_t i = 0; i < sheet->GetBookCtrl()->GetPageCount(); ++i)
            pages.push_back(sheet->GetBookCtrl()->GetPageText(i));
        // The Audio page is chosen before Cancel. The second run must open on it even though the
        // first was cancelled.
        sheet->GetBookCtrl()->SetSelection(1);
        press(d, wxID_CANCEL);
    })});
    command(ID_Preferences);
    EXPECT_EQ(first.runs(), 1);
    EXPECT_EQ(shown, 0);
    EXPECT_EQ(pages, (std::vector<wxString>{"General", "Audio", "Controls"}));

    PreferencesRun second({once([&](wxDialog &d) {
        shown = static_cast<SettingsDialog &>(d).GetBookCtrl()->GetSelection();
        press(d, wxID_OK);
    })});
    command(ID_Preferences);
    EXPECT_EQ(second.runs(), 1);
    EXPECT_EQ(shown, 1);
}

std::vector<wxString> items(const wxItemContainerImmutable &control)
{
    std::vector<wxString> texts;
    for (unsigned i = 0; i < control.GetCount(); ++i)
        texts.push_back(control.GetString(i));
    return texts;
}

TEST_F(PreferencesDialog, ShowsItsTitleButtonsAndControls)
{
    openWindow();
    PreferencesRun run({once([](wxDialog &d) {
        EXPECT_EQ(d.GetTitle(), "Preferences");
        // Events the dialog leaves unhandled must not reach the main window.
        EXPECT_TRUE(d.GetExtraStyle() & wxWS_EX_BLOCK_EVENTS);
        for (int id : {wxID_OK, wxID_CANCEL, wxID_HELP})
            EXPECT_NE(d.FindWindow(id), nullptr) << "button " << id;
        EXPECT_EQ(checkBox(d, ID_OpenFullScreen)->GetLabel(), "Open in Full Screen mode");
        EXPECT_EQ(checkBox(d, ID_UseLastWindowPos)->GetLabel(), "Open with Last Window Positions");
        wxRadioBox *start = radioBox(d);
        EXPECT_EQ(start->GetLabel(), "&Start playing from:");
        EXPECT_EQ(items(*start),
                  (std::vector<wxString>{"Beginning", "Last position", "Last bookmark"}));
        // All three choices sit in a single row.
        EXPECT_EQ(start->GetRowCount(), 1u);
        EXPECT_EQ(items(*choice(d, ID_SlowDownType)),
                  (std::vector<wxString>{"Type 1", "Type 2", "Type 3", "Type 4", "Bypass"}));
        EXPECT_EQ(items(*choice(d, ID_SlowDownQuality)),
                  (std::vector<wxString>{"Good ", "Better ", "Best "}));
        std::vector<wxString> seconds;
        // Eleven entries, 0 to 10 seconds, each with two leading spaces.
        for (int n = 0; n <= 10; ++n)
            seconds.push_back(wxString::Format("  %d", n));
        EXPECT_EQ(items(*choice(d, ID_RewindSeconds)), seconds);
        press(d, wxID_CANCEL);
    })});
    command(ID_Preferences);
    EXPECT_EQ(run.runs(), 1);
}

struct DialogCase {
    const char *name;
    Settings before;
    std::vector<Step> steps;
    Settings after;
    int refusals; // message boxes refusing Type 4
};

void PrintTo(const DialogCase &c, std::ostream *out)
{
    *out << c.name;
}

// Checks made inside the run.
Step shows(int id, int index)
{
    return once([id, index](wxDialog &d) {
        // Checks the selection once and never waits, so a mismatch fails at once.
        EXPECT_EQ(choice(d, id)->GetSelection(), index) << "choice " << id;
    });
}
Step qualityEnabled(bool enabled)
{
    // Reports done only when the quality choice's enabled state matches. Until then the script
    // waits, and it fails after the 500-tick limit.
    return [enabled](wxDialog &d) { return choice(d, ID_SlowDownQuality)->IsEnabled() == enabled; };
}
// Controls update their state only while their page shows.
Step showPage(int page)
{
    return once([page](wxDialog &d) {
        static_cast<SettingsDialog &>(d).GetBookCtrl()->SetSelection(page);
    });
}
Step pickStep(int id, int index)
{
    // Wraps a single pick as a one-time step.
    return once([id, index](wxDialog &d) { pick(d, id, index); });
}
Step pressStep(int id)
{
    // Wraps a single button press as a one-time step.
    return once([id](wxDialog &d) { press(d, id); });
}
Step changeEverything()
{
    return once([](wxDialog &d) {
        // Index 0 type, quality 1, full screen on, last position off, radio 2 and 3 s of rewind.
        // This gives {0, 1, true, false, 2, 3000} once OK is pressed. The check box and radio box
        // are set without events, so the dialog must read them when OK is pressed.
        pick(d, ID_SlowDownType, 0);
        pick(d, ID_SlowDownQuality, 1);
        checkBox(d, ID_OpenFullScreen)->SetValue(true);
        checkBox(d, ID_UseLastWindowPos)->SetValue(false);
        radioBox(d)->SetSelection(2);
        pick(d, ID_RewindSeconds, 3);
    });
}

// Equal to what the first-run test sees: type 2, quality 0, last position on, start 1.
const Settings kUsual{2, 0, false, true, 1, 0};

std::vector<DialogCase> dialogCases()
{
    // Picking index 3 is refused with one box and the selection returns to the stored type 1.
    // Bypass stores 4 and keeps quality 1. Cancel still counts its refusal. 2500 ms shows as 2 and
    // is stored as 2000. Type 9 and 25000 ms show no selection and are kept. Start 7 shows 0 and
    // is stored as 0, because the radio box always has a selection.
    return {
        {"TypeFourIsRefusedAndTheOldTypeKept",
         {1, 0, false, true, 1, 0},
         {pickStep(ID_SlowDownType, 3), shows(ID_SlowDownType, 1), pressStep(wxID_OK)},
         {1, 0, false, true, 1, 0},
         1},
        {"BypassGreysQualityAndAnotherTypeBringsItBack",
         {2, 1, false, true, 1, 0},
         {showPage(1), qualityEnabled(true), pickStep(ID_SlowDownType, 4), qualityEnabled(false),
          pickStep(ID_SlowDownType, 0), qualityEnabled(true), pickStep(ID_SlowDownType, 4),
          qualityEnabled(false), pressStep(wxID_OK)},
         {4, 1, false, true, 1, 0},
         0},
        {"OkAppliesEverySetting",
         kUsual,
         {changeEverything(), pressStep(wxID_OK)},
         {0, 1, true, false, 2, 3000},
         0},
        {"CancelAfterChangesLeavesEverySetting",
         kUsual,
         {changeEverything(), pickStep(ID_SlowDownType, 4), pickStep(ID_SlowDownType, 3),
          pressStep(wxID_CANCEL)},
         kUsual,
         1},
        {"RewindIsShownAndKeptInWholeSeconds",
         {2, 0, false, true, 1, 2500},
         {shows(ID_RewindSeconds, 2), pressStep(wxID_OK)},
         {2, 0, false, true, 1, 2000},
         0},
        {"ValuesTheControlsLackShowNothingAndAreKept",
         {9, 0, false, true, 7, 25000},
         {shows(ID_SlowDownType, wxNOT_FOUND), shows(ID_RewindSeconds, wxNOT_FOUND),
          once([](wxDialog &d) { EXPECT_EQ(radioBox(d)->GetSelection(), 0); }),
          pickStep(ID_SlowDownType, 3), shows(ID_SlowDownType, wxNOT_FOUND), pressStep(wxID_OK)},
         {9, 0, false, true, 0, 25000},
         1},
    };
}

class PreferencesDialogCases : public PreferencesDialog,
                               public ::testing::WithParamInterface<DialogCase> {};

TEST_P(PreferencesDialogCases, StoredActionAfter)
{
    const DialogCase &c = GetParam();
    openWindow();
    // The stored values are set after the window is open, so the file read at startup cannot
    // override them.
    store(c.before);
    PreferencesRun run(c.steps);
    command(ID_Preferences);
    EXPECT_EQ(run.runs(), 1);
    EXPECT_EQ(stored(), c.after);
    ASSERT_EQ(run.catcher().messageBoxes().size(), static_cast<size_t>(c.refusals));
    for (const auto &box : run.catcher().messageBoxes()) {
        EXPECT_EQ(box.caption, "Slow Down Type");
        EXPECT_EQ(box.message, kRefusal);
        EXPECT_TRUE(box.style & wxOK);
        EXPECT_TRUE(box.style & wxCENTRE);
    }
    // The dialog flag is cleared once the run ends, whatever the case did.
    EXPECT_FALSE(frame->m_bDialogOpen);
}

INSTANTIATE_TEST_SUITE_P(Cases, PreferencesDialogCases, ::testing::ValuesIn(dialogCases()),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PreferencesDialog, OkReachesTheSoundProcessorAndTheDialogFlagSpansTheRun)
{
    openWindow();
    MediaController &c = *frame->m_pMediaController;
    ASSERT_NE(c.audioProcessor, nullptr);
    // A time stretch of 1.5 is set before the run. After OK, the processor's dTCValue reads 1.0.
    c.SetTimeStretch(1.5, false);
    bool flagDuring = false;
    PreferencesRun run({once([&](wxDialog &d) {
        // Read from inside the modal run, so the flag is known to be set while the dialog shows.
        flagDuring = frame->m_bDialogOpen;
        pick(d, ID_SlowDownType, 4);
        pick(d, ID_SlowDownQuality, 2);
        press(d, wxID_OK);
    })});
    command(ID_Preferences);
    EXPECT_TRUE(flagDuring);
    EXPECT_FALSE(frame->m_bDialogOpen);
    EXPECT_EQ(c.audioProcessor->IntParameter("iPvocType"), 4);
    EXPECT_EQ(c.audioProcessor->IntParameter("iQualityFactor"), 2);
    EXPECT_EQ(c.audioProcessor->DoubleParameter("dTCValue"), 1.0);
}

// A stand-in for xdg-open, first on PATH, writing each call's arguments one to
// a line; GIO is left with no handler of its own to try.
class HelpPage : public PreferencesDialog {
protected:
    void SetUp() override
    {
        PreferencesDialog::SetUp();
        ASSERT_FALSE(m_folder.path().empty());
        // Each call appends its argument count and then each argument, one to a line, to a log
        // inside the temporary folder.
        m_log = m_folder.path() + "/calls";
        const std::string bin = m_folder.path() + "/bin";
        const std::string empty = m_folder.path() + "/empty";
        std::filesystem::create_directories(bin);
        std::filesystem::create_directories(empty);
        writeWholeFile(bin + "/xdg-open",
                       "#!/bin/sh\n{ echo \"$#\"; for a; do echo \"$a\"; done; } >> '" + m_log +
                           "'\n");
        // Without execute permission the script could not be run from PATH.
        chmod((bin + "/xdg-open").c_str(), 0755);
        for (const auto &[name, value] : {std::pair<const char *, std::string>{"PATH", bin},
                                          {"XDG_DATA_DIRS", empty},
                                          {"XDG_DATA_HOME", empty}}) {
            const char *old = std::getenv(name);
            m_saved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
            // Only PATH keeps its old value, placed after the new folder. The XDG folders are
            // replaced by an empty one.
            const std::string now = name == std::string("PATH") && old ? value + ":" + old : value;
            setenv(name, now.c_str(), 1);
        }
    }
    void TearDown() override
    {
        PreferencesDialog::TearDown();
        for (const auto &[name, old] : m_saved)
            old ? setenv(name, old->c_str(), 1) : unsetenv(name);
    }
    // The calls so far, each as "count\nargument\n".
    std::string calls() const
    {
        return readWholeFile(m_log);
    }
    bool callsReach(size_t count) const
    {
        const std::string text = calls();
        size_t lines = 0;
        for (char ch : text)
            lines += ch == '\n';
        // With one argument per call, each call writes two lines. Two calls therefore mean four
        // lines.
        return lines >= 2 * count;
    }

    TempFolder m_folder;
    std::string m_log;
    std::vector<std::pair<const char *, std::optional<std::string>>> m_saved;
};

TEST_F(HelpPage, TheDialogsHelpF1AndTheWebSiteEachOpenOnePage)
{
    const std::string page = ExeRelativePath("DVDHelp.htm");
    // The help page must exist beside the executable, since its path is the argument expected.
    ASSERT_TRUE(std::filesystem::is_regular_file(page)) << page;
    openWindow();

    bool openAfterHelp = false;
    PreferencesRun run(
        {pressStep(wxID_HELP), [&](wxDialog &) { return callsReach(1); }, once([&](wxDialog &d) {
             openAfterHelp = d.IsModal() && d.IsShown();
             press(d, wxID_CANCEL);
         })});
    command(ID_Preferences);
    EXPECT_TRUE(openAfterHelp);
    EXPECT_EQ(calls(), "1\n" + page + "\n");

    command(ID_Help);
    ASSERT_TRUE(pumpUntil([&] { return callsReach(2); }, 5000)) << calls();
    command(ID_WebSite);
    ASSERT_TRUE(pumpUntil([&] { return callsReach(3); }, 5000)) << calls();
    // Gives any extra, late call time to reach the log before the exact comparison.
    pumpFor(200);
    EXPECT_EQ(calls(), "1\n" + page + "\n1\n" + page + "\n1\n" LYR_HOME_PAGE_URL "\n");
}

TEST_F(PreferencesDialog, SettingsChangedInTheDialogComeBackAfterARestart)
{
    openWindow();
    PreferencesRun change({changeEverything(), pressStep(wxID_OK)});
    command(ID_Preferences);
    // The window is destroyed directly. The file read next is the one written as it closes.
    frame->Destroy();
    frame = nullptr;
    pumpFor(200);

    const std::string text = readWholeFile(PreferencesFilePath());
    for (const char *element :
         {"<RewindOnPause int=\"3000\" />", "<SlowDownType int=\"0\" />",
          "<SlowDownQuality int=\"1\" />", "<StartPlayingDiscsFrom int=\"2\" />",
          "<OpenInFullScreenMode int=\"1\" />", "<UseLastWindowPos int=\"0\" />"})
        EXPECT_NE(text.find(element), std::string::npos) << element << " in\n" << text;

    openWindow();
    // The new window reads the file back, so the dialog must show each changed value.
    PreferencesRun look({shows(ID_SlowDownType, 0), shows(ID_SlowDownQuality, 1),
                         shows(ID_RewindSeconds, 3), once([](wxDialog &d) {
                             EXPECT_TRUE(checkBox(d, ID_OpenFullScreen)->IsChecked());
                             EXPECT_FALSE(checkBox(d, ID_UseLastWindowPos)->IsChecked());
                             EXPECT_EQ(radioBox(d)->GetSelection(), 2);
                         }),
                         pressStep(wxID_CANCEL)});
    command(ID_Preferences);
    EXPECT_EQ(look.runs(), 1);
}

// OK writes the file at once: a kill before the close loses nothing the user
// confirmed. Cancel writes nothing. A write that fails (here the file is a
// link to a pipe, which is not replaced) is told in a box, once per file and
// run, as any failed save is.
TEST_F(PreferencesDialog, OkWritesTheFileAtOnceAndAFailedWriteIsToldOnce)
{
    openWindow();
    const std::string path = PreferencesFilePath();
    {
        PreferencesRun cancel({changeEverything(), pressStep(wxID_CANCEL)});
        command(ID_Preferences);
    }
    // Cancel must not create the file.
    EXPECT_FALSE(std::filesystem::exists(path)) << "Cancel wrote the file";
    {
        PreferencesRun ok({changeEverything(), pressStep(wxID_OK)});
        command(ID_Preferences);
        // A successful write raises no box.
        EXPECT_TRUE(ok.catcher().messageBoxes().empty());
    }
    EXPECT_NE(readWholeFile(path).find("<UseLastWindowPos int=\"0\" />"), std::string::npos)
        << readWholeFile(path);

    TempFolder elsewhere;
    const std::string pipe = elsewhere.path() + "/pipe";
    // The FIFO lives in another folder, and a symbolic link to it takes the file's place.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    std::filesystem::remove(path);
    ASSERT_EQ(symlink(pipe.c_str(), path.c_str()), 0);
    std::vector<ModalDialogCatcher::MessageBox> boxes;
    // Two OK runs check that the failure box appears only once.
    for (int run = 0; run < 2; ++run) {
        PreferencesRun again({pressStep(wxID_OK)});
        command(ID_Preferences);
        EXPECT_EQ(again.runs(), 1);
        boxes.insert(boxes.end(), again.catcher().messageBoxes().begin(),
                     again.catcher().messageBoxes().end());
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Lyrandel");
    EXPECT_NE(boxes[0].message.Find(wxString::FromUTF8(path.c_str())), wxNOT_FOUND)
        << boxes[0].message;
    EXPECT_NE(boxes[0].message.Find("Not a regular file"), wxNOT_FOUND) << boxes[0].message;
    struct stat st;
    ASSERT_EQ(lstat(pipe.c_str(), &st), 0);
    // lstat on the pipe itself shows the write left it in place.
    EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the pipe was replaced";
    // The close that ends the test writes in the link's place.
    std::filesystem::remove(path);
}

TEST(SettingsDialogClass, IsKnownToTheToolkitByName)
{
    // Found by name only if the class registers itself with the toolkit's class information, and
    // it must derive from wxPropertySheetDialog.
    const wxClassInfo *info = wxClassInfo::FindClass("SettingsDialog");
    ASSERT_NE(info, nullptr);
    EXPECT_TRUE(info->IsKindOf(wxCLASSINFO(wxPropertySheetDialog)));
}

} // namespace
