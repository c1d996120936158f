// The loop window on an X display over the stand-in engine, which plays any
// title and chapter a test names: the loops of a title or a chapter, the
// window disabled in a DVD menu and refreshed on entering a title, the spins
// and sliders, and the loop editor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "../GuiTestSupport.h"
#include "../media/FakePlayingDisc.h"
#include "../media/FakeTarvex.h"
#include "data/DataFolder.h"
#include "loops/AddLoopDialog.h"
#include "loops/EditLoopsDialog.h"
#include "loops/LoopFrame.h"
#include "loops/LoopRangeRules.h"
#include "loops/MyLoopSpinCtrl.h"
#include "loops/MyNumericLoopTextCtrl.h"
#include "media/MediaController.h"

// Beside the type, where the test framework looks for it.
void PrintTo(const LoopSpan &span, std::ostream *out)
{
    *out << span.start << "-" << span.end << " s";
}

namespace {

// A namespace-scope constant, so the toolkit environment is added during static initialisation,
// before any test runs.
const bool toolkitAdded = AddToolkitEnvironment("player_loops_rules_gui");

// Names as UTF-8, in record order, so the order is compared as well as the content.
std::vector<std::string> namesOf(const std::vector<LoopRecord> &records)
{
    std::vector<std::string> names;
    for (const LoopRecord &r : records)
        names.push_back(r.Name.utf8_str().data());
    return names;
}

// Each test gets a fresh controller over the fake disc and its own loop window. The engine is
// reached through e(), and the helpers below send events straight to the window's handler instead
// of waiting for the toolkit to deliver them.
class LoopRules : public ::testing::Test {
protected:
    void SetUp() override
    {
        openFakePlayingDisc(mc);
        // After a failed open there is no controller worth building a window on.
        if (HasFatalFailure())
            return;
        playAt(2, 5); // title 2, chapter 5, counted from 1
        // No main window: the window stands alone.
        loop = new LoopFrame(nullptr, wxSize(495, 165), mc.get());
        // The tests tick by hand.
        EXPECT_TRUE(loop->timer.IsRunning());
        loop->timer.Stop();
        loop->Show();
        // Lets the shown window settle before the test acts on it.
        pumpFor(50);
    }
    void TearDown() override
    {
        loop->loops.records.clear();
        delete loop;
        mc.reset();
        MediaController::SetFatalErrorHandler(nullptr);
    }

    fake::Engine &e()
    {
        return fake::engine();
    }
    void playAt(int title, int chapter)
    {
        // The fake engine gives these as the playing title and chapter, counted from 1, while the
        // window keeps them from 0: playAt(3, 1) shows as title 2.
        e().info[TarvexInfoTitleNumber] = static_cast<uint32_t>(title);
        e().info[TarvexInfoChapterNumber] = static_cast<uint32_t>(chapter);
    }
    void update()
    {
        // Runs the update-UI handlers of the window and every child. Those handlers are where
        // controls are enabled, disabled and relabelled.
        loop->UpdateWindowUI(wxUPDATE_UI_RECURSE);
    }
    void tick()
    {
        // A timer event for the window's own timer, processed at once, stands for one tick while
        // the real timer stays stopped.
        wxTimerEvent event(loop->timer);
        loop->GetEventHandler()->ProcessEvent(event);
    }
    wxWindow *control(int id)
    {
        return loop->FindWindow(id);
    }
    std::vector<std::string> choiceItems()
    {
        // The toolkit counts the items one by one: once, for long lists.
        const unsigned count = loop->loopChoice->GetCount();
        std::vector<std::string> items;
        for (unsigned i = 0; i < count; ++i)
            items.push_back(loop->loopChoice->GetString(i).utf8_str().data());
        return items;
    }
    // The six time fields' texts: hours, minutes and seconds of the start, then of the end.
    std::vector<std::string> fields()
    {
        std::vector<std::string> texts;
        for (MyLoopSpinCtrl *field : loop->timeFields)
            texts.push_back(field->textField->GetValue().utf8_str().data());
        return texts;
    }
    void spin(int id, bool up)
    {
        // Sent as the spin button with that id would send it, with the button as event object, so
        // the handler can tell which field moved.
        wxSpinEvent event(up ? wxEVT_SPIN_UP : wxEVT_SPIN_DOWN, id);
        event.SetEventObject(control(id));
        loop->GetEventHandler()->ProcessEvent(event);
    }
    void slide(int id, wxEventType kind, int position)
    {
        // position is in slider units, not seconds. The sliders run from 0 to 1000 over the title,
        // so 500 on a 600 s title is 300 s.
        wxScrollEvent event(kind, id, position, wxHORIZONTAL);
        event.SetEventObject(control(id));
        loop->GetEventHandler()->ProcessEvent(event);
    }
    void click(int id)
    {
        wxCommandEvent event(wxEVT_BUTTON, id);
        event.SetEventObject(control(id));
        loop->GetEventHandler()->ProcessEvent(event);
    }
    // The name "Save as..." proposes; the dialog is cancelled.
    std::string proposedName()
    {
        std::string name;
        // Catches whatever modal dialog the click opens. Only an AddLoopDialog yields a name, and
        // every dialog is cancelled, so no loop is saved.
        ModalDialogCatcher catcher([&name](wxDialog *dialog) {
            if (auto *add = dynamic_cast<AddLoopDialog *>(dialog))
                name = add->nameCtrl->GetValue().utf8_str().data();
            return static_cast<int>(wxID_CANCEL);
        });
        click(ID_LoopSaveAs);
        return name;
    }

    // Owns the controller. The window is built over mc.get(), so TearDown deletes the window
    // before resetting this.
    std::unique_ptr<MediaController> mc;
    LoopFrame *loop = nullptr;
};

// The default span is 10 to 20 s, and the last argument is 600 for every loop built here.
LoopRecord saved(const char *name, int title, int chapter, int start = 10, int end = 20)
{
    return LoopRecord(name, title, chapter, start, end, 600);
}

TEST_F(LoopRules, ChapterModeListsThatChaptersLoopsAndTitleModeTheTitles)
{
    // Titles and chapters are stored from 0, so title 1 chapter 4 is the playing title 2 chapter
    // 5. The three c5 loops sit between other loops, which shows that listing keeps their relative
    // order.
    loop->loops.records = {saved("c5 one", 1, 4),   saved("title", 1, -1),
                           saved("c5 two", 1, 4),   saved("c6", 1, 5),
                           saved("c5 three", 1, 4), saved("other title", 0, -1)};
    // SeekMode true puts the window in chapter mode and false in title mode, as the two halves of
    // this test show.
    mc->SeekMode = true;
    loop->RefreshFromEngine(false);
    EXPECT_EQ(loop->title, 1);
    EXPECT_EQ(loop->chapter, 4);
    EXPECT_EQ(choiceItems(), (std::vector<std::string>{"c5 one", "c5 two", "c5 three"}));
    EXPECT_EQ(loop->loopChoice->GetSelection(), wxNOT_FOUND) << "no loop chosen yet";
    // Three loops are listed for the chapter, so the next proposal is number 4. In title mode one
    // listed loop gives "Loop 2", with no chapter in the name.
    EXPECT_EQ(proposedName(), "Loop 4 title 2 chapter 5");

    mc->SeekMode = false;
    loop->RefreshFromEngine(false);
    // In title mode the chapter is -1, so only the title's loop without a chapter is listed.
    EXPECT_EQ(loop->chapter, -1);
    EXPECT_EQ(choiceItems(), std::vector<std::string>{"title"});
    EXPECT_EQ(proposedName(), "Loop 2 title 2");
    // Nothing was edited: the file keeps its order.
    EXPECT_EQ(namesOf(loop->loops.records)[0], "c5 one");
}

TEST_F(LoopRules, DisabledInAMenuAndRefreshedOnEnteringATitle)
{
    // The first update reads the title's 600 s, and the spin then leaves an edit pending.
    update();
    EXPECT_TRUE(control(ID_LoopStartPoint)->IsEnabled());
    EXPECT_EQ(loop->duration, 600) << "the first usable pass reads the title";
    spin(102, true);
    ASSERT_TRUE(loop->editPending);

    playAt(0, 0); // a DVD menu
    update();
    // In a menu every control listed here goes disabled, while Apply stays enabled and reads
    // Reset.
    for (int id : {100, 106, 112, 113, 114, 115, 117, 118})
        EXPECT_FALSE(control(id)->IsEnabled()) << id;
    EXPECT_TRUE(control(ID_LoopApply)->IsEnabled());
    EXPECT_EQ(control(ID_LoopApply)->GetLabel(), "Reset");

    // Back in a title: read again, the edit dropped.
    e().duration = 90000;
    // The engine's duration is in milliseconds: 90000 gives 90 s, shown as 0:00:00 to 0:01:30 in
    // the six fields.
    playAt(3, 1);
    update();
    EXPECT_TRUE(control(ID_LoopStartPoint)->IsEnabled());
    EXPECT_EQ(loop->title, 2);
    EXPECT_EQ(loop->duration, 90);
    EXPECT_FALSE(loop->editPending);
    EXPECT_EQ(fields(), (std::vector<std::string>{"0", "0", "0", "0", "1", "30"}));

    // Hidden, the window follows the engine from its timer.
    loop->Hide();
    playAt(0, 0);
    // Only tick() runs here, with no update() pass, yet the enabled state follows both the menu
    // and the title.
    tick();
    EXPECT_FALSE(control(ID_LoopStartPoint)->IsEnabled());
    playAt(3, 1);
    tick();
    EXPECT_TRUE(control(ID_LoopStartPoint)->IsEnabled());
}

TEST_F(LoopRules, TheTimerSetsTheMinimumAndFollowsANewDuration)
{
    // 10 s before any tick; the first tick brings it down to 2 s.
    EXPECT_EQ(loop->minLoopLength, 10);
    tick();
    EXPECT_EQ(loop->minLoopLength, 2);
    EXPECT_EQ(loop->duration, 600);
    // 500 of 1000 on a 600 s title is 300 s.
    slide(ID_LoopStartSlider, wxEVT_SCROLL_THUMBTRACK, 500);
    ASSERT_EQ(loop->loopStart, 300);

    tick(); // the same duration: the edit stays
    EXPECT_EQ(loop->loopStart, 300);
    // 7200000 ms is a 7200 s, two-hour title. The new title's length drops the edit and resets the
    // range to the whole title, 0:00:00 to 2:00:00.
    e().duration = 7200000; // another title
    playAt(3, 1);
    tick();
    EXPECT_EQ(loop->duration, 7200);
    EXPECT_EQ(loop->loopStart, 0);
    EXPECT_EQ(loop->loopEnd, 7200);
    EXPECT_FALSE(loop->editPending);
    EXPECT_EQ(fields(), (std::vector<std::string>{"0", "0", "0", "2", "0", "0"}));
}

TEST_F(LoopRules, SpinsAndSlidersEditTheRange)
{
    tick();
    update();
    struct Step {
        const char *what;
        std::function<void()> act;
        int start, end;
        int startSlider, endSlider;
    };
    // The steps run in order, each from the range the step before left, on the 600 s title. "start
    // hours up" asks for 0 + 3600 s, is held at 600 − 2 = 598, two seconds (the minimum the tick
    // set) short of the end, and pushes the end from 540 up to 600. The end slider dragged to 60
    // s, before the start, changes nothing and snaps back to 1000.
    const Step steps[] = {
        {"end minutes down", [&] { spin(104, false); }, 0, 540, 0, 900},
        {"start hours up", [&] { spin(100, true); }, 598, 600, 996, 1000},
        {"start seconds down", [&] { spin(102, false); }, 597, 600, 995, 1000},
        {"start seconds up", [&] { spin(102, true); }, 598, 600, 996, 1000},
        {"end slider dragged low", [&] { slide(115, wxEVT_SCROLL_THUMBTRACK, 100); }, 598, 600, 996,
         1000},
        {"start slider dragged", [&] { slide(114, wxEVT_SCROLL_THUMBTRACK, 250); }, 150, 600, 250,
         1000},
        {"end slider dragged", [&] { slide(115, wxEVT_SCROLL_PAGEDOWN, 500); }, 150, 300, 250, 500},
        {"thumb released: ignored", [&] { slide(115, wxEVT_SCROLL_THUMBRELEASE, 900); }, 150, 300,
         250, 500},
        {"changed: ignored", [&] { slide(114, wxEVT_SCROLL_CHANGED, 900); }, 150, 300, 250, 500},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        s.act();
        EXPECT_EQ(loop->loopStart, s.start);
        EXPECT_EQ(loop->loopEnd, s.end);
        // A slider's value is seconds × 1000 / duration, truncated, so 598 s gives 996.
        EXPECT_EQ(static_cast<wxSlider *>(control(114))->GetValue(), s.startSlider);
        EXPECT_EQ(static_cast<wxSlider *>(control(115))->GetValue(), s.endSlider);
    }
    // 150 s and 300 s as hours, minutes and seconds.
    EXPECT_EQ(fields(), (std::vector<std::string>{"0", "2", "30", "0", "5", "0"}));
    EXPECT_TRUE(loop->editPending);
    EXPECT_FALSE(loop->rangeSaved);
    update();
    EXPECT_EQ(control(ID_LoopApply)->GetLabel(), "Apply");
    EXPECT_TRUE(control(ID_LoopSave)->IsEnabled());

    // Apply hands the start, in milliseconds, to the controller and the engine, and clears the
    // pending edit.
    click(ID_LoopApply);
    EXPECT_FALSE(loop->editPending);
    EXPECT_EQ(mc->loopStart, 150000);
    ASSERT_FALSE(e().startTimes.empty());
    EXPECT_EQ(e().startTimes.back(), 150000);
}

// Real clicks on a spin button's halves: one step each, whichever way, and
// the button never runs out of steps.
TEST_F(LoopRules, SpinButtonClicksStepTheirField)
{
    tick();
    update();
    // A spin button's left half steps down and its right half steps up. The points sit a quarter
    // and three quarters of the way across, at mid-height.
    const wxRect r = control(102)->GetScreenRect();
    const wxPoint minus(r.x + r.width / 4, r.y + r.height / 2);
    const wxPoint plus(r.x + 3 * r.width / 4, r.y + r.height / 2);
    wxUIActionSimulator sim;
    for (int i = 1; i <= 3; ++i) {
        sim.MouseMove(plus);
        sim.MouseClick();
        // Each click must move the start from 0 by exactly one second: 1, then 2, then 3.
        EXPECT_TRUE(pumpUntil([this, i] { return loop->loopStart == i; }, 2000)) << i;
    }
    sim.MouseMove(minus);
    sim.MouseClick();
    EXPECT_TRUE(pumpUntil([this] { return loop->loopStart == 2; }, 2000));
    // The extra wait would catch any repeat that a held or doubled click added.
    pumpFor(100);
    EXPECT_EQ(loop->loopStart, 2) << "one step per click";
    // After each click the button's value is back at its rest value, which is why it never reaches
    // its own limit.
    EXPECT_EQ(static_cast<wxSpinButton *>(control(102))->GetValue(), MyLoopSpinCtrl::kRestValue);
    // The click leaves the focus on the sink, not on the spin button.
    EXPECT_EQ(wxWindow::FindFocus(), loop->focusSink);
}

// Each of the six spin buttons, clicked on either half, moves its own point
// alone by its own step, on a 10 h title where no step reaches a limit.
TEST_F(LoopRules, EachSpinButtonMovesOnlyItsOwnPointByItsStep)
{
    // 36000000 ms is 10 h, so even an hour step from 5:05:05 stays inside the title.
    e().duration = 36000000;
    tick();
    update();
    ASSERT_EQ(loop->duration, 36000);
    const LoopSpan from{7322, 18305}; // 2:02:02 to 5:05:05
    struct Case {
        int id;
        bool up;
        LoopSpan to;
        const char *fields; // hours, minutes, seconds of the start, then of the end
    };
    // Hours step by 3600 s, minutes by 60 and seconds by 1. For example, 100 up gives 7322 + 3600
    // = 10922, shown as 3 2 2.
    const Case cases[] = {
        {100, true, {10922, 18305}, "3 2 2 5 5 5"}, {100, false, {3722, 18305}, "1 2 2 5 5 5"},
        {101, true, {7382, 18305}, "2 3 2 5 5 5"},  {101, false, {7262, 18305}, "2 1 2 5 5 5"},
        {102, true, {7323, 18305}, "2 2 3 5 5 5"},  {102, false, {7321, 18305}, "2 2 1 5 5 5"},
        {103, true, {7322, 21905}, "2 2 2 6 5 5"},  {103, false, {7322, 14705}, "2 2 2 4 5 5"},
        {104, true, {7322, 18365}, "2 2 2 5 6 5"},  {104, false, {7322, 18245}, "2 2 2 5 4 5"},
        {105, true, {7322, 18306}, "2 2 2 5 5 6"},  {105, false, {7322, 18304}, "2 2 2 5 5 4"},
    };
    const auto shown = [this] {
        std::string texts;
        for (const std::string &field : fields())
            texts += (texts.empty() ? "" : " ") + field;
        return texts;
    };
    wxUIActionSimulator sim;
    for (const Case &c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + (c.up ? " up" : " down"));
        // Every case starts from the same span, so the steps do not add up.
        loop->SetLoopRange(from.start, from.end);
        const wxRect r = control(c.id)->GetScreenRect();
        sim.MouseMove(r.x + (c.up ? 3 : 1) * r.width / 4, r.y + r.height / 2);
        sim.MouseClick();
        const auto span = [this] { return LoopSpan{loop->loopStart, loop->loopEnd}; };
        // Waits for any change, then checks that it is exactly the expected one.
        EXPECT_TRUE(pumpUntil([&] { return !(span() == from); }, 5000));
        EXPECT_EQ(span(), c.to);
        EXPECT_EQ(shown(), c.fields);
        // For example, 10922 × 1000 / 36000 = 303 after truncation.
        EXPECT_EQ(static_cast<wxSlider *>(control(114))->GetValue(), c.to.start * 1000 / 36000);
        EXPECT_EQ(static_cast<wxSlider *>(control(115))->GetValue(), c.to.end * 1000 / 36000);
    }
}

TEST_F(LoopRules, PointsWithoutPlaybackOnlyMarkAnEdit)
{
    // With the engine stopped at 100 s, the start point leaves the range at 0 to 600 and only
    // marks an edit that is pending and unsaved.
    tick();
    e().status = TarvexStatusStopped;
    e().position = 100000;
    click(ID_LoopStartPoint);
    EXPECT_EQ(loop->loopStart, 0);
    EXPECT_EQ(loop->loopEnd, 600);
    EXPECT_TRUE(loop->editPending);
    EXPECT_FALSE(loop->rangeSaved);

    e().status = TarvexStatusPlaying;
    // A start asked at 599.4 s ends at 597. The end asked at 598 s is then raised to 599, two
    // seconds past that start.
    e().position = 599400;
    click(ID_LoopStartPoint);
    EXPECT_EQ(loop->loopStart, 597);
    EXPECT_EQ(loop->loopEnd, 600);
    e().position = 598000;
    click(ID_LoopEndPoint);
    EXPECT_EQ(loop->loopStart, 597);
    EXPECT_EQ(loop->loopEnd, 599);
}

// While playback stalls after a jump the engine may answer no length, or no title, for a
// moment: the points the user set stay, and "Save as..." saves them. Only another title
// (or the user's Reset) shows the whole title again.
TEST_F(LoopRules, APassWithoutLengthOrTitleKeepsThePointsTheUserSet)
{
    // Positions are in milliseconds, so the points give 100 s and 130 s, and Apply takes them.
    update();
    ASSERT_EQ(loop->duration, 600);
    e().position = 100000;
    click(ID_LoopStartPoint);
    e().position = 130000;
    click(ID_LoopEndPoint);
    click(ID_LoopApply);
    ASSERT_EQ(LoopSpan({loop->loopStart, loop->loopEnd}), LoopSpan({100, 130}));

    // A pass with no length, then a menu, then the same title back with its 600 s: the user's
    // points survive each of these.
    e().duration = 0;
    tick();
    update();
    playAt(0, 0);
    update();
    tick();
    e().duration = 600000;
    playAt(2, 5);
    update();
    tick();
    EXPECT_EQ(LoopSpan({loop->loopStart, loop->loopEnd}), LoopSpan({100, 130}));

    // Accepts the Save as dialog, so the loop is stored in the current list under its proposed
    // name.
    ModalDialogCatcher accept([](wxDialog *) { return static_cast<int>(wxID_OK); });
    click(ID_LoopSaveAs);
    ASSERT_EQ(loop->loopLists.current.size(), 1u);
    EXPECT_EQ(loop->loopLists.current[0].StartTime, 100);
    EXPECT_EQ(loop->loopLists.current[0].EndTime, 130);

    // A new length of the same title keeps them too.
    e().duration = 610000;
    tick();
    EXPECT_EQ(loop->duration, 610);
    EXPECT_EQ(LoopSpan({loop->loopStart, loop->loopEnd}), LoopSpan({100, 130}));

    // Another title: the whole of it.
    e().duration = 90000;
    // Title 3, 90 s long, shows as title 2 with the whole range 0 to 90.
    playAt(3, 1);
    tick();
    EXPECT_EQ(loop->title, 2);
    EXPECT_EQ(LoopSpan({loop->loopStart, loop->loopEnd}), LoopSpan({0, 90}));
}

TEST_F(LoopRules, TheEditorReplacesTheListedLoopsAndKeepsTheOthers)
{
    // In chapter mode the list shows "c5 one" and "c5 two", so choice index 1 is "c5 two". Its 10
    // s start is sent as 10000 ms.
    mc->SeekMode = true;
    loop->loops.records = {saved("c5 one", 1, 4), saved("title", 1, -1), saved("c5 two", 1, 4)};
    loop->RefreshFromEngine(false);
    update();
    ASSERT_TRUE(control(ID_LoopEdit)->IsEnabled());
    // Chosen: plays from its start.
    loop->loopChoice->SetSelection(1);
    // Setting the selection sends no event, so the test sends one with the same index.
    wxCommandEvent choice(wxEVT_CHOICE, ID_LoopChoice);
    choice.SetInt(1);
    loop->GetEventHandler()->ProcessEvent(choice);
    EXPECT_EQ(loop->selectedLoop, 1);
    EXPECT_EQ(e().startTimes.back(), 10000);

    // The editor receives only the listed loops, and dropping the first one and answering OK
    // replaces them.
    ModalDialogCatcher catcher([](wxDialog *dialog) {
        auto *edit = dynamic_cast<EditLoopsDialog *>(dialog);
        if (!edit)
            return static_cast<int>(wxID_CANCEL);
        EXPECT_EQ(namesOf(edit->records), (std::vector<std::string>{"c5 one", "c5 two"}));
        edit->records.erase(edit->records.begin());
        return static_cast<int>(wxID_OK);
    });
    click(ID_LoopEdit);
    EXPECT_EQ(choiceItems(), std::vector<std::string>{"c5 two"});
    EXPECT_EQ(loop->selectedLoop, 0) << "kept, within the shorter list";
    // The edited loops come first, then the loops kept aside, so "title" ends up after "c5 two".
    EXPECT_EQ(namesOf(loop->loops.records), (std::vector<std::string>{"c5 two", "title"}));
    // The replacement does not leave the lists marked as modified.
    EXPECT_FALSE(loop->loopLists.modified);
}

// A disc's file of 10,000 loops: every loop of the playing title is listed, in
// the file's order, and the others are kept aside.
TEST_F(LoopRules, TenThousandSavedLoopsAreAllListedInTheirOrder)
{
    InitDataFolder();
    std::vector<std::string> listed;
    {
        CLoops file;
        // Loading a name that has no file writes to standard output, and the capture keeps that
        // out of the test log.
        testing::internal::CaptureStdout(); // a first visit: no file yet
        file.Load("ManyLoops");
        testing::internal::GetCapturedStdout();
        for (int i = 0; i < 10000; ++i) {
            const std::string name = "Loop " + std::to_string(i + 1);
            // Every tenth belongs to another title.
            const int title = i % 10 == 9 ? 0 : 1;
            // Starts cycle through 0 to 499 and each loop lasts 20 s. 1000 of the 10000 loops go
            // to title 0; the rest go to title 1, which is the playing title 2.
            file.records.push_back(saved(name.c_str(), title, -1, i % 500, i % 500 + 20));
            if (title == 1)
                listed.push_back(name);
        }
        file.Save();
        file.filePath.clear();
    }
    // Loaded back through the window, which splits the listed loops from those kept aside.
    loop->LoadLoops("ManyLoops");
    ASSERT_EQ(loop->loops.records.size(), 10000u);
    loop->RefreshFromEngine(false);
    update();
    EXPECT_EQ(choiceItems(), listed);
    EXPECT_EQ(loop->loopLists.other.size(), 1000u);
    EXPECT_TRUE(loop->loopChoice->IsEnabled());

    // The last one plays from its own start.
    const int last = static_cast<int>(listed.size()) - 1;
    loop->loopChoice->SetSelection(last);
    wxCommandEvent choice(wxEVT_CHOICE, ID_LoopChoice);
    choice.SetInt(last);
    loop->GetEventHandler()->ProcessEvent(choice);
    // The last listed loop is i = 9998, because 9999 goes to title 0. That gives listed index
    // 8999, a start of 9998 % 500 = 498 s sent as 498000 ms, and an end of 518 s.
    EXPECT_EQ(loop->selectedLoop, 8999);
    EXPECT_EQ(e().startTimes.back(), 498000);
    EXPECT_EQ(loop->loopEnd, 518);
}

TEST_F(LoopRules, LeavingOverTheListHoldsTheAutoHide)
{
    // The pointer really moves. A leave event counts as over the list only when the pointer is at
    // the list's centre, and the same leave 30 px to its left does not.
    const wxRect list = loop->loopChoice->GetScreenRect();
    struct Case {
        wxPoint pointer;
        wxEventType kind;
        bool over;
    };
    const Case cases[] = {
        {list.GetPosition() + list.GetSize() / 2, wxEVT_LEAVE_WINDOW, true},
        {list.GetPosition() + list.GetSize() / 2, wxEVT_ENTER_WINDOW, false},
        {list.GetPosition() + wxSize(-30, list.height / 2), wxEVT_LEAVE_WINDOW, false},
    };
    for (const Case &c : cases) {
        wxUIActionSimulator().MouseMove(c.pointer);
        // Waits for the pointer to arrive before sending the event.
        pumpUntil([&c] { return wxGetMousePosition() == c.pointer; }, 1000);
        wxMouseEvent event(c.kind);
        event.SetEventObject(loop);
        loop->GetEventHandler()->ProcessEvent(event);
        EXPECT_EQ(loop->mouseOverChoice, c.over) << c.pointer.x << "," << c.pointer.y;
    }
}

// The time fields only show the range: a field that takes the focus hands it
// to the sink at the next idle pass.
TEST_F(LoopRules, TheTimeFieldsHandTheFocusToTheSink)
{
    update();
    // The first and the last of the six fields.
    for (int i : {0, 5}) {
        loop->timeFields[i]->textField->SetFocus();
        EXPECT_TRUE(pumpUntil([this] { return wxWindow::FindFocus() == loop->focusSink; }, 2000))
            << i;
    }
}

TEST_F(LoopRules, TheClosingVetoIsKept)
{
    // Close is vetoed, so it returns false and the window stays shown.
    EXPECT_FALSE(loop->Close());
    EXPECT_TRUE(loop->IsShown());
}

} // namespace
