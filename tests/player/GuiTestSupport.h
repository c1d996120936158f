// The toolkit for the tests that put the player's windows on an X display:
// started once for a test program's run, and pumped from the test's own thread.
#pragma once

#include <functional>
#include <vector>

#include <wx/modalhook.h>
#include <wx/string.h>

class wxDialog;
class wxWindow;

// Starts the toolkit before the program's first test and ends it after the
// last, as a test environment. programName is the toolkit's argv[0]. Call once,
// at namespace scope, before the tests run; the answer is always true.
bool AddToolkitEnvironment(const char *programName);

// Runs the toolkit's events, timers, pending calls and idle passes until the
// condition holds or ms milliseconds are up; answers the condition at the end.
bool pumpUntil(const std::function<bool()> &condition, int ms);

// Runs the toolkit for ms milliseconds.
void pumpFor(int ms);

// A real click of the pointer in the middle of `window`, which must be the
// window there (a test fails otherwise).
void clickPointerOn(wxWindow *window);

// Catches every dialog the code under test runs modally, message boxes
// included, for as long as it lives. `answer` is called as a dialog is about
// to run: what it returns is what ShowModal answers without showing the
// dialog, or wxID_NONE to let the dialog run for real (the answer may then
// end it later, with CallAfter on the dialog). Message boxes are recorded.
class ModalDialogCatcher : public wxModalDialogHook {
public:
    struct MessageBox {
        wxString caption;
        wxString message;
        long style;
    };

    explicit ModalDialogCatcher(std::function<int(wxDialog *dialog)> answer);
    ~ModalDialogCatcher() override;

    const std::vector<MessageBox> &messageBoxes() const
    {
        return m_boxes;
    }
    // Dialogs that ran, message boxes included.
    int dialogCount() const
    {
        return m_count;
    }

protected:
    int Enter(wxDialog *dialog) override;
    void Exit(wxDialog *) override {}

private:
    std::function<int(wxDialog *)> m_answer;
    std::vector<MessageBox> m_boxes;
    int m_count = 0;
};
