/*
 * Builds the About box. It stacks three centred text rows (the product name with its version, the
 * rights notice and the decoding notice) and an OK button in one vertical sizer, which sizes the
 * dialog before it is centred on screen.
 */
#include "about/AboutDialog.h"

#include <wx/button.h>
#include <wx/font.h>
#include <wx/stockitem.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "about/ProductVersion.h"

namespace {

// The notices' wording is the product owner's to supply; these stand in
// until it comes.
const char kRightsNotice[] = "Copyright (C) 2009-2026 Quorvel\nAll rights reserved.";
const char kDecodingNotice[] = "The video decoding technology is used under licence.";

// Puts the label in its own horizontal row so it centres in the column. `border` pads the label
// inside the row, on top of the row's 5-pixel border.
wxStaticText *addRow(wxWindow *parent, wxSizer *column, wxWindowID id, const wxString &text,
                     const wxFont &font, int border)
{
    auto *row = new wxBoxSizer(wxHORIZONTAL);
    column->Add(row, 0, wxALL | wxALIGN_CENTER_HORIZONTAL, 5);
    auto *label = new wxStaticText(parent, id, text);
    label->SetFont(font);
    row->Add(label, 0, wxALL | wxALIGN_CENTER_VERTICAL, border);
    return label;
}

} // namespace

AboutDialog::AboutDialog(wxWindow *parent)
    : wxDialog(parent, wxID_ANY, "About...", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE, "dialog")
{
    CreateControls();
}

void AboutDialog::CreateControls()
{
    // Replaces the constructor's caption with one that names the product.
    SetTitle(wxString("About ") + kProductName);
    auto *column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);

    addRow(this, column, kProductTextId, wxString(kProductName) + "  " + kProductVersion,
           wxFont(12, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD), 10);
    const wxFont small(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    addRow(this, column, wxID_ANY, kRightsNotice, small, 5);
    addRow(this, column, wxID_ANY, kDecodingNotice, small, 13);

    auto *buttons = new wxStdDialogButtonSizer;
    column->Add(buttons, 0, wxALL | wxALIGN_RIGHT, 5);
    auto *ok = new wxButton(this, kOkId, wxGetStockLabel(wxID_OK));
    buttons->Add(ok, 0, wxALL, 10);

    // Size hints and Fit make the dialog exactly as large as its rows and button need.
    column->SetSizeHints(this);
    column->Fit(this);
    ok->SetDefault();
    // OK carries its own id rather than wxID_OK, so it is made the affirmative id; that way a
    // click on it ends the dialog.
    SetAffirmativeId(kOkId);
    Centre(wxBOTH | wxCENTRE_ON_SCREEN);
}
