/*
 * Lays a path out in lines for a message box by greedy fitting over cumulative character widths.
 * Each line breaks after its last "/" where it can, and overlong output keeps its head and tail
 * lines around one ellipsis line.
 */
#include "mainwindow/PathLines.h"

#include <algorithm>

namespace {

const wchar_t kEllipsis[] = L"\u2026";

} // namespace

wxString PathLines(const wxString &path, const std::vector<int> &extents, int maxWidth,
                   int maxLines)
{
    // Characters beyond the measured ones are not fitted; they form one last line of their own.
    const std::size_t count = std::min(path.length(), extents.size());
    // Width of the characters [from, to).
    const auto width = [&extents](std::size_t from, std::size_t to) {
        // With extents {5, 11, 18}, width(1, 3) is 18 - 5 = 13.
        return extents[to - 1] - (from > 0 ? extents[from - 1] : 0);
    };
    std::vector<wxString> lines;
    std::size_t start = 0;
    while (start < count) {
        // The most characters that fit, at least one.
        std::size_t end = start + 1;
        // A line keeps at least one character even when that character is wider than maxWidth, so
        // the outer loop always advances.
        while (end < count && width(start, end + 1) <= maxWidth)
            ++end;
        if (end < count) {
            // Break after the last "/" of the line, if it has one past its start.
            for (std::size_t i = end; i > start + 1; --i)
                if (path[i - 1] == '/') {
                    end = i;
                    break;
                }
        }
        lines.push_back(path.Mid(start, end - start));
        start = end;
    }
    if (count < path.length())
        lines.push_back(path.Mid(count));

    maxLines = std::max(maxLines, 3);
    if (lines.size() > static_cast<std::size_t>(maxLines)) {
        // maxLines 4 keeps head 1 and tail 2, with the ellipsis line between them: four lines in
        // all.
        const std::size_t head = static_cast<std::size_t>(maxLines - 1) / 2;
        const std::size_t tail = static_cast<std::size_t>(maxLines - 1) - head;
        lines.erase(lines.begin() + static_cast<long>(head), lines.end() - static_cast<long>(tail));
        lines.insert(lines.begin() + static_cast<long>(head), wxString(kEllipsis));
    }
    wxString text;
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    return text;
}
