/*
 * Builds the dialog that names a new loop: a labelled text field in one row above the stock OK and
 * Cancel buttons. The dialog is fitted to that content, the field takes the focus, OK is made the
 * default and the dialog is centred. The loop editor also uses OkCancelButtons and takes the OK
 * pointer back from it to make that button the default.
 */
#include "loops/AddLoopDialog.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace {

constexpr int kNameLabelId = 5105;
constexpr int kNameWidth = 150;

} // namespace

wxSizer *OkCancelButtons(wxWindow *dialog, wxButton **ok)
{
    auto *buttons = new wxStdDialogButtonSizer;
    *ok = new wxButton(dialog, wxID_OK);
    auto *cancel = new wxButton(dialog, wxID_CANCEL);
    buttons->AddButton(*ok);
    buttons->AddButton(cancel);
    // Realize places the buttons in the platform's order. Their sizer items are restyled after
    // that, and a button the sizer does not hold is skipped.
    buttons->Realize();
    for (wxWindow *button : {static_cast<wxWindow *>(*ok), static_cast<wxWindow *>(cancel)}) {
        if (wxSizerItem *item = buttons->GetItem(button)) {
            item->SetFlag(wxALL);
            item->SetBorder(10);
        }
    }
    return buttons;
}

AddLoopDialog::AddLoopDialog(wxWindow *parent)
    : wxDialog(parent, wxID_ANY, "Save new loop", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog")
{
    // The widest name the loop window proposes; it replaces it before the run.
    nameCtrl = new wxTextCtrl(this, wxID_ANY, "Loop 23", wxDefaultPosition, wxSize(kNameWidth, -1));

    auto *row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, kNameLabelId, "Name:"), 0, wxALL | wxALIGN_CENTER_VERTICAL, 13);
    row->Add(nameCtrl, 1, wxALL | wxALIGN_CENTER_VERTICAL, 10);

    wxButton *ok = nullptr;
    auto *top = new wxBoxSizer(wxVERTICAL);
    top->Add(row, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    top->Add(OkCancelButtons(this, &ok), 0, wxALL | wxALIGN_RIGHT, 5);
    // SetSizerAndFit sizes the dialog to the sizer's minimum, so the field's width of kNameWidth
    // sets how wide the dialog is.
    SetSizerAndFit(top);

    nameCtrl->SetFocus();
    ok->SetDefault();
    CentreOnScreen();
}
