/*
 * Builds the loop editor around its own copy of the caller's loops. The list control gets a
 * pointer to that copy, so its rows and the Delete and Rename buttons it binds act on records and
 * never on the caller's vector. The dialog keeps its 600 by 400 size and is centred on screen.
 */
#include "loops/EditLoopsDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include "loops/AddLoopDialog.h"
#include "loops/MyListCtrl2.h"

namespace {

enum {
    ID_List = 1000,
    ID_Delete = 5999,
    ID_Rename = 6000,
};

} // namespace

EditLoopsDialog::EditLoopsDialog(wxWindow *parent, const std::vector<LoopRecord> &loops)
    : wxDialog(parent, wxID_ANY, "Edit Loops", wxDefaultPosition, wxSize(600, 400),
               wxDEFAULT_DIALOG_STYLE, "dialog"),
      records(loops)
{
    // records is initialised in the member list before this body runs, so the pointer handed over
    // already refers to the filled copy.
    listCtrl = new MyListCtrl2(this, ID_List, &records);

    auto *edit = new wxBoxSizer(wxHORIZONTAL);
    edit->Add(new wxButton(this, ID_Delete, "Delete"), 0, wxALL, 10);
    edit->Add(new wxButton(this, ID_Rename, "Rename"), 0, wxALL, 10);

    wxButton *ok = nullptr;
    auto *top = new wxBoxSizer(wxVERTICAL);
    top->Add(listCtrl, 1, wxEXPAND | wxALL, 10);
    top->Add(edit, 0, wxALL, 5);
    top->Add(OkCancelButtons(this, &ok), 0, wxALL | wxALIGN_RIGHT, 5);
    // Keeps its size: laid out, not fitted.
    SetSizer(top);
    Layout();
    ok->SetDefault();

    FillList();
    listCtrl->BindEditButtons(this, ID_Delete, ID_Rename);
    CentreOnScreen();
}

// The columns come first, then one row per record, each added by its index into records. The list
// is hidden while the rows go in and shown once they are all added.
void EditLoopsDialog::FillList()
{
    listCtrl->InsertColumn(0, "Description", wxLIST_FORMAT_LEFT, 220);
    listCtrl->InsertColumn(1, "Title/Chapter", wxLIST_FORMAT_CENTRE, 100);
    listCtrl->InsertColumn(2, "Start", wxLIST_FORMAT_RIGHT, 100);
    listCtrl->InsertColumn(3, "End", wxLIST_FORMAT_RIGHT, 100);
    listCtrl->Hide();
    for (std::size_t i = 0; i < records.size(); ++i)
        listCtrl->AddRow(static_cast<long>(i));
    listCtrl->Show();
}
