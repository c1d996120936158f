// Title text and stream information 30-35.
#include <gtest/gtest.h>

#include <string>

#include "TitleInfo.h"

namespace {

// With one angle (angle 1 of 1) and an empty disc name, the text names only the title and chapter,
// and both angle fields read 0. The arguments run title, chapter, titles, chapters, angle, angles,
// then the disc name.
TEST(TitleInfo, InsideATitle)
{
    const TitleInfo info = TitleInfo::describe(2, 3, 5, 7, 1, 1, "");
    EXPECT_EQ(info.text, "Title 2, Chapter 3");
    EXPECT_EQ(info.title, 2);
    EXPECT_EQ(info.titles, 5);
    EXPECT_EQ(info.chapter, 3);
    EXPECT_EQ(info.chapters, 7);
    EXPECT_EQ(info.angle, 0);
    EXPECT_EQ(info.angles, 0);
}

// With angles 2 of 3, the angle part and then the disc name are added after the chapter, each
// after a comma.
TEST(TitleInfo, SeveralAnglesAreNamed)
{
    const TitleInfo info = TitleInfo::describe(1, 2, 3, 4, 2, 3, "MOVIE");
    EXPECT_EQ(info.text, "Title 1, Chapter 2, Angle 2 of 3, MOVIE");
    EXPECT_EQ(info.angle, 2);
    EXPECT_EQ(info.angles, 3);
}

TEST(TitleInfo, Menus)
{
    struct {
        int title, chapter;
        const char *text;
    } cases[] = {
        {0, 2, "DVD Title Menu"}, {0, 3, "DVD Root Menu"},  {0, 4, "DVD Subpicture Menu"},
        {0, 5, "DVD Audio Menu"}, {0, 6, "DVD Angle Menu"}, {0, 7, "DVD Part Menu"},
        {0, 0, "DVD Menu"},       {0, 1, "DVD Menu"},       {0, 9, "DVD Menu"},
        {-1, -1, "DVD Menu"},
    };
    for (const auto &c : cases) {
        // Title 0 or below describes a menu: chapters 2 to 7 name a menu kind, and any other
        // chapter gives the generic text. Title and chapter always come back as 0, while the title
        // count (2) is kept.
        const TitleInfo info = TitleInfo::describe(c.title, c.chapter, 2, 0, 0, 0, "");
        EXPECT_EQ(info.text, c.text) << c.title << "." << c.chapter;
        EXPECT_EQ(info.title, 0);
        EXPECT_EQ(info.titles, 2);
        EXPECT_EQ(info.chapter, 0);
    }
}

TEST(TitleInfo, DiscNameOnlyWhenItFits)
{
    // A menu text takes the disc name after a comma, the same way a title text does.
    EXPECT_EQ(TitleInfo::describe(0, 3, 1, 0, 0, 0, "DISC").text, "DVD Root Menu, DISC");
    const std::string longName(250, 'x');
    // A 250-character name does not fit, so the text stops at the chapter.
    EXPECT_EQ(TitleInfo::describe(1, 1, 1, 1, 1, 1, longName).text, "Title 1, Chapter 1");
    // At 236 characters the name may or may not be kept, but either way the text never exceeds
    // kMaxText.
    const std::string text = TitleInfo::describe(1, 1, 1, 1, 1, 1, std::string(236, 'y')).text;
    EXPECT_LE(text.size(), TitleInfo::kMaxText);
}

} // namespace
