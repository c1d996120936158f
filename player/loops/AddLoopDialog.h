// Names a new loop: one name field and OK (the default button, so Enter
// accepts) / Cancel, which end the modal run with their ids. The caller puts
// the proposed name into nameCtrl with ChangeValue, selects it and after OK
// takes the text as it stands (untrimmed, possibly empty). Made on the stack
// for one run.
#pragma once

#include <wx/dialog.h>

class wxButton;
class wxSizer;
class wxTextCtrl;

class AddLoopDialog : public wxDialog {
public:
    explicit AddLoopDialog(wxWindow *parent);

    wxTextCtrl *nameCtrl;
};

// The stock OK and Cancel buttons of the loop dialogs, in the toolkit's order
// with 10 pixels around each; *ok is the OK button.
wxSizer *OkCancelButtons(wxWindow *dialog, wxButton **ok);
