/*
 * Builds the bookmark editor: a copy of the disc's bookmarks shown in a MyListCtrl, Delete and
 * Rename beneath it, and OK and Cancel at the bottom. The list edits the copy through a pointer,
 * and both edit buttons act through the list's BindEditButtons.
 */
#include "bookmarks/EdBmDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "bookmarks/MyListCtrl.h"

namespace {

enum {
    ID_List = 1000,
    ID_Delete = 5999,
    ID_Rename = 6000,
};

constexpr int kGap = 5;

} // namespace

EdBmDialog::EdBmDialog(wxWindow *parent, const std::vector<BookmarkRecord> &bookmarks)
    : wxDialog(parent, wxID_ANY, "Edit Bookmarks", wxDefaultPosition, wxSize(600, 400),
               wxDEFAULT_DIALOG_STYLE),
      m_bookmarks(bookmarks)
{
    // The list reads and edits m_bookmarks through this pointer, so the copy is already made in
    // the initialiser list before the list is created.
    m_pListCtrl = new MyListCtrl(this, ID_List, &m_bookmarks);

    auto *edit = new wxBoxSizer(wxHORIZONTAL);
    edit->Add(new wxButton(this, ID_Delete, "Delete"), 0, wxRIGHT, kGap);
    edit->Add(new wxButton(this, ID_Rename, "Rename"), 0);

    auto *buttons = new wxStdDialogButtonSizer;
    auto *ok = new wxButton(this, wxID_OK);
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL));
    buttons->Realize();

    auto *top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_pListCtrl, 1, wxEXPAND | wxALL, kGap);
    top->Add(edit, 0, wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    top->Add(buttons, 0, wxALIGN_RIGHT | wxLEFT | wxRIGHT | wxBOTTOM, kGap);
    SetSizer(top);
    Layout();
    // Enter in the dialog presses OK, after which the caller keeps the edited copy.
    ok->SetDefault();

    // Rows go in once the sizer is set; row i shows record i of the copy.
    FillList();

    // Delete and Rename act on the list's selection and on the copy, so they are bound after the
    // rows are in.
    m_pListCtrl->BindEditButtons(this, ID_Delete, ID_Rename);
    CentreOnParent();
}

void EdBmDialog::FillList()
{
    m_pListCtrl->InsertColumn(0, "Description", wxLIST_FORMAT_LEFT);
    m_pListCtrl->InsertColumn(1, "Title/Chapter", wxLIST_FORMAT_CENTRE);
    m_pListCtrl->InsertColumn(2, "Time", wxLIST_FORMAT_RIGHT);
    m_pListCtrl->Hide();
    for (std::size_t i = 0; i < m_bookmarks.size(); ++i)
        m_pListCtrl->InsertRow(static_cast<long>(i));
    m_pListCtrl->Show();
    m_pListCtrl->SetColumnWidth(0, 280);
    m_pListCtrl->SetColumnWidth(1, 130);
    m_pListCtrl->SetColumnWidth(2, 130);
}
