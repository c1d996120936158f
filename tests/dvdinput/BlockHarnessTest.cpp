// The DVD reader's block loop driven directly on a real engine and fifo, the
// way the demultiplexer drives it: blocks are the disc's own sectors, every
// packet keeps the pool's own memory, also through a flush of the queue, and
// packets held past the reader's close stay readable. Built with
// AddressSanitizer, so a packet handed someone else's memory or a block read
// after its owner is gone shows. Also the file reader's block and position
// rules.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "../support/HeadlessEngine.h"
#include "../support/PacketPool.h"
#include "../support/TempFolder.h"
#include "DvdNavigator.h"
#include "DvdReader.h"
#include "DvdUnitClass.h"
#include "EngineEvents.h"
#include "FileReader.h"

namespace {

const std::string kDisc = LYR_SAMPLE_DISC;
const std::string kTitleVob = kDisc + "/VIDEO_TS/VTS_01_1.VOB";
// Title 1: a cell whose last picture is held for 2 s, then a second cell.
const std::string kStillDisc = LYR_STILL_DISC;
constexpr int kBlock = 2048;

std::string readAll(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// An engine with xine's own plug-ins only; our class made from the linked code.
class Harness : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(e.instance);
        unit = DvdUnitClass::create(e.engine);
        ASSERT_NE(unit, nullptr);
        fifo = _x_fifo_buffer_new(kPoolSize, 8192);
        ASSERT_NE(fifo, nullptr);
    }

    void TearDown() override
    {
        if (fifo)
            fifo->dispose(fifo);
        if (unit)
            unit->dispose();
    }

    DvdReader *open(const std::string &tail, const std::string &disc = kDisc)
    {
        const std::string mrl = "dvd:/" + disc + tail;
        DvdReader *reader = DvdReader::Create(unit, e.instance, mrl.c_str());
        if (reader && reader->Open() != 1) {
            reader->Close();
            return nullptr;
        }
        return reader;
    }

    // Next packet that carries disc data (control packets are given back).
    TarvexDemuxPacket *nextData(DvdReader *reader)
    {
        for (int i = 0; i < 1000; ++i) {
            TarvexDemuxPacket *packet = reader->ReadPacket(fifo, kBlock);
            if (!packet)
                return nullptr;
            if (packet->type == BUF_DEMUX_BLOCK)
                return packet;
            packet->free_buffer(packet);
        }
        return nullptr;
    }

    // Reads until `count` data packets are held; fewer when the reader runs dry.
    std::vector<TarvexDemuxPacket *> holdData(DvdReader *reader, size_t count)
    {
        std::vector<TarvexDemuxPacket *> held;
        while (held.size() < count) {
            TarvexDemuxPacket *packet = nextData(reader);
            if (!packet)
                break;
            held.push_back(packet);
        }
        return held;
    }

    std::set<unsigned char *> poolMemory()
    {
        return freePacketMemory(fifo);
    }

    static constexpr int kPoolSize = 64;
    HeadlessEngine e{""};
    DvdUnitClass *unit = nullptr;
    TarvexPacketQueue *fifo = nullptr;
};

TEST_F(Harness, NullQueueGivesNull)
{
    DvdReader *reader = open("/1");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->ReadPacket(nullptr, kBlock), nullptr);
    reader->Close();
}

TEST_F(Harness, BlocksAreTheDiscSectors)
{
    const std::string vob = readAll(kTitleVob);
    ASSERT_GT(vob.size(), 100u * kBlock);
    std::unordered_map<std::string, long> sectors;
    for (size_t at = 0; at + kBlock <= vob.size(); at += kBlock)
        sectors.emplace(vob.substr(at, kBlock), static_cast<long>(at / kBlock));

    const std::set<unsigned char *> own = poolMemory();
    DvdReader *reader = open("/1");
    ASSERT_NE(reader, nullptr);
    long previous = -1, inOrder = 0;
    for (int n = 0; n < 200; ++n) {
        TarvexDemuxPacket *packet = nextData(reader);
        ASSERT_NE(packet, nullptr) << "after " << n << " blocks";
        EXPECT_EQ(packet->size, kBlock);
        const auto found =
            sectors.find(std::string(reinterpret_cast<char *>(packet->content), kBlock));
        ASSERT_NE(found, sectors.end()) << "block " << n << " is no sector of the title";
        if (found->second == previous + 1)
            ++inOrder;
        previous = found->second;
        EXPECT_EQ(own.count(packet->mem), 1u) << "block " << n << " is not in the pool's memory";
        EXPECT_EQ(packet->content, packet->mem);
        packet->free_buffer(packet);
    }
    EXPECT_GT(inOrder, 190);
    reader->Close();
}

TEST_F(Harness, EachPacketKeepsItsOwnMemory)
{
    // The pool's packets and their memory before the reader touches them.
    std::map<TarvexDemuxPacket *, unsigned char *> ownMemory;
    std::vector<TarvexDemuxPacket *> all;
    while (TarvexDemuxPacket *b = fifo->buffer_pool_try_alloc(fifo)) {
        ownMemory[b] = b->mem;
        all.push_back(b);
    }
    ASSERT_EQ(static_cast<int>(all.size()), kPoolSize);
    for (TarvexDemuxPacket *b : all)
        b->free_buffer(b);

    DvdReader *reader = open("/1");
    ASSERT_NE(reader, nullptr);
    const std::vector<TarvexDemuxPacket *> held = holdData(reader, 24);
    ASSERT_EQ(held.size(), 24u);
    for (TarvexDemuxPacket *packet : held) {
        EXPECT_EQ(packet->mem, ownMemory[packet]);
        packet->free_buffer(packet);
    }
    reader->Close();

    all.clear();
    while (TarvexDemuxPacket *b = fifo->buffer_pool_try_alloc(fifo)) {
        EXPECT_EQ(b->mem, ownMemory[b]);
        all.push_back(b);
    }
    EXPECT_EQ(static_cast<int>(all.size()), kPoolSize);
    for (TarvexDemuxPacket *b : all)
        b->free_buffer(b);
}

// The demultiplexer queues the reader's packets among packets of its own, and a flush
// clears the queue. Whatever the queue does with them, the pool must end up holding its
// own memory only, and the closed reader must be gone.
TEST_F(Harness, AFlushedQueueGivesThePoolBackOnlyItsOwnMemory)
{
    const std::set<unsigned char *> own = poolMemory();
    ASSERT_EQ(own.size(), static_cast<size_t>(kPoolSize));
    const int before = DvdReader::liveReaders();
    DvdReader *reader = open("/1");
    ASSERT_NE(reader, nullptr);
    for (int flush = 0; flush < 8; ++flush) {
        for (int i = 0; i < kPoolSize / 4; ++i) {
            TarvexDemuxPacket *mine = fifo->buffer_pool_alloc(fifo);
            mine->type = BUF_VIDEO_MPEG;
            mine->size = 0;
            fifo->put(fifo, mine);
            TarvexDemuxPacket *packet = nextData(reader);
            ASSERT_NE(packet, nullptr);
            fifo->put(fifo, packet);
        }
        fifo->clear(fifo);
    }
    reader->Close();
    EXPECT_EQ(DvdReader::liveReaders(), before);
    EXPECT_EQ(poolMemory(), own);
}

// The engine may hold packets long after the reader is gone: they carry the
// blocks themselves, and the reader is freed at once.
TEST_F(Harness, PacketsHeldPastTheReadersCloseKeepTheirBlocks)
{
    const int before = DvdReader::liveReaders();
    DvdReader *reader = open("/2");
    ASSERT_NE(reader, nullptr);
    const std::vector<TarvexDemuxPacket *> held = holdData(reader, 10);
    ASSERT_EQ(held.size(), 10u);
    reader->Close();
    EXPECT_EQ(DvdReader::liveReaders(), before);
    // Each block still starts with its pack header.
    for (TarvexDemuxPacket *packet : held) {
        EXPECT_EQ(packet->content[0], 0);
        EXPECT_EQ(packet->content[2], 1);
        EXPECT_EQ(packet->content[3], 0xba);
        packet->free_buffer(packet);
    }
}

TEST_F(Harness, ReadWritesNoMoreThanAsked)
{
    DvdReader *reader = open("/1");
    ASSERT_NE(reader, nullptr);
    unsigned char buffer[8];
    std::memset(buffer, 0xee, sizeof buffer);
    reader->Read(buffer, 2);
    EXPECT_EQ(buffer[0], 0x00);
    EXPECT_EQ(buffer[1], 0x00);
    EXPECT_EQ(buffer[2], 0xee);
    reader->Read(buffer, 8);
    EXPECT_EQ(buffer[3], 0xba);
    EXPECT_EQ(buffer[4], 0xee);
    reader->Close();
}

TEST_F(Harness, PositionsAreWholeSectorsAndFailedSearchesSayFailed)
{
    DvdReader *reader = open("/1");
    ASSERT_NE(reader, nullptr);
    // Before the first cell there is no position: the reader is at its start.
    EXPECT_EQ(reader->Seek(0, SEEK_SET), 0);
    TarvexDemuxPacket *packet = nextData(reader);
    ASSERT_NE(packet, nullptr);
    packet->free_buffer(packet);
    const int64_t length = reader->GetLength();
    EXPECT_GT(length, 100 * kBlock);
    EXPECT_EQ(length % kBlock, 0);
    EXPECT_NE(reader->Seek(10 * kBlock + 100, SEEK_SET), -1);
    packet = nextData(reader);
    ASSERT_NE(packet, nullptr);
    packet->free_buffer(packet);
    EXPECT_GE(reader->GetCurrentPos(), 10 * kBlock);
    EXPECT_LT(reader->GetCurrentPos(), length);
    EXPECT_EQ(reader->Seek(length + 1000 * kBlock, SEEK_SET), -1);
    EXPECT_EQ(reader->SeekTime(-5, SEEK_SET), -1);
    EXPECT_EQ(reader->SeekTime(1000, SEEK_CUR), -1);
    reader->Close();
}

TEST_F(Harness, LanguagesOfTheTitle)
{
    DvdReader *reader = open("/1");
    ASSERT_NE(reader, nullptr);
    TarvexDemuxPacket *packet = nextData(reader);
    ASSERT_NE(packet, nullptr);
    packet->free_buffer(packet);

    struct {
        int type, channel, answer;
        const char *text;
    } cases[] = {
        {INPUT_OPTIONAL_DATA_AUDIOLANG, 0, 1, "en"},
        {INPUT_OPTIONAL_DATA_AUDIOLANG, 1, 1, "de"},
        {INPUT_OPTIONAL_DATA_AUDIOLANG, 5, 0, "none"},
        {INPUT_OPTIONAL_DATA_SPULANG, 0, 1, "en"},
        {INPUT_OPTIONAL_DATA_AUDIOLANG, 32, 0, nullptr},
        {INPUT_OPTIONAL_DATA_SPULANG, -2, 0, nullptr},
        {7, 0, 0, nullptr},
    };
    for (const auto &c : cases) {
        char data[XINE_LANG_MAX] = {};
        std::memcpy(data, &c.channel, sizeof c.channel);
        EXPECT_EQ(reader->QueryStreamLanguage(data, c.type), c.answer)
            << c.type << "/" << c.channel;
        if (c.text) {
            EXPECT_STREQ(data, c.text) << c.type << "/" << c.channel;
        }
    }
    reader->Close();
}

TEST_F(Harness, MenusAnswerMenu)
{
    DvdReader *reader = open("");
    ASSERT_NE(reader, nullptr);
    TarvexDemuxPacket *packet = nextData(reader);
    ASSERT_NE(packet, nullptr);
    packet->free_buffer(packet);
    char data[XINE_LANG_MAX] = {};
    int channel = 0;
    std::memcpy(data, &channel, sizeof channel);
    EXPECT_EQ(reader->QueryStreamLanguage(data, INPUT_OPTIONAL_DATA_AUDIOLANG), 1);
    EXPECT_STREQ(data, "menu");
    reader->Close();
}

TEST_F(Harness, ClosingAnOlderReaderKeepsTheNewest)
{
    DvdReader *older = open("/1");
    DvdReader *newer = open("/2");
    ASSERT_TRUE(older && newer);
    older->Close();
    int count = 0;
    TarvexMrl **items = unit->listItems(&count);
    ASSERT_NE(items, nullptr);
    EXPECT_EQ(count, 6);
    newer->Close();
    EXPECT_EQ(unit->listItems(&count), nullptr);
    EXPECT_EQ(count, 0);
}

// Packet times follow DVDSeekStyle: the whole title (0) or the chapter (1).
TEST_F(Harness, PacketTimesFollowTheSeekStyle)
{
    DvdReader *reader = open("/1.2");
    ASSERT_NE(reader, nullptr);
    TarvexDemuxPacket *packet = nextData(reader);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->extra_info->total_time, 6000);
    EXPECT_EQ(packet->extra_info->input_time, 2000);
    packet->free_buffer(packet);

    unit->setSeekStyle(1);
    packet = nextData(reader);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->extra_info->total_time, 2000);
    EXPECT_EQ(packet->extra_info->input_time, 0);
    packet->free_buffer(packet);
    unit->setSeekStyle(0);
    reader->Close();
}

// A restart in a still (the menu's endless one here) must bring the still's
// picture back: the engine's play waits for a first picture after a restart.
TEST_F(Harness, SeekInAStillPlaysItsPictureAgain)
{
    for (const bool byTime : {true, false}) {
        DvdReader *reader = open("");
        ASSERT_NE(reader, nullptr);
        bool still = false;
        for (int i = 0; i < 1000 && !still; ++i) {
            TarvexDemuxPacket *packet = reader->ReadPacket(fifo, kBlock);
            ASSERT_NE(packet, nullptr);
            still = packet->type == BUF_CONTROL_NOP;
            packet->free_buffer(packet);
        }
        ASSERT_TRUE(still) << "the menu's still never came";
        EXPECT_EQ(reader->GetCapabilities() & INPUT_CAP_SEEKABLE, INPUT_CAP_SEEKABLE);

        const int64_t answer = byTime ? reader->SeekTime(200, SEEK_SET) : reader->Seek(0, SEEK_SET);
        EXPECT_GE(answer, 0) << (byTime ? "time" : "byte") << " seek";
        // A few control packets, then the menu's blocks again (each pass in
        // the still would take 50 ms and give nothing).
        int reads = 0;
        TarvexDemuxPacket *packet = nullptr;
        while (reads < 20) {
            packet = reader->ReadPacket(fifo, kBlock);
            ASSERT_NE(packet, nullptr);
            ++reads;
            if (packet->type == BUF_DEMUX_BLOCK)
                break;
            packet->free_buffer(packet);
            packet = nullptr;
        }
        ASSERT_NE(packet, nullptr)
            << (byTime ? "time" : "byte") << " seek: still no picture after " << reads << " reads";
        packet->free_buffer(packet);
        reader->Close();
    }
}

// A cell with a still time of a few seconds holds its picture that long, then
// the title plays on by itself into the next cell.
TEST_F(Harness, ATimedStillPlaysOnByItself)
{
    DvdReader *reader = open("/1", kStillDisc);
    ASSERT_NE(reader, nullptr);
    bool still = false;
    for (int i = 0; i < 1000 && !still; ++i) {
        TarvexDemuxPacket *packet = reader->ReadPacket(fifo, kBlock);
        ASSERT_NE(packet, nullptr) << "the title ended before its still";
        still = packet->type == BUF_CONTROL_NOP;
        packet->free_buffer(packet);
    }
    ASSERT_TRUE(still) << "the first cell's still never came";
    const int64_t heldAt = reader->GetCurrentPos();
    const auto heldSince = std::chrono::steady_clock::now();

    // Each pass in the still takes 50 ms: 400 passes are ten times the 2 s.
    TarvexDemuxPacket *packet = nullptr;
    for (int reads = 0; reads < 400 && !packet; ++reads) {
        packet = reader->ReadPacket(fifo, kBlock);
        ASSERT_NE(packet, nullptr) << "the stream ended in the still";
        if (packet->type != BUF_DEMUX_BLOCK) {
            packet->free_buffer(packet);
            packet = nullptr;
        }
    }
    ASSERT_NE(packet, nullptr) << "the still was never left";
    packet->free_buffer(packet);
    // The still's length counts in whole seconds of the system clock: 2 s
    // hold at least 1 s.
    EXPECT_GE(std::chrono::steady_clock::now() - heldSince, std::chrono::seconds(1));
    EXPECT_GT(reader->GetCurrentPos(), heldAt) << "the held cell played again";
    reader->Close();
}

// A disc whose title set ends before its tables say: the navigator fails to
// read, the player hears message 7 with the navigator's text, and the stream
// ends without a block or packet left out.
TEST_F(Harness, ANavigatorErrorGivesMessageSevenAndEndsTheRead)
{
    TempFolder home;
    const std::string disc = home.path() + "/disc";
    std::filesystem::copy(kDisc, disc, std::filesystem::copy_options::recursive);
    const std::string vob = disc + "/VIDEO_TS/VTS_01_1.VOB";
    std::filesystem::resize_file(vob, 40 * kBlock);

    EngineEvents events{e.instance};
    DvdReader *reader = open("/1", disc);
    ASSERT_NE(reader, nullptr);
    bool ended = false;
    for (int i = 0; i < 5000 && !ended; ++i) {
        TarvexDemuxPacket *packet = reader->ReadPacket(fifo, kBlock);
        ended = packet == nullptr;
        if (packet)
            packet->free_buffer(packet);
    }
    ASSERT_TRUE(ended) << "the cut title read on";
    ASSERT_TRUE(events.waitFor([&] { return !events.messages.empty(); }, std::chrono::seconds(10)));
    {
        std::lock_guard<std::mutex> hold(events.lock());
        EXPECT_EQ(events.messages[0].type, TarvexMessageReadError);
        EXPECT_FALSE(events.messages[0].parameter.empty());
    }
    reader->Close();

    // Every packet of the pool is back.
    std::vector<TarvexDemuxPacket *> all;
    while (TarvexDemuxPacket *b = fifo->buffer_pool_try_alloc(fifo))
        all.push_back(b);
    EXPECT_EQ(static_cast<int>(all.size()), kPoolSize);
    for (TarvexDemuxPacket *b : all)
        b->free_buffer(b);
}

TEST_F(Harness, CreateRefusesOtherSchemes)
{
    EXPECT_EQ(DvdReader::Create(unit, e.instance, "file:/tmp/x.vob"), nullptr);
    EXPECT_EQ(DvdReader::Create(unit, e.instance, "dvd:"), nullptr);
}

// The file reader.

class FileHarness : public Harness {
protected:
    std::string makeFile(const std::string &name, off_t size, bool sparse)
    {
        const std::string path = testing::TempDir() + name;
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        EXPECT_GE(fd, 0);
        if (sparse) {
            EXPECT_EQ(ftruncate(fd, size), 0);
        } else {
            std::vector<unsigned char> bytes(static_cast<size_t>(size));
            for (size_t i = 0; i < bytes.size(); ++i)
                bytes[i] = static_cast<unsigned char>(i * 7);
            EXPECT_EQ(::write(fd, bytes.data(), bytes.size()), size);
        }
        ::close(fd);
        return path;
    }

    FileReader *openFile(const std::string &mrl)
    {
        FileReader *reader = FileReader::Create(nullptr, e.instance, mrl.c_str());
        if (reader && reader->Open() != 1) {
            reader->Dispose();
            return nullptr;
        }
        return reader;
    }
};

TEST_F(FileHarness, BlocksOfTheAskedSizeAndTheRemainderDropped)
{
    const std::string path = makeFile("blocks.vob", 5000, false);
    FileReader *reader = openFile(path);
    ASSERT_NE(reader, nullptr);
    const std::string bytes = readAll(path);
    for (int n = 0; n < 2; ++n) {
        TarvexDemuxPacket *packet = reader->ReadPacket(fifo, kBlock);
        ASSERT_NE(packet, nullptr);
        EXPECT_EQ(packet->size, kBlock);
        EXPECT_EQ(packet->type, static_cast<uint32_t>(BUF_DEMUX_BLOCK));
        EXPECT_EQ(std::memcmp(packet->content, bytes.data() + n * kBlock, kBlock), 0);
        packet->free_buffer(packet);
    }
    EXPECT_EQ(reader->ReadPacket(fifo, kBlock), nullptr);
    reader->Dispose();
}

TEST_F(FileHarness, LengthLargerThanThePacketIsRefused)
{
    const std::string path = makeFile("large.vob", 64 * 1024, false);
    FileReader *reader = openFile(path);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->ReadPacket(fifo, 8192 + 1), nullptr);
    EXPECT_EQ(reader->ReadPacket(fifo, -1), nullptr);
    TarvexDemuxPacket *packet = reader->ReadPacket(fifo, 8192);
    ASSERT_NE(packet, nullptr);
    packet->free_buffer(packet);
    reader->Dispose();
}

TEST_F(FileHarness, PositionsBeyondFourGigabytes)
{
    const off_t size = 5LL * 1024 * 1024 * 1024;
    const std::string path = makeFile("sparse5g.vob", size, true);
    FileReader *reader = openFile(path);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->GetLength(), size);
    const int64_t far = 4LL * 1024 * 1024 * 1024 + 512;
    EXPECT_EQ(reader->Seek(far, SEEK_SET), far);
    EXPECT_EQ(reader->GetCurrentPos(), far);
    EXPECT_EQ(reader->Seek(-512, SEEK_END), size - 512);
    reader->Dispose();
    ::unlink(path.c_str());
}

TEST_F(FileHarness, MetaOfAPlainFile)
{
    const std::string path = makeFile("meta.vob", 1073739776, true);
    FileReader *reader = openFile("file:" + path);
    ASSERT_NE(reader, nullptr);
    EXPECT_STREQ(TarvexPGetMetaDescription(e.instance, TarvexMetaDiscSerial), "3ffff800");
    std::string name = "file:" + path;
    for (char &c : name)
        if (c == ':' || c == '/')
            c = '_';
    EXPECT_EQ(TarvexPGetMetaDescription(e.instance, TarvexMetaDiscName), name);
    EXPECT_EQ(reader->GetCapabilities() & INPUT_CAP_SEEKABLE, INPUT_CAP_SEEKABLE);
    reader->Dispose();
    ::unlink(path.c_str());
}

TEST_F(FileHarness, NoFileNoReading)
{
    FileReader *reader = FileReader::Create(nullptr, e.instance, "/nonexistent/a.vob");
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->Open(), -1);
    EXPECT_EQ(reader->GetCapabilities(), 0u);
    EXPECT_EQ(reader->GetLength(), 0);
    EXPECT_EQ(reader->GetCurrentPos(), 0);
    EXPECT_EQ(reader->Seek(0, SEEK_SET), -1);
    char byte;
    EXPECT_EQ(reader->Read(&byte, 1), -1);
    reader->Dispose();
}

} // namespace
