// The bookmark editor: a list of a copy of the disc's bookmarks, with Delete
// and Rename (enabled while rows are selected) and OK / Cancel. The caller
// takes m_bookmarks after OK and drops it after Cancel; the disc's list is
// not touched here. Made on the stack for one modal run.
#pragma once

#include <vector>

#include <wx/dialog.h>

#include "bookmarks/BookmarkRecord.h"

class MyListCtrl;

class EdBmDialog : public wxDialog {
public:
    EdBmDialog(wxWindow *parent, const std::vector<BookmarkRecord> &bookmarks);

    std::vector<BookmarkRecord> m_bookmarks; // the copy being edited
    MyListCtrl *m_pListCtrl;

private:
    void FillList();
};
