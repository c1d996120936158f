/*
 * Shows a styled text file read-only in a dialog. LoadTextFileIntoRichEdit reads the file into
 * plain text plus style runs, then applies each run as a font derived from the control's own. The
 * dialog falls back to a notice when there is no path or the load fails.
 */
#include "about/HistoryDialog.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/textctrl.h>

#include "about/StyledText.h"
#include "mainwindow/ScreenGeometry.h"

bool LoadTextFileIntoRichEdit(wxTextCtrl *control, const std::string &path)
{
    // The control is touched only after the load succeeds, which leaves it unchanged on failure.
    StyledText styled;
    if (!LoadStyledTextFile(path, styled))
        return false;
    control->SetValue(wxString::FromUTF8(styled.text));
    const wxFont base = control->GetFont();
    for (const TextRun &run : styled.runs) {
        // Each run starts from the control's base font, so one run's style never carries into the
        // next; underline is set either way.
        wxFont font = base;
        if (run.bold)
            font.SetWeight(wxFONTWEIGHT_BOLD);
        if (run.italic)
            font.SetStyle(wxFONTSTYLE_ITALIC);
        font.SetUnderlined(run.underline);
        // A run covers the characters from start up to, but not including, start plus length.
        control->SetStyle(static_cast<long>(run.start), static_cast<long>(run.start + run.length),
                          wxTextAttr(wxNullColour, wxNullColour, font));
    }
    // Puts the caret at the top so the text opens at its beginning.
    control->SetInsertionPoint(0);
    return true;
}

HistoryDialog::HistoryDialog(wxWindow *owner, const std::string &fileName, const std::string &path)
    : wxDialog(owner, wxID_ANY, "Need some text here", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX)
{
    // The layout is in dialog units, as the window has always been drawn.
    SetClientSize(ConvertDialogToPixels(wxSize(414, 238)));
    m_text =
        new wxTextCtrl(this, kTextId, wxEmptyString, ConvertDialogToPixels(wxPoint(12, 12)),
                       ConvertDialogToPixels(wxSize(387, 189)),
                       wxTE_MULTILINE | wxTE_READONLY | wxTE_RICH2 | wxVSCROLL | wxBORDER_SIMPLE);
    auto *ok = new wxButton(this, wxID_OK, "OK", ConvertDialogToPixels(wxPoint(351, 215)),
                            ConvertDialogToPixels(wxSize(50, 14)));
    // OK, Escape and the close box all end the window the same way.
    SetEscapeId(wxID_OK);

    // An empty path skips the load entirely, and the notice is shown as for a failed read.
    if (path.empty() || !LoadTextFileIntoRichEdit(m_text, path))
        m_text->SetValue("File is missing.");
    // Replaces the placeholder caption given to the base class with the file name minus its
    // extension.
    SetTitle(wxFileName(wxString::FromUTF8(fileName)).GetName());
    ok->SetFocus();
    if (owner)
        CentreWindowOver(this, owner);
    m_text->SetFocus();
}
