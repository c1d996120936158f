// A short run of the benchmark harness: ours and Rubber Band R3 on a tiny input through the
// quality and speed runs into a report and a plot, plus the harness's own plumbing on
// stretchers whose answers are known (a delay line, an allocating stretcher).
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "BlockRunner.h"
#include "CommandPeer.h"
#include "engines/EngineFactory.h"
#include "Inputs.h"
#include "Peer.h"
#include "QualityRun.h"
#include "Report.h"
#include "ResultName.h"
#include "SpeedQualityPlot.h"
#include "SpeedRun.h"
#include "TimingMeasure.h"

namespace {

// Passes input through `delay` frames late and reports that delay.
class DelayLine : public Stretcher {
public:
    DelayLine(int delay, bool allocate) : m_delay(delay), m_allocate(allocate) {}
    bool start(const StretchSetup &s) override
    {
        m_channels = s.channels;
        // The ring holds delay frames for each channel and starts silent, so the first delay
        // frames out are zeros.
        m_line.assign(static_cast<size_t>(m_delay) * m_channels, 0);
        m_at = 0;
        // One block of output, rewritten on each call; process hands back its pointer.
        m_out.assign(static_cast<size_t>(s.blockFrames) * m_channels, 0);
        return true;
    }
    int process(const int16_t *in, int frames, const int16_t **out) override
    {
        // With allocate set, each call makes one heap allocation and keeps it alive, which the
        // allocation counter should find.
        if (m_allocate)
            m_garbage.push_back(std::make_unique<int>(frames));
        // A ring of `delay` frames: each sample out is the one that went in delay frames ago.
        for (int i = 0; i < frames * m_channels; ++i) {
            m_out[i] = m_line[m_at];
            m_line[m_at] = in[i];
            // Wraps at delay × channels samples: with delay 1200 and two channels, sample 2400
            // goes back to 0, so each sample comes out exactly 1200 frames after it went in.
            m_at = (m_at + 1) % m_line.size();
        }
        *out = m_out.data();
        // Answers every frame it was given; the delay lives in the contents, not the count.
        return frames;
    }
    double reportedLatency() override
    {
        return m_delay;
    }

private:
    int m_delay;
    bool m_allocate;
    int m_channels = 2;
    size_t m_at = 0;
    std::vector<int16_t> m_line, m_out;
    std::vector<std::unique_ptr<int>> m_garbage;
};

TEST(HarnessSmoke, DelayLineReadsItsLatencyAndOffset)
{
    // 1200 frames at 48 kHz is 25 ms, the offset the click alignment should find.
    const int rate = 48000, delay = 1200;
    std::vector<double> clicks;
    const Audio in = Inputs::clickTrain(rate, 2.0, 0.3, &clicks);
    StretchSetup setup;
    setup.blockFrames = BlockRunner::componentBlockFrames(rate, 1.0);
    // 960 frames is 20 ms at 48 kHz.
    EXPECT_EQ(setup.blockFrames, 960);
    DelayLine line(delay, false);
    const BlockRunner::Stream s = BlockRunner::run(line, in, setup, BlockRunner::Options{});
    ASSERT_TRUE(s.ok);
    const Measure::ClickStats c = Measure::clickAlignment(s.out, clicks, 1.0, 0.1);
    // 0.03 ms is under 1.5 frames at this rate.
    EXPECT_NEAR(c.offsetMs, 25.0, 0.03);
    // The measured offset goes in as frames (25 ms × 48000 / 1000 = 1200), and the held-back
    // figure should come out within 2 frames of the delay.
    const double held = Measure::heldBackFrames(s.marks, c.offsetMs * rate / 1000.0, 1.0, rate / 2,
                                                static_cast<long long>(in.frames()));
    EXPECT_NEAR(held, delay, 2.0);
    // The reported figure carries no measuring error, so it is compared exactly.
    EXPECT_DOUBLE_EQ(
        Measure::reportedFrames(s.marks, rate / 2, static_cast<long long>(in.frames())), delay);
}

TEST(HarnessSmoke, AllocationsInTheSteadyStateAreCounted)
{
    const Audio in = Inputs::sine(48000, 440.0, 2.0);
    StretchSetup setup;
    BlockRunner::Options options;
    options.countAllocations = true;
    DelayLine quiet(100, false), allocating(100, true);
    // A stretcher that never allocates must count zero.
    EXPECT_EQ(BlockRunner::run(quiet, in, setup, options).allocations, 0);
    // One allocation per block after the first second (50 blocks of 960 frames), and the
    // tail's blocks.
    const long counted = BlockRunner::run(allocating, in, setup, options).allocations;
    // Two seconds at 48 kHz is 100 blocks of 960; skipping the first second leaves 50, hence the
    // lower bound.
    EXPECT_GE(counted, 50);
    EXPECT_LE(counted, 80);
}

// A float library's stand-in: the input `delay` frames late at 0.3 of its level.
class FloatDelayLine : public Stretcher {
public:
    explicit FloatDelayLine(int delay) : m_delay(delay) {}
    bool start(const StretchSetup &s) override
    {
        m_line.assign(static_cast<size_t>(m_delay) * s.channels, 0.0f);
        m_out.assign(static_cast<size_t>(s.blockFrames) * s.channels, 0.0f);
        m_channels = s.channels;
        m_at = 0;
        return true;
    }
    int process(const int16_t *, int, const int16_t **) override
    {
        // Reaching the 16-bit path means the runner ignored takesFloat; the failure marks the test
        // and -1 is answered.
        ADD_FAILURE() << "a float stretcher was fed 16-bit frames";
        return -1;
    }
    bool takesFloat() const override
    {
        return true;
    }
    int processFloat(const float *in, int frames, const float **out) override
    {
        for (int i = 0; i < frames * m_channels; ++i) {
            // The 0.3 gain puts outputs between 16-bit steps, so the rounding applied afterwards
            // shows up in the exact comparison below.
            m_out[i] = 0.3f * m_line[m_at];
            m_line[m_at] = in[i];
            m_at = (m_at + 1) % m_line.size();
        }
        *out = m_out.data();
        return frames;
    }
    double reportedLatency() override
    {
        return m_delay;
    }

private:
    int m_delay;
    int m_channels = 2;
    size_t m_at = 0;
    std::vector<float> m_line, m_out;
};

// A float stretcher hears the same 16-bit samples as ours, and what it gives is rounded to
// 16 bits, as the component would.
TEST(HarnessSmoke, FloatStretcherHearsTheSixteenBitInputAndIsRoundedAfter)
{
    const int delay = 500;
    const Audio in = quantised(Inputs::chord(48000, 1.0));
    StretchSetup setup;
    BlockRunner::Options options;
    // With no tail, output length equals input length, so both can be indexed alike below.
    options.tailSeconds = 0;
    FloatDelayLine line(delay);
    const BlockRunner::Stream s = BlockRunner::run(line, in, setup, options);
    ASSERT_TRUE(s.ok);
    ASSERT_EQ(s.out.frames(), in.frames());
    // Starts after delay frames of two channels (1000 samples), past the ring's initial silence;
    // output sample i is input sample i − 1000 scaled.
    for (size_t i = static_cast<size_t>(delay) * 2; i < s.out.data.size(); ++i) {
        // 0.3 times the input sample, rounded to the 16-bit grid of 1/32768 steps, is expected bit
        // for bit.
        const double expected = std::round(0.3 * in.data[i - delay * 2] * 32768.0) / 32768.0;
        ASSERT_EQ(s.out.data[i], static_cast<float>(expected)) << "sample " << i;
    }
}

// A run of made-up figures: the summary's ratios go to the reference, SoundTouch and the
// cheapest library (never a command), worst conditions say where, and the whole player is
// set against mpv.
TEST(HarnessSmoke, ReportGivesRatiosToThreePeersAndWorstConditions)
{
    BenchResults r;
    const std::vector<std::pair<std::string, std::string>> peers = {{"Ours", "ours"},
                                                                    {Peers::kReference, "library"},
                                                                    {Peers::kSoundTouch, "library"},
                                                                    {"Cheap", "library"},
                                                                    {"Dear", "library"},
                                                                    {"Command", "command"}};
    // Cheap at 2.5 is the cheapest library; Command at 1.0 is cheaper still, but it is a command
    // and so gets no ratio column.
    const std::vector<double> cpu = {10.0, 20.0, 5.0, 2.5, 40.0, 1.0};
    const Condition fast{48000, 0.5, -2.0}, slow{48000, 2.0, 0.0};
    for (size_t i = 0; i < peers.size(); ++i) {
        r.peers.push_back(peers[i].first);
        r.families[peers[i].first] = peers[i].second;
        for (const char *input : {"melody", "pink noise"}) {
            SpeedFigures s;
            s.peer = peers[i].first;
            s.input = input;
            s.condition = slow;
            s.ok = true;
            // Pink noise costs twice as much.
            s.cpuMsPerSecond = cpu[i] * (std::string(input) == "melody" ? 1 : 2);
            s.blockMs = {0.1, 0.2};
            r.speed.push_back(s);
        }
        for (const Condition &c : {fast, slow}) {
            QualityFigures q;
            q.peer = peers[i].first;
            q.condition = c;
            q.ok = true;
            // Ours is worst at x0.5 -2 st.
            q.melodyLsdDb = i == 0 && c.timeFactor == 0.5 ? 8.0 : 2.0;
            // Only ours has a poor SNR, and only at ×2, which makes that its worst condition; 10
            // against 30 gives ×0.33.
            const double snr = i == 0 && c.timeFactor == 2.0 ? 10.0 : 30.0;
            q.sineSnrDb = {snr, snr, 30.0};
            r.quality.push_back(q);
        }
    }
    EXPECT_EQ(ratioColumns(r),
              (std::vector<std::string>{Peers::kReference, Peers::kSoundTouch, "Cheap"}));
    // 80 against the other player's 100 gives the ×0.80 expected in the player row.
    PlayerRow ours{"Lyrandel PvocMulti q2", "x11 window", 0.75, 80.0, 3, 0.75};
    PlayerRow mpv{"mpv scaletempo2", "x11 window", 0.75, 100.0, 3, 0.75};
    r.players = {ours, mpv};
    const std::string md = markdownReport(r, "made up");
    EXPECT_NE(md.find("to: RB R3 · SoundTouch · Cheap"), std::string::npos);
    // Ours: 10 against 20, 5 and 2.5; on pink noise 20 against 40, 10, 5.
    EXPECT_NE(md.find("| 10.00 (×0.50 · ×2.00 · ×4.00) |"), std::string::npos);
    EXPECT_NE(md.find("| 20.00 (×0.50 · ×2.00 · ×4.00) at pink noise ×2 +0 st 48.0 kHz |"),
              std::string::npos);
    EXPECT_NE(md.find("| 8.00 (×4.00 · ×4.00 · ×4.00) at ×0.5 -2 st 48.0 kHz |"),
              std::string::npos);
    EXPECT_NE(md.find("| 10.00 (×0.33 · ×0.33 · ×0.33) at ×2 +0 st 48.0 kHz |"), std::string::npos)
        << "the worst SNR is the lowest";
    // Against every peer, the command included.
    EXPECT_NE(md.find("| Ours | 10.00 | ×0.50 | ×2.00 | ×4.00 | ×0.25 | ×10.00 |"),
              std::string::npos);
    EXPECT_NE(md.find("block time p99.9"), std::string::npos);
    EXPECT_NE(md.find("| Lyrandel PvocMulti q2 | x11 window | 75.00 % | 80.00 | 3 | 0.750 | "
                      "mpv scaletempo2 ×0.80 |"),
              std::string::npos);
}

TEST(HarnessSmoke, ResultNamesCarryTheMachineAndNeverOverwrite)
{
    // The cases expect lower case, punctuation dropped, text only up to the first dot, at most 16
    // characters, and "host" when nothing is left.
    const struct {
        const char *host;
        const char *tag;
    } tags[] = {{"Build-Box7.example.org", "buildbox7"},
                {"", "host"},
                {"...", "host"},
                {"abcdefghijklmnopqrstu", "abcdefghijklmnop"}};
    for (const auto &t : tags)
        EXPECT_EQ(ResultName::machineTag(t.host), t.tag) << t.host;

    const std::string dir = testing::TempDir() + "bench_result_names";
    // A fresh empty directory, so firstFree starts from a known state.
    ASSERT_EQ(std::system(("rm -rf '" + dir + "' && mkdir -p '" + dir + "'").c_str()), 0);
    EXPECT_EQ(ResultName::firstFree(dir, "2026-12-14-box"), "2026-12-14-box");
    // A report under the base name makes firstFree move on to the -2 suffix.
    std::ofstream(dir + "/2026-12-14-box.md") << "x";
    EXPECT_EQ(ResultName::firstFree(dir, "2026-12-14-box"), "2026-12-14-box-2");
    // A plot left alone also holds its name.
    std::ofstream(dir + "/2026-12-14-box-2.png") << "x";
    EXPECT_EQ(ResultName::firstFree(dir, "2026-12-14-box"), "2026-12-14-box-3");
    // Cleanup only; its result is not checked.
    std::system(("rm -rf '" + dir + "'").c_str());
}

struct ChainCase {
    double factor;
    double semitones;
    const char *chain;
};

class AtempoChain : public ::testing::TestWithParam<ChainCase> {};

TEST_P(AtempoChain, StepsOfHalfBelowItsLimit)
{
    StretchSetup s;
    s.timeFactor = GetParam().factor;
    s.semitones = GetParam().semitones;
    const std::vector<std::string> args =
        CommandPeer(CommandPeer::Tool::FfmpegAtempo).arguments("in.wav", "out.wav", s);
    // The chain is the ninth argument; the size check keeps args[8] in range.
    ASSERT_GE(args.size(), 9u);
    EXPECT_EQ(args[8], GetParam().chain);
}

// The tempo is the reciprocal of the time factor, and each atempo step is limited to a factor of
// 2, so a factor of 4 takes two halves. A 12-semitone shift doubles the rate to 96000 and
// resamples back, which speeds up by 2 again, giving three halves.
INSTANTIATE_TEST_SUITE_P(
    Factors, AtempoChain,
    ::testing::Values(ChainCase{0.5, 0, "atempo=2.000000"}, ChainCase{2.0, 0, "atempo=0.500000"},
                      ChainCase{4.0, 0, "atempo=0.5,atempo=0.500000"},
                      ChainCase{4.0, 12,
                                "asetrate=96000.000000,aresample=48000,atempo=0.5,"
                                "atempo=0.5,atempo=0.500000"}));

// Ours and Rubber Band R3 through the quality and speed runs, the report and the plot.
TEST(HarnessSmoke, OursAndRubberBandMakeAReport)
{
    std::vector<Peer> peers;
    // Only the first of our engines that stretches is taken.
    for (const Peer &p : Peers::ours())
        if (p.stretches && peers.empty())
            peers.push_back(p);
    if (peers.empty())
        FAIL() << "no stretching engine in this build";
    // Dereferences find's answer, so the reference peer has to be among the Rubber Band peers.
    peers.push_back(*Peers::find(Peers::rubberBand(), Peers::kReference));

    BenchResults results;
    const Condition c{48000, 1.333, 0.0};
    QualityOptions qo;
    qo.toneSeconds = 0.6;
    qo.tailSeconds = 0.3;
    const Audio speedIn = speedInput(c.rate, 2.0);
    for (const Peer &p : peers) {
        results.peers.push_back(p.name);
        results.families[p.name] = p.family;
        const QualityFigures q = measureQuality(p, c, qo);
        EXPECT_TRUE(q.ok) << p.name;
        ASSERT_EQ(q.sineCents.size(), Inputs::kSineHz.size());
        // Within 50 cents is within a quarter tone of the expected pitch.
        for (double cents : q.sineCents)
            EXPECT_LT(std::fabs(cents), 50.0) << p.name;
        EXPECT_TRUE(std::isfinite(q.melodyLsdDb)) << p.name;
        EXPECT_GT(q.latencyMeasuredMs, 0.0) << p.name;
        results.quality.push_back(q);
        const SpeedFigures s = measureSpeed(p, c, speedIn, testing::TempDir(), true);
        EXPECT_TRUE(s.ok) << p.name;
        EXPECT_GT(s.cpuMsPerSecond, 0.0) << p.name;
        EXPECT_FALSE(s.blockMs.empty()) << p.name;
        results.speed.push_back(s);
    }

    // Without wholePathRamp the report has no gap sentence; once set, its figures appear with two
    // and three decimals.
    EXPECT_EQ(markdownReport(results, "smoke").find("longest gap"), std::string::npos);
    results.wholePathRamp = {12.5, 0.25, 3};
    const std::string md = markdownReport(results, "smoke");
    EXPECT_NE(md.find("the longest gap in the sound was 12.50 ms and the largest jump of the "
                      "tone's phase 0.250 rad, the largest of 3 runs"),
              std::string::npos);
    for (const Peer &p : peers)
        EXPECT_NE(md.find("| " + p.name + " |"), std::string::npos) << p.name;
    EXPECT_NE(md.find("(×"), std::string::npos) << "no ratio to the reference";
    const std::string png = testing::TempDir() + "bench_smoke.png";
    ASSERT_TRUE(writeSpeedQualityPlot(results, png));
    std::ifstream file(png, std::ios::binary);
    // A PNG file starts with one byte followed by the letters PNG, so bytes 1 to 3 are checked.
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    // Removes the plot so later runs start without it.
    std::remove(png.c_str());
}

} // namespace
