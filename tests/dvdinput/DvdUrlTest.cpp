// MRL grammar of the DVD reader and the file reader, and the title list.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "DvdUrl.h"

namespace {

// A disc "opener" that knows a fixed set of paths ("" and "/" mean the default).
struct Opener {
    // discs is the set of paths this opener answers yes for, matched exactly; tried logs every
    // path asked for, in order, so a test can check which paths parse probes and in what sequence.
    std::set<std::string> discs;
    std::vector<std::string> tried;
    // The path is logged before the answer, so refused probes appear in tried too.
    bool operator()(const std::string &path)
    {
        tried.push_back(path);
        return discs.count(path) > 0;
    }
};

// r is the text after "dvd:" handed to parse. In the cases below, mode is 0 when no disc is found,
// 1 when the whole text is a disc path and 2 when a title part was cut off it.
struct ParseCase {
    const char *r;
    int mode;
    const char *path;
    const char *titlePart;
};

class DvdUrlParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(DvdUrlParse, SplitsPathAndTitle)
{
    const ParseCase &c = GetParam();
    // The opener knows "" and "/" besides device and folder paths, which is how "3" resolves to
    // the default path "" and "/2" to "/".
    Opener opener{{"", "/", "/dev/sr0", "D:", "/media/disc", "/media/disc/VIDEO_TS"}, {}};
    const DvdUrl::Parsed parsed =
        DvdUrl::parse(c.r, [&](const std::string &p) { return opener(p); });
    EXPECT_EQ(parsed.mode, c.mode) << c.r;
    // For mode 0 nothing was found, so path and title part are left unchecked.
    if (c.mode != 0) {
        EXPECT_EQ(parsed.path, c.path) << c.r;
        EXPECT_EQ(parsed.titlePart, c.titlePart) << c.r;
    }
}

// Example: "/dev/sr0/2.3" is not itself a known path, but with "2.3" cut off, "/dev/sr0" is,
// giving mode 2. "/media/disc/" is expected back without its trailing slash.
INSTANTIATE_TEST_SUITE_P(Forms, DvdUrlParse,
                         ::testing::Values(
                             // "dvd:/" alone: the default path, menus.
                             ParseCase{"", 1, "", ""},
                             // dvd://dev/sr0 and friends: a whole path first.
                             ParseCase{"/dev/sr0", 1, "/dev/sr0", ""},
                             ParseCase{"/dev/sr0/2", 2, "/dev/sr0", "2"},
                             ParseCase{"/dev/sr0/2.3", 2, "/dev/sr0", "2.3"},
                             ParseCase{"/dev/sr0/0", 2, "/dev/sr0", "0"},
                             ParseCase{"/media/disc/VIDEO_TS", 1, "/media/disc/VIDEO_TS", ""},
                             ParseCase{"/media/disc/", 1, "/media/disc", ""},
                             // The player's drive form.
                             ParseCase{"D:/1.1", 2, "D:", "1.1"},
                             // T.C on the default path, and /T.C.
                             ParseCase{"3", 2, "", "3"}, ParseCase{"1.2", 2, "", "1.2"},
                             ParseCase{"/2", 2, "/", "2"}, ParseCase{"/2.1", 2, "/", "2.1"},
                             // Not a disc, and no title to cut off.
                             ParseCase{"/tmp/nothing", 0, "", ""},
                             ParseCase{"/tmp/nothing/4", 0, "", ""}, ParseCase{"abc", 0, "", ""}));

// With only "/media/disc" known, parse must ask for the whole text first and then for the text
// before the title: exactly two probes, in that order.
TEST(DvdUrl, WholePathIsTriedBeforeTheTitleIsCut)
{
    Opener opener{{"/media/disc"}, {}};
    DvdUrl::parse("/media/disc/1.2", [&](const std::string &p) { return opener(p); });
    ASSERT_EQ(opener.tried.size(), 2u);
    EXPECT_EQ(opener.tried[0], "/media/disc/1.2");
    EXPECT_EQ(opener.tried[1], "/media/disc");
}

// "dvd:" with no slash is refused, as is a null pointer.
TEST(DvdUrl, SchemeIgnoresCase)
{
    EXPECT_TRUE(DvdUrl::isDvdMrl("dvd:/"));
    EXPECT_TRUE(DvdUrl::isDvdMrl("DVD://dev/sr0"));
    EXPECT_TRUE(DvdUrl::isDvdMrl("Dvd:/1.2"));
    EXPECT_FALSE(DvdUrl::isDvdMrl("dvd:"));
    EXPECT_FALSE(DvdUrl::isDvdMrl("file:/x.vob"));
    EXPECT_FALSE(DvdUrl::isDvdMrl(nullptr));
}

// hasChapter tells "1.0" (chapter given as zero) from "3" (no point), since chapter is 0 in both.
struct TitleCase {
    const char *text;
    int title;
    int chapter;
    bool hasChapter;
};

TEST(DvdUrl, TitlePartCutAtFirstPoint)
{
    // "2." has a point but no digits, so chapter 0 with hasChapter true. "1.2.3" keeps only the
    // title and the first chapter. "99999999999" is too big for int, and title is clamped to
    // 2147483647.
    const TitleCase cases[] = {
        {"3", 3, 0, false},      {"1.2", 1, 2, true},
        {"1.0", 1, 0, true},     {"0", 0, 0, false},
        {"12.34", 12, 34, true}, {"2.", 2, 0, true},
        {"1.2.3", 1, 2, true},   {"99999999999", 2147483647, 0, false},
    };
    for (const TitleCase &c : cases) {
        const DvdUrl::TitleChapter tc = DvdUrl::parseTitlePart(c.text);
        EXPECT_EQ(tc.title, c.title) << c.text;
        EXPECT_EQ(tc.chapter, c.chapter) << c.text;
        EXPECT_EQ(tc.hasChapter, c.hasChapter) << c.text;
    }
}

// The argument is the chapter count of each title. With {3, 2, 1}, title 1 lists chapters 2 and 3,
// title 2 lists chapter 2, and title 3 lists none. Chapter 1 never gets an entry of its own.
TEST(DvdUrl, BrowseListHasDiscThenTitlesThenTheirChapters)
{
    const std::vector<std::string> expected = {"dvd:/",  "dvd:/1",   "dvd:/1.2", "dvd:/1.3",
                                               "dvd:/2", "dvd:/2.2", "dvd:/3"};
    EXPECT_EQ(DvdUrl::browseItems({3, 2, 1}), expected);
    // An empty title list still yields the disc entry.
    EXPECT_EQ(DvdUrl::browseItems({}), std::vector<std::string>{"dvd:/"});
}

// Bare paths and "file:" prefixes in any case are accepted, while "dvd:" and "http:" are refused.
// "C:\\..." is accepted but "C:/..." is refused, and a colon after the first slash, as in
// "/tmp/odd:/name.vob", is not taken as a scheme.
TEST(DvdUrl, FileReaderRefusesOtherSchemes)
{
    struct {
        const char *mrl;
        bool accepted;
    } cases[] = {
        {"/media/video/VTS_01_1.VOB", true},
        {"relative/name.vob", true},
        {"C:\\Video\\VTS_01_1.VOB", true},
        {"file:/tmp/a.vob", true},
        {"FILE:/tmp/a.vob", true},
        {"file:///tmp/a.vob", true},
        {"dvd:/", false},
        {"dvd://dev/sr0", false},
        {"http://host/a.vob", false},
        {"C:/Video/a.vob", false},
        {"/tmp/odd:/name.vob", true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(DvdUrl::fileReaderAccepts(c.mrl), c.accepted) << c.mrl;
}

// The prefix is removed regardless of case, and a path without it comes back unchanged.
TEST(DvdUrl, FilePrefixIsStripped)
{
    EXPECT_EQ(DvdUrl::filePathOf("file:/tmp/a.vob"), "/tmp/a.vob");
    EXPECT_EQ(DvdUrl::filePathOf("File:relative.vob"), "relative.vob");
    EXPECT_EQ(DvdUrl::filePathOf("/tmp/a.vob"), "/tmp/a.vob");
}

} // namespace
