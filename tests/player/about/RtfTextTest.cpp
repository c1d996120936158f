// The history text: RTF as word processors write it, hostile RTF, plain
// files in either encoding, and the release notes that ship.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <sys/stat.h>

#include "about/ProductVersion.h"
#include "about/RtfText.h"
#include "about/StyledText.h"

namespace fs = std::filesystem;

namespace {

bool sameRun(const TextRun &a, const TextRun &b)
{
    // Compares every field, so a run equals another only in position, length and all three styles.
    return a.start == b.start && a.length == b.length && a.bold == b.bold && a.italic == b.italic &&
           a.underline == b.underline;
}

TEST(Rtf, WordProcessorOutputGivesTextAndRuns)
{
    const std::string rtf =
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\nouicompat{\\fonttbl{\\f0\\fnil\\fcharset0 "
        "Calibri;}}\r\n"
        "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
        "{\\*\\generator Riched20 10.0.19041}\\viewkind4\\uc1 \r\n"
        "\\pard\\sa200\\sl276\\slmult1\\f0\\fs22\\lang9 Caf\\'e9 costs 5\\u8364? \\b now\\b0  "
        "\\i and\\i0\\par\r\n"
        "a\\tab b\\line c\\emdash d \\{x\\}\\\\\\~e\\par\r\n"
        "}\r\n";
    StyledText out;
    ASSERT_TRUE(ConvertRtf(rtf, out));
    EXPECT_EQ(out.text, "Caf\xC3\xA9 costs 5\xE2\x82\xAC now and\na\tb\nc\xE2\x80\x94"
                        "d {x}\\\xC2\xA0"
                        "e\n");
    // Runs are counted in characters: bold "now" starts at 14, and italic "and" starts at 14 + 3 +
    // 1 = 18, after the space.
    ASSERT_EQ(out.runs.size(), 2u);
    // "Café costs 5€ " is 14 characters.
    EXPECT_TRUE(sameRun(out.runs[0], TextRun{14, 3, true, false, false}));
    EXPECT_TRUE(sameRun(out.runs[1], TextRun{18, 3, false, true, false}));
}

struct RtfCase {
    const char *name;
    std::string rtf;
    bool converts;
    std::string text;
};

void PrintTo(const RtfCase &c, std::ostream *os)
{
    *os << c.name;
}

class RtfCases : public ::testing::TestWithParam<RtfCase> {};

// The cases that fail to convert all expect empty text, so the result and the text are checked
// together.
TEST_P(RtfCases, GiveTheirText)
{
    StyledText out;
    EXPECT_EQ(ConvertRtf(GetParam().rtf, out), GetParam().converts);
    EXPECT_EQ(out.text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, RtfCases,
    ::testing::Values(
        RtfCase{"NoHeader", "Plain words {\\b x}", false, ""}, RtfCase{"Empty", "", false, ""},
        RtfCase{"TruncatedMidGroup", "{\\rtf1 one\\par {\\b two", true, "one\ntwo"},
        RtfCase{"TruncatedHexEscape", "{\\rtf1 x\\'4", true, "x"},
        RtfCase{"TruncatedBackslash", "{\\rtf1 x\\", true, "x"},
        RtfCase{"NegativeUnicode", "{\\rtf1 \\u-10?}", true, "\xEF\xBF\xB6"},
        RtfCase{"SurrogatePair", "{\\rtf1 \\u-10179?\\u-8704?!}", true, "\xF0\x9F\x98\x80!"},
        RtfCase{"LoneSurrogate", "{\\rtf1 \\u55357?x}", true, "\xEF\xBF\xBDx"},
        RtfCase{"NoFallback", "{\\rtf1\\uc0 \\u233 x}", true, "\xC3\xA9x"},
        RtfCase{"TwoFallbackCharacters", "{\\rtf1\\uc2 \\u233\\'65\\'27x}", true, "\xC3\xA9x"},
        RtfCase{"FallbackEndsAtGroup", "{\\rtf1\\uc2 {\\u233 x}y}", true, "\xC3\xA9y"},
        RtfCase{"StarredDestination", "{\\rtf1 a{\\*\\unknownthing b}c}", true, "ac"},
        RtfCase{"InfoAndPicture", "{\\rtf1 {\\info{\\title T}}a{\\pict\\pngblip 89504e47}b}", true,
                "ab"},
        RtfCase{"FieldResultShown", "{\\rtf1 {\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt site}}}",
                true, "site"},
        RtfCase{"BinaryDataSkipped", "{\\rtf1 a\\bin3 {}}b}", true, "ab"},
        RtfCase{"HugeBinaryStaysInside", "{\\rtf1 a\\bin999999999 xyz}", true, "a"},
        RtfCase{"Quotes", "{\\rtf1 \\lquote a\\rquote  \\ldblquote b\\rdblquote \\endash}", true,
                "\xE2\x80\x98"
                "a\xE2\x80\x99 \xE2\x80\x9C"
                "b\xE2\x80\x9D\xE2\x80\x93"},
        RtfCase{"Cp1252HighBytes", "{\\rtf1 \\'80\\'93\\'ff}", true,
                "\xE2\x82\xAC\xE2\x80\x9C\xC3\xBF"},
        RtfCase{"LongWordIgnored", "{\\rtf1 \\" + std::string(100000, 'p') + " x}", true, "x"},
        RtfCase{"LongNumberSaturates", "{\\rtf1 \\u" + std::string(100000, '9') + " x}", true,
                "\xEF\xBF\xBF"},
        RtfCase{"EscapedLineEnd", "{\\rtf1 a\\\nb}", true, "a\nb"},
        RtfCase{"TextAfterEndIgnored", "{\\rtf1 a}b", true, "a"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(Rtf, StylesFollowGroupsAndSwitches)
{
    StyledText out;
    ASSERT_TRUE(ConvertRtf("{\\rtf1 a{\\b b{\\i c}}\\ul d\\ulnone e\\b\\i f\\plain g}", out));
    EXPECT_EQ(out.text, "abcdefg");
    ASSERT_EQ(out.runs.size(), 4u);
    EXPECT_TRUE(sameRun(out.runs[0], TextRun{1, 1, true, false, false}));
    EXPECT_TRUE(sameRun(out.runs[1], TextRun{2, 1, true, true, false}));
    EXPECT_TRUE(sameRun(out.runs[2], TextRun{3, 1, false, false, true}));
    EXPECT_TRUE(sameRun(out.runs[3], TextRun{5, 1, true, true, false}));
}

// Neighbouring runs that differ in one style alone stay two runs.
TEST(Rtf, RunsThatDifferInOneStyleStaySeparate)
{
    struct Case {
        const char *rtf;
        TextRun first, second;
    };
    const Case cases[] = {
        {"{\\rtf1 \\b a\\ul b}", {0, 1, true, false, false}, {1, 1, true, false, true}},
        {"{\\rtf1 \\ul a\\i b}", {0, 1, false, false, true}, {1, 1, false, true, true}},
        {"{\\rtf1 \\i a\\b b}", {0, 1, false, true, false}, {1, 1, true, true, false}},
    };
    // Each case changes one style between 'a' and 'b', and the result must still be two runs.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rtf);
        StyledText out;
        ASSERT_TRUE(ConvertRtf(c.rtf, out));
        EXPECT_EQ(out.text, "ab");
        ASSERT_EQ(out.runs.size(), 2u);
        EXPECT_TRUE(sameRun(out.runs[0], c.first));
        EXPECT_TRUE(sameRun(out.runs[1], c.second));
    }
}

TEST(Rtf, DeepNestingStopsAtTheCap)
{
    StyledText out;
    // 100000 unclosed groups must stop at a nesting cap without failing the conversion: the text
    // keeps "a" and at most one more character.
    EXPECT_TRUE(ConvertRtf("{\\rtf1 a" + std::string(100000, '{') + "b", out));
    EXPECT_EQ(out.text.substr(0, 1), "a");
    EXPECT_LT(out.text.size(), 3u);
}

TEST(Rtf, RandomBytesNeverCrash)
{
    // A fixed seed makes every round, and any failure, repeat the same way.
    std::mt19937 random(7);
    const char alphabet[] = "{}\\'*ubinc0123456789-?abcdefpar \r\n\x80\xff";
    for (int round = 0; round < 2000; ++round) {
        std::string rtf = "{\\rtf1 ";
        const int length = static_cast<int>(random() % 400);
        for (int i = 0; i < length; ++i)
            rtf += random() % 4 == 0 ? static_cast<char>(random())
                                     : alphabet[random() % (sizeof alphabet - 1)];
        StyledText out;
        ASSERT_TRUE(ConvertRtf(rtf, out));
        size_t characters = 0;
        for (unsigned char c : out.text)
            characters += (c & 0xC0) != 0x80;
        for (const TextRun &run : out.runs)
            ASSERT_LE(run.start + run.length, characters);
    }
}

class TextFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The seed and the process id keep parallel runs out of each other's folders.
        m_folder =
            fs::temp_directory_path() /
            ("lyr-text-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
             std::to_string(getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override
    {
        fs::remove_all(m_folder);
    }
    std::string write(const std::string &name, const std::string &bytes)
    {
        const fs::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }
    fs::path m_folder;
};

TEST_F(TextFiles, FormatFollowsTheExtensionInAnyCase)
{
    // The extension decides the format in any letter case. A Latin-1 .txt is converted to UTF-8, a
    // UTF-8 BOM is dropped, and an empty .txt still loads. A .rtf without an RTF header fails, and
    // so do other extensions.
    const struct {
        const char *name;
        std::string bytes;
        bool loads;
        std::string text;
    } cases[] = {
        {"notes.TXT", "Caf\xC3\xA9 {\\b x}", true, "Caf\xC3\xA9 {\\b x}"},
        {"latin.txt", "Caf\xE9 \x80", true, "Caf\xC3\xA9 \xE2\x82\xAC"},
        {"bom.txt", "\xEF\xBB\xBFhi", true, "hi"},
        {"History.Rtf", "{\\rtf1 {\\b bold}}", true, "bold"},
        {"plain.rtf", "not rich", false, ""},
        {"x.doc", "{\\rtf1 words}", false, ""},
        {"noextension", "words", false, ""},
        {"empty.txt", "", true, ""},
    };
    for (const auto &c : cases) {
        StyledText out;
        // Every failing case expects empty text, so a failed load must also clear the "old" text.
        out.text = "old";
        EXPECT_EQ(LoadStyledTextFile(write(c.name, c.bytes), out), c.loads) << c.name;
        EXPECT_EQ(out.text, c.text) << c.name;
    }
}

// A missing path, a directory, a FIFO (opening it for reading would wait for a writer) and a file
// one byte over the cap are all refused.
TEST_F(TextFiles, OnlyRegularFilesOfBoundedSize)
{
    StyledText out;
    EXPECT_FALSE(LoadStyledTextFile((m_folder / "missing.rtf").string(), out));
    fs::create_directory(m_folder / "folder.txt");
    EXPECT_FALSE(LoadStyledTextFile((m_folder / "folder.txt").string(), out));
    const std::string fifo = (m_folder / "pipe.txt").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(LoadStyledTextFile(fifo, out));
    const std::string big = write("big.txt", std::string(kMaxStyledTextFileBytes + 1, 'a'));
    EXPECT_FALSE(LoadStyledTextFile(big, out));
}

TEST(ShippedHistory, ReadsAsTextWithTheVersion)
{
    StyledText out;
    // Reads the notes file from the source tree, not from a built copy.
    ASSERT_TRUE(LoadStyledTextFile(LYR_SOURCE_DIR "/player/about/History.rtf", out));
    EXPECT_NE(out.text.find(std::string("Version ") + kProductVersion), std::string::npos);
    // No brace or backslash may survive, or RTF syntax leaked into the text; at least one styled
    // run is expected.
    EXPECT_EQ(out.text.find_first_of("\\{}"), std::string::npos) << out.text;
    EXPECT_FALSE(out.runs.empty());
}

} // namespace
