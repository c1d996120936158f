// A path laid out for a message box, measured in a font whose every character
// is 10 pixels wide.
#include <vector>

#include <gtest/gtest.h>
#include <wx/arrstr.h>

#include "mainwindow/PathLines.h"

namespace {

// Entry i - 1 of the extents is the width of the first i characters, i * 10 pixels. So "/a/b.vob",
// 8 characters, measures 80 and fits whole in a maxWidth of 80.
wxString lines(const wxString &path, int maxWidth, int maxLines)
{
    std::vector<int> extents;
    for (std::size_t i = 1; i <= path.length(); ++i)
        extents.push_back(static_cast<int>(i) * 10);
    return PathLines(path, extents, maxWidth, maxLines);
}

struct LinesCase {
    const char *name;
    const char *path;
    int maxWidth;
    int maxLines;
    const char *expected;
};

// At 50 pixels a line holds 5 characters. In "the middle gives way", 24 characters cannot fit in 3
// lines, so the expected text keeps the first and last parts around an ellipsis line. A maxLines
// of 1 is expected to give that same three-line shape.
const LinesCase kCases[] = {
    {"fits", "/a/b.vob", 80, 3, "/a/b.vob"},
    {"breaks after a slash", "/ab/cd/ef", 70, 3, "/ab/cd/\nef"},
    {"a name too long breaks inside", "/abcdefgh/i", 40, 5, "/abc\ndefg\nh/i"},
    {"the last slash of the line", "/a/b/cdefg", 50, 3, "/a/b/\ncdefg"},
    {"a slash first does not make an empty line", "/abcdef", 30, 5, "/ab\ncde\nf"},
    {"the middle gives way", "/aaa/bbb/ccc/ddd/eee/fff", 50, 3, "/aaa/\n\u2026\nfff"},
    {"at least three lines", "/aaa/bbb/ccc/ddd", 50, 1, "/aaa/\n\u2026\nddd"},
    {"empty", "", 40, 3, ""},
};

TEST(PathLines, FitsThePathInLinesOfTheWidth)
{
    for (const LinesCase &c : kCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(lines(wxString::FromUTF8(c.path), c.maxWidth, c.maxLines),
                  wxString::FromUTF8(c.expected));
    }
}

// 15 segments of 256 characters make 3840 characters. At 96 characters per 960-pixel line that is
// at least 40 lines, well under the 1000 allowed, so nothing may be dropped and the lines must
// rejoin to the path.
TEST(PathLines, EveryLineFitsAndNothingIsLostWhenAllLinesFit)
{
    wxString path;
    for (int i = 0; i < 15; ++i)
        path += "/" + wxString(wxUniChar('a' + i), 255);
    const wxString text = lines(path, 960, 1000);
    wxString joined;
    for (const wxString &line : wxSplit(text, '\n', '\0')) {
        EXPECT_LE(line.length() * 10, 960u);
        EXPECT_FALSE(line.empty());
        joined += line;
    }
    EXPECT_EQ(joined, path);
}

} // namespace
