/*
 * Starts the wxWidgets toolkit once for a test program, as a gtest global environment, and gives
 * tests helpers that drive it from their own thread. AddToolkitEnvironment registers a Toolkit and
 * keeps it in the file-scope `toolkit`. pumpUntil and pumpFor reach the event loop that
 * Toolkit::SetUp made active through that pointer, so they work only inside tests, after the
 * environment has set up. ModalDialogCatcher is a modal-dialog hook: it counts and records dialogs
 * and lets the test's callback answer them.
 */
#include "GuiTestSupport.h"

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/msgdlg.h>
#include <wx/uiaction.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "../support/WaitUntil.h"
#include "platform/NativeWindow.h"

namespace {

class Toolkit : public ::testing::Environment {
public:
    explicit Toolkit(const char *programName) : m_name(programName) {}

    void SetUp() override
    {
        PrepareWindowSystem();
        // The toolkit may hold on to argv for the whole run, so it lives here.
        m_argv[0] = m_name.data();
        int argc = 1;
        // The app instance must be set before wxEntryStart, which initialises the library with it.
        wxApp::SetInstance(new wxApp);
        ASSERT_TRUE(wxEntryStart(argc, m_argv)) << "no display";
        // No wxEntry main loop runs here, so the app's OnInit is called by hand.
        wxTheApp->CallOnInit();
        // With no MainLoop running, a GUI loop is made active by hand so native events can be
        // dispatched from the test thread.
        m_loop = new wxGUIEventLoop;
        wxEventLoopBase::SetActive(m_loop);
    }
    void TearDown() override
    {
        // The loop is deactivated before it is deleted, and the library is cleaned up last.
        wxEventLoopBase::SetActive(nullptr);
        delete m_loop;
        wxEntryCleanup();
    }
    wxGUIEventLoop *loop() const
    {
        return m_loop;
    }

private:
    wxGUIEventLoop *m_loop = nullptr;
    std::string m_name;
    char *m_argv[2] = {nullptr, nullptr};
};

// Stays null until AddToolkitEnvironment runs; the pump helpers dereference it.
Toolkit *toolkit = nullptr;

} // namespace

bool AddToolkitEnvironment(const char *programName)
{
    // gtest takes ownership of the environment. The cast only restores the type of the object just
    // passed in.
    toolkit = static_cast<Toolkit *>(::testing::AddGlobalTestEnvironment(new Toolkit(programName)));
    return true;
}

bool pumpUntil(const std::function<bool()> &condition, int ms)
{
    // Each poll drains native events, then queued wx events and CallAfter calls, then one idle
    // pass. The condition is tested only after all of them, so it sees what their handlers did.
    const auto pumped = [&] {
        while (toolkit->loop()->Pending())
            toolkit->loop()->Dispatch();
        wxTheApp->ProcessPendingEvents();
        wxTheApp->ProcessIdle();
        return condition();
    };
    return waitUntil(pumped, std::chrono::milliseconds(ms), std::chrono::milliseconds(10));
}

void pumpFor(int ms)
{
    // The condition never holds, so this pumps for the full time, and the false answer is dropped.
    pumpUntil([] { return false; }, ms);
}

void clickPointerOn(wxWindow *window)
{
    // The centre in screen coordinates: a window at (100, 80) of size 200×40 gives (200, 100).
    const wxPoint at = window->GetScreenRect().GetPosition() + window->GetSize() / 2;
    EXPECT_EQ(wxFindWindowAtPoint(at), window) << "the pointer would miss the window";
    wxUIActionSimulator sim;
    sim.MouseMove(at);
    sim.MouseClick();
}

ModalDialogCatcher::ModalDialogCatcher(std::function<int(wxDialog *dialog)> answer)
    : m_answer(std::move(answer))
{
    Register();
}

ModalDialogCatcher::~ModalDialogCatcher()
{
    Unregister();
}

int ModalDialogCatcher::Enter(wxDialog *dialog)
{
    ++m_count;
    if (const auto *box = dynamic_cast<wxMessageDialogBase *>(dialog))
        m_boxes.push_back({box->GetCaption(), box->GetMessage(), box->GetMessageDialogStyle()});
    return m_answer(dialog);
}
