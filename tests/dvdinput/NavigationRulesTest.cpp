// Which events need the menu record, and the menu of each menu event.
#include <gtest/gtest.h>

#include <string>

#include "NavigationRules.h"

namespace {

TEST(NavigationRules, RecordEvents)
{
    for (int type = 101; type <= 130; ++type) {
        const bool expected = type == 101 || type == 102 || (type >= 110 && type <= 114) ||
                              (type >= 119 && type <= 129);
        EXPECT_EQ(NavigationRules::needsRecord(type), expected) << type;
    }
}

TEST(NavigationRules, AngleWrap)
{
    const struct {
        bool next;
        int angle, count, expected;
    } cases[] = {
        {true, 3, 3, 1},
        {true, 1, 3, 2},
        {false, 1, 3, 3},
        {false, 2, 3, 1},
        {true, 1, 1, 1},
        // from a middle angle, and the first of two
        {true, 2, 3, 3},
        {true, 1, 2, 2},
    };
    for (const auto &c : cases) {
        const int to = c.next ? NavigationRules::nextAngle(c.angle, c.count)
                              : NavigationRules::previousAngle(c.angle, c.count);
        EXPECT_EQ(to, c.expected) << (c.next ? "next" : "previous") << " from " << c.angle << " of "
                                  << c.count;
    }
}

struct SkipCase {
    int style;
    bool forward;
    bool haveTitle;
    int title, chapter, chapters;
    NavigationRules::SkipTarget::Kind kind;
    int toTitle, toChapter;
};

TEST(NavigationRules, SkipTargetsCountFromThePlaceShown)
{
    using K = NavigationRules::SkipTarget::Kind;
    const SkipCase cases[] = {
        // style 0: the neighbouring chapter of the one shown
        {0, true, true, 1, 1, 3, K::Part, 1, 2},
        {0, true, true, 1, 2, 3, K::Part, 1, 3},
        {0, false, true, 1, 3, 3, K::Part, 1, 2},
        // past the ends of the title: the navigator's rule from the chapter shown
        {0, true, true, 1, 3, 3, K::ProgramFrom, 1, 3},
        {0, false, true, 2, 1, 2, K::ProgramFrom, 2, 1},
        // menus, or nothing known: the navigator's own rule
        {0, true, true, 0, 3, 0, K::Program, 0, 0},
        {0, false, false, -1, -1, 0, K::Program, 0, 0},
        // style 1 and 2 from the place shown; they need a title
        {1, false, true, 4, 1, 5, K::Part, 4, 0},
        {1, true, true, 4, 5, 5, K::Part, 4, 6},
        {2, true, true, 4, 6, 9, K::Part, 5, 1},
        {2, false, true, 4, 6, 9, K::Part, 3, 1},
        {1, true, true, 0, 2, 0, K::None, 0, 0},
        {2, true, false, -1, -1, 0, K::None, 0, 0},
        {7, true, true, 1, 1, 3, K::None, 0, 0},
    };
    for (const SkipCase &c : cases) {
        const NavigationRules::SkipTarget target = NavigationRules::skipTarget(
            c.style, c.forward, c.haveTitle, c.title, c.chapter, c.chapters);
        const std::string where = "style " + std::to_string(c.style) +
                                  (c.forward ? " next" : " prev") + " from " +
                                  std::to_string(c.title) + "." + std::to_string(c.chapter);
        EXPECT_EQ(target.kind, c.kind) << where;
        if (c.kind == K::Part || c.kind == K::ProgramFrom) {
            EXPECT_EQ(target.title, c.toTitle) << where;
            EXPECT_EQ(target.chapter, c.toChapter) << where;
        }
    }
}

} // namespace
