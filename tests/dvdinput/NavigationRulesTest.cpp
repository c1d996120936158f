// Which events need the menu record, and the menu of each menu event.
#include <gtest/gtest.h>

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
    EXPECT_EQ(NavigationRules::nextAngle(3, 3), 1);
    EXPECT_EQ(NavigationRules::nextAngle(1, 3), 2);
    EXPECT_EQ(NavigationRules::previousAngle(1, 3), 3);
    EXPECT_EQ(NavigationRules::previousAngle(2, 3), 1);
    EXPECT_EQ(NavigationRules::nextAngle(1, 1), 1);
}

TEST(NavigationRules, SkipTargets)
{
    using NavigationRules::SkipTarget;
    EXPECT_EQ(NavigationRules::skipTarget(0, true, false, -1, -1).kind, SkipTarget::Program);
    const SkipTarget chapter = NavigationRules::skipTarget(1, false, true, 4, 1);
    EXPECT_EQ(chapter.kind, SkipTarget::Part);
    EXPECT_EQ(chapter.title, 4);
    EXPECT_EQ(chapter.chapter, 0);
    const SkipTarget title = NavigationRules::skipTarget(2, true, true, 4, 6);
    EXPECT_EQ(title.title, 5);
    EXPECT_EQ(title.chapter, 1);
    EXPECT_EQ(NavigationRules::skipTarget(1, true, true, 0, 2).kind, SkipTarget::None);
    EXPECT_EQ(NavigationRules::skipTarget(7, true, true, 1, 1).kind, SkipTarget::None);
}

} // namespace
