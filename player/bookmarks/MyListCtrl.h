// The bookmark editor's list: one row per bookmark of the editor's copy
// (name, title / chapter, time). What it does with keys and the mouse is the
// record list's.
#pragma once

#include "bookmarks/BookmarkRecord.h"
#include "bookmarks/RecordListCtrl.h"

class EdBmDialog;

class MyListCtrl : public RecordVectorListCtrl<BookmarkRecord> {
public:
    MyListCtrl(EdBmDialog *dialog, wxWindowID id, std::vector<BookmarkRecord> *bookmarks);

    // Adds the row of the copy's record `index` at row `index`.
    void InsertRow(long index);
};
