// Toolkit strings to and from UTF-8 bytes, and the decimal numbering text.
#include <string>

#include <gtest/gtest.h>

#include "data/StringConvert.h"

namespace {

TEST(StringConvert, Utf8BothWaysAndNothingForBadBytes)
{
    const char *const texts[] = {"", "plain", "Caf\xC3\xA9", "\xE7\xB7\xB4\xE7\xBF\x92",
                                 "\xF0\x9F\x8E\xB8 riff"};
    for (const char *text : texts) {
        const wxString wide = FromStdString(text);
        EXPECT_FALSE(wide.empty() && *text) << text;
        EXPECT_EQ(ToStdString(wide), text);
    }
    EXPECT_EQ(FromStdString("Caf\xE9"), ""); // Latin-1, not UTF-8
    EXPECT_EQ(FromStdString("\xFF\xFE"), "");
    EXPECT_EQ(FromStdString(std::string("a\0b", 3)).length(), 3u);

    EXPECT_EQ(ToString(0), "0");
    EXPECT_EQ(ToString(17), "17");
    EXPECT_EQ(ToString(4294967295u), "4294967295");
}

} // namespace
