// The list of a record editor (bookmarks, loops): one row per record of the
// editor's own copy, several rows selectable, names editable in place. Rows
// are positions in the copy, never item data, which a delete leaves stale.
// Keys in the list: A selects every row, Delete removes the selected rows,
// Enter (also the keypad's) ends the editor with OK. A right press with Ctrl
// held is ignored, so it keeps the selection; a right click on a column
// heading shows a pop-up "Test" with "&About" (5014), which nothing handles.
#pragma once

#include <cstddef>
#include <vector>

#include <wx/listctrl.h>

class wxDialog;

// GTK's list control is the generic one: keys and the mouse reach a child
// window that draws the rows, not the control itself. Answers that child (the
// control itself when there is none).
wxWindow *ListRowsWindow(wxListCtrl *list);

class RecordListCtrl : public wxListCtrl {
public:
    // Removes every selected row and its record from the copy.
    void DeleteSelected();
    // Starts in-place editing of the first selected row's name.
    void EditFirstSelected();
    // The editor's Delete and Rename buttons: enabled while the copy holds
    // records and a row is selected; they delete and rename here.
    void BindEditButtons(wxWindow *dialog, wxWindowID deleteId, wxWindowID renameId);

protected:
    // A report list with editable labels and a sunken border, in `dialog`.
    RecordListCtrl(wxDialog *dialog, wxWindowID id);

    // The copy being edited, by position.
    virtual std::size_t RecordCount() const = 0;
    virtual void RemoveRecord(std::size_t index) = 0;
    virtual void RenameRecord(std::size_t index, const wxString &name) = 0;

private:
    void OnKeyDown(wxKeyEvent &event);
    void OnRightDown(wxMouseEvent &event);
    void OnEndLabelEdit(wxListEvent &event);
    void OnColumnRightClick(wxListEvent &event);

    wxDialog *m_pEditor;
};

// The record list over a vector of records that have a wxString Name.
template <class Record> class RecordVectorListCtrl : public RecordListCtrl {
public:
    std::vector<Record> *m_pRecords; // the editor's copy

protected:
    RecordVectorListCtrl(wxDialog *dialog, wxWindowID id, std::vector<Record> *records)
        : RecordListCtrl(dialog, id), m_pRecords(records)
    {
    }

private:
    std::size_t RecordCount() const override
    {
        return m_pRecords->size();
    }
    void RemoveRecord(std::size_t index) override
    {
        m_pRecords->erase(m_pRecords->begin() + static_cast<std::ptrdiff_t>(index));
    }
    void RenameRecord(std::size_t index, const wxString &name) override
    {
        (*m_pRecords)[index].Name = name;
    }
};
