#include "data/StringConvert.h"

// Not wxString::ToStdString, which follows the C locale and loses non-ASCII text.
std::string ToStdString(const wxString &text)
{
    const wxScopedCharBuffer utf8 = text.utf8_str();
    return std::string(utf8.data(), utf8.length());
}

wxString FromStdString(const std::string &text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

std::string ToString(unsigned number)
{
    return std::to_string(number);
}
