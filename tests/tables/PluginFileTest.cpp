// The Bandshape plug-in file as a loader sees it: opened with dlopen, its component table
// and five Layer III tables read through dlsym.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <dlfcn.h>
#include <malloc.h>

#include "engine/TarvexTypes.h"

namespace {

class PluginFile : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // RTLD_NOW resolves every symbol at load time, so an unresolved dependency fails here
        // rather than on first use. RTLD_LOCAL keeps the file's symbols out of the global
        // namespace.
        s_handle = dlopen(BANDSHAPE_FILE, RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(s_handle, nullptr) << dlerror();
    }
    static void TearDownTestSuite()
    {
        if (s_handle)
            dlclose(s_handle);
        s_handle = nullptr;
    }
    void SetUp() override
    {
        // Stops each test if the suite's dlopen failed.
        ASSERT_NE(s_handle, nullptr);
    }
    template <typename T> static const T *symbol(const char *name)
    {
        // Answers null when the name is absent. The cast assumes the symbol really has the layout
        // T.
        return static_cast<const T *>(dlsym(s_handle, name));
    }

    static void *s_handle;
};

void *PluginFile::s_handle = nullptr;

TEST_F(PluginFile, OneRowAndTheTerminatorUnderTheirOwnName)
{
    // The table must hold exactly one component row followed by a terminator row.
    const auto *rows = symbol<TarvexComponentRow>("TarvexComponentInterface2");
    ASSERT_NE(rows, nullptr);
    EXPECT_EQ(rows[0].type, 0x10);
    EXPECT_EQ(rows[0].API, 16);
    EXPECT_STREQ(rows[0].id, "Bandshape");
    EXPECT_EQ(rows[0].version, 10000u);
    ASSERT_NE(rows[0].special_info, nullptr);
    EXPECT_EQ(*static_cast<const int32_t *>(rows[0].special_info), 1);
    EXPECT_NE(rows[0].init, nullptr);

    EXPECT_EQ(rows[1].type, 0);
    EXPECT_EQ(rows[1].API, 0);
    // The terminator's id is an empty string, not null. The NE check tells the two apart before
    // STREQ compares.
    ASSERT_NE(rows[1].id, nullptr);
    EXPECT_STREQ(rows[1].id, "");
    EXPECT_EQ(rows[1].version, 0u);
    EXPECT_EQ(rows[1].special_info, nullptr);
    EXPECT_EQ(rows[1].init, nullptr);
}

TEST_F(PluginFile, OffersNothingUnderTheNamesTheEngineLooksFor)
{
    // Only the "2" table name is exported. Neither name that the engine's loader asks for
    // resolves, which is why the scan passes the file by.
    EXPECT_EQ(dlsym(s_handle, "xine_plugin_info"), nullptr);
    EXPECT_EQ(dlsym(s_handle, "TarvexComponentInterface"), nullptr);
}

TEST_F(PluginFile, ClassEntryAnswersNullAndKeepsNothing)
{
    const auto *rows = symbol<TarvexComponentRow>("TarvexComponentInterface2");
    ASSERT_NE(rows, nullptr);
    ASSERT_NE(rows[0].init, nullptr);
    // calloc zeroes the record, so the entry sees every field of the engine as zero or null.
    auto *engine = static_cast<TarvexEngine *>(std::calloc(1, sizeof(TarvexEngine)));
    ASSERT_NE(engine, nullptr);

    EXPECT_EQ(rows[0].init(engine, nullptr), nullptr);
    EXPECT_EQ(rows[0].init(nullptr, nullptr), nullptr);
    // Whatever the entry allocates it frees again. The first calls fill the allocator's
    // per-thread cache, whose chunks count as in use; after them the heap in use stays put.
    // (Under AddressSanitizer these figures stay 0 and its leak check says the same.)
    for (int i = 0; i < 16; ++i)
        rows[0].init(engine, nullptr);
    // uordblks counts the bytes in allocated chunks. If any of the 100 calls kept a block, the
    // figure would rise above `before`.
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 100; ++i)
        rows[0].init(engine, nullptr);
    EXPECT_EQ(mallinfo2().uordblks, before);
    std::free(engine);
}

// Short-block scalefactor band edges in lines of one window, in the file's row order:
// ISO/IEC 13818-3 for 22.05, 24 and 16 kHz, ISO/IEC 11172-3 Table B.8 for 44.1, 48 and
// 32 kHz.
const int kBandEdges[6][14] = {
    {0, 4, 8, 12, 18, 24, 32, 42, 56, 74, 100, 132, 174, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 136, 180, 192},
    {0, 4, 8, 12, 18, 26, 36, 48, 62, 80, 104, 134, 174, 192},
    {0, 4, 8, 12, 16, 22, 30, 40, 52, 66, 84, 106, 136, 192},
    {0, 4, 8, 12, 16, 22, 28, 38, 50, 64, 80, 100, 126, 192},
    {0, 4, 8, 12, 16, 22, 30, 42, 58, 78, 104, 138, 180, 192},
};

TEST_F(PluginFile, ShortBlockOrderIsAPermutationStartingWindowByWindow)
{
    // The symbol is read as six rows of 576 entries, one row per sample rate in the order of
    // kBandEdges.
    const auto *order = symbol<int32_t[576]>("iirr_table2");
    ASSERT_NE(order, nullptr);
    // This is band 0 (edges 0 to 4, width 4) under the rule checked below: entry 3f+w holds 4w+f,
    // so f=0 gives 0, 4, 8 and f=1 gives 1, 5, 9.
    const std::vector<int32_t> firstBand = {0, 4, 8, 1, 5, 9, 2, 6, 10, 3, 7, 11};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        std::vector<int> seen(576, 0);
        for (int i = 0; i < 576; ++i) {
            ASSERT_GE(order[row][i], 0);
            ASSERT_LT(order[row][i], 576);
            ++seen[order[row][i]];
        }
        // Every index appears exactly once, so the row is a permutation of 0 to 575.
        EXPECT_EQ(std::count(seen.begin(), seen.end(), 1), 576);
        EXPECT_EQ(std::vector<int32_t>(order[row], order[row] + 12), firstBand);
    }
}

TEST_F(PluginFile, ShortBlockOrderFollowsTheBandsOfEachRate)
{
    const auto *order = symbol<int32_t[576]>("iirr_table2");
    ASSERT_NE(order, nullptr);
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row);
        std::vector<int32_t> expected(576, -1);
        // Position 3s+3f+window takes source 3s+window*w+f. Row 0, band 1 has s=4 and w=4, so
        // expected[12] is 12, expected[13] is 16, expected[14] is 20 and expected[15] is 13.
        for (int band = 0; band < 13; ++band) {
            const int s = kBandEdges[row][band];
            const int w = kBandEdges[row][band + 1] - s;
            for (int window = 0; window < 3; ++window)
                for (int f = 0; f < w; ++f)
                    expected[3 * s + 3 * f + window] = 3 * s + window * w + f;
        }
        EXPECT_EQ(std::vector<int32_t>(order[row], order[row] + 576), expected);
    }
}

TEST_F(PluginFile, AliasCoefficientsAreUnitPairsOfTheStandardsRatios)
{
    const auto *cs = symbol<float>("roundingTable");
    const auto *ca = symbol<float>("swapArea");
    ASSERT_NE(cs, nullptr);
    ASSERT_NE(ca, nullptr);
    // The checks amount to cs = 1/sqrt(1+c²) and ca = c/sqrt(1+c²). For c=-0.6 that gives cs ≈
    // 0.857493 and ca ≈ -0.514496. Sums and ratios are taken in double so that float rounding
    // stays within 1e-6.
    const double c[8] = {-0.6, -0.535, -0.33, -0.185, -0.095, -0.041, -0.0142, -0.0037};
    for (int i = 0; i < 8; ++i) {
        SCOPED_TRACE(i);
        EXPECT_GT(cs[i], 0.0f);
        EXPECT_NEAR(double(cs[i]) * cs[i] + double(ca[i]) * ca[i], 1.0, 1e-6);
        EXPECT_NEAR(double(ca[i]) / cs[i], c[i], 1e-6);
    }
}

TEST_F(PluginFile, ScalefactorLengthsAndPretabAreTheStandards)
{
    // Row 0 holds slen1 and row 1 holds slen2, each indexed by scalefac_compress.
    const auto *slen = symbol<int32_t[16]>("sinusLength");
    ASSERT_NE(slen, nullptr);
    // (slen1, slen2) for scalefac_compress 0 to 15.
    const int pairs[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 0}, {1, 1}, {1, 2}, {1, 3},
                              {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 2}, {4, 3}};
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(slen[0][i], pairs[i][0]) << "slen1 " << i;
        EXPECT_EQ(slen[1][i], pairs[i][1]) << "slen2 " << i;
    }

    // One entry for each of the 22 long-block scalefactor bands.
    const auto *pretab = symbol<int32_t>("preComputeValueTable2");
    ASSERT_NE(pretab, nullptr);
    // Table B.6: no preemphasis below band 11, then 1 1 1 1 2 2 3 3 3 2 for bands 11 to 20, and
    // none in band 21.
    const std::vector<int32_t> expected = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                           1, 1, 1, 1, 2, 2, 3, 3, 3, 2, 0};
    EXPECT_EQ(std::vector<int32_t>(pretab, pretab + 22), expected);
}

} // namespace
