#include "bookmarks/MyListCtrl.h"

#include <wx/menu.h>

#include "bookmarks/BookmarkText.h"
#include "bookmarks/EdBmDialog.h"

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

MyListCtrl::MyListCtrl(EdBmDialog *dialog, wxWindowID id, std::vector<BookmarkRecord> *bookmarks)
    : wxListCtrl(dialog, id, wxDefaultPosition, wxDefaultSize,
                 wxLC_REPORT | wxLC_EDIT_LABELS | wxSUNKEN_BORDER),
      m_pBookmarks(bookmarks), m_pDialog(dialog)
{
    wxWindow *rows = ListRowsWindow(this);
    rows->Bind(wxEVT_KEY_DOWN, &MyListCtrl::OnKeyDown, this);
    rows->Bind(wxEVT_RIGHT_DOWN, &MyListCtrl::OnRightDown, this);
    Bind(wxEVT_LIST_END_LABEL_EDIT, &MyListCtrl::OnEndLabelEdit, this, id);
    Bind(wxEVT_LIST_COL_RIGHT_CLICK, &MyListCtrl::OnColumnRightClick, this, id);
}

void MyListCtrl::InsertRow(long index)
{
    const BookmarkRecord &record = (*m_pBookmarks)[static_cast<std::size_t>(index)];
    const long row = InsertItem(index, record.Name);
    SetItemData(row, index);
    SetItem(row, 1, TitleChapterText(record.TitleNumber, record.ChapterNumber));
    SetItem(row, 2, BookmarkTimeText(record.StartTime));
}

void MyListCtrl::DeleteSelected()
{
    // Rows are positions in the copy: after a removal the rows below move up
    // with their records, so a row always names its own record.
    long row = GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    while (row != -1) {
        if (row < static_cast<long>(m_pBookmarks->size()))
            m_pBookmarks->erase(m_pBookmarks->begin() + row);
        DeleteItem(row);
        row = GetNextItem(row - 1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    }
    for (long i = 0; i < GetItemCount(); ++i)
        SetItemData(i, i);
}

void MyListCtrl::OnKeyDown(wxKeyEvent &event)
{
    switch (event.GetKeyCode()) {
    case 'A':
        for (long i = 0; i < GetItemCount(); ++i)
            SetItemState(i, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        break;
    case WXK_DELETE:
        DeleteSelected();
        break;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (m_pDialog->Validate() && m_pDialog->TransferDataFromWindow())
            m_pDialog->EndModal(wxID_OK);
        break;
    default:
        event.Skip();
    }
}

void MyListCtrl::OnRightDown(wxMouseEvent &event)
{
    if (!event.ControlDown())
        event.Skip();
}

void MyListCtrl::OnEndLabelEdit(wxListEvent &event)
{
    event.Skip();
    const long row = event.GetIndex();
    if (event.IsEditCancelled() || row < 0 || row >= static_cast<long>(m_pBookmarks->size()))
        return;
    (*m_pBookmarks)[static_cast<std::size_t>(row)].Name = event.GetLabel();
}

void MyListCtrl::OnColumnRightClick(wxListEvent &)
{
    // Nothing handles the item.
    wxMenu menu("Test");
    menu.Append(kAboutCommand, "&About");
    PopupMenu(&menu, ScreenToClient(wxGetMousePosition()));
}
