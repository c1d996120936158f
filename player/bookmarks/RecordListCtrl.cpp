/*
 * Runs the rows of a record editor's list: keys and mouse presses are taken from the child window
 * that draws the rows, and deletions and renames reach the subclass's copy through RecordCount,
 * RemoveRecord and RenameRecord. Rows and positions in the copy move together, so a row index
 * always picks its record.
 */
#include "bookmarks/RecordListCtrl.h"

#include <wx/dialog.h>
#include <wx/menu.h>

namespace {

constexpr int kAboutCommand = 5014;

} // namespace

wxWindow *ListRowsWindow(wxListCtrl *list)
{
    // Known by address only: the class is private to the toolkit.
    for (wxWindow *child : list->GetChildren())
        if (static_cast<void *>(child) == static_cast<void *>(list->m_mainWin))
            return child;
    return list;
}

RecordListCtrl::RecordListCtrl(wxDialog *dialog, wxWindowID id)
    : wxListCtrl(dialog, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_EDIT_LABELS | wxSUNKEN_BORDER),
      m_pEditor(dialog)
{
    // Key and mouse handlers go on the rows window, where those events arrive; the list events are
    // bound on the control itself.
    wxWindow *rows = ListRowsWindow(this);
    rows->Bind(wxEVT_KEY_DOWN, &RecordListCtrl::OnKeyDown, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &RecordListCtrl::OnRightDown, this);
    Bind(wxEVT_LIST_END_LABEL_EDIT, &RecordListCtrl::OnEndLabelEdit, this, id);
    Bind(wxEVT_LIST_COL_RIGHT_CLICK, &RecordListCtrl::OnColumnRightClick, this, id);
}

void RecordListCtrl::DeleteSelected()
{
    // After a removal the rows below move up with their records, so a row
    // always names its own record.
    long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    while (row != -1) {
        if (static_cast<std::size_t>(row) < RecordCount())
            RemoveRecord(static_cast<std::size_t>(row));
        DeleteItem(row);
        // The search restarts just above the removed row, as the next selected row has moved up
        // into it: with rows 1 and 3 of 5 selected, row 1 goes, old row 3 becomes row 2, and the
        // search after row 0 finds it.
        row = GetNextItem(row - 1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }
    // Item data is renumbered to the new positions.
    for (long i = 0; i < GetItemCount(); ++i)
        SetItemData(i, i);
}

void RecordListCtrl::EditFirstSelected()
{
    const long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row != -1)
        EditLabel(row);
}

void RecordListCtrl::BindEditButtons(wxWindow *dialog, wxWindowID deleteId, wxWindowID renameId)
{
    // One handler serves both buttons and is checked on each UI update pass.
    const auto update = [this](wxUpdateUIEvent &event) {
        event.Enable(RecordCount() > 0 && GetSelectedItemCount() > 0);
    };
    dialog->Bind(wxEVT_UPDATE_UI, update, deleteId);
    dialog->Bind(wxEVT_UPDATE_UI, update, renameId);
    dialog->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent &) { DeleteSelected(); }, deleteId);
    dialog->Bind(
        wxEVT_BUTTON, [this](wxCommandEvent &) { EditFirstSelected(); }, renameId);
}

void RecordListCtrl::OnKeyDown(wxKeyEvent &event)
{
    switch (event.GetKeyCode()) {
    case 'A': // also a: key-down codes of letters are upper case
        for (long i = 0; i < GetItemCount(); ++i)
            SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        break;
    case WXK_DELETE:
        DeleteSelected();
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        // As the OK button does: validators run and move their data out before the modal run ends.
        if (m_pEditor->Validate() && m_pEditor->TransferDataFromWindow())
            m_pEditor->EndModal(wxID_OK);
        break;
    default:
        // Other keys go on to the list's own handling, such as moving through the rows.
        event.Skip();
    }
}

void RecordListCtrl::OnRightDown(wxMouseEvent &event)
{
    if (!event.ControlDown())
        event.Skip();
}

void RecordListCtrl::OnEndLabelEdit(wxListEvent &event)
{
    // Skipped first, so the event goes on to its other handlers whether or not the copy changes.
    event.Skip();
    const long row = event.GetIndex();
    if (event.IsEditCancelled() || row < 0 || static_cast<std::size_t>(row) >= RecordCount())
        return;
    RenameRecord(static_cast<std::size_t>(row), event.GetLabel());
}

void RecordListCtrl::OnColumnRightClick(wxListEvent &)
{
    // Nothing handles the item.
    wxMenu menu("Test");
    menu.Append(kAboutCommand, "&About");
    PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));
}
