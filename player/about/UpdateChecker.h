// The update check as the user meets it: one exchange with the maker's
// server (UpdateQuery.h), then a message captioned "Update check" owned by the
// main window: the offer of the download page, "No new updates available at
// this time.", or "Failed to connect to <host>". The check runs on the GUI
// thread with a busy cursor; each of connect, send and receive waits at most
// its own limit, so the window is held for about 15 s at worst (plus the
// resolver's own limits for a name).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <wx/string.h>

#include "about/UpdateQuery.h"

class wxWindow;

class UpdateChecker {
public:
    using PageOpener = std::function<bool(const wxString &address)>;

    UpdateChecker();
    ~UpdateChecker();
    UpdateChecker(const UpdateChecker &) = delete;
    UpdateChecker &operator=(const UpdateChecker &) = delete;

    // Asks `host` for the newest version at `path` and tells the user how
    // `version` ("d.d.d") compares.
    void Check(wxWindow *owner, const wxString &host, const std::string &path,
               const std::string &version);

    // The port to ask (0: the "http" service's, else 80) and the limits of
    // the three steps; 5000 ms each unless set.
    void SetPort(int port);
    void SetTimeouts(uint32_t connectMs, uint32_t sendMs, uint32_t receiveMs);
    // What opens the download page; the default browser unless set.
    void SetPageOpener(PageOpener opener);

private:
    void ReportFailure(wxWindow *owner, const wxString &host);

    // Sockets need no start-up here, so the check always starts.
    bool started;
    UpdateServer m_server;
    PageOpener m_opener;
};
