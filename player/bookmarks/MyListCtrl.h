// The bookmark editor's list: one row per bookmark of the editor's copy
// (name, title / chapter, time), several rows selectable, names editable in
// place. It edits the copy it is given; the editor owns both. Keys: A selects
// every row, Delete removes the selected ones, Enter ends the editor with OK.
// A right press with Ctrl held is ignored, so it keeps the selection.
#pragma once

#include <vector>

#include <wx/listctrl.h>

#include "bookmarks/BookmarkRecord.h"

class EdBmDialog;

// GTK's list control is the generic one: keys and the mouse reach a child
// window that draws the rows, not the control itself. Answers that child (the
// control itself when there is none).
wxWindow *ListRowsWindow(wxListCtrl *list);

class MyListCtrl : public wxListCtrl {
public:
    MyListCtrl(EdBmDialog *dialog, wxWindowID id, std::vector<BookmarkRecord> *bookmarks);

    // Adds the row of the copy's record `index` at row `index`.
    void InsertRow(long index);
    // Removes every selected row and its record from the copy.
    void DeleteSelected();

    std::vector<BookmarkRecord> *m_pBookmarks;
    EdBmDialog *m_pDialog;

private:
    void OnKeyDown(wxKeyEvent &event);
    void OnRightDown(wxMouseEvent &event);
    void OnEndLabelEdit(wxListEvent &event);
    void OnColumnRightClick(wxListEvent &event);
};
