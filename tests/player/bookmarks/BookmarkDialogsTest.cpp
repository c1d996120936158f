// The bookmark dialogs on a real X display, driven by real key and mouse
// events during their modal runs.
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "../GuiTestSupport.h"
#include "../ModalScript.h"
#include "bookmarks/AddBookmarkDialog.h"
#include "bookmarks/EdBmDialog.h"
#include "bookmarks/MyListCtrl.h"

namespace {

// Opens the add and edit bookmark dialogs modally and drives them with simulated typing, key
// presses and mouse clicks, then checks the result code and what each dialog holds afterwards.
// Each ModalScript step pairs an action with a condition, and either may be null. The conditions
// name the state the dialog must reach before the next action, so no input goes to a window that
// is not ready for it. The toolkit environment is registered at namespace scope, so it is in place
// before any test runs.
const bool toolkitAdded = AddToolkitEnvironment("player_bookmarks_gui");

// Sets only the four fields the dialogs display; every other field keeps BookmarkRecord's default
// value.
BookmarkRecord record(const char *name, int title, int chapter, int ms)
{
    BookmarkRecord r;
    r.Name = name;
    r.TitleNumber = title;
    r.ChapterNumber = chapter;
    r.StartTime = ms;
    return r;
}

using BookmarkDialogs = DialogTest;

TEST_F(BookmarkDialogs, AddDialogShowsThePlaceAndEnterAcceptsTheName)
{
    const struct {
        const char *typed; // null: accept the proposed name
        int key;
        int answer;
        const char *name;
    } runs[] = {{nullptr, WXK_RETURN, wxID_OK, "Bookmark 3"},
                {"riff", WXK_RETURN, wxID_OK, "riff"},
                {"riff", WXK_ESCAPE, wxID_CANCEL, "riff"}};
    for (const auto &run : runs) {
        // Each run gets a fresh dialog, so a name typed in one run cannot leak into the next.
        AddBookmarkDialog dialog(parent);
        EXPECT_EQ(dialog.GetTitle(), "Add Bookmark");
        EXPECT_EQ(dialog.GetName(), "Bookmark 23");
        EXPECT_EQ(dialog.m_pTime->GetLabel(), "0:12:35");
        EXPECT_EQ(dialog.m_pName->GetSize().GetWidth(), 105);
        wxWindowList labels;
        // Exactly one static child labelled "Name:" must exist among the dialog's direct children.
        for (wxWindow *child : dialog.GetChildren())
            if (child->GetId() == wxID_STATIC && child->GetLabel() == "Name:")
                labels.push_back(child);
        EXPECT_EQ(labels.size(), 1u);
        auto *ok = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
        ASSERT_TRUE(ok && dialog.FindWindow(wxID_CANCEL));
        EXPECT_EQ(dialog.GetDefaultItem(), ok);

        // Title 6 and chapter 2 show one-based as 7 and 3. 755999 ms is 755 whole seconds, which
        // is 12 min 35 s; the remaining 999 ms are dropped.
        dialog.SetFields(record("Bookmark 3", 6, 2, 755999));
        EXPECT_EQ(dialog.m_pTitle->GetLabel(), "7");
        EXPECT_EQ(dialog.m_pChapter->GetLabel(), "3");
        EXPECT_EQ(dialog.m_pTime->GetLabel(), "0:12:35");
        // SetFields must select the whole name, 0 to 10 for the ten characters of "Bookmark 3".
        // That is why typing "riff" replaces the name rather than adding to it.
        long from = 0, to = 0;
        dialog.m_pName->GetSelection(&from, &to);
        EXPECT_EQ(from, 0);
        EXPECT_EQ(to, 10);

        // Typing waits until the name field has focus, and the final key waits until the field
        // holds the typed text, so the key cannot arrive before the typing.
        ModalScript script(dialog, {{nullptr, [&] { return dialog.m_pName->HasFocus(); }},
                                    {[&] {
                                         if (run.typed)
                                             typeText(run.typed);
                                     },
                                     [&] { return !run.typed || dialog.GetName() == run.typed; }},
                                    {[&] { pressKey(run.key); }, nullptr}});
        // After Escape, GetName still gives the typed name; only the result code differs.
        EXPECT_EQ(script.run(), run.answer);
        EXPECT_EQ(dialog.GetName(), run.name);
    }
}

std::vector<BookmarkRecord> fourMarks()
{
    // Zero-based places 0 through 3 and times of one second, 755999 ms, exactly one hour and zero,
    // so each row's text can be checked below.
    return {record("A", 0, 0, 1000), record("B", 1, 2, 755999), record("C", 2, 0, 3600000),
            record("D", 3, 1, 0)};
}

std::vector<std::string> namesOf(const std::vector<BookmarkRecord> &list)
{
    std::vector<std::string> names;
    for (const BookmarkRecord &r : list)
        names.push_back(r.Name.ToStdString());
    return names;
}

TEST_F(BookmarkDialogs, EditDialogListsTheCopy)
{
    EdBmDialog dialog(parent, fourMarks());
    EXPECT_EQ(dialog.GetTitle(), "Edit Bookmarks");
    EXPECT_EQ(dialog.GetSize(), wxSize(600, 400));
    MyListCtrl *list = dialog.m_pListCtrl;
    EXPECT_EQ(list->GetId(), 1000);
    EXPECT_TRUE(list->HasFlag(wxLC_REPORT) && list->HasFlag(wxLC_EDIT_LABELS));
    // Several rows may be selected at once, which the deletion test relies on.
    EXPECT_FALSE(list->HasFlag(wxLC_SINGLE_SEL));
    expectColumns(list, {{"Description", wxLIST_FORMAT_LEFT, 280},
                         {"Title/Chapter", wxLIST_FORMAT_CENTRE, 130},
                         {"Time", wxLIST_FORMAT_RIGHT, 130}});
    // Expected cells for each row. For example, C has title 2, chapter 0 and 3600000 ms, which
    // show as "3 / 1" and "1:00:00".
    const char *const cells[4][3] = {{"A", "1 / 1", "0:00:01"},
                                     {"B", "2 / 3", "0:12:35"},
                                     {"C", "3 / 1", "1:00:00"},
                                     {"D", "4 / 2", "0:00:00"}};
    ASSERT_EQ(list->GetItemCount(), 4);
    for (long row = 0; row < 4; ++row) {
        for (int col = 0; col < 3; ++col)
            EXPECT_EQ(list->GetItemText(row, col), cells[row][col]);
        // Each row carries its index in the record list as item data.
        EXPECT_EQ(list->GetItemData(row), static_cast<wxUIntPtr>(row));
    }
    EXPECT_EQ(dialog.GetDefaultItem(), dialog.FindWindow(wxID_OK));
}

// B and D selected: the second removal must take D, not the record that
// followed D before B went.
TEST_F(BookmarkDialogs, DeleteThenRenameThenEnter)
{
    EdBmDialog dialog(parent, fourMarks());
    MyListCtrl *list = dialog.m_pListCtrl;
    // Rows 1 and 3 (B and D) are deleted through window 5999, which leaves A and C. Row 1 is then
    // C, so the rename through window 6000 applies to C, and the kept record still has C's start
    // time of 3600000.
    ModalScript script(
        dialog,
        {{nullptr, [&] { return editButtonsAre(dialog, false); }},
         {[&] {
              select(list, {1, 3});
          },
          [&] { return editButtonsAre(dialog, true); }},
         {[&] { clickButton(dialog.FindWindow(5999)); }, [&] { return list->GetItemCount() == 2; }},
         {[&] { select(list, {1}); }, [&] { return editButtonsAre(dialog, true); }},
         {[&] { clickButton(dialog.FindWindow(6000)); },
          [&] { return list->GetEditControl() && list->GetEditControl()->HasFocus(); }},
         {[&] { typeText("zed"); },
          [&] { return list->GetEditControl() && list->GetEditControl()->GetValue() == "zed"; }},
         {[&] { pressKey(WXK_RETURN); }, [&] { return list->GetItemText(1) == "zed"; }},
         {[&] { list->SetFocus(); }, [&] { return focusInList(list); }},
         {[&] { pressKey(WXK_NUMPAD_ENTER); }, nullptr}});
    EXPECT_EQ(script.run(), wxID_OK);
    EXPECT_EQ(namesOf(dialog.m_bookmarks), (std::vector<std::string>{"A", "zed"}));
    EXPECT_EQ(rowsOf(list), (std::vector<std::string>{"A", "zed"}));
    EXPECT_EQ(dialog.m_bookmarks[1].StartTime, 3600000);
}

TEST_F(BookmarkDialogs, KeysSelectAllAndDeleteThenCancelKeepsTheCaller)
{
    const std::vector<BookmarkRecord> marks = fourMarks();
    EdBmDialog dialog(parent, marks);
    MyListCtrl *list = dialog.m_pListCtrl;
    ModalScript script(dialog,
                       {{[&] { list->SetFocus(); },
                         [&] { return focusInList(list) && editButtonsAre(dialog, false); }},
                        {[&] { pressKey('A'); }, [&] { return list->GetSelectedItemCount() == 4; }},
                        {[&] { pressKey(WXK_DELETE); }, [&] { return list->GetItemCount() == 0; }},
                        {nullptr, [&] { return editButtonsAre(dialog, false); }},
                        {[&] { clickButton(dialog.FindWindow(wxID_CANCEL)); }, nullptr}});
    EXPECT_EQ(script.run(), wxID_CANCEL);
    EXPECT_TRUE(dialog.m_bookmarks.empty());
    // The caller's vector keeps its four records while the dialog's own list ends up empty, so the
    // dialog edits a copy.
    EXPECT_EQ(marks.size(), 4u);
}

TEST_F(BookmarkDialogs, RightPressWithCtrlKeepsTheSelection)
{
    EdBmDialog dialog(parent, fourMarks());
    MyListCtrl *list = dialog.m_pListCtrl;
    wxWindow *rows = ListRowsWindow(list);
    // Mouse events on rows arrive at the window ListRowsWindow returns. That window must differ
    // from the list itself for the handler below to see them.
    ASSERT_NE(rows, list);
    int rightUps = 0;
    // Counts right-button releases and skips the event so the list still handles it. The count
    // tells the script when a click has been delivered.
    rows->Bind(wxEVT_RIGHT_UP, [&rightUps](wxMouseEvent &event) {
        ++rightUps;
        event.Skip();
    });
    // Once the dialog is up.
    auto third = [list] {
        wxRect rect;
        list->GetItemRect(2, rect);
        // Gives the centre of row 2 in screen coordinates, because the simulator moves the pointer
        // in screen terms.
        return list->ClientToScreen(rect.GetPosition() + rect.GetSize() / 2);
    };
    auto selected = [list] {
        std::vector<long> rows;
        // Walks the selected rows from -1 until GetNextItem returns -1, which gives their indexes
        // in order.
        for (long i = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); i != -1;
             i = list->GetNextItem(i, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(i);
        return rows;
    };
    ModalScript script(
        dialog, {{[&] { select(list, {0}); }, [&] { return selected() == std::vector<long>{0}; }},
                 {[&] {
                      wxUIActionSimulator sim;
                      sim.MouseMove(third());
                      sim.KeyDown(WXK_CONTROL);
                      sim.MouseClick(wxMOUSE_BTN_RIGHT);
                      sim.KeyUp(WXK_CONTROL);
                  },
                  [&] { return rightUps == 1; }},
                 {[&] { EXPECT_EQ(selected(), std::vector<long>{0}); }, nullptr},
                 {[&] { clickAt(third(), wxMOUSE_BTN_RIGHT); },
                  [&] { return rightUps == 2 && selected() == std::vector<long>{2}; }},
                 {[&] { clickButton(dialog.FindWindow(wxID_CANCEL)); }, nullptr}});
    EXPECT_EQ(script.run(), wxID_CANCEL);
}

TEST_F(BookmarkDialogs, RightClickOnAColumnHeaderShowsThePopup)
{
    EdBmDialog dialog(parent, fourMarks());
    MyListCtrl *list = dialog.m_pListCtrl;
    wxString title, label;
    int items = 0;
    // When the menu opens, records the popup's title, its item count and the label of item 5014,
    // then skips so the menu still shows.
    list->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent &event) {
        if (wxMenu *menu = event.GetMenu()) {
            title = menu->GetTitle();
            // GTK shows the title as an item and a separator of the menu's own.
            for (wxMenuItem *item : menu->GetMenuItems())
                if (!item->IsSeparator() && item->GetItemLabel() != title)
                    ++items;
            if (wxMenuItem *item = menu->FindItem(5014))
                label = item->GetItemLabel();
        }
        event.Skip();
    });
    ModalScript script(dialog, {{[&] {
                                     const wxRect r = list->GetScreenRect();
                                     // Clicks 40 pixels in and 8 down from the list's top-left
                                     // screen corner, which falls in the column header row.
                                     clickAt(wxPoint(r.x + 40, r.y + 8), wxMOUSE_BTN_RIGHT);
                                 },
                                 [&] { return items > 0; }},
                                {[&] { pressKey(WXK_ESCAPE); }, nullptr},
                                {[&] { clickButton(dialog.FindWindow(wxID_CANCEL)); }, nullptr}});
    EXPECT_EQ(script.run(), wxID_CANCEL);
    EXPECT_EQ(title, "Test");
    EXPECT_EQ(items, 1);
    EXPECT_EQ(label, "&About");
}

} // namespace
