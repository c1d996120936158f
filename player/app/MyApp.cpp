#include "app/MyApp.h"

#include <cstdio>

#include <unistd.h>

#include <wx/filename.h>
#include <wx/image.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/weakref.h>

#include "data/DataFolder.h"
#include "media/MediaController.h"
#include "mainwindow/VideoFrame.h"
#include "platform/DisplayLoss.h"
#include "platform/DvdDrives.h"
#include "platform/PriorityBooster.h"
#include "platform/SingleInstance.h"
#include "platform/SystemChecks.h"
#include "platform/TermSignals.h"

namespace {

const char kTitle[] = "Lyrandel";

// Taken before anything else runs; held until the process ends.
const SingleInstanceLock s_singleInstance("QVDVDPlayerUniqueName");

// The data folder is found (and made) before the toolkit starts.
const bool s_dataFolderReady = (InitDataFolder(), true);

void refuseToStart(const wxString &reason)
{
    wxMessageBox(reason + "\nPlease download and use an older version.\n" + LYR_OLDER_VERSIONS_URL,
                 "Error", wxOK | wxCENTRE);
    wxMessageBox("Application will quit.", "Error", wxOK | wxCENTRE);
}

// A component the player cannot run without is missing.
void showFatalError(const char *text)
{
    wxMessageBox(wxString::FromUTF8(text), "Error", wxOK | wxICON_ERROR | wxSTAY_ON_TOP);
    std::fflush(nullptr);
    _exit(1); // the engine's threads may still run: no clean-up
}

// Counts the modal dialogs running, message boxes included.
class ModalDialogCount : public wxModalDialogHook {
public:
    int running = 0;

protected:
    int Enter(wxDialog *) override
    {
        ++running;
        return wxID_NONE;
    }
    void Exit(wxDialog *) override
    {
        --running;
    }
};

ModalDialogCount s_modalDialogs;

} // namespace

MyApp::MyApp() = default;

MyApp::~MyApp() = default;

bool MyApp::OnInit()
{
    if (!HasSse2()) {
        refuseToStart("This version of Lyrandel requires a processor with support for SSE2 "
                      "instructions.");
        return false;
    }
    if (!IsWindows7OrLater()) {
        refuseToStart("This version of Lyrandel requires Windows 7 or better.");
        return false;
    }
    FindFirstDvdDrive(); // probes the drives before the window shows
    m_pBooster = std::make_unique<PriorityBooster>();

    if (!s_singleInstance.isFirstInstance()) {
        RaiseWindowByTitle(kTitle);
        return false;
    }

    wxInitAllImageHandlers();
    MediaController::SetFatalErrorHandler(showFatalError);
    m_pVideoFrame = new VideoFrame(kTitle);
    m_pVideoFrame->Show();
    m_pVideoFrame->ShowStartupStatus();
    s_modalDialogs.Register();
    // A logout, a shutdown, a closed terminal or Ctrl+C ends the session as
    // Ctrl+Q does, with everything saved; the exit status is 0 as for Ctrl+Q.
    // A modal dialog started before the main loop runs is nested in no loop:
    // the count sees it.
    WatchTermSignals([frame = wxWeakRef<VideoFrame>(m_pVideoFrame)](int, bool nestedLoop) {
        if (frame)
            frame->QuitOnSignal(nestedLoop || s_modalDialogs.running > 0);
    });
    // A display that goes away (a logout, a dropped ssh -X link) ends the
    // process, but not before the session is written.
    WatchDisplayLoss(VideoFrame::SaveOpenSessionWithoutDisplay);
    wxUpdateUIEvent::SetUpdateInterval(300);

    if (argc == 2) {
        wxFileName name(argv[1]);
        name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_TILDE | wxPATH_NORM_ABSOLUTE |
                       wxPATH_NORM_LONG);
        const wxString path = name.GetFullPath();
        if (!path.empty())
            m_pVideoFrame->OpenFromCommandLine(path);
    }
    return true;
}

int MyApp::OnExit()
{
    m_pBooster.reset(); // puts the previous priority back
    return wxApp::OnExit();
}
