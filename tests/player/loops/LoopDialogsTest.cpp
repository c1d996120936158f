// The loop dialogs on a real X display, driven by real key and mouse events
// during their modal runs.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/display.h>
#include <wx/textctrl.h>

#include "../GuiTestSupport.h"
#include "../ModalScript.h"
#include "loops/AddLoopDialog.h"
#include "loops/EditLoopsDialog.h"
#include "loops/MyListCtrl2.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_loops_gui");

using LoopDialogs = DialogTest;

// Compares centres rather than corners, allowing one pixel either way because each half is an
// integer division. For example, a 401-wide window at x 759 has its centre at 959 on a 1920-wide
// screen whose centre is 960, and it still passes.
bool centredOnScreen(const wxWindow &window)
{
    // Only display 0 is read, so the check expects the dialog on the first screen.
    const wxRect screen = wxDisplay(0u).GetGeometry();
    const wxRect r = window.GetScreenRect();
    const wxPoint centre(r.x + r.width / 2, r.y + r.height / 2);
    return std::abs(centre.x - (screen.x + screen.width / 2)) <= 1 &&
           std::abs(centre.y - (screen.y + screen.height / 2)) <= 1;
}

TEST_F(LoopDialogs, SaveNewLoopAnswersTheNameAsItStands)
{
    const char kProposed[] = "Loop 3 title 2 chapter 5";
    // Every run gets the same setup. edit, when set, runs once the name field has the focus, and
    // end closes the dialog by key or by button.
    const struct {
        const char *what;
        std::function<void()> edit; // null: keep the proposed name
        std::function<void(AddLoopDialog &)> end;
        int answer;
        const char *name;
    } runs[] = {
        {"Enter takes the proposal", nullptr, [](AddLoopDialog &) { pressKey(WXK_RETURN); },
         wxID_OK, kProposed},
        {"typing replaces it, untrimmed", [] { typeText(" riff "); },
         [](AddLoopDialog &d) { clickButton(d.FindWindow(wxID_OK)); }, wxID_OK, " riff "},
        {"an empty name is taken", [] { pressKey(WXK_BACK); },
         [](AddLoopDialog &) { pressKey(WXK_RETURN); }, wxID_OK, ""},
        {"Cancel", [] { typeText("riff"); },
         [](AddLoopDialog &d) { clickButton(d.FindWindow(wxID_CANCEL)); }, wxID_CANCEL, "riff"},
    };
    // A fresh dialog for each run, so one run's typing cannot reach the next.
    for (const auto &run : runs) {
        SCOPED_TRACE(run.what);
        AddLoopDialog dialog(parent);
        EXPECT_EQ(dialog.GetTitle(), "Save new loop");
        EXPECT_EQ(dialog.GetName(), "dialog");
        // The dialog's own default name, before the test puts the loop window's proposal in its
        // place.
        EXPECT_EQ(dialog.nameCtrl->GetValue(), "Loop 23");
        EXPECT_EQ(dialog.nameCtrl->GetSize().GetWidth(), 150);
        // ASSERT rather than EXPECT, because the next line dereferences the window it finds.
        ASSERT_TRUE(dialog.FindWindow(5105));
        EXPECT_EQ(dialog.FindWindow(5105)->GetLabel(), "Name:");
        ASSERT_TRUE(dialog.FindWindow(wxID_CANCEL));
        // OK being the default item is what lets a bare Enter in the first run answer wxID_OK.
        EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK));
        EXPECT_TRUE(centredOnScreen(dialog));

        // As the loop window proposes a name.
        dialog.nameCtrl->ChangeValue(kProposed);
        // With all the text selected, the first typed character or Backspace replaces the whole
        // proposal. That is how the runs end with " riff " and with an empty name.
        dialog.nameCtrl->SelectAll();
        // The steps run in order. First wait until the name field has the focus. Then make the
        // run's edit and wait until the field shows the expected name; this wait ends at once when
        // there is no edit. Then end the dialog. run returns the modal answer.
        ModalScript script(
            dialog,
            {{nullptr, [&] { return dialog.nameCtrl->HasFocus(); }},
             {run.edit, [&] { return !run.edit || dialog.nameCtrl->GetValue() == run.name; }},
             {[&] { run.end(dialog); }, nullptr}});
        EXPECT_EQ(script.run(), run.answer);
        // Compared as UTF-8 std::string so that a mismatch prints as readable text. In the Cancel
        // run the typed name stays in the field even though the answer is wxID_CANCEL.
        EXPECT_EQ(dialog.nameCtrl->GetValue().utf8_str().data(), std::string(run.name));
    }
}

// Covers each way a row is shown: title and chapter both set, a title alone (chapter -1), title
// -1, and times over an hour.
std::vector<LoopRecord> fiveLoops()
{
    return {LoopRecord("Intro", 0, -1, 3725, 3800, 4000), LoopRecord("Verse", 0, 4, 5, 65, 100),
            LoopRecord("Chorus", 2, 0, 0, 59, 100), LoopRecord("Riff", -1, -1, 60, 3599, 3600),
            LoopRecord("Coda", 1, -1, 7, 9, 10)};
}

// Reads every cell as UTF-8, row by row and column by column, so a whole table compares in one
// EXPECT.
std::vector<std::vector<std::string>> cellsOf(wxListCtrl *list)
{
    std::vector<std::vector<std::string>> cells;
    for (long row = 0; row < list->GetItemCount(); ++row) {
        cells.emplace_back();
        for (int col = 0; col < list->GetColumnCount(); ++col)
            cells.back().push_back(list->GetItemText(row, col).utf8_str().data());
    }
    return cells;
}

std::vector<std::string> namesOf(const std::vector<LoopRecord> &records)
{
    std::vector<std::string> names;
    for (const LoopRecord &r : records)
        names.push_back(r.Name.utf8_str().data());
    return names;
}

TEST_F(LoopDialogs, EditLoopsListsTheCopy)
{
    EditLoopsDialog dialog(parent, fiveLoops());
    EXPECT_EQ(dialog.GetTitle(), "Edit Loops");
    EXPECT_EQ(dialog.GetName(), "dialog");
    EXPECT_EQ(dialog.GetSize(), wxSize(600, 400));
    EXPECT_TRUE(centredOnScreen(dialog));
    MyListCtrl2 *list = dialog.listCtrl;
    EXPECT_EQ(list->GetId(), 1000);
    EXPECT_EQ(list->GetName(), "listCtrl");
    EXPECT_TRUE(list->HasFlag(wxLC_REPORT) && list->HasFlag(wxLC_EDIT_LABELS) &&
                list->HasFlag(wxSUNKEN_BORDER));
    EXPECT_FALSE(list->HasFlag(wxLC_SINGLE_SEL));
    expectColumns(list, {{"Description", wxLIST_FORMAT_LEFT, 220},
                         {"Title/Chapter", wxLIST_FORMAT_CENTRE, 100},
                         {"Start", wxLIST_FORMAT_RIGHT, 100},
                         {"End", wxLIST_FORMAT_RIGHT, 100}});
    // Titles and chapters show counted from 1, and " / " joins them only when a chapter is set;
    // times show as h:mm:ss. For example, Intro's title 0 and chapter -1 give "1", its start of
    // 3725 s gives 1:02:05, and Riff's title -1 gives "0".
    EXPECT_EQ(cellsOf(list),
              (std::vector<std::vector<std::string>>{{"Intro", "1", "1:02:05", "1:03:20"},
                                                     {"Verse", "1 / 5", "0:00:05", "0:01:05"},
                                                     {"Chorus", "3 / 1", "0:00:00", "0:00:59"},
                                                     {"Riff", "0", "0:01:00", "0:59:59"},
                                                     {"Coda", "2", "0:00:07", "0:00:09"}}));
    // Each row carries its index in the records as its item data.
    for (long row = 0; row < 5; ++row)
        EXPECT_EQ(list->GetItemData(row), static_cast<wxUIntPtr>(row));
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK));
}

// Rows 2 and 3 selected: the second removal must take Chorus, not the loop
// that followed it before Verse went.
TEST_F(LoopDialogs, DeleteTwoRowsThenRenameThenEnter)
{
    EditLoopsDialog dialog(parent, fiveLoops());
    MyListCtrl2 *list = dialog.listCtrl;
    // Nothing is selected at first, so the edit buttons start disabled.
    ModalScript script(
        dialog,
        {{nullptr, [&] { return editButtonsAre(dialog, false); }},
         {[&] {
              // Rows 1 and 2 are Verse and Chorus.
              select(list, {1, 2});
          },
          [&] { return editButtonsAre(dialog, true); }},
         {[&] { clickButton(dialog.FindWindow(5999)); }, [&] { return list->GetItemCount() == 3; }},
         {[&] {
              EXPECT_EQ(namesOf(dialog.records),
                        (std::vector<std::string>{"Intro", "Riff", "Coda"}));
              EXPECT_EQ(rowsOf(list), (std::vector<std::string>{"Intro", "Riff", "Coda"}));
              // Coda, at index 4 before, now carries 2: the item data follows the shrunken
              // records.
              EXPECT_EQ(list->GetItemData(2), 2u);
              // Riff is now row 1, and the rename below acts on it.
              select(list, {1});
          },
          [&] { return editButtonsAre(dialog, true); }},
         {[&] { clickButton(dialog.FindWindow(6000)); },
          [&] { return list->GetEditControl() && list->GetEditControl()->HasFocus(); }},
         {[&] { typeText("bridge"); },
          [&] { return list->GetEditControl() && list->GetEditControl()->GetValue() == "bridge"; }},
         {[&] { pressKey(WXK_RETURN); }, [&] { return list->GetItemText(1) == "bridge"; }},
         {[&] { list->SetFocus(); }, [&] { return focusInList(list); }},
         {[&] { pressKey(WXK_RETURN); }, nullptr}});
    // The last Enter reaches the list, not a label editor, and still ends the dialog with the
    // default OK.
    EXPECT_EQ(script.run(), wxID_OK);
    EXPECT_EQ(namesOf(dialog.records), (std::vector<std::string>{"Intro", "bridge", "Coda"}));
    ASSERT_EQ(dialog.records.size(), 3u);
    // The rename touches only the name: Riff's times of 60 s and 3599 s and its title -1 come
    // through.
    EXPECT_EQ(dialog.records[1].StartTime, 60);
    EXPECT_EQ(dialog.records[1].EndTime, 3599);
    EXPECT_EQ(dialog.records[1].Title, -1);
}

TEST_F(LoopDialogs, KeysSelectAllAndDeleteThenCancelLeavesTheCaller)
{
    const std::vector<LoopRecord> loops = fiveLoops();
    EditLoopsDialog dialog(parent, loops);
    MyListCtrl2 *list = dialog.listCtrl;
    // With the list focused, the 'a' key selects all five rows and Delete removes every selected
    // row. With no selection left, the edit buttons are disabled again.
    ModalScript script(dialog,
                       {{[&] { list->SetFocus(); },
                         [&] { return focusInList(list) && editButtonsAre(dialog, false); }},
                        {[&] { pressKey('a'); }, [&] { return list->GetSelectedItemCount() == 5; }},
                        {[&] { pressKey(WXK_DELETE); }, [&] { return list->GetItemCount() == 0; }},
                        {nullptr, [&] { return editButtonsAre(dialog, false); }},
                        {[&] { clickButton(dialog.FindWindow(wxID_CANCEL)); }, nullptr}});
    EXPECT_EQ(script.run(), wxID_CANCEL);
    EXPECT_TRUE(dialog.records.empty());
    // The caller's vector still holds the five loops, so the dialog emptied only its own records.
    EXPECT_EQ(namesOf(loops), namesOf(fiveLoops()));
}

} // namespace
