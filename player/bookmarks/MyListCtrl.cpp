/*
 * Fills the rows of the bookmark editor's list from the editor's copy; deleting, renaming and keys
 * are left to RecordVectorListCtrl.
 */
#include "bookmarks/MyListCtrl.h"

#include "bookmarks/BookmarkText.h"
#include "bookmarks/EdBmDialog.h"

MyListCtrl::MyListCtrl(EdBmDialog *dialog, wxWindowID id, std::vector<BookmarkRecord> *bookmarks)
    : RecordVectorListCtrl(dialog, id, bookmarks)
{
}

void MyListCtrl::InsertRow(long index)
{
    const BookmarkRecord &record = (*m_pRecords)[static_cast<std::size_t>(index)];
    const long row = InsertItem(index, record.Name);
    // Item data starts out as the record's position.
    SetItemData(row, index);
    SetItem(row, 1, TitleChapterText(record.TitleNumber, record.ChapterNumber));
    SetItem(row, 2, BookmarkTimeText(record.StartTime));
}
