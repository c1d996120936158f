// Names a new bookmark: a name field with the proposed name selected, and the
// title, chapter and time the bookmark will hold. OK (the default button, so
// Enter accepts) and Cancel end the modal run. Made on the stack for one run.
#pragma once

#include <wx/dialog.h>

#include "bookmarks/BookmarkRecord.h"

class wxStaticText;
class wxTextCtrl;

class AddBookmarkDialog : public wxDialog {
public:
    explicit AddBookmarkDialog(wxWindow *parent);

    // Puts the record's name into the field, all of it selected, and shows
    // its title, chapter (from 1) and time.
    void SetFields(const BookmarkRecord &record);
    // The name field's text (this hides the window name, which nothing reads).
    wxString GetName() const override;

    wxTextCtrl *m_pName;
    wxStaticText *m_pTitle;
    wxStaticText *m_pChapter;
    wxStaticText *m_pTime;
};
