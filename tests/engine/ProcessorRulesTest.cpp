// The port usage rules and the parameter-row layout, on records made by hand.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "engine/TarvexParameters.h"
#include "engine/TarvexProcessorRules.h"

namespace {

// The rows are the engine's: 64-bit pointers make them wider than 48 bytes.
static_assert(offsetof(TarvexParameter, type) == 0, "type first");
// These asserts pin the row to the x86-64 layout, so a change in field order or width fails the
// build instead of misreading rows the engine hands over. The name starts at 8 because the pointer
// is aligned after the type.
static_assert(offsetof(TarvexParameter, name) == 8, "name");
static_assert(offsetof(TarvexParameter, size) == 16, "size");
static_assert(offsetof(TarvexParameter, offset) == 20, "offset");
static_assert(offsetof(TarvexParameter, enum_values) == 24, "enumeration labels");
static_assert(offsetof(TarvexParameter, range_min) == 32, "minimum");
static_assert(offsetof(TarvexParameter, range_max) == 40, "maximum");
static_assert(offsetof(TarvexParameter, readonly) == 48, "read-only");
static_assert(offsetof(TarvexParameter, description) == 56, "description");
static_assert(sizeof(TarvexParameter) == 64, "row size");
// The window record and the mouse payload are likewise fixed in size, and the picture rectangle
// sits at offset 24.
static_assert(sizeof(TarvexVideoWindowInfo) == 64, "window record on x86-64");
static_assert(offsetof(TarvexVideoWindowInfo, picture) == 24, "picture rectangle");
static_assert(sizeof(TarvexInputEventData) == 48, "mouse payload on x86-64");

// A double between two ints is placed on an 8-byte boundary, which puts iCount at 16. The row test
// checks exactly these offsets.
struct Block {
    int iFlag;
    double dValue;
    int iCount;
};

// TARVEX_PARAM takes the row's name, size and offset from the named member of Block. The test
// below shows each of these, and also shows that the end row has a null name and is read-only.
const TarvexParameter kRows[] = {
    TARVEX_PARAM(TarvexParamTypeBool, Block, iFlag, nullptr, 0, 1, 0, "a flag"),
    TARVEX_PARAM(TarvexParamTypeDouble, Block, dValue, nullptr, 0.25, 4, 0, "a value"),
    TARVEX_PARAM(TarvexParamTypeInt, Block, iCount, nullptr, 0, 9, 1, "a count"),
    TARVEX_PARAM_END,
};

TEST(ParameterRows, NamesSizesAndOffsetsFollowTheBlock)
{
    EXPECT_STREQ(kRows[0].name, "iFlag");
    EXPECT_EQ(kRows[0].size, 4);
    EXPECT_EQ(kRows[1].size, 8);
    EXPECT_EQ(kRows[1].offset, 8); // doubles on 8-byte boundaries
    EXPECT_EQ(kRows[2].offset, 16);
    EXPECT_EQ(kRows[2].readonly, 1);
    EXPECT_EQ(kRows[3].type, TarvexParamTypeEnd);
    EXPECT_EQ(kRows[3].name, nullptr);
    EXPECT_EQ(kRows[3].readonly, 1);
}

// Rows of every kind a write by name meets, on a 24-byte block.
const TarvexParameter kSettingRows[] = {
    {TarvexParamTypeInt, "iCount", 4, 0, nullptr, 0, 9, 0, ""},
    {TarvexParamTypeBool, "iFlag", 4, 4, nullptr, 0, 1, 0, ""},
    {TarvexParamTypeDouble, "dValue", 8, 8, nullptr, 0, 4, 0, ""},
    {TarvexParamTypeInt, "iLocked", 4, 16, nullptr, 0, 9, 1, ""},
    {TarvexParamTypeInt, "iWide", 8, 16, nullptr, 0, 9, 0, ""},
    {TarvexParamTypeDouble, "dNarrow", 4, 20, nullptr, 0, 4, 0, ""},
    {TarvexParamTypeInt, "iOutside", 4, 24, nullptr, 0, 9, 0, ""},
    TARVEX_PARAM_END,
};
// A 24-byte block described by hand rows. iWide is an 8-byte int, dNarrow is a 4-byte double, and
// iOutside starts at 24, the block's end. Each of these fails the size check. The const_cast is
// needed because the descriptor holds a non-const row pointer.
TarvexParameterDescriptor kSettings = {24, const_cast<TarvexParameter *>(kSettingRows)};

TEST(ParameterRows, WritesAndReadsCheckNameTypeAndSize)
{
    struct Case {
        const char *name;
        bool asInt;
        TarvexParameterResult write;
        TarvexParameterResult read;
    };
    // Both int and bool rows take an int. A double row takes only a double. The read-only row
    // refuses a write but can still be read. Names must match exactly, including case.
    const Case cases[] = {
        {"iCount", true, TarvexParameterDone, TarvexParameterDone},
        {"iFlag", true, TarvexParameterDone, TarvexParameterDone},
        {"dValue", false, TarvexParameterDone, TarvexParameterDone},
        {"dValue", true, TarvexParameterWrongType, TarvexParameterWrongType},
        {"iCount", false, TarvexParameterWrongType, TarvexParameterWrongType},
        {"iFlag", false, TarvexParameterWrongType, TarvexParameterWrongType},
        {"iLocked", true, TarvexParameterReadOnly, TarvexParameterDone},
        {"iWide", true, TarvexParameterWrongSize, TarvexParameterWrongSize},
        {"dNarrow", false, TarvexParameterWrongSize, TarvexParameterWrongSize},
        {"iOutside", true, TarvexParameterWrongSize, TarvexParameterWrongSize},
        {"noSuchSetting", true, TarvexParameterUnknown, TarvexParameterUnknown},
        {"dvalue", false, TarvexParameterUnknown, TarvexParameterUnknown}, // exact names
    };
    for (const Case &c : cases) {
        unsigned char block[32];
        // Filling the block with 0x5a and keeping a copy lets the test prove that a refused write
        // changed no byte.
        std::memset(block, 0x5a, sizeof block);
        unsigned char before[sizeof block];
        std::memcpy(before, block, sizeof block);
        const int intValue = 7;
        const double doubleValue = 1.25;
        const TarvexParameterResult wrote =
            c.asInt ? TarvexWriteParameter(&kSettings, block, c.name, intValue)
                    : TarvexWriteParameter(&kSettings, block, c.name, doubleValue);
        EXPECT_EQ(wrote, c.write) << c.name << (c.asInt ? " int" : " double");
        if (wrote != TarvexParameterDone) {
            EXPECT_EQ(std::memcmp(block, before, sizeof block), 0)
                << c.name << " changed the block";
            std::memset(block, 0, sizeof block); // a readable value for the read below
        }

        // The -1 sentinels show whether a refused read wrote into the answer anyway.
        int intRead = -1;
        double doubleRead = -1.0;
        const TarvexParameterResult read =
            c.asInt ? TarvexReadParameter(&kSettings, block, c.name, &intRead)
                    : TarvexReadParameter(&kSettings, block, c.name, &doubleRead);
        EXPECT_EQ(read, c.read) << c.name;
        if (read != TarvexParameterDone) {
            EXPECT_TRUE(intRead == -1 && doubleRead == -1.0) << c.name << " wrote the answer";
        } else if (wrote == TarvexParameterDone) {
            EXPECT_TRUE(c.asInt ? intRead == intValue : doubleRead == doubleValue) << c.name;
        }
    }
}

// A null descriptor finds no row and refuses a write as unknown, leaving the value untouched.
TEST(ParameterRows, NoDescriptorKnowsNoName)
{
    int value = 3;
    EXPECT_EQ(TarvexFindParameter(nullptr, "iCount"), nullptr);
    EXPECT_EQ(TarvexWriteParameter(nullptr, &value, "iCount", 1), TarvexParameterUnknown);
    EXPECT_EQ(value, 3);
}

// These counters are global, so SetUp resets them before each fixture test.
int g_disposed = 0;
int g_renewed = 0;

void countDispose(post_plugin_t *)
{
    ++g_disposed;
}

// A ticket renewal from a port open must be requested as irrevocable (1).
void countRenew(xine_ticket_t *, int irrevocable)
{
    EXPECT_EQ(irrevocable, 1);
    ++g_renewed;
}

// The processor, port and ticket are wired together by hand: the port points at the processor, and
// the processor at the ticket. Dispose and renew count their calls. The usage mutex is set up
// before any port-use call.
struct Fixture : ::testing::Test {
    post_plugin_t processor{};
    post_audio_port_t port{};
    xine_ticket_t ticket{};

    void SetUp() override
    {
        g_disposed = g_renewed = 0;
        processor.dispose = countDispose;
        processor.running_ticket = &ticket;
        ticket.renew = countRenew;
        port.post = &processor;
        pthread_mutex_init(&port.usage_lock, nullptr);
    }
    void TearDown() override
    {
        pthread_mutex_destroy(&port.usage_lock);
    }
};

TEST_F(Fixture, OpenCountsAUseAndRemembersTheFormat)
{
    // The stream address is only stored and compared, so any distinct non-null pointer serves.
    auto *stream = reinterpret_cast<xine_stream_t *>(&ticket);
    // One open raises the use count to 1 and stores the stream and the format (16 bits, 48000 Hz,
    // mode 8). A live ticket is not renewed.
    TarvexPortOpenUse(&port, stream, 16, 48000, 8);
    EXPECT_EQ(port.usage_count, 1);
    EXPECT_EQ(port.stream, stream);
    EXPECT_EQ(port.bits, 16u);
    EXPECT_EQ(port.rate, 48000u);
    EXPECT_EQ(port.mode, 8u);
    EXPECT_EQ(g_renewed, 0);
}

TEST_F(Fixture, OpenRenewsARevokedTicket)
{
    // A revoked ticket is renewed once on open.
    ticket.ticket_revoked = 1;
    TarvexPortOpenUse(&port, nullptr, 16, 44100, 8);
    EXPECT_EQ(g_renewed, 1);
}

TEST_F(Fixture, LastCloseDisposesOnlyWhenDisposalIsPending)
{
    // With two uses and disposal pending, the first close only drops the count to 1. The last
    // close disposes once and clears the stream. With nothing pending, a later last close does not
    // dispose again.
    TarvexPortOpenUse(&port, nullptr, 16, 48000, 8);
    TarvexPortOpenUse(&port, nullptr, 16, 48000, 8);
    processor.dispose_pending = 1;
    TarvexPortCloseUse(&port);
    EXPECT_EQ(g_disposed, 0);
    EXPECT_EQ(port.usage_count, 1);
    TarvexPortCloseUse(&port);
    EXPECT_EQ(g_disposed, 1);
    EXPECT_EQ(port.stream, nullptr);

    processor.dispose_pending = 0;
    TarvexPortOpenUse(&port, nullptr, 16, 48000, 8);
    TarvexPortCloseUse(&port);
    EXPECT_EQ(g_disposed, 1);
}

} // namespace
