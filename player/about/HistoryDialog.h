// The version-history window: the release notes shipped beside the program,
// shown read-only with their bold, italic and underlined stretches, captioned
// with the file's base name ("History"), centred over the main window. OK,
// Escape and the close box end it.
#pragma once

#include <string>

#include <wx/dialog.h>

class wxTextCtrl;

// Fills `control` (multi-line, rich) from a ".txt" or ".rtf" file, the
// extension in any case, replacing its text. False, with the control left
// as it was, when the file cannot be read or has another extension.
bool LoadTextFileIntoRichEdit(wxTextCtrl *control, const std::string &path);

class HistoryDialog : public wxDialog {
public:
    // Id of the text control.
    static constexpr int kTextId = 7000;

    // Builds the window over `owner` for the file `fileName`, read from
    // `path` (UTF-8; empty when no path could be made). The caption is the
    // file name without its extension whether or not the file is there.
    HistoryDialog(wxWindow *owner, const std::string &fileName, const std::string &path);

    wxTextCtrl *text() const
    {
        return m_text;
    }

private:
    wxTextCtrl *m_text;
};
