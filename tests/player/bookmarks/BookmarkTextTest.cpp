// The texts the bookmark dialogs show for a place on the disc.
#include <climits>

#include <gtest/gtest.h>

#include "bookmarks/BookmarkText.h"

namespace {

// Checks the one-based place text and the clock text the dialogs use, down to the edges of int.
// INT_MAX as a title shows 2147483648, one past what int holds, so the one is added without int
// overflow. A value of -1 shows 0, and INT_MIN shows -2147483647.
TEST(BookmarkText, PlaceTexts)
{
    const struct {
        int title, chapter;
        const char *text;
    } places[] = {{0, 0, "1 / 1"},
                  {6, 2, "7 / 3"},
                  {-1, -1, "0 / 0"},
                  {INT_MAX, INT_MIN, "2147483648 / -2147483647"}};
    for (const auto &p : places)
        EXPECT_EQ(TitleChapterText(p.title, p.chapter), p.text);
    EXPECT_EQ(OneBasedText(INT_MAX), "2147483648");

    // INT_MAX ms is 2147483 whole seconds, which is 596 h 31 min 23 s. Hours grow past 24 without
    // wrapping, and a negative time shows as zero.
    const struct {
        int ms;
        const char *text;
    } times[] = {{0, "0:00:00"},        {755999, "0:12:35"}, {3599999, "0:59:59"},
                 {3600000, "1:00:00"},  {-1, "0:00:00"},     {36000000, "10:00:00"},
                 {INT_MAX, "596:31:23"}};
    for (const auto &t : times)
        EXPECT_EQ(BookmarkTimeText(t.ms), t.text) << t.ms;
}

} // namespace
