// Web pages and local pages in the user's default browser: the maker's home
// page, the download page the update check offers, the help page.
#pragma once

#include <wx/string.h>

// Opens `address` (a URL, or a path of a local page) in the default browser
// and answers whether a browser was started. Returns at once; nothing waits
// for the browser.
bool OpenWebPage(const wxString &address);
