// The texts the loop editor shows for a loop's place and times.
#include <gtest/gtest.h>

#include "loops/LoopText.h"

namespace {

// Title and chapter are shown from 1; a chapter of -1 is left out, and title -1 shows as 0.
TEST(LoopText, PlaceAndTimes)
{
    const struct {
        int title, chapter;
        const char *text;
    } places[] = {{0, -1, "1"}, {0, 4, "1 / 5"}, {-1, -1, "0"}, {998, 998, "999 / 999"}};
    for (const auto &p : places)
        EXPECT_EQ(LoopPlaceText(p.title, p.chapter), p.text) << p.title << "/" << p.chapter;

    // Hours are not padded and not bounded: 2147483 s is 596 h, and the remaining 1883 s give 31
    // min 23 s.
    const struct {
        int seconds;
        const char *text;
    } times[] = {{0, "0:00:00"},    {59, "0:00:59"},     {3599, "0:59:59"},
                 {3725, "1:02:05"}, {36000, "10:00:00"}, {2147483, "596:31:23"}};
    for (const auto &t : times)
        EXPECT_EQ(LoopTimeText(t.seconds), t.text) << t.seconds;
}

} // namespace
