// The port usage rules and the parameter-row layout, on records made by hand.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>

#include "engine/TarvexProcessorRules.h"

namespace {

// The rows are the engine's: 64-bit pointers make them wider than 48 bytes.
static_assert(offsetof(TarvexParameter, type) == 0, "type first");
static_assert(offsetof(TarvexParameter, name) == 8, "name");
static_assert(offsetof(TarvexParameter, size) == 16, "size");
static_assert(offsetof(TarvexParameter, offset) == 20, "offset");
static_assert(offsetof(TarvexParameter, enum_values) == 24, "enumeration labels");
static_assert(offsetof(TarvexParameter, range_min) == 32, "minimum");
static_assert(offsetof(TarvexParameter, range_max) == 40, "maximum");
static_assert(offsetof(TarvexParameter, readonly) == 48, "read-only");
static_assert(offsetof(TarvexParameter, description) == 56, "description");
static_assert(sizeof(TarvexParameter) == 64, "row size");
static_assert(sizeof(TarvexVideoWindowInfo) == 64, "window record on x86-64");
static_assert(offsetof(TarvexVideoWindowInfo, picture) == 24, "picture rectangle");
static_assert(sizeof(TarvexInputEventData) == 48, "mouse payload on x86-64");

struct Block {
    int iFlag;
    double dValue;
    int iCount;
};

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

int g_disposed = 0;
int g_renewed = 0;

void countDispose(post_plugin_t *)
{
    ++g_disposed;
}

void countRenew(xine_ticket_t *, int irrevocable)
{
    EXPECT_EQ(irrevocable, 1);
    ++g_renewed;
}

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
    auto *stream = reinterpret_cast<xine_stream_t *>(&ticket);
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
    ticket.ticket_revoked = 1;
    TarvexPortOpenUse(&port, nullptr, 16, 44100, 8);
    EXPECT_EQ(g_renewed, 1);
}

TEST_F(Fixture, LastCloseDisposesOnlyWhenDisposalIsPending)
{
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
