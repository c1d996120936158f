// A path laid out in lines for a message box that must fit on a monitor: the
// toolkit's box breaks lines only between words, and a path is one long word.
#pragma once

#include <vector>

#include <wx/string.h>

// Breaks `path` into lines (joined by "\n") no wider than maxWidth pixels:
// after a "/" where one fits, inside a name where none does. `extents[i]` is
// the width of the path's first i + 1 characters (as the font measures them,
// one entry per character). When more than maxLines lines come out, the
// middle ones give way to one line "…", so that the start and the end of the
// path stay readable. maxLines is at least 3.
wxString PathLines(const wxString &path, const std::vector<int> &extents, int maxWidth,
                   int maxLines);
