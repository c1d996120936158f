// Which place the reader reports as the picture's tags come in: what was read
// waits for its tag, seeks drop what never played, a place read again (a
// restart) is reported again once shown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlaceSchedule.h"

namespace {

// The other arguments to describe stay fixed, so these places differ only in their title and
// chapter numbers.
TitleInfo chapter(int title, int number)
{
    return TitleInfo::describe(title, number, 2, 3, 0, 0, "");
}

// Gives "(none)" while no place has been shown.
std::string shownText(const PlaceSchedule &places)
{
    TitleInfo shown;
    return places.shown(&shown) ? shown.text : "(none)";
}

TEST(PlaceSchedule, FollowsTheTagsOnScreen)
{
    PlaceSchedule places;
    EXPECT_EQ(shownText(places), "(none)");
    // showNow makes the opening place the shown one at once, without waiting for a tag. tag() then
    // returns that place's tag.
    places.showNow(chapter(1, 1));
    const uint32_t opened = places.tag();
    const uint32_t second = places.read(chapter(1, 2));
    const uint32_t third = places.read(chapter(1, 3));
    // tag() follows the most recent read, here the third chapter's.
    EXPECT_EQ(places.tag(), third);

    // kNoTag and the tag already shown report nothing. An older tag arriving after a newer one has
    // been shown changes nothing either.
    struct Step {
        uint32_t tag;     // on screen
        bool reported;    // a change is reported
        const char *text; // shown afterwards
    } steps[] = {
        {PlaceSchedule::kNoTag, false, "Title 1, Chapter 1"},
        {opened, false, "Title 1, Chapter 1"},
        {second, true, "Title 1, Chapter 2"},
        {second, false, "Title 1, Chapter 2"},
        {opened, false, "Title 1, Chapter 2"}, // a late frame changes nothing
        {third, true, "Title 1, Chapter 3"},
    };
    // A change is reported only the first time a newer place's tag arrives, and changed is filled
    // only then.
    for (const Step &s : steps) {
        TitleInfo changed;
        EXPECT_EQ(places.reached(s.tag, &changed), s.reported) << s.text;
        if (s.reported) {
            EXPECT_EQ(changed.text, s.text);
        }
        EXPECT_EQ(shownText(places), s.text);
    }
}

TEST(PlaceSchedule, PlacesFlushedBySeekAreSkipped)
{
    PlaceSchedule places;
    places.showNow(chapter(1, 1));
    places.read(chapter(1, 2));
    // Chapter 2 and a menu are read but their tags never come. Reaching afterSeek jumps straight
    // to chapter 3 and reports it once, skipping both.
    places.read(TitleInfo::describe(0, 2, 2, 0, 0, 0, "")); // the menu after the title
    const uint32_t afterSeek = places.read(chapter(1, 3));
    TitleInfo changed;
    ASSERT_TRUE(places.reached(afterSeek, &changed));
    EXPECT_EQ(changed.text, "Title 1, Chapter 3");
    EXPECT_EQ(changed.chapter, 3);
}

TEST(PlaceSchedule, APlaceReadAgainIsReportedAgain)
{
    PlaceSchedule places;
    places.showNow(chapter(2, 1));
    // Reading the same place again gives it a new tag. Reaching that tag reports the place once,
    // and reaching it a second time does not.
    const uint32_t again = places.read(chapter(2, 1));
    TitleInfo changed;
    EXPECT_TRUE(places.reached(again, &changed));
    EXPECT_EQ(changed.text, "Title 2, Chapter 1");
    EXPECT_FALSE(places.reached(again, &changed));
}

// A pack: header with `stuffing` bytes, an optional system header, a PES.
std::vector<uint8_t> pack(uint8_t streamId, int stuffing = 0, bool systemHeader = false)
{
    // An MPEG-2 pack header (start code 0xba) is 14 bytes long. Its last byte holds the stuffing
    // count in its low 3 bits, which is why stuffing is ORed into 0xf8.
    std::vector<uint8_t> p = {0, 0, 1, 0xba, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xc3};
    p.push_back(static_cast<uint8_t>(0xf8 | stuffing));
    p.insert(p.end(), stuffing, 0xff);
    if (systemHeader) {
        const std::vector<uint8_t> header = {0, 0, 1, 0xbb, 0, 3, 1, 2, 3};
        p.insert(p.end(), header.begin(), header.end());
    }
    // A PES start code, the stream id and a length field. The pack is then padded with 0xff to a
    // 2048-byte sector.
    const std::vector<uint8_t> pes = {0, 0, 1, streamId, 0x07, 0xec};
    p.insert(p.end(), pes.begin(), pes.end());
    p.resize(2048, 0xff);
    return p;
}

// In these cases only stream ids 0xe0 and 0xe1 count as pictures. The check must step over
// stuffing bytes and a system header (0xbb) to find the PES stream id.
TEST(PlaceSchedule, OnlyPacksOfPicturesCarryTheTag)
{
    const struct {
        const char *name;
        std::vector<uint8_t> bytes;
        bool picture;
    } cases[] = {
        {"video", pack(0xe0), true},
        {"video after stuffing", pack(0xe0, 3), true},
        {"second video stream", pack(0xe1), true},
        {"AC-3 sound", pack(0xbd), false},
        {"MPEG sound", pack(0xc0), false},
        {"navigation pack", pack(0xbf, 0, true), false},
        {"video after a system header", pack(0xe0, 0, true), true},
        {"no pack header", std::vector<uint8_t>(2048, 0), false},
        {"cut short",
         [] {
             std::vector<uint8_t> p = pack(0xe0);
             // The PES start code sits at bytes 14 to 17, so 16 bytes stop inside it and the
             // stream id is missing.
             p.resize(16);
             return p;
         }(),
         false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(PlaceSchedule::carriesPicture(c.bytes.data(), c.bytes.size()), c.picture)
            << c.name;
}

} // namespace
