// The loop window on a real X display with the engine playing the sample VOB:
// its controls before media, the keys S, E, A and R, the panel looping at the
// applied end, saved loops kept in the file, the list after Reset, and two
// copies of a file each with loops of their own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>

#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "data/DataFolder.h"
#include "loops/AddLoopDialog.h"
#include "loops/EditLoopsDialog.h"
#include "loops/LoopFrame.h"
#include "loops/MyLoopSpinCtrl.h"
#include "loops/MyNumericLoopTextCtrl.h"
#include "mainwindow/KeyboardMap.h"
#include "mainwindow/VideoCanvas.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "panel/ControlFrame.h"
#include "platform/NativeWindow.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_loops_window_gui");

class LoopWindow : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        s_heldKeyCount = 0;
        InitDataFolder();
        loopsFolder = LoopsFilePath("");
        ASSERT_FALSE(loopsFolder.empty());
        std::filesystem::remove_all(loopsFolder);
        std::filesystem::create_directories(loopsFolder);
        // No last medium from an earlier test opens by itself.
        std::filesystem::remove(PreferencesFilePath());
    }

    void makeFrame()
    {
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        loop = frame->m_pLoopFrame;
        mc = frame->m_pMediaController;
        // The pointer rests over the picture, away from the tool windows.
        const wxRect r = frame->GetScreenRect();
        wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        pumpFor(100);
    }
    void closeFrame()
    {
        frame->Destroy();
        frame = nullptr;
        pumpFor(100);
    }
    int position()
    {
        int ms = 0;
        mc->GetPosition(&ms);
        return ms;
    }
    // Opens a file as the command line does, in loop mode, until it plays
    // and the loop window is usable.
    void playInLoopMode(const std::string &path)
    {
        if (!frame)
            makeFrame();
        frame->OpenFromCommandLine(path);
        if (!mc->loopMode) {
            wxCommandEvent check(wxEVT_CHECKBOX, ID_LoopCheck);
            frame->m_pControlFrame->OnLoopCheck(check);
        }
        ASSERT_TRUE(pumpUntil(
            [this] {
                // The minimum is 2 s from the window's first tick with open media.
                return mc->isOpen && mc->GetStatus() == TarvexStatusPlaying && position() > 300 &&
                       loop->FindWindow(ID_LoopStartPoint)->IsEnabled() && loop->IsShown() &&
                       loop->minLoopLength == 2;
            },
            8000))
            << "at " << position();
    }
    // Gives the X input focus to the loop window and the window its focus
    // sink, as a click on one of its controls leaves it.
    void focusLoopWindow()
    {
        const wxRect r = loop->GetScreenRect();
        wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + 5);
        Display *d = XOpenDisplay(nullptr);
        XSetInputFocus(d, NativeWindowId(loop), RevertToParent, CurrentTime);
        XSync(d, False);
        XCloseDisplay(d);
        loop->focusSink->SetFocus();
        pumpFor(100);
    }
    void typeKey(int key)
    {
        wxUIActionSimulator().Char(key);
        pumpFor(100);
    }
    // Types `key` once playback is within [fromMs, toMs) and waits until it was
    // handled (`handled`). A loaded machine may hand the key over later than
    // that: then `undo` puts back what it did, and the key goes again on a
    // later pass. Answers the second at which it was handled.
    int typeKeyWithin(int key, int fromMs, int toMs, const std::function<bool()> &handled,
                      const std::function<void()> &undo)
    {
        for (int pass = 0; pass < 10; ++pass) {
            if (!pumpUntil(
                    [&] {
                        const int p = position();
                        return p >= fromMs && p < toMs;
                    },
                    60000))
                break;
            const int before = position();
            wxUIActionSimulator().Char(key);
            EXPECT_TRUE(pumpUntil(handled, 10000)) << "key " << key << " not handled";
            const int after = position();
            if (after >= before && after < toMs)
                return after / 1000;
            undo();
        }
        ADD_FAILURE() << "key " << key << " never handled within " << fromMs << "-" << toMs
                      << " ms; at " << position();
        return -1;
    }
    void update()
    {
        loop->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    }
    std::vector<std::string> fields()
    {
        std::vector<std::string> texts;
        for (MyLoopSpinCtrl *field : loop->timeFields)
            texts.push_back(field->textField->GetValue().utf8_str().data());
        return texts;
    }
    wxWindow *control(int id)
    {
        return loop->FindWindow(id);
    }
    wxSlider *slider(int id)
    {
        return static_cast<wxSlider *>(control(id));
    }
    std::vector<std::string> choiceItems()
    {
        std::vector<std::string> items;
        for (unsigned i = 0; i < loop->loopChoice->GetCount(); ++i)
            items.push_back(loop->loopChoice->GetString(i).utf8_str().data());
        return items;
    }
    void click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(control(id));
        loop->GetEventHandler()->ProcessEvent(event);
    }
    void choose(int index)
    {
        loop->loopChoice->SetSelection(index);
        wxCommandEvent event(wxEVT_CHOICE, ID_LoopChoice);
        event.SetInt(index);
        event.SetEventObject(loop->loopChoice);
        loop->GetEventHandler()->ProcessEvent(event);
    }
    // Where item `index` of the loop list shows on the screen while the list
    // is down; an empty rectangle while it is not.
    wxRect droppedItem(int index)
    {
        wxRect item;
        GList *windows = gtk_window_list_toplevels();
        for (GList *w = windows; w; w = w->next) {
            GtkWidget *window = GTK_WIDGET(w->data);
            if (gtk_window_get_window_type(GTK_WINDOW(window)) != GTK_WINDOW_POPUP ||
                !gtk_widget_get_mapped(window))
                continue;
            GtkTreeView *list = treeViewIn(window);
            if (!list || !gtk_tree_view_get_bin_window(list))
                continue;
            GtkTreePath *path = gtk_tree_path_new_from_indices(index, -1);
            GdkRectangle cell;
            gtk_tree_view_get_background_area(list, path, gtk_tree_view_get_column(list, 0), &cell);
            gtk_tree_path_free(path);
            int x = 0;
            int y = 0;
            gdk_window_get_origin(gtk_tree_view_get_bin_window(list), &x, &y);
            if (cell.width > 0 && cell.height > 0)
                item = wxRect(x + cell.x, y + cell.y, cell.width, cell.height);
        }
        g_list_free(windows);
        return item;
    }
    static GtkTreeView *treeViewIn(GtkWidget *widget)
    {
        if (GTK_IS_TREE_VIEW(widget))
            return GTK_TREE_VIEW(widget);
        if (!GTK_IS_CONTAINER(widget))
            return nullptr;
        GtkTreeView *found = nullptr;
        GList *children = gtk_container_get_children(GTK_CONTAINER(widget));
        for (GList *c = children; c && !found; c = c->next)
            found = treeViewIn(GTK_WIDGET(c->data));
        g_list_free(children);
        return found;
    }
    // As the user picks a loop: a click drops the list down, a click on the
    // item picks it.
    void pickFromList(int index)
    {
        wxUIActionSimulator sim;
        const wxRect r = loop->loopChoice->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        sim.MouseClick();
        // A list that does not fit below the choice shows there first, then
        // moves above it.
        const wxRect screen = wxDisplay(0u).GetGeometry();
        wxRect item;
        ASSERT_TRUE(pumpUntil(
            [&] {
                const wxRect before = item;
                item = droppedItem(index);
                return !item.IsEmpty() && screen.Contains(item) && item == before;
            },
            5000))
            << "the list did not drop down";
        sim.MouseMove(item.x + item.width / 2, item.y + item.height / 2);
        sim.MouseClick();
        ASSERT_TRUE(pumpUntil([&] { return droppedItem(index).IsEmpty(); }, 5000))
            << "the list stayed down";
        pumpFor(100);
    }
    // Clicks a button of the loop window with the pointer.
    void clickWithPointer(int id)
    {
        wxUIActionSimulator sim;
        const wxRect r = control(id)->GetScreenRect();
        sim.MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        sim.MouseClick();
        pumpFor(100);
    }
    // Waits until playback stands within a second after `seconds`.
    bool playsFrom(int seconds)
    {
        return pumpUntil(
            [this, seconds] {
                const int p = position();
                return mc->GetStatus() == TarvexStatusPlaying && p >= seconds * 1000 &&
                       p < seconds * 1000 + 1000;
            },
            20000);
    }

    std::string loopsFolder;
    LoopFrame *loop = nullptr;
    MediaController *mc = nullptr;
};

TEST_F(LoopWindow, BeforeMediaOnlyApplyResetIsEnabled)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    ASSERT_NE(loop, nullptr);
    EXPECT_EQ(loop->GetTitle(), "Loop control");
    EXPECT_EQ(loop->GetName(), "frame");
    EXPECT_EQ(loop->GetParent(), frame);
    EXPECT_EQ(frame->m_pControlFrame->m_pLoopFrame, loop);
    EXPECT_FALSE(loop->IsShown()) << "shown only in loop mode";
    EXPECT_TRUE(loop->timer.IsRunning());
    EXPECT_EQ(loop->timer.GetInterval(), 100);
    EXPECT_EQ(loop->GetMinSize(), wxSize(200, 100));

    const LoopRange range = loop->GetLoopRange();
    EXPECT_EQ(range.loopStart, 0);
    EXPECT_EQ(range.loopEnd, 36000);
    EXPECT_EQ(range.duration, 36000);
    EXPECT_EQ(range.title, -1);
    EXPECT_EQ(range.chapter, -1);
    EXPECT_EQ(range.minLoopLength, 10);
    EXPECT_FALSE(range.editPending);
    EXPECT_EQ(fields(), (std::vector<std::string>{"0", "0", "0", "10", "0", "0"}));
    EXPECT_EQ(slider(ID_LoopStartSlider)->GetValue(), 0);
    EXPECT_EQ(slider(ID_LoopEndSlider)->GetValue(), 1000);

    update();
    struct ControlCase {
        int id;
        const char *label; // "" for controls without one
        bool enabled;
    };
    const ControlCase controls[] = {
        {100, "", false},        {103, "", false},           {106, "", false},
        {111, "", false},        {112, "Start Pt.", false},  {113, "End Pt.", false},
        {114, "", false},        {115, "", false},           {116, "Reset", true},
        {117, "Save", false},    {118, "Save as...", false}, {119, "", false},
        {120, "Edit...", false},
    };
    for (const ControlCase &c : controls) {
        wxWindow *w = control(c.id);
        ASSERT_NE(w, nullptr) << c.id;
        EXPECT_EQ(w->IsEnabled(), c.enabled) << c.id;
        if (*c.label) {
            EXPECT_EQ(w->GetLabel(), c.label) << c.id;
        }
    }
    auto *spin = static_cast<wxSpinButton *>(control(102));
    EXPECT_EQ(spin->GetMin(), 0);
    EXPECT_EQ(spin->GetMax(), 100);
    EXPECT_TRUE(spin->HasFlag(wxSP_WRAP));

    // Every control lies inside the window and none covers another.
    const wxRect client(loop->GetClientSize());
    std::vector<wxRect> placed;
    for (int id = 100; id <= 120; ++id) {
        const wxRect r = control(id)->GetRect();
        EXPECT_TRUE(client.Contains(r)) << id << " at " << r.x << "," << r.y;
        for (const wxRect &other : placed)
            EXPECT_FALSE(other.Intersects(r)) << id;
        placed.push_back(r);
    }
}

TEST_F(LoopWindow, KeysTakeThePointsApplyAndReset)
{
    REQUIRE_TEMPOVOX();
    playInLoopMode(LYR_SAMPLE_VOB);
    EXPECT_EQ(loop->minLoopLength, 2);
    // The engine reads the 4 s file as 3 s long.
    const int duration = loop->duration;
    ASSERT_GE(duration, 3);
    EXPECT_EQ(loop->loopEnd, duration);
    focusLoopWindow();

    // S: the start at the playing second, here the first (at the second second the
    // file's end would move the start back).
    const int before = 1;
    const auto unedit = [this] { loop->RefreshFromEngine(false); };
    const int after = typeKeyWithin(
        's', 1100, 2000, [this] { return loop->editPending; }, unedit);
    ASSERT_NE(after, -1);
    EXPECT_TRUE(loop->editPending);
    EXPECT_GE(loop->loopStart, 1);
    EXPECT_GE(loop->loopStart, before);
    EXPECT_LE(loop->loopStart, after);
    EXPECT_GE(loop->loopEnd, loop->loopStart + 2);
    EXPECT_EQ(fields()[2], std::to_string(loop->loopStart));
    update();
    EXPECT_EQ(control(ID_LoopApply)->GetLabel(), "Apply");
    EXPECT_TRUE(control(ID_LoopSave)->IsEnabled());
    EXPECT_TRUE(loop->refocus);
    EXPECT_EQ(wxWindow::FindFocus(), loop->focusSink);
    // An edit not yet applied leaves the panel the whole title.
    EXPECT_EQ(LoopStartSeconds(loop->GetLoopRange()), 0);

    // A: plays from the start.
    const int start = loop->loopStart;
    wxUIActionSimulator().Char('a');
    EXPECT_TRUE(pumpUntil([this] { return !loop->editPending; }, 10000));
    EXPECT_EQ(mc->loopStart, start * 1000);
    EXPECT_TRUE(playsFrom(start)) << "at " << position();
    update();
    EXPECT_EQ(control(ID_LoopApply)->GetLabel(), "Reset");

    // R: the whole title again.
    wxUIActionSimulator().Char('r');
    EXPECT_TRUE(pumpUntil([this] { return loop->loopStart == 0; }, 10000));
    EXPECT_EQ(loop->loopStart, 0);
    EXPECT_EQ(loop->loopEnd, duration);
    EXPECT_FALSE(loop->editPending);
    EXPECT_EQ(slider(ID_LoopEndSlider)->GetValue(), 1000);

    // E a second after the start: the end at the minimum after the start.
    const int ePressed = typeKeyWithin(
        'e', 0, 2000, [this] { return loop->editPending; }, unedit);
    ASSERT_NE(ePressed, -1);
    EXPECT_TRUE(loop->editPending);
    ASSERT_EQ(loop->loopEnd, 2) << "at " << position();
    wxUIActionSimulator().Char('a');
    EXPECT_TRUE(pumpUntil([this] { return !loop->editPending; }, 10000));
    EXPECT_TRUE(playsFrom(0)) << "at " << position();

    // The panel goes back to the start at the applied end, before the file's end.
    int highest = 0;
    bool wrapped = false;
    pumpUntil(
        [&] {
            const int p = position();
            highest = std::max(highest, p);
            wrapped = wrapped || (highest > 1700 && p < 1000);
            return wrapped;
        },
        20000);
    EXPECT_TRUE(wrapped) << "highest " << highest;
    EXPECT_LT(highest, 3500) << "the file ends at 4 s";

    // A menu shortcut typed here reaches the main window.
    int bookmarkCommands = 0;
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent &) { ++bookmarkCommands; }, 6007);
    wxUIActionSimulator().Char('b', wxMOD_CONTROL);
    EXPECT_TRUE(pumpUntil([&] { return bookmarkCommands == 1; }, 3000));
    EXPECT_EQ(s_heldKeyCount, 0);
}

// The key events of a held key as the toolkit delivers them to the focused
// time field: repeated key-downs, then one key-up. (The X test extension
// sends no second press for a key already down.)
void sendKey(wxWindow *window, wxEventType type, int key, int modifiers = wxMOD_NONE)
{
    wxKeyEvent event(type);
    event.m_keyCode = key;
    event.SetControlDown(modifiers & wxMOD_CONTROL);
    event.SetShiftDown(modifiers & wxMOD_SHIFT);
    event.SetEventObject(window);
    window->GetEventHandler()->ProcessEvent(event);
}

TEST_F(LoopWindow, AHeldKeyReachesTheMapOnce)
{
    REQUIRE_TEMPOVOX();
    playInLoopMode(LYR_SAMPLE_VOB);
    focusLoopWindow();
    // Space pauses and plays: held down it pauses once.
    wxWindow *field = loop->timeFields[4]->textField;
    // The press and one repeat: an even count, which two actions would undo.
    for (int repeat = 0; repeat < 2; ++repeat)
        sendKey(field, wxEVT_KEY_DOWN, ' ');
    EXPECT_EQ(mc->GetStatus(), TarvexStatusStopped);
    sendKey(field, wxEVT_KEY_UP, ' ');
    EXPECT_EQ(s_heldKeyCount, 0);
    // Digits stay with the field and reach no map.
    sendKey(field, wxEVT_KEY_DOWN, '1');
    EXPECT_EQ(s_heldKeyCount, 0);
    // The next press acts again.
    sendKey(field, wxEVT_KEY_DOWN, ' ');
    sendKey(field, wxEVT_KEY_UP, ' ');
    EXPECT_TRUE(pumpUntil([this] { return mc->GetStatus() == TarvexStatusPlaying; }, 3000));
}

// The pointer leaves the loop window over its list when the list drops down:
// the tool windows stay in full screen meanwhile.
TEST_F(LoopWindow, NothingHidesWhileTheLoopListIsInUse)
{
    REQUIRE_TEMPOVOX();
    playInLoopMode(LYR_SAMPLE_VOB);
    frame->ToggleFullScreen();
    pumpFor(300);
    Display *d = XOpenDisplay(nullptr);
    XSetInputFocus(d, NativeWindowId(frame->Canvas()), RevertToParent, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    frame->Canvas()->SetFocus();
    ControlFrame *panel = frame->m_pControlFrame;
    const wxRect screen = frame->GetScreenRect();
    wxUIActionSimulator sim;
    sim.MouseMove(screen.x + screen.width / 2, screen.GetBottom());
    ASSERT_TRUE(pumpUntil([&] { return panel->IsShown() && loop->IsShown(); }, 3000));

    loop->mouseOverChoice = true;
    sim.MouseMove(screen.x + screen.width / 2 - 50, screen.y + screen.height / 2);
    sim.MouseMove(screen.x + screen.width / 2, screen.y + screen.height / 2);
    pumpFor(1000);
    EXPECT_TRUE(panel->IsShown());
    EXPECT_TRUE(loop->IsShown());

    loop->mouseOverChoice = false;
    EXPECT_TRUE(pumpUntil([&] { return !panel->IsShown() && !loop->IsShown(); }, 3000));
}

// Answers every "Save new loop" with OK under the name it proposes, or under
// `rename` when one is given; counts the runs.
struct SaveNewLoop {
    std::vector<std::string> proposed;
    std::string rename;
    int answer = wxID_OK;

    ModalDialogCatcher catcher()
    {
        return ModalDialogCatcher([this](wxDialog *dialog) -> int {
            auto *add = dynamic_cast<AddLoopDialog *>(dialog);
            if (!add)
                return wxID_CANCEL;
            EXPECT_EQ(dialog->GetTitle(), "Save new loop");
            proposed.push_back(add->nameCtrl->GetValue().utf8_str().data());
            if (!rename.empty())
                add->nameCtrl->ChangeValue(wxString::FromUTF8(rename.c_str()));
            return answer;
        });
    }
};

TEST_F(LoopWindow, SavedLoopsAreKeptInTheFileAndPlayFromTheirStart)
{
    REQUIRE_TEMPOVOX();
    playInLoopMode(LYR_SAMPLE_VOB);
    EXPECT_EQ(choiceItems(), std::vector<std::string>{"No loops available"});
    focusLoopWindow();
    typeKey('s');
    const int start = loop->loopStart;
    const int end = loop->loopEnd;

    SaveNewLoop answers;
    {
        ModalDialogCatcher catcher = answers.catcher();
        click(ID_LoopSaveAs);
        EXPECT_EQ(answers.proposed, std::vector<std::string>{"Loop 1"});
        EXPECT_EQ(choiceItems(), std::vector<std::string>{"Loop 1"});
        EXPECT_EQ(loop->loopChoice->GetSelection(), 0);
        EXPECT_FALSE(loop->editPending) << "saving applies the pending points";
        EXPECT_TRUE(playsFrom(start)) << "at " << position();
        update();
        EXPECT_FALSE(control(ID_LoopSave)->IsEnabled());
        EXPECT_TRUE(control(ID_LoopEdit)->IsEnabled());

        // Nothing changed: Save does nothing.
        click(ID_LoopSave);
        EXPECT_EQ(catcher.dialogCount(), 1);
    }
    closeFrame();
    const std::set<std::string> files = folderEntries(loopsFolder);
    ASSERT_EQ(files.size(), 1u);
    const std::string text = readWholeFile(loopsFolder + *files.begin());
    EXPECT_NE(text.find("<Loop_1 Name=\"Loop 1\" StartTime=\"" + std::to_string(start) +
                        "\" EndTime=\"" + std::to_string(end) + "\""),
              std::string::npos)
        << text;

    // After a restart on the same file the loop is listed again, none shown.
    playInLoopMode(LYR_SAMPLE_VOB);
    ASSERT_TRUE(pumpUntil([this] { return loop->loopChoice->GetCount() == 1; }, 2000));
    EXPECT_EQ(choiceItems(), std::vector<std::string>{"Loop 1"});
    EXPECT_EQ(loop->loopChoice->GetSelection(), wxNOT_FOUND);
    EXPECT_EQ(loop->loopStart, 0);
    choose(0);
    EXPECT_EQ(loop->loopStart, start);
    EXPECT_EQ(loop->loopEnd, end);
    EXPECT_EQ(loop->selectedLoop, 0);
    EXPECT_TRUE(playsFrom(start)) << "at " << position();
}

// A stored loop chosen, its end moved and "Save" pressed: the file keeps the
// new end, with no name asked for.
TEST_F(LoopWindow, SaveOverAChosenLoopKeepsItsNewEnd)
{
    REQUIRE_TEMPOVOX();
    struct Edit {
        const char *name;
        std::function<void()> move;
    };
    const Edit edits[] = {
        {"end point",
         [this] {
             // Early in the file: the end goes to the shortest loop.
             ASSERT_EQ(mc->GetStatus(), TarvexStatusPlaying);
             click(ID_LoopEndPoint);
         }},
        {"end second spin",
         [this] {
             wxSpinEvent down(wxEVT_SPIN_DOWN, ID_LoopEndSecondSpin);
             down.SetEventObject(control(ID_LoopEndSecondSpin));
             loop->GetEventHandler()->ProcessEvent(down);
         }},
    };
    for (const Edit &edit : edits) {
        SCOPED_TRACE(edit.name);
        std::filesystem::remove_all(loopsFolder);
        std::filesystem::create_directories(loopsFolder);
        // The whole file, 0 to 3 s, saved as a loop and chosen.
        playInLoopMode(LYR_SAMPLE_VOB);
        ASSERT_FALSE(HasFailure());
        SaveNewLoop answers;
        ModalDialogCatcher catcher = answers.catcher();
        click(ID_LoopSaveAs);
        ASSERT_EQ(loop->selectedLoop, 0);
        const int savedEnd = loop->loopEnd;

        edit.move();
        ASSERT_FALSE(HasFailure());
        const int start = loop->loopStart;
        const int end = loop->loopEnd;
        ASSERT_NE(end, savedEnd);
        update();
        ASSERT_TRUE(control(ID_LoopSave)->IsEnabled());
        click(ID_LoopSave);
        EXPECT_EQ(catcher.dialogCount(), 1) << "Save asked for a name";
        closeFrame();

        const std::set<std::string> files = folderEntries(loopsFolder);
        ASSERT_EQ(files.size(), 1u);
        const std::string text = readWholeFile(loopsFolder + *files.begin());
        EXPECT_NE(text.find("<Loop_1 Name=\"Loop 1\" StartTime=\"" + std::to_string(start) +
                            "\" EndTime=\"" + std::to_string(end) + "\""),
                  std::string::npos)
            << text;
    }
}

TEST_F(LoopWindow, SaveWithNoLoopSelectedAsksForANameAndAppliesAfterCancel)
{
    REQUIRE_TEMPOVOX();
    playInLoopMode(LYR_SAMPLE_VOB);
    focusLoopWindow();
    typeKey('s');
    const int start = loop->loopStart;
    ASSERT_TRUE(loop->editPending);

    SaveNewLoop answers;
    answers.answer = wxID_CANCEL;
    ModalDialogCatcher catcher = answers.catcher();
    click(ID_LoopSave);
    EXPECT_EQ(answers.proposed, std::vector<std::string>{"Loop 1"});
    EXPECT_TRUE(loop->loopLists.current.empty());
    EXPECT_FALSE(loop->editPending);
    EXPECT_TRUE(loop->rangeSaved);
    EXPECT_FALSE(frame->m_bDialogOpen);
    EXPECT_EQ(mc->loopStart, start * 1000);
    EXPECT_TRUE(playsFrom(start)) << "at " << position();
    update();
    EXPECT_FALSE(control(ID_LoopSave)->IsEnabled());
}

// A stored loop is measured against its own stored length, and a damaged
// one is brought into its title.
TEST_F(LoopWindow, AChosenLoopTakesItsStoredLengthFirst)
{
    REQUIRE_TEMPOVOX();
    playInLoopMode(LYR_SAMPLE_VOB);
    loop->loops.records = {LoopRecord("backwards", -1, -1, 300, 100, 600),
                           LoopRecord("longest", -1, -1, 2147000, 2147483, 2147483)};
    loop->RefreshFromEngine(false);
    ASSERT_EQ(choiceItems(), (std::vector<std::string>{"backwards", "longest"}));

    struct Case {
        int index;
        int duration, start, end;
        int startSlider, endSlider;
    };
    const Case cases[] = {{0, 600, 300, 302, 500, 503}, {1, 2147483, 2147000, 2147483, 999, 1000}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.index);
        choose(c.index);
        EXPECT_EQ(loop->duration, c.duration);
        EXPECT_EQ(loop->loopStart, c.start);
        EXPECT_EQ(loop->loopEnd, c.end);
        EXPECT_EQ(slider(ID_LoopStartSlider)->GetValue(), c.startSlider);
        EXPECT_EQ(slider(ID_LoopEndSlider)->GetValue(), c.endSlider);
    }
    loop->loops.records.clear();
}

// The menus disc ends after its 30 s title 1: its last seconds are read long before they
// play. A saved loop of 25-27 s chosen from the list repeats until the user ends it; the
// navigator that stopped at the disc's end goes back into the title at every restart.
TEST_F(LoopWindow, AChosenLoopBeforeTheDiscsEndRepeats)
{
    REQUIRE_TEMPOVOX();
    playInLoopMode(LYR_MENUS_DISC);
    ASSERT_TRUE(pumpUntil([this] { return loop->title == 0 && loop->duration == 30; }, 5000))
        << "title " << loop->title << ", " << loop->duration << " s";
    loop->loops.records = {LoopRecord("Near the end", 0, -1, 25, 27, 30)};
    loop->RefreshFromEngine(false);
    ASSERT_EQ(choiceItems(), std::vector<std::string>{"Near the end"});
    choose(0);

    // A pass ends where playback comes back from the loop's end to its start.
    int passes = 0;
    int furthest = 0;
    int last = 0;
    pumpUntil(
        [&] {
            if (mc->GetStatus() != TarvexStatusPlaying || mc->CurrentTitle() != 0)
                return false;
            const int p = position();
            if (last >= 26000 && p < 26000)
                ++passes;
            last = p;
            furthest = std::max(furthest, p);
            return passes >= 5;
        },
        60000);
    EXPECT_GE(passes, 5) << "status " << mc->GetStatus() << " at " << position() << " ms";
    EXPECT_LT(furthest, 29000) << "played on towards the disc's end";
    EXPECT_TRUE(mc->loopMode);
    frame->m_pControlFrame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    EXPECT_EQ(frame->m_pControlFrame->FindWindow(ID_PlayButton)->GetLabel().utf8_string(), "Pause");
    loop->loops.records.clear();
}

// The chapter disc's 30 s title: a loop saved over its last seconds, then Reset. The list
// names no loop once the range is not a saved one, and picking a loop from it applies the
// loop, the one it shows included.
TEST_F(LoopWindow, AfterResetTheListNamesNoLoopAndEveryPickApplies)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    frame->OpenFromCommandLine(LYR_CHAPTER_DISC);
    ASSERT_TRUE(pumpUntil(
        [this] { return mc->isOpen && mc->GetStatus() == TarvexStatusPlaying && position() > 300; },
        8000));
    Display *d = XOpenDisplay(nullptr);
    XSetInputFocus(d, NativeWindowId(frame->Canvas()), RevertToParent, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    frame->Canvas()->SetFocus();
    pumpFor(100);
    typeKey('l');
    ASSERT_TRUE(pumpUntil(
        [this] {
            return mc->loopMode && loop->IsShown() && loop->title == 0 && loop->duration == 30 &&
                   loop->FindWindow(ID_LoopStartPoint)->IsEnabled() && loop->minLoopLength == 2;
        },
        8000))
        << "title " << loop->title << ", " << loop->duration << " s";

    // S near the title's end, A, "Save as...".
    mc->PlayFromTime(26000, true);
    focusLoopWindow();
    ASSERT_NE(typeKeyWithin(
                  's', 27000, 29000, [this] { return loop->editPending; },
                  [this] { loop->RefreshFromEngine(false); }),
              -1);
    wxUIActionSimulator().Char('a');
    ASSERT_TRUE(pumpUntil([this] { return !loop->editPending; }, 10000));
    const int start = loop->loopStart;
    const int end = loop->loopEnd;
    ASSERT_GT(start, 0);
    ASSERT_EQ(end, 30);
    SaveNewLoop answers;
    {
        ModalDialogCatcher catcher = answers.catcher();
        clickWithPointer(ID_LoopSaveAs);
    }
    ASSERT_EQ(choiceItems(), std::vector<std::string>{"Loop 1 title 1"});
    EXPECT_EQ(loop->loopChoice->GetSelection(), 0);

    // R: the whole title, which is no saved loop.
    focusLoopWindow();
    wxUIActionSimulator().Char('r');
    ASSERT_TRUE(pumpUntil([this] { return loop->loopStart == 0; }, 10000));
    ASSERT_EQ(LoopSpan({loop->loopStart, loop->loopEnd}), LoopSpan({0, 30}));
    EXPECT_EQ(loop->loopChoice->GetSelection(), wxNOT_FOUND);

    // Picked from the list, the loop is in force again.
    pickFromList(0);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(LoopSpan({loop->loopStart, loop->loopEnd}), LoopSpan({start, end}));
    EXPECT_TRUE(playsFrom(start)) << "at " << position();
    EXPECT_EQ(loop->loopChoice->GetSelection(), 0);

    // Picked again while shown, it plays from its start again: paused, nothing else
    // would play it.
    focusLoopWindow();
    wxUIActionSimulator().Char(' ');
    ASSERT_TRUE(pumpUntil([this] { return mc->GetStatus() != TarvexStatusPlaying; }, 10000));
    pickFromList(0);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(playsFrom(start)) << "status " << mc->GetStatus() << " at " << position();
    loop->loops.records.clear();
}

TEST_F(LoopWindow, TwoCopiesOfAFileKeepLoopsOfTheirOwn)
{
    REQUIRE_TEMPOVOX();
    TempFolder copies;
    const std::string a = copies.path() + "/a/plain.vob";
    const std::string b = copies.path() + "/b/plain.vob";
    for (const std::string &path : {a, b}) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::filesystem::copy_file(LYR_SAMPLE_VOB, path);
    }

    playInLoopMode(a);
    const std::string keyA = mc->GetDiscName();
    focusLoopWindow();
    typeKey('s');
    SaveNewLoop answers;
    answers.rename = "only in a";
    {
        ModalDialogCatcher catcher = answers.catcher();
        click(ID_LoopSaveAs);
    }
    ASSERT_EQ(choiceItems(), std::vector<std::string>{"only in a"});

    // The same length: no refresh comes, yet the list is b's at once.
    playInLoopMode(b);
    ASSERT_NE(mc->GetDiscName(), keyA);
    EXPECT_EQ(choiceItems(), std::vector<std::string>{"No loops available"});
    focusLoopWindow();
    typeKey('s');
    answers.rename = "only in b";
    {
        ModalDialogCatcher catcher = answers.catcher();
        click(ID_LoopSaveAs);
    }
    EXPECT_EQ(choiceItems(), std::vector<std::string>{"only in b"});
    const std::string keyB = mc->GetDiscName();
    closeFrame();

    const std::string fileA = readWholeFile(LoopsFilePath(keyA + ".xml"));
    EXPECT_NE(fileA.find("only in a"), std::string::npos) << fileA;
    EXPECT_EQ(fileA.find("only in b"), std::string::npos) << fileA;
    const std::string fileB = readWholeFile(LoopsFilePath(keyB + ".xml"));
    EXPECT_NE(fileB.find("only in b"), std::string::npos) << fileB;
    EXPECT_EQ(fileB.find("only in a"), std::string::npos) << fileB;
}

// What the user saves in the loop window is in the file at once, while the
// program still runs: a new loop, a chosen loop saved over, an edit.
TEST_F(LoopWindow, WhatTheUserSavesIsInTheFileAtOnce)
{
    REQUIRE_TEMPOVOX();
    playInLoopMode(LYR_SAMPLE_VOB);
    ASSERT_FALSE(HasFailure());
    const std::string file = LoopsFilePath(mc->GetDiscName() + ".xml");
    focusLoopWindow();
    typeKey('s');
    SaveNewLoop answers;
    answers.rename = "new";
    {
        ModalDialogCatcher catcher = answers.catcher();
        click(ID_LoopSaveAs);
    }
    EXPECT_NE(readWholeFile(file).find("<Loop_1 Name=\"new\""), std::string::npos)
        << readWholeFile(file);

    wxSpinEvent down(wxEVT_SPIN_DOWN, ID_LoopEndSecondSpin);
    down.SetEventObject(control(ID_LoopEndSecondSpin));
    loop->GetEventHandler()->ProcessEvent(down);
    update();
    ASSERT_TRUE(control(ID_LoopSave)->IsEnabled());
    click(ID_LoopSave);
    EXPECT_NE(readWholeFile(file).find("EndTime=\"" + std::to_string(loop->loopEnd) + "\""),
              std::string::npos)
        << readWholeFile(file);

    {
        ModalDialogCatcher catcher([](wxDialog *dialog) -> int {
            auto *edit = dynamic_cast<EditLoopsDialog *>(dialog);
            if (!edit || edit->records.empty())
                return wxID_CANCEL;
            edit->records[0].Name = "renamed";
            return wxID_OK;
        });
        click(ID_LoopEdit);
        EXPECT_EQ(catcher.dialogCount(), 1);
    }
    EXPECT_NE(readWholeFile(file).find("<Loop_1 Name=\"renamed\""), std::string::npos)
        << readWholeFile(file);
}

} // namespace
