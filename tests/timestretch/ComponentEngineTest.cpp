// QVAudioProcessing loaded by the engine from the Tempovox plug-in file, feeding a fake
// downstream port: the table row and class, the parameters input, the engine's port
// plumbing around the replaced slots, the clock on the engine's own clock, and disposal.
// The bypass engine (type 4) stretches nothing, so blocks leave at their input size.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <thread>

#include "../support/HeadlessEngine.h"
#include "../support/WaitUntil.h"
#include "ComponentFakes.h"
#include "QVAudioProcessingParams.h"
#include "SpeedClock.h"

namespace {

HeadlessEngine *g_engine = nullptr;

struct EngineComponent : ::testing::Test {
    static void SetUpTestSuite()
    {
        g_engine = new HeadlessEngine();
    }
    static void TearDownTestSuite()
    {
        delete g_engine;
        g_engine = nullptr;
    }

    FakeDownstream down;
    FakeStream stream;
    TarvexProcessor *processor = nullptr;
    TarvexAudioPort *port = nullptr;
    TarvexParameterApi *api = nullptr;
    bool isOpen = false;
    int frameBytes = 4;

    void SetUp() override
    {
        TarvexAudioPort *audio[] = {&down.port, nullptr};
        TarvexVideoPort *video[] = {g_engine->video, nullptr};
        TarvexAudioOutputData data{};
        processor =
            TarvexGetProcessor(g_engine->engine, "QVAudioProcessing", 0, audio, video, &data);
        ASSERT_NE(processor, nullptr);
        port = processor->xine_post.audio_input[0];
        TarvexProcessorInput *input = TarvexProcessorGetInput(processor, "parameters");
        ASSERT_NE(input, nullptr);
        EXPECT_EQ(input->type, TarvexProcessorDataParameters);
        api = static_cast<TarvexParameterApi *>(input->data);
    }

    void TearDown() override
    {
        if (isOpen)
            close();
        if (processor)
            TarvexRemoveProcessor(g_engine->engine, processor);
    }

    QVAudioProcessingParams params()
    {
        QVAudioProcessingParams p{};
        EXPECT_EQ(api->get_parameters(TarvexProcessorSelf(processor), &p), 1);
        return p;
    }
    template <typename F> void change(F edit)
    {
        QVAudioProcessingParams p = params();
        edit(p);
        EXPECT_EQ(api->set_parameters(TarvexProcessorSelf(processor), &p), 1);
    }
    // The bypass engine at the given factor.
    void open(uint32_t bits = 16, uint32_t rate = 48000, int mode = 8, double factor = 1.0)
    {
        change([factor](QVAudioProcessingParams &p) {
            p.iPvocType = 4;
            p.dTCValue = factor;
        });
        frameBytes = static_cast<int>(bits / 8) * (mode == 4 ? 1 : mode == 8 ? 2 : 6);
        down.frameBytes = frameBytes;
        EXPECT_NE(port->open(port, stream.instance, bits, rate, mode), 0);
        isOpen = true;
    }
    void close()
    {
        port->close(port, stream.instance);
        isOpen = false;
    }
    void feed(int frames, int64_t pts = 0)
    {
        port->put_buffer(port, down.decoded(frames, frameBytes, pts), stream.instance);
    }
};

TEST_F(EngineComponent, OffersItsPortFirstThenTheParameters)
{
    const char *const *names = TarvexGetInputNameForProcessor(processor);
    ASSERT_NE(names, nullptr);
    ASSERT_NE(names[0], nullptr);
    ASSERT_NE(names[1], nullptr);
    EXPECT_STREQ(names[1], "parameters");
    EXPECT_EQ(names[2], nullptr);
    EXPECT_EQ(processor->xine_post.type, TarvexProcessorKindAudioFilter);
    EXPECT_NE(TarvexProcessorGetInput(processor, names[0]), nullptr);
}

TEST_F(EngineComponent, DescribesItsBlockRowByRow)
{
    const TarvexParameterDescriptor *d = api->get_param_descr();
    EXPECT_EQ(d->struct_size, 104);
    const struct {
        const char *name;
        int type, offset, size;
        double min, max;
        const char *text;
    } rows[] = {
        {"iEnableProcessing", TarvexParamTypeBool, 0, 4, 0, 1, "Enable audio processing"},
        {"dTCValue", TarvexParamTypeDouble, 8, 8, 0.5, 4, "Time change value"},
        {"dPCValue", TarvexParamTypeDouble, 16, 8, -12, 12, "Pitch change value"},
        {"iPvocType", TarvexParamTypeInt, 24, 4, 0, 4, "PvocType"},
        {"iQualityFactor", TarvexParamTypeInt, 28, 4, 0, 2, "Quality Factor"},
        {"iEnableEQ", TarvexParamTypeBool, 32, 4, 0, 1, "Enable EQ"},
        {"dEQPreamp", TarvexParamTypeDouble, 40, 8, 0, 12, "EQ Preamp"},
        {"dEQValue1", TarvexParamTypeDouble, 48, 8, 0, 12, "EQ 1"},
        {"dEQValue2", TarvexParamTypeDouble, 56, 8, 0, 12, "EQ 2"},
        {"dEQValue3", TarvexParamTypeDouble, 64, 8, 0, 12, "EQ 3"},
        {"dEQValue4", TarvexParamTypeDouble, 72, 8, 0, 12, "EQ 4"},
        {"dEQValue5", TarvexParamTypeDouble, 80, 8, 0, 12, "EQ 5"},
        {"dEQValue6", TarvexParamTypeDouble, 88, 8, 0, 12, "EQ 6"},
        {"dEQValue7", TarvexParamTypeDouble, 96, 8, 0, 12, "EQ 7"},
    };
    int i = 0;
    for (const auto &r : rows) {
        const TarvexParameter &p = d->parameter[i++];
        SCOPED_TRACE(r.name);
        EXPECT_STREQ(p.name, r.name);
        EXPECT_EQ(p.type, r.type);
        EXPECT_EQ(p.offset, r.offset);
        EXPECT_EQ(p.size, r.size);
        EXPECT_EQ(p.range_min, r.min);
        EXPECT_EQ(p.range_max, r.max);
        EXPECT_EQ(p.enum_values, nullptr);
        EXPECT_EQ(p.readonly, 0);
        EXPECT_STREQ(p.description, r.text);
    }
    const TarvexParameter &end = d->parameter[i];
    EXPECT_EQ(end.type, TarvexParamTypeEnd);
    EXPECT_EQ(end.name, nullptr);
    EXPECT_EQ(end.readonly, 1);
    EXPECT_STREQ(api->get_help(), "");
}

TEST_F(EngineComponent, ReadsBackItsDefaults)
{
    const QVAudioProcessingParams p = params();
    EXPECT_EQ(p.iEnableProcessing, 1);
    EXPECT_EQ(p.dTCValue, 1.0);
    EXPECT_EQ(p.iPvocType, 3);
    EXPECT_EQ(p.iQualityFactor, 2);
    EXPECT_EQ(p.iEnableEQ, 0);
    EXPECT_EQ(p.dEQPreamp, 1.0);
    EXPECT_EQ(p.dEQValue7, 1.0);
}

TEST_F(EngineComponent, BlocksAreSizedByRateAndTheFactorSet)
{
    const struct {
        uint32_t rate;
        double factor;
        int frames;
    } cases[] = {{48000, 1.0, 960}, {48000, 2.0, 480}, {48000, 0.5, 1920}, {44100, 1.25, 705}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz at " << c.factor);
        open(16, c.rate, 8, c.factor);
        feed(c.frames - 1, 90000);
        EXPECT_TRUE(down.produced().empty());
        feed(2 * c.frames - 1);
        const auto out = down.produced();
        ASSERT_EQ(out.size(), 2u);
        EXPECT_EQ(out[0].frames, c.frames);
        EXPECT_EQ(out[1].frames, c.frames);
        EXPECT_EQ(out[0].pts, 90000);
        EXPECT_EQ(out[1].pts, 90000 + c.frames * 90000 / c.rate);
        EXPECT_EQ(out[0].rate, c.rate);
        // The bypass engine runs at 1: the mapper and the read-back value say so.
        EXPECT_EQ(stream.lastRate(), 2949120000LL / c.rate);
        EXPECT_EQ(params().dTCValue, 1.0);
        close();
        down.sent.clear();
    }
}

TEST_F(EngineComponent, AChangeMidBlockSendsThePartialBlockFirst)
{
    open();
    feed(300, 90000);
    change([](QVAudioProcessingParams &p) { p.dTCValue = 2.0; });
    feed(960);
    const auto out = down.produced();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].frames, 300);
    EXPECT_EQ(out[0].pts, 90000);
    EXPECT_EQ(out[1].frames, 480);
    EXPECT_EQ(out[2].frames, 480);
}

TEST_F(EngineComponent, PassesThroughWhatItDoesNotStretch)
{
    const struct {
        const char *what;
        uint32_t bits;
        int mode;
        int enable;
    } cases[] = {{"5.1", 16, 0x80, 1}, {"24-bit", 24, 8, 1}, {"disabled", 16, 8, 0}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        change([&](QVAudioProcessingParams &p) { p.iEnableProcessing = c.enable; });
        open(c.bits, 48000, c.mode, 2.0);
        feed(1500, 90000);
        ASSERT_EQ(down.sent.size(), 1u);
        EXPECT_TRUE(down.sent[0].passedThrough);
        EXPECT_EQ(down.sent[0].frames, 1500);
        EXPECT_EQ(down.sent[0].pts, 90000);
        EXPECT_EQ(stream.lastRate(), 61440);
        close();
        down.sent.clear();
    }
}

TEST_F(EngineComponent, SurvivesValuesOutOfRange)
{
    open();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    for (double f : {0.0, -1.0, nan, 100.0}) {
        change([f](QVAudioProcessingParams &p) { p.dTCValue = f; });
        feed(3000);
    }
    change([](QVAudioProcessingParams &p) {
        p.iPvocType = 99;
        p.iQualityFactor = -5;
        p.dPCValue = 1e9;
    });
    feed(3000);
    EXPECT_GT(down.producedFrames(), 10000);
}

// The component's clock starts at the engine clock's time, so the picture does not jump.
TEST_F(EngineComponent, ItsClockTakesOverWhereTheEngineClockWas)
{
    TarvexClock *clock = g_engine->engine->clock;
    const int64_t before = clock->get_current_time(clock);
    open();
    const int64_t after = clock->get_current_time(clock);
    EXPECT_GE(after, before);
    EXPECT_LT(after - before, 90000);
    close();
}

// Unregistering a clock does not wait for a reader already inside it: each reopening of the
// port retires a clock while another thread reads the engine's time, as the picture's and the
// sound's threads do. The sanitizer build sees a clock freed under a reader.
TEST_F(EngineComponent, ReopeningThePortWhileTheEngineReadsItsTimeFreesNoClockInUse)
{
    TarvexClock *clock = g_engine->engine->clock;
    std::atomic<bool> stop{false};
    std::atomic<long> reads{0};
    std::thread reader([&] {
        while (!stop.load(std::memory_order_relaxed)) {
            clock->get_current_time(clock);
            reads.fetch_add(1, std::memory_order_relaxed);
        }
    });
    ASSERT_TRUE(waitUntil([&] { return reads.load() > 0; }, std::chrono::seconds(30)));
    for (int i = 0; i < 3000; ++i) {
        open();
        // Opened again without a Close, as a decoder does for a new format: the clock in
        // use is retired by the Open.
        EXPECT_NE(port->open(port, stream.instance, 16, 48000, 8), 0);
        port->close(port, stream.instance);
        close();
    }
    const long readsDuring = reads.load();
    stop = true;
    reader.join();
    EXPECT_GT(readsDuring, 0);
    EXPECT_EQ(down.opens, 6000);
}

TEST_F(EngineComponent, DisposalWaitsForTheLastUseOfThePort)
{
    // Wiring a stream's audio source to the processor takes a use as well.
    TarvexProcessorInput *in =
        TarvexProcessorGetInput(processor, TarvexGetInputNameForProcessor(processor)[0]);
    ASSERT_TRUE(TarvexConnectProcessor(TarvexGetSoundInstance(g_engine->instance), in));
    open();
    feed(500, 90000);
    TarvexRemoveProcessor(g_engine->engine, processor);
    EXPECT_EQ(processor->dispose_pending, 1);
    feed(960); // the port still works
    EXPECT_EQ(down.producedFrames(), 960);
    close();
    EXPECT_EQ(down.closes, 1);
    // Unwiring drops the last use; the processor then frees itself (the leak check of the
    // sanitizer build sees it otherwise).
    xine_post_wire_audio_port(xine_get_audio_source(g_engine->instance), g_engine->audio);
    processor = nullptr;
}

// What the component relies on in the engine's clock: registering answers 0 and a clock of
// priority 10 becomes the one the engine reads.
TEST(EngineClock, ARegisteredSpeedClockDrivesTheEngineClock)
{
    HeadlessEngine e;
    TarvexClock *clock = e.engine->clock;
    SpeedClock speed(2.0);
    speed.Start(0);
    speed.SetSpeed(0);
    speed.Adjust(123456789);
    ASSERT_EQ(clock->register_scr(clock, speed.provider()), 0);
    EXPECT_EQ(clock->get_current_time(clock), 123456789);
    clock->unregister_scr(clock, speed.provider());
    speed.Adjust(5);
    EXPECT_GE(clock->get_current_time(clock), 123456789); // no longer ours
}

} // namespace
