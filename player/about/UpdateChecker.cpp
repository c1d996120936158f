/*
 * Runs the update check for the user. Check puts the host into the stored server settings and
 * queries under a busy cursor. It then shows one message box for the outcome. The setters change
 * the port, the three time limits and the page opener used by later checks.
 */
#include "about/UpdateChecker.h"

#include <wx/msgdlg.h>
#include <wx/utils.h>

#include "platform/WebBrowser.h"

namespace {

const char kCaption[] = "Update check";

} // namespace

UpdateChecker::UpdateChecker() : started(true), m_opener(OpenWebPage) {}

UpdateChecker::~UpdateChecker() = default;

void UpdateChecker::SetPort(int port)
{
    m_server.port = port;
}

void UpdateChecker::SetTimeouts(uint32_t connectMs, uint32_t sendMs, uint32_t receiveMs)
{
    m_server.connectTimeoutMs = connectMs;
    m_server.sendTimeoutMs = sendMs;
    m_server.receiveTimeoutMs = receiveMs;
}

void UpdateChecker::SetPageOpener(PageOpener opener)
{
    m_opener = std::move(opener);
}

void UpdateChecker::Check(wxWindow *owner, const wxString &host, const std::string &path,
                          const std::string &version)
{
    if (!started)
        return;
    // The host is set again on each check; the port and limits keep whatever the setters last
    // gave.
    m_server.host = host.utf8_string();
    UpdateOutcome outcome;
    {
        // The socket is closed before any message shows.
        wxBusyCursor busy;
        outcome = QueryUpdate(m_server, path, version);
    }
    switch (outcome) {
    case UpdateOutcome::NewVersion:
        // The download page is opened only when the user answers Yes.
        if (wxMessageBox("New version available.\nMake sure you quit this application before "
                         "installing the update.\nGo to download page?",
                         kCaption, wxYES_NO, owner) == wxYES)
            m_opener(LYR_DOWNLOAD_PAGE_URL);
        break;
    case UpdateOutcome::NoNewVersion:
        wxMessageBox("No new updates available at this time.", kCaption, wxOK, owner);
        break;
    case UpdateOutcome::Failed:
        // Also reached when an answer came but was malformed.
        ReportFailure(owner, host);
        break;
    }
}

void UpdateChecker::ReportFailure(wxWindow *owner, const wxString &host)
{
    wxMessageBox("Failed to connect to " + host, kCaption, wxOK, owner);
}
