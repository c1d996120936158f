// Toolkit strings to and from UTF-8: how every path and name reaches the
// engine and the XML files.
#pragma once

#include <string>

#include <wx/string.h>

std::string ToStdString(const wxString &text);
wxString FromStdString(const std::string &text);
