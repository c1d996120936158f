#include "platform/WebBrowser.h"

#include <wx/utils.h>

bool OpenWebPage(const wxString &address)
{
    // GIO's handler for the address, else xdg-open.
    return wxLaunchDefaultBrowser(address);
}
