/*
 * Parses and builds dvd:/ and file MRLs as plain strings. parse calls the supplied openDisc at
 * most twice, first on the whole remainder and then on it without a trailing title part, so the
 * path it returns is the one that opened. parseTitlePart splits that title part with decimal.
 * browseItems builds the list of MRLs from the chapter counts.
 */
#include "DvdUrl.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace DvdUrl {

namespace {

bool isTitleChar(char c)
{
    return (c >= '0' && c <= '9') || c == '.';
}

// Decimal value of the leading digits, 0 when there are none; clamped so that
// an absurd number reads as "too large" instead of overflowing.
int decimal(const std::string &text)
{
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            break;
        // The value is checked after every digit, so "4000000000" reaches INT_MAX at its tenth
        // digit without overflowing the long long.
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

} // namespace

bool isDvdMrl(const char *mrl)
{
    // A null MRL is refused.
    return mrl && strncasecmp(mrl, kScheme, kSchemeLength) == 0;
}

Parsed parse(const std::string &r, const std::function<bool(const std::string &)> &openDisc)
{
    Parsed result;
    result.path = r;
    if (openDisc(r)) {
        result.mode = 1;
        return result;
    }

    // Back from the end over digits and points to the first other character.
    size_t i = r.size();
    // For "video/2.1" i stops after '/', giving path "video" and title "2.1". For "/3" the path is
    // "/". For "3.2" i reaches 0 and the path is "", the default. For "abc7" the character before
    // the digits is 'c', so parsing fails.
    while (i > 0 && isTitleChar(r[i - 1]))
        --i;
    if (i == 0) {
        result.titlePart = r;
        result.path.clear();
    } else if (r[i - 1] == '/') {
        result.titlePart = r.substr(i);
        result.path = i - 1 == 0 ? std::string("/") : r.substr(0, i - 1);
    } else {
        return result;
    }

    if (!openDisc(result.path))
        return result;
    // A remainder such as "x/" yields an empty title part and path "x", so the result is the whole
    // disc (mode 1).
    result.mode = result.titlePart.empty() ? 1 : 2;
    return result;
}

TitleChapter parseTitlePart(const std::string &titlePart)
{
    TitleChapter tc;
    // For "2.1.5" the title is 2 and the chapter is decimal("1.5") = 1. "2." has a chapter of 0,
    // and ".3" has title 0.
    const size_t point = titlePart.find('.');
    tc.title = decimal(titlePart.substr(0, point));
    if (point != std::string::npos) {
        tc.hasChapter = true;
        tc.chapter = decimal(titlePart.substr(point + 1));
    }
    return tc;
}

std::vector<std::string> browseItems(const std::vector<int> &partsOfTitle)
{
    std::vector<std::string> items;
    // For partsOfTitle {3, 1} the list is dvd:/, dvd:/1, dvd:/1.2, dvd:/1.3, dvd:/2.
    items.emplace_back(kScheme);
    for (size_t t = 1; t <= partsOfTitle.size(); ++t) {
        items.push_back(std::string(kScheme) + std::to_string(t));
        for (int c = 2; c <= partsOfTitle[t - 1]; ++c)
            items.push_back(std::string(kScheme) + std::to_string(t) + "." + std::to_string(c));
    }
    return items;
}

bool fileReaderAccepts(const char *mrl)
{
    if (!mrl)
        return false;
    if (strncasecmp(mrl, "file:", 5) == 0)
        return true;
    const char *scheme = std::strstr(mrl, ":/");
    const char *slash = std::strchr(mrl, '/');
    return !(scheme && scheme < slash);
}

std::string filePathOf(const std::string &mrl)
{
    // "FILE:/x" gives "/x".
    if (mrl.size() >= 5 && strncasecmp(mrl.c_str(), "file:", 5) == 0)
        return mrl.substr(5);
    return mrl;
}

} // namespace DvdUrl
