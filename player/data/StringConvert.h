// Toolkit strings to and from UTF-8: how every path and name reaches the
// engine and the XML files.
#pragma once

#include <string>

#include <wx/string.h>

std::string ToStdString(const wxString &text);
wxString FromStdString(const std::string &text);

// Decimal text of a number, without grouping or leading zeros; numbers the
// elements of the bookmark and loop files.
std::string ToString(unsigned number);
