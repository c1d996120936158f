#include <gtest/gtest.h>

#include "mainwindow/ColourKey.h"

namespace {

TEST(ColourKey, TheDarkestRedTheDisplayShowsExactly)
{
    EXPECT_EQ(ColourKeyRed(8), 5); // true colour shows every level
    EXPECT_EQ(ColourKeyRed(5), 8); // 16-bit displays: 8 is the first level kept
    EXPECT_EQ(ColourKeyRed(6), 8);
    EXPECT_EQ(ColourKeyRed(1), 255); // nothing from 5 to 254 survives
    EXPECT_EQ(ColourKeyRed(0), 255);
}

} // namespace
