// The time-stretch component on hand-made engine records: a fake downstream port, a stream
// that only carries a timestamp mapper, a fake engine clock, and slow-down units whose
// engine stretches by exactly the time factor it was given (no real vocoder), so block
// sizes, timestamps, ratios and lifetimes can be checked to the frame and the tick.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <limits>
#include <memory>
#include <set>
#include <stdexcept>
#include <thread>

#include "BlockTiming.h"
#include "ComponentFakes.h"
#include "engines/EngineFactory.h"
#include "QVAudioProcessing.h"

namespace {

struct EngineLog {
    int made = 0;
    int destroyed = 0;
    int units = 0;
    int lastProcessedBy = 0; // which engine made (1, 2, ...) ran the last block
    bool eqOnAtLastBlock = false;
    std::vector<int> blockFrames; // input frames per engine call
    std::vector<PvocInitParams> inits;
    bool throwNext = false;
    int latency = 0;
    // While a component is given here, each unit made and each engine destroyed asks
    // whether a parameter call from another thread gets through meanwhile.
    QVAudioProcessing *probe = nullptr;
    std::vector<bool> answeredWhileMaking;
    std::vector<bool> answeredWhileDisposing;
    std::vector<std::thread> callers;
    // While set (and the probe answers), the next unit made first sets this engine type, as
    // a GUI would while the unit is being made.
    int switchTo = -1;
};
EngineLog g_log;

// Whether GetParameters, called on another thread, returns within two seconds; it cannot
// while something holds the component's lock. The caller is joined by endProbes.
bool parametersAnswer(QVAudioProcessing *component)
{
    auto answered = std::make_shared<std::promise<void>>();
    std::future<void> done = answered->get_future();
    g_log.callers.emplace_back([component, answered] {
        QVAudioProcessingParams p;
        component->GetParameters(&p);
        answered->set_value();
    });
    return done.wait_for(std::chrono::seconds(2)) == std::future_status::ready;
}

void endProbes()
{
    g_log.probe = nullptr;
    for (std::thread &t : g_log.callers)
        t.join();
    g_log.callers.clear();
}

// Stretches by exactly the time factor of its record (repeating or skipping frames), takes
// a live update at its next Process like every engine, reports that factor as its ratio.
class RatioEngine : public PvocBase {
public:
    RatioEngine() : m_id(++g_log.made) {}
    ~RatioEngine() override
    {
        ++g_log.destroyed;
        if (g_log.probe)
            g_log.answeredWhileDisposing.push_back(parametersAnswer(g_log.probe));
    }

    int Process(void *dest, int capacity, const void *src, int bytes, int *leftoverBytes,
                void *) override
    {
        if (!m_initialised) {
            Init(m_params);
            m_initialised = true;
        }
        *leftoverBytes = 0;
        if (g_log.throwNext) {
            g_log.throwNext = false;
            throw std::runtime_error("engine failure");
        }
        const int frameBytes = m_channels * m_bytesPerSample;
        const int frames = bytes / frameBytes;
        g_log.blockFrames.push_back(frames);
        g_log.lastProcessedBy = m_id;
        g_log.eqOnAtLastBlock = isEqEnabled();
        if (frames <= 0)
            return 0;
        m_owed += frames * m_ratio;
        int out = static_cast<int>(m_owed);
        m_owed -= out;
        out = std::min(out, capacity / frameBytes);
        auto *d = static_cast<uint8_t *>(dest);
        const auto *s = static_cast<const uint8_t *>(src);
        for (int j = 0; j < out; ++j) {
            const int i = std::min(frames - 1, static_cast<int>(j / m_ratio));
            std::memcpy(d + j * frameBytes, s + i * frameBytes, frameBytes);
        }
        return out * frameBytes;
    }
    void Flush() override
    {
        m_owed = 0;
    }
    int HopBytes() override
    {
        return 0;
    }
    int Reserved1() override
    {
        return 0;
    }
    float CurrentRatio() override
    {
        return m_ratio;
    }
    int Latency() override
    {
        return g_log.latency;
    }
    void Init(const PvocInitParams &p) override
    {
        g_log.inits.push_back(p);
        m_channels = p.channels;
        m_bytesPerSample = p.bitsPerSample / 8;
        m_ratio = p.timeFactor;
    }

private:
    int m_id;
    float m_ratio = 1.0f;
    double m_owed = 0;
};

// Type 0 stands for an engine this build does not have.
constexpr int kNoEngineType = 0;

std::unique_ptr<DVDSlowDown> makeFakeUnit(int type, int quality)
{
    ++g_log.units;
    if (g_log.probe) {
        const bool answered = parametersAnswer(g_log.probe);
        g_log.answeredWhileMaking.push_back(answered);
        if (answered && g_log.switchTo >= 0) {
            QVAudioProcessingParams p;
            g_log.probe->GetParameters(&p);
            p.iPvocType = g_log.switchTo;
            g_log.probe->SetParameters(&p);
            g_log.switchTo = -1;
        }
    }
    std::unique_ptr<PvocBase> engine;
    if (type != kNoEngineType)
        engine = std::make_unique<RatioEngine>();
    return std::make_unique<DVDSlowDown>(std::move(engine), type, quality);
}

struct FakeEngineClock {
    TarvexClock clock{};
    int64_t now = 777000;
    int registerResult = 0;
    std::vector<TarvexClockProvider *> registered;
    std::vector<TarvexClockProvider *> unregistered;

    FakeEngineClock()
    {
        clock.get_current_time = [](TarvexClock *c) { return self(c)->now; };
        clock.register_scr = [](TarvexClock *c, TarvexClockProvider *p) {
            self(c)->registered.push_back(p);
            return self(c)->registerResult;
        };
        clock.unregister_scr = [](TarvexClock *c, TarvexClockProvider *p) {
            self(c)->unregistered.push_back(p);
        };
    }
    static FakeEngineClock *self(TarvexClock *c)
    {
        return reinterpret_cast<FakeEngineClock *>(c);
    }
    SpeedClock *current() const
    {
        return registered.size() > unregistered.size() ? SpeedClock::fromProvider(registered.back())
                                                       : nullptr;
    }
};

// The component over a port made by hand, as the engine's intercept would make it; the
// test calls the port's replacements directly.
struct Component : ::testing::Test {
    FakeDownstream down;
    FakeStream stream;
    FakeEngineClock engineClock;
    TarvexEngine *engine = nullptr;
    TarvexAudioOutputData restart{};
    TarvexProcessor header{};
    TarvexProcessorAudioPort port{};
    std::unique_ptr<QVAudioProcessing> component;
    bool isOpen = false;
    int frameBytes = 4;

    void SetUp() override
    {
        g_log = EngineLog{};
        engine = static_cast<TarvexEngine *>(std::calloc(1, sizeof(TarvexEngine)));
        engine->clock = &engineClock.clock;
        header.xine = engine;
        port.original_port = &down.port;
        port.post = &header;
        pthread_mutex_init(&port.usage_lock, nullptr);
        component = std::make_unique<QVAudioProcessing>(&port, nullptr, &restart, makeFakeUnit);
    }

    void TearDown() override
    {
        endProbes();
        if (isOpen)
            close();
        component.reset();
        pthread_mutex_destroy(&port.usage_lock);
        std::free(engine);
    }

    QVAudioProcessingParams params()
    {
        QVAudioProcessingParams p{};
        EXPECT_EQ(component->GetParameters(&p), 1);
        return p;
    }
    template <typename F> void change(F edit)
    {
        QVAudioProcessingParams p = params();
        edit(p);
        EXPECT_EQ(component->SetParameters(&p), 1);
    }
    // Stereo 16-bit unless told; the fake engine needs a type other than 0.
    void open(uint32_t bits = 16, uint32_t rate = 48000, int mode = 8, int type = 4)
    {
        change([type](QVAudioProcessingParams &p) { p.iPvocType = type; });
        frameBytes = BlockTiming::bytesPerFrame(bits, BlockTiming::channelsForMode(mode));
        down.frameBytes = frameBytes;
        EXPECT_EQ(component->OnStart(stream.instance, bits, rate, mode), 1);
        isOpen = true;
    }
    void close()
    {
        component->OnStop(stream.instance);
        isOpen = false;
    }
    void feed(int frames, int64_t pts = 0)
    {
        component->ProcessPacket(down.decoded(frames, frameBytes, pts), stream.instance);
    }
    void setFactor(double factor)
    {
        change([factor](QVAudioProcessingParams &p) { p.dTCValue = factor; });
    }
};

TEST_F(Component, StartsWithTheDefaultsAndAPvocTransPreUnit)
{
    const QVAudioProcessingParams p = params();
    EXPECT_EQ(p.iEnableProcessing, 1);
    EXPECT_EQ(p.dTCValue, 1.0);
    EXPECT_EQ(p.dPCValue, 0.0);
    EXPECT_EQ(p.iPvocType, 3);
    EXPECT_EQ(p.iQualityFactor, 2);
    EXPECT_EQ(p.iEnableEQ, 0);
    EXPECT_EQ(p.dEQPreamp, 1.0);
    EXPECT_EQ(p.dEQValue4, 1.0);
    EXPECT_EQ(g_log.units, 1);
    EXPECT_TRUE(g_log.inits.empty()); // initialised by the first packet
}

TEST_F(Component, NothingLeavesBeforeAFullBlock)
{
    open();
    EXPECT_EQ(down.opens, 1);
    feed(500, 90000);
    EXPECT_EQ(stream.lastRate(), 61440);
    feed(400);
    EXPECT_TRUE(down.produced().empty());
    EXPECT_EQ(down.emptied, 2); // each fed packet handed on emptied
    feed(100);
    ASSERT_EQ(down.produced().size(), 1u);
    EXPECT_EQ(down.produced()[0].frames, 960);
    EXPECT_EQ(down.produced()[0].pts, 90000);
    EXPECT_EQ(g_log.blockFrames, std::vector<int>({960}));
}

TEST_F(Component, BlockSizesFollowRateAndFactor)
{
    const struct {
        uint32_t rate;
        double factor;
        int frames;
    } cases[] = {{48000, 1.0, 960},     {48000, 2.0, 480}, {48000, 0.5, 1920},
                 {48000, 4.0 / 3, 720}, {44100, 1.0, 882}, {44100, 1.25, 705}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz at " << c.factor);
        setFactor(c.factor);
        open(16, c.rate);
        g_log.blockFrames.clear();
        feed(c.frames * 3 + 1);
        EXPECT_EQ(g_log.blockFrames, std::vector<int>(3, c.frames));
        EXPECT_EQ(down.producedFrames(), static_cast<int>(3 * c.frames * c.factor));
        close();
        down.sent.clear();
    }
}

TEST_F(Component, BlocksAreStampedByInputTimeAtFactorTwo)
{
    setFactor(2.0);
    open();
    feed(2000, 90000); // four blocks of 480, 80 frames left gathered
    const auto out = down.produced();
    ASSERT_EQ(out.size(), 4u);
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].frames, 960);
        EXPECT_EQ(out[i].pts, 90000 + 900 * static_cast<int64_t>(i)); // 10 ms of input each
        EXPECT_EQ(out[i].instance, stream.instance);
        EXPECT_EQ(out[i].bits, 16u);
        EXPECT_EQ(out[i].rate, 48000u);
        EXPECT_EQ(out[i].mode, 8);
        EXPECT_EQ(out[i].inputTime, 4321); // the position record came along
    }
    EXPECT_EQ(stream.lastRate(), 30720);
    EXPECT_EQ(params().dTCValue, 2.0);
}

TEST_F(Component, ABlockSplitOverSeveralPacketsIsStampedByTheOutputBeforeEach)
{
    setFactor(2.0);
    down.capacityBytes = 400 * 4;
    open();
    feed(960, 45000); // two blocks, each 960 frames out in 400 + 400 + 160
    const auto out = down.produced();
    ASSERT_EQ(out.size(), 6u);
    const int frames[] = {400, 400, 160, 400, 400, 160};
    const int64_t pts[] = {45000, 45375, 45750, 45900, 46275, 46650};
    for (size_t i = 0; i < out.size(); ++i) {
        EXPECT_EQ(out[i].frames, frames[i]);
        EXPECT_EQ(out[i].pts, pts[i]);
    }
}

TEST_F(Component, ABlockEndingAPacketIsNotRepeatedByTheNextWithoutATimestamp)
{
    open();
    feed(960, 180000);
    feed(960);
    feed(960);
    const auto out = down.produced();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].pts, 180000);
    EXPECT_EQ(out[1].pts, 181800);
    EXPECT_EQ(out[2].pts, 183600);
}

TEST_F(Component, ATimestampSetsTheStartOfTheGatheredBlockLessTheLatency)
{
    open();
    feed(600, 90000);
    g_log.latency = 480;     // the unit now holds 10 ms back
    feed(600, 90000 + 1125); // 600 frames later, with 600 frames gathered
    const auto out = down.produced();
    ASSERT_EQ(out.size(), 1u);
    // The gathered block's output starts 600 frames and the latency before the timestamp.
    EXPECT_EQ(out[0].pts, 90000 + 1125 - 1125 - 900);
    feed(960);
    EXPECT_EQ(down.produced().back().pts, 90000 - 900 + 1800);

    // Near the start of a stream the start is 0, and the blocks after it run on from 0.
    feed(100, 500);
    feed(1900);
    EXPECT_EQ(down.produced().back().pts, 1800);
}

// The unit's latency counts input frames held back, and timestamps are stream (input)
// time, which the clock also runs in at every speed: the block's start moves back by the
// latency's input time whatever the ratio. Scaled by the ratio, the stamps moved against
// the sound at every speed change (the audio output's resync then pulled the picture along)
// and sat half the latency late at 50 % speed.
TEST_F(Component, TheLatencyMovesTheStampByItsInputTimeAtAnyFactor)
{
    for (double factor : {0.5, 1.0, 1.333, 2.0}) {
        SCOPED_TRACE(factor);
        setFactor(factor);
        open();
        g_log.latency = 0;
        const int half = BlockTiming::blockFrames(48000, factor, frameBytes) / 2;
        const int64_t halfTicks = BlockTiming::ticksForFrames(half, 48000);
        feed(half, 90000);
        g_log.latency = 480; // 10 ms of input
        feed(half, 90000 + halfTicks);
        const auto out = down.produced();
        ASSERT_FALSE(out.empty());
        EXPECT_EQ(out[0].pts, 90000 - 900);
        close();
        down.sent.clear();
    }
}

TEST_F(Component, PacketsWithoutAnyTimestampLeaveUnstamped)
{
    open();
    feed(2000);
    for (const auto &s : down.produced())
        EXPECT_EQ(s.pts, 0);
}

TEST_F(Component, AChangeMidBlockSendsThePartialBlockThenGathersTheNewSize)
{
    open();
    feed(300, 90000);
    setFactor(2.0);
    feed(960);
    EXPECT_EQ(g_log.blockFrames, std::vector<int>({300, 480, 480}));
    const auto out = down.produced();
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].frames, 300); // sent at the old factor
    EXPECT_EQ(out[0].pts, 90000);
    // The stamps run on by the input across the change.
    EXPECT_EQ(out[1].frames, 960);
    EXPECT_EQ(out[1].pts, 90000 + 562);
    EXPECT_EQ(out[2].frames, 960);
    EXPECT_EQ(out[2].pts, 90000 + 562 + 900);
    EXPECT_EQ(g_log.inits.back().reinit, 0); // a live update
    EXPECT_EQ(g_log.inits.back().timeFactor, 2.0f);
}

// Each step of a speed ramp reaches the audio rate, the clock and the read-back value with
// the block that first runs at it, not one step later (the clock here is already past the
// sound, so it takes each step at once).
TEST_F(Component, EveryRampStepTakesTheNewRatioAtOnce)
{
    open();
    feed(960, 90000);
    double factor = 1.0;
    for (int step = 0; step < 8; ++step) {
        factor *= 1.02;
        setFactor(factor);
        const int block = BlockTiming::blockFrames(48000, factor, 4);
        feed(block * 2);
        const double applied = static_cast<float>(factor);
        SCOPED_TRACE(factor);
        EXPECT_EQ(stream.lastRate(), BlockTiming::audioRate(48000, applied));
        ASSERT_NE(engineClock.current(), nullptr);
        EXPECT_DOUBLE_EQ(engineClock.current()->stretch(), applied);
        EXPECT_DOUBLE_EQ(params().dTCValue, applied);
    }
}

// The clock takes a live change over only when it reaches the first sound stretched at
// it: the block's stamp plus the mapper's offset to clock time. The engine clock started
// the speed clock at 777000.
TEST_F(Component, TheClockTakesALiveChangeWhenItReachesTheSoundStretchedAtIt)
{
    const struct {
        const char *what;
        int64_t vptsOffset;
        double stretchAfterChange;
    } cases[] = {
        {"sound queued 10 s ahead", 777000 - 90000 + 900000, 1.0},
        {"sound already due", 777000 - 90000 - 9000, 2.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        stream.mapper.vptsOffset = c.vptsOffset;
        setFactor(1.0);
        open();
        feed(960, 90000);
        setFactor(2.0);
        feed(480);
        EXPECT_EQ(stream.lastRate(), 30720); // the mapper takes it with the block
        EXPECT_EQ(params().dTCValue, 2.0);
        ASSERT_NE(engineClock.current(), nullptr);
        EXPECT_EQ(engineClock.current()->stretch(), c.stretchAfterChange);
        close();
        down.sent.clear();
    }
}

TEST_F(Component, ANewerSettingIsNotOverwrittenByTheRatioOfTheOlder)
{
    open();
    feed(960, 90000);
    setFactor(2.0);
    feed(100); // live update taken, engine not run yet
    setFactor(3.0);
    EXPECT_EQ(params().dTCValue, 3.0);
    feed(480);
    EXPECT_EQ(params().dTCValue, 3.0);
}

// Pass-through runs at ratio 1 without forgetting the speed set: the next audio the unit
// can stretch runs at it again, whatever stopped the stretching.
TEST_F(Component, AudioItCannotStretchPassesThroughAtRatioOneAndKeepsTheSpeed)
{
    const struct {
        const char *what;
        uint32_t bits;
        int mode;
        int type;
        int enable;
    } cases[] = {
        {"5.1", 16, 0x80, 4, 1},
        {"four channels", 16, 0x10, 4, 1},
        {"24-bit", 24, 8, 4, 1},
        {"disabled", 16, 8, 4, 0},
        {"no engine for the type", 16, 8, kNoEngineType, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        change([&](QVAudioProcessingParams &p) {
            p.dTCValue = 2.0;
            p.iEnableProcessing = c.enable;
        });
        open(c.bits, 48000, c.mode, c.type);
        feed(2000, 90000);
        ASSERT_EQ(down.sent.size(), 1u);
        EXPECT_TRUE(down.sent[0].passedThrough);
        EXPECT_EQ(down.sent[0].frames, 2000);
        EXPECT_EQ(down.sent[0].pts, 90000);
        EXPECT_EQ(down.sent[0].data[5], static_cast<uint8_t>(5 * 7 + 1));
        EXPECT_EQ(stream.lastRate(), 61440);
        ASSERT_NE(engineClock.current(), nullptr);
        EXPECT_EQ(engineClock.current()->stretch(), 1.0);
        EXPECT_EQ(params().dTCValue, 2.0);
        close();

        change([](QVAudioProcessingParams &p) { p.iEnableProcessing = 1; });
        open(); // stereo, 16 bits, an engine
        g_log.blockFrames.clear();
        feed(3 * 480 + 1, 180000);
        EXPECT_EQ(g_log.blockFrames, std::vector<int>(3, 480));
        EXPECT_EQ(stream.lastRate(), 30720);
        EXPECT_EQ(engineClock.current()->stretch(), 2.0);
        EXPECT_EQ(params().dTCValue, 2.0);
        close();
        down.sent.clear();
    }
}

TEST_F(Component, TheSpeedSurvivesProcessingSwitchedOffAndOnWhilePlaying)
{
    setFactor(2.0);
    open();
    feed(960, 90000);
    EXPECT_EQ(stream.lastRate(), 30720);
    change([](QVAudioProcessingParams &p) { p.iEnableProcessing = 0; });
    feed(500);
    EXPECT_TRUE(down.sent.back().passedThrough);
    EXPECT_EQ(stream.lastRate(), 61440);
    EXPECT_EQ(engineClock.current()->stretch(), 1.0);
    EXPECT_EQ(params().dTCValue, 2.0);

    change([](QVAudioProcessingParams &p) { p.iEnableProcessing = 1; });
    g_log.blockFrames.clear();
    feed(2 * 480 + 1);
    EXPECT_EQ(g_log.blockFrames, std::vector<int>(2, 480));
    EXPECT_EQ(stream.lastRate(), 30720);
    EXPECT_EQ(engineClock.current()->stretch(), 2.0);
    EXPECT_EQ(params().dTCValue, 2.0);
}

TEST_F(Component, ReEnablingStartsTheUnitAfresh)
{
    open();
    feed(960, 90000);
    change([](QVAudioProcessingParams &p) { p.iEnableProcessing = 0; });
    feed(500);
    change([](QVAudioProcessingParams &p) { p.iEnableProcessing = 1; });
    feed(960);
    EXPECT_EQ(g_log.inits.back().reinit, 1);
    EXPECT_EQ(down.producedFrames(), 960 + 960);
}

TEST_F(Component, OutOfRangeValuesAreClampedAndBadChoicesKeepTheUnit)
{
    open();
    feed(960);
    const int unitsBefore = g_log.units;
    const struct {
        double factor;
        int block; // 48000 Hz
    } factors[] = {{0.0, 1920},
                   {-1.0, 1920},
                   {100.0, 240},
                   {std::numeric_limits<double>::quiet_NaN(), 240}, // keeps the last
                   {std::numeric_limits<double>::infinity(), 240},
                   {1e-300, 1920}};
    for (const auto &f : factors) {
        SCOPED_TRACE(f.factor);
        setFactor(f.factor);
        g_log.blockFrames.clear();
        feed(f.block * 2);
        EXPECT_EQ(g_log.blockFrames, std::vector<int>(2, f.block));
    }
    change([](QVAudioProcessingParams &p) {
        p.iPvocType = 99;
        p.iQualityFactor = 7;
        p.dPCValue = std::numeric_limits<double>::quiet_NaN();
    });
    feed(5000);
    change([](QVAudioProcessingParams &p) { p.iPvocType = -3; });
    feed(5000);
    EXPECT_EQ(g_log.units, unitsBefore);
    EXPECT_GT(down.producedFrames(), 0);
    EXPECT_FALSE(std::isnan(g_log.inits.back().pitchSemitones));
}

TEST_F(Component, HugeRatesStayInsideTheBlockBuffers)
{
    setFactor(0.5);
    open(32, 2000000, 8);
    feed(30000, 90000);
    for (int f : g_log.blockFrames)
        EXPECT_LE(f * 8, BlockTiming::kBlockBufferBytes);
    EXPECT_GT(down.producedFrames(), 0);
}

// A new engine type gets a new unit, fully initialised, with the equaliser settings; the
// GUI's parameter calls get through while it is made and while the old one goes.
TEST_F(Component, AnEngineChangeSwapsTheUnitWithoutHoldingTheLock)
{
    change([](QVAudioProcessingParams &p) { p.iEnableEQ = 1; });
    open();
    feed(960, 90000);
    const int before = g_log.made;
    g_log.probe = component.get();
    change([](QVAudioProcessingParams &p) { p.iPvocType = 2; });
    feed(960);
    endProbes();
    EXPECT_EQ(g_log.answeredWhileMaking, std::vector<bool>({true}));
    EXPECT_EQ(g_log.answeredWhileDisposing, std::vector<bool>({true}));
    EXPECT_EQ(g_log.made, before + 1);
    EXPECT_EQ(g_log.destroyed, before);           // only the unit in use is left
    EXPECT_EQ(g_log.lastProcessedBy, g_log.made); // the new unit took the block
    EXPECT_TRUE(g_log.eqOnAtLastBlock);
    EXPECT_EQ(g_log.inits.back().reinit, 1);
    EXPECT_EQ(down.producedFrames(), 1920); // the audio went on
    EXPECT_EQ(params().iPvocType, 2);
}

// A type set while the unit for the one before is being made wins: that unit is dropped
// and one for the newer type is made and used.
TEST_F(Component, ATypeSetWhileTheUnitIsMadeGetsAUnitOfItsOwn)
{
    open();
    feed(960, 90000);
    const int before = g_log.made;
    g_log.probe = component.get();
    g_log.switchTo = 1;
    change([](QVAudioProcessingParams &p) { p.iPvocType = 2; });
    feed(960);
    endProbes();
    EXPECT_EQ(g_log.answeredWhileMaking, std::vector<bool>({true, true}));
    EXPECT_EQ(g_log.made, before + 2);
    EXPECT_EQ(g_log.destroyed, before + 1);
    EXPECT_EQ(g_log.lastProcessedBy, g_log.made);
    EXPECT_EQ(params().iPvocType, 1);
    EXPECT_EQ(down.producedFrames(), 1920);
}

TEST_F(Component, AnEngineFailureDropsTheBlockAndTheStreamGoesOn)
{
    open();
    testing::internal::CaptureStdout();
    g_log.throwNext = true;
    feed(960, 90000);
    feed(960);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "pThis->pDVDSlowDown->ProcessSamples() throwed an error\n");
    const auto out = down.produced();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].pts, 91800); // the dropped block's time still passed
}

TEST_F(Component, EqualiserSettingsReachTheUnit)
{
    open();
    feed(960, 90000);
    change([](QVAudioProcessingParams &p) {
        p.iEnableEQ = 1;
        p.dEQPreamp = 2.0;
        p.dEQValue3 = 0.5;
    });
    const int initsBefore = static_cast<int>(g_log.inits.size());
    feed(960);
    EXPECT_EQ(static_cast<int>(g_log.inits.size()), initsBefore); // no reconfiguration
    EXPECT_EQ(down.producedFrames(), 1920);
}

TEST_F(Component, EachOpenInstallsItsOwnClockAtTheEngineTime)
{
    open();
    ASSERT_EQ(engineClock.registered.size(), 1u);
    TarvexClockProvider *first = engineClock.registered[0];
    EXPECT_EQ(first->interface_version, 3);
    EXPECT_EQ(first->get_priority(first), 10);
    EXPECT_NEAR(static_cast<double>(first->get_current(first)), 777000, 9000);
    EXPECT_EQ(SpeedClock::fromProvider(first)->speed(), SpeedClock::kNormalSpeed);

    // Opened again without a Close: the earlier clock is retired first.
    component->OnStart(stream.instance, 16, 48000, 8);
    EXPECT_EQ(port.usage_count, 2);
    ASSERT_EQ(engineClock.unregistered.size(), 1u);
    EXPECT_EQ(engineClock.unregistered[0], first);
    ASSERT_EQ(engineClock.registered.size(), 2u);
    component->OnStop(stream.instance);

    close();
    EXPECT_EQ(port.usage_count, 0);
    EXPECT_EQ(engineClock.unregistered.size(), 2u);
    EXPECT_EQ(engineClock.unregistered[1], engineClock.registered[1]);
    EXPECT_EQ(down.closes, 2);
}

// A reader of the engine's clock may have taken the component's clock just before it was
// unregistered: that clock stays readable after every later Open and Close and after the
// component's end, and reopening reuses retired clocks instead of making more.
TEST_F(Component, ARetiredClockStaysReadableByAReaderAlreadyInsideIt)
{
    open();
    TarvexClockProvider *taken = engineClock.registered.back();
    for (int i = 0; i < 50; ++i) {
        component->OnStart(stream.instance, 16, 48000, 8); // retires the clock in use
        EXPECT_GE(taken->get_current(taken), 0);
        component->OnStop(stream.instance);
        EXPECT_GE(taken->get_current(taken), 0);
    }
    close();
    component.reset();
    EXPECT_GE(taken->get_current(taken), 0);
    const std::set<TarvexClockProvider *> distinct(engineClock.registered.begin(),
                                                   engineClock.registered.end());
    EXPECT_EQ(distinct.size(), 1u);
}

TEST_F(Component, AClockTheEngineRefusesIsNotKept)
{
    engineClock.registerResult = -1;
    open();
    feed(960, 90000);
    close();
    EXPECT_EQ(engineClock.registered.size(), 1u);
    EXPECT_TRUE(engineClock.unregistered.empty());
    EXPECT_EQ(down.producedFrames(), 960);
}

TEST_F(Component, TheRestartRecordRestartsTheNextPacketAndIsCleared)
{
    open();
    feed(500, 90000);
    restart.restart = 1;
    feed(960);
    EXPECT_EQ(restart.restart, 0u);
    EXPECT_EQ(g_log.inits.back().reinit, 1);
    // The 500 frames gathered before were dropped with the restart.
    EXPECT_EQ(g_log.blockFrames, std::vector<int>({960}));
}

// A flush (a seek, a stop, a jump on a disc) drops the timeline: what the unit and the
// gathered block hold of it is not sent, and the next timestamp starts the new one. Sent
// on, the old stamps became the engine's reference and held the new sound back by the
// length of the jump.
TEST_F(Component, AFlushStartsTheNextPacketAfresh)
{
    open();
    feed(500, 900000);
    component->OnFlush();
    feed(960, 90000);
    EXPECT_EQ(g_log.inits.back().reinit, 1);
    EXPECT_EQ(g_log.blockFrames, std::vector<int>({960}));
    const auto out = down.produced();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].pts, 90000);
}

TEST_F(Component, AFlushWhileABlockWaitsForAnOutputBufferSendsNoMoreOfIt)
{
    down.capacityBytes = 400 * 4; // a block goes out in 400 + 400 + 160 frames
    open();
    static Component *self;
    static int asked;
    self = this;
    asked = 0;
    down.port.get_buffer = [](TarvexAudioPort *p) {
        if (++asked == 2)
            self->component->OnFlush(); // the output drops its queue, a buffer comes free
        return FakeDownstream::packet(FakeDownstream::self(p)->capacityBytes);
    };
    feed(960, 450000);
    EXPECT_EQ(down.producedFrames(), 400);
    feed(960, 90000);
    const auto out = down.produced();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back().pts, 90000 + 1500); // the new block's last packet, 800 frames in
    EXPECT_EQ(down.producedFrames(), 400 + 960);
}

TEST(ComponentOpen, WithoutATargetThereIsNoInstance)
{
    TarvexAudioPort *none[] = {nullptr};
    EXPECT_EQ(QVAudioProcessing::Open(nullptr, nullptr, none, makeFakeUnit), nullptr);
    EXPECT_EQ(QVAudioProcessing::Open(nullptr, nullptr, nullptr, makeFakeUnit), nullptr);
}

} // namespace
