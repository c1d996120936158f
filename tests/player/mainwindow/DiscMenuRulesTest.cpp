// What the disc menus list: the title list from the reader's browse list,
// track items and their check mark, the caps, bookmark labels.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "mainwindow/DiscMenuRules.h"

namespace {

// By the expectations, the root "dvd:/" and the empty string are skipped. A chapter entry is kept
// only under a title that has its own bare entry, so "dvd:/0.2" and "dvd:/9.1" vanish. Numbers too
// large for an int, and text such as "x", are dropped as well. "dvd:/2.2" still joins title 2
// although dropped entries come between them.
TEST(TitleList, TitlesCollectTheirChaptersAndOddEntriesAreDropped)
{
    const std::vector<std::string> browse = {
        "dvd:/",
        "dvd:/1",
        "dvd:/1.2",
        "",
        "dvd:/1.3",
        "dvd:/2",
        "dvd:/0.2",          // no title 0
        "dvd:/9.1",          // no title 9
        "dvd:/2147483648.2", // beyond an int
        "dvd:/99999999999999999999.2",
        "dvd:/x.2",
        "dvd:/2.2",
    };
    const TitleList titles = ParseTitleList(browse);
    // Each title lists its bare entry first and then its chapters in browse order. Neither an
    // empty list nor a list holding only the root yields a title.
    ASSERT_EQ(titles.size(), 2u);
    EXPECT_EQ(titles[0], (std::vector<std::string>{"dvd:/1", "dvd:/1.2", "dvd:/1.3"}));
    EXPECT_EQ(titles[1], (std::vector<std::string>{"dvd:/2", "dvd:/2.2"}));
    EXPECT_TRUE(ParseTitleList({}).empty());
    EXPECT_TRUE(ParseTitleList({"dvd:/"}).empty());

    // Both indices count from 0: title 0 has three entries, so item 2 ("dvd:/1.3") exists, while
    // title 1 has only two. A title index of 2 or more, any negative index, or INT_MAX is answered
    // false.
    EXPECT_TRUE(TitleListHas(titles, 0, 2));
    EXPECT_TRUE(TitleListHas(titles, 1, 1));
    EXPECT_FALSE(TitleListHas(titles, 1, 2));
    EXPECT_FALSE(TitleListHas(titles, 2, 0));
    EXPECT_FALSE(TitleListHas(titles, -1, 0));
    EXPECT_FALSE(TitleListHas(titles, 0, -1));
    EXPECT_FALSE(TitleListHas(titles, 2147483647, 0));
}

// One parametrised case: a name per channel (nullptr for a channel with no name), whether
// same-named channels share one item, the expected labels, and the channel each item selects.
struct TrackCase {
    const char *what;
    std::vector<const wchar_t *> names;
    bool oneItemPerLanguage;
    std::vector<std::wstring> labels;
    std::vector<int> channels; // what each item selects
};

// Lets gtest print a failing case by its description.
void PrintTo(const TrackCase &c, std::ostream *out)
{
    *out << c.what;
}

class TrackItems : public ::testing::TestWithParam<TrackCase> {};

TEST_P(TrackItems, ListTheAnsweringChannels)
{
    const TrackCase &c = GetParam();
    // The third argument is the item cap, as kMaxAudioItems is below; 100 exceeds every case here.
    const std::vector<TrackItem> items = BuildTrackItems(c.names, c.oneItemPerLanguage, 100);
    std::vector<std::wstring> labels;
    std::vector<int> channels;
    for (const TrackItem &i : items) {
        labels.push_back(i.label);
        channels.push_back(i.channel());
    }
    EXPECT_EQ(labels, c.labels);
    EXPECT_EQ(channels, c.channels);
}

// With no named channel there is not even an "Off" item. Otherwise "Off" comes first and selects
// -2. With merging, the second English goes unlisted while French keeps channel 2. "Unknown"
// channels are never merged. A nameless channel gets no item, and German keeps channel 2.
INSTANTIATE_TEST_SUITE_P(Cases, TrackItems,
                         ::testing::Values(TrackCase{"none", {nullptr, nullptr}, true, {}, {}},
                                           TrackCase{"languages once",
                                                     {L"English", L"English", L"French"},
                                                     true,
                                                     {L"Off", L"English", L"French"},
                                                     {-2, 0, 2}},
                                           TrackCase{"audio lists every channel",
                                                     {L"English", L"English", L"French"},
                                                     false,
                                                     {L"Off", L"English", L"English", L"French"},
                                                     {-2, 0, 1, 2}},
                                           TrackCase{"unknown always",
                                                     {L"Unknown", L"Unknown"},
                                                     true,
                                                     {L"Off", L"Unknown", L"Unknown"},
                                                     {-2, 0, 1}},
                                           TrackCase{"gap",
                                                     {L"English", nullptr, L"German"},
                                                     false,
                                                     {L"Off", L"English", L"German"},
                                                     {-2, 0, 2}}),
                         [](const ::testing::TestParamInfo<TrackCase> &info) {
                             // Test names must be identifiers, so "languages once" becomes
                             // "languages_once".
                             std::string name = info.param.what;
                             for (char &ch : name)
                                 if (ch == ' ')
                                     ch = '_';
                             return name;
                         });

TEST(TrackItems, CheckMarkFollowsTheChannelThroughGapsAndMerges)
{
    // Merged: Off (-2), English (channels 0 and 2) and French (channel 3).
    const std::vector<TrackItem> items =
        BuildTrackItems({L"English", nullptr, L"English", L"French"}, true, 100);
    ASSERT_EQ(items.size(), 3u);
    struct {
        int channel;
        int item;
    } cases[] = {{-2, 0}, {-1, -1}, {0, 1}, {2, 1}, {3, 2}, {1, -1}, {7, -1}};
    for (const auto &c : cases)
        EXPECT_EQ(CheckedTrackItem(items, c.channel), c.item) << c.channel;
    // An empty list checks nothing, not even "Off".
    EXPECT_EQ(CheckedTrackItem({}, -2), -1);
}

TEST(TrackItems, AtMostTheIdRangeIsListed)
{
    // 100 audio channels: "Off" and the first 99 fit the range 6012-6111.
    const std::vector<const wchar_t *> hundred(kAudioChannelCount, L"Unknown");
    const std::vector<TrackItem> items = BuildTrackItems(hundred, false, kMaxAudioItems);
    ASSERT_EQ(items.size(), 100u);
    // The cap cuts the list at 100 items, so the last one selects channel 98.
    EXPECT_EQ(items.back().channel(), 98);
}

TEST(MenuLabels, ABookmarkNameIsShownAsTyped)
{
    // In menu labels "&" marks a mnemonic and a tab starts the accelerator. So "&" is doubled, and
    // tab, newline and carriage return each become a space. An empty name becomes one space, and
    // multi-byte UTF-8 passes through unchanged.
    struct {
        std::string name;
        std::string label;
    } cases[] = {
        {"Riff", "Riff"},
        {"Rock & Roll", "Rock && Roll"},
        {"Riff\tCtrl+Q", "Riff Ctrl+Q"},
        {"two\nlines\r", "two lines "},
        {"", " "},
        {"Caf\xc3\xa9", "Caf\xc3\xa9"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MenuLabelOfName(c.name), c.label) << c.name;
}

} // namespace
