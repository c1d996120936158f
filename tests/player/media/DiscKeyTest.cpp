// The disc key names a disc's bookmark and loop files.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "media/DiscKey.h"

namespace {

struct KeyCase {
    const char *name;
    const char *identity;
    const char *key;
};

class DiscKeyCases : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DiscKeyCases, BuildsTheKey)
{
    const KeyCase &c = GetParam();
    EXPECT_EQ(BuildDiscKey(c.name, c.identity), c.key);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, DiscKeyCases,
    ::testing::Values(KeyCase{"MY MOVIE", "1a2b", "My_Movie_1a2b"},
                      KeyCase{"2001 A SPACE ODYSSEY", "9F", "C001_A_Space_Odyssey_9f"},
                      KeyCase{nullptr, "ABC123", "Abc123"}, // no name: no leading "_"
                      KeyCase{"DISC", nullptr, "Disc_"}, KeyCase{nullptr, nullptr, ""},
                      KeyCase{"a*b.c/d:e<f>g?h\\i|j\"k", "x", "A_B_C_D_E_F_G_H_I_J_K_X"},
                      KeyCase{"CAF\xC3\x89 NOIR", "id", "Caf\xC3\x89_Noir_Id"}));

TEST(DiscKey, TextCutInsideACharacterEndsThere)
{
    // Nothing past the end of the text is read.
    const struct {
        const char *text;
        std::u16string units;
    } cases[] = {
        {"AB\xC3", u"AB"},                   // two-byte lead alone
        {"AB\xE2", u"AB"},                   // three-byte lead alone
        {"AB\xE2\x82", u"AB"},               // three-byte lead and one byte
        {"AB\xF0\x9F\x8E", u"AB\u07CE"},     // a four-byte lead starts three bytes
        {"AB\xF0\x9F\x8E\xB5", u"AB\u07CE"}, // its fourth byte: a lead alone
        {"AB\xC3\xA9", u"AB\u00E9"},         // whole: read to the last byte
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Utf8ToUtf16(c.text), c.units) << c.text;
    }
    EXPECT_EQ(BuildDiscKey(nullptr, "AB\xE2\x82"), "Ab");
}

TEST(DiscKey, Utf16RoundTripKeepsOneTwoAndThreeByteCharacters)
{
    const std::string text = "a\xC3\xA9\xE2\x82\xAC"; // a, é, €
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(text)), text);
}

TEST(DiscKey, EncoderStopsBeforeACharacterThatWouldNotFit)
{
    std::u16string units(400, u'\u20AC'); // 3 bytes each
    const std::string out = Utf16ToUtf8(units);
    EXPECT_EQ(out.size(), 996u);
}

bool validUtf8(const std::string &s)
{
    for (std::size_t i = 0; i < s.size();) {
        const unsigned char b = static_cast<unsigned char>(s[i]);
        const std::size_t n = b < 0x80 ? 1 : b < 0xE0 ? 2 : 3;
        if (b >= 0x80 && b < 0xC0)
            return false;
        if (i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

TEST(DiscKey, LongKeysFitAFileNameAndStayDistinct)
{
    // Long disc names would make file names beyond the 255 bytes Linux allows.
    const std::string base(600, 'A');
    const std::string a = BuildDiscKey((base + "ONE").c_str(), "0001");
    const std::string b = BuildDiscKey((base + "TWO").c_str(), "0001");
    EXPECT_LE(a.size(), kMaxDiscKeyBytes);
    EXPECT_LE((a + ".xml").size(), 255u);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, BuildDiscKey((base + "ONE").c_str(), "0001")); // same disc, same file
    EXPECT_EQ(a.substr(0, 10), "Aaaaaaaaaa");
    EXPECT_EQ(a[a.size() - 17], '_');
}

TEST(DiscKey, LongKeysAreCutOnACharacterBoundary)
{
    std::string name;
    for (int i = 0; i < 300; ++i)
        name += "\xC3\xA9"; // é
    std::set<std::string> keys;
    for (const char *identity : {"1", "12", "123"}) {
        const std::string key = BuildDiscKey((std::string("X") + name).c_str(), identity);
        EXPECT_LE(key.size(), kMaxDiscKeyBytes);
        EXPECT_TRUE(validUtf8(key)) << key;
        keys.insert(key);
    }
    EXPECT_EQ(keys.size(), 3u);
}

TEST(DiscKey, ShortKeysAreNotTouched)
{
    const std::string name(200, 'B');
    const std::string key = BuildDiscKey(name.c_str(), "7");
    EXPECT_EQ(key, "B" + std::string(199, 'b') + "_7");
}

} // namespace
