// Media locators of the DVD and file readers: which MRLs each reader takes,
// how a dvd:/ MRL names a disc path and a title/chapter, and the title list
// offered to the player's Title and Chapter menus. Plain text work, no engine
// types; the readers supply the step that actually opens a disc.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace DvdUrl {

// The scheme of the DVD reader, compared ignoring case.
constexpr const char *kScheme = "dvd:/";
constexpr int kSchemeLength = 5;

bool isDvdMrl(const char *mrl);

// Result of parsing the text R after "dvd:/".
struct Parsed {
    int mode = 0;          // 0 failed, 1 whole disc or menus, 2 a title is named
    std::string path;      // what was handed to openDisc last ("" or "/" = default path)
    std::string titlePart; // digits and points after the path, e.g. "2.1"
};

// Tries R whole as a disc path first, then R less a trailing "/T.C" or an
// all-digit "T.C". openDisc(path) opens the navigator on path ("" or "/"
// standing for the default path) and answers whether it is open.
Parsed parse(const std::string &r, const std::function<bool(const std::string &)> &openDisc);

// The title part cut at its first point: title before it, chapter after it.
struct TitleChapter {
    int title = 0;
    int chapter = 0;
    bool hasChapter = false;
};
TitleChapter parseTitlePart(const std::string &titlePart);

// The browse list: "dvd:/", then per title t "dvd:/t" and "dvd:/t.c" for c >= 2.
// partsOfTitle[t - 1] is the number of chapters of title t.
std::vector<std::string> browseItems(const std::vector<int> &partsOfTitle);

// File reader: refuses MRLs that begin with another scheme ("x:/" before the
// first '/'); "file:" MRLs (any case) and plain paths are accepted.
bool fileReaderAccepts(const char *mrl);
// The file-system path of an accepted MRL: a "file:" prefix is stripped.
std::string filePathOf(const std::string &mrl);

} // namespace DvdUrl
