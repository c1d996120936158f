// A short run of the benchmark harness: ours and Rubber Band R3 on a tiny input through the
// quality and speed runs into a report and a plot, plus the harness's own plumbing on
// stretchers whose answers are known (a delay line, an allocating stretcher).
#include <cmath>
#include <cstdio>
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
        m_line.assign(static_cast<size_t>(m_delay) * m_channels, 0);
        m_at = 0;
        m_out.assign(static_cast<size_t>(s.blockFrames) * m_channels, 0);
        return true;
    }
    int process(const int16_t *in, int frames, const int16_t **out) override
    {
        if (m_allocate)
            m_garbage.push_back(std::make_unique<int>(frames));
        // A ring of `delay` frames: each sample out is the one that went in delay frames ago.
        for (int i = 0; i < frames * m_channels; ++i) {
            m_out[i] = m_line[m_at];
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
    bool m_allocate;
    int m_channels = 2;
    size_t m_at = 0;
    std::vector<int16_t> m_line, m_out;
    std::vector<std::unique_ptr<int>> m_garbage;
};

TEST(HarnessSmoke, DelayLineReadsItsLatencyAndOffset)
{
    const int rate = 48000, delay = 1200;
    std::vector<double> clicks;
    const Audio in = Inputs::clickTrain(rate, 2.0, 0.3, &clicks);
    StretchSetup setup;
    setup.blockFrames = BlockRunner::componentBlockFrames(rate, 1.0);
    EXPECT_EQ(setup.blockFrames, 960);
    DelayLine line(delay, false);
    const BlockRunner::Stream s = BlockRunner::run(line, in, setup, BlockRunner::Options{});
    ASSERT_TRUE(s.ok);
    const Measure::ClickStats c = Measure::clickAlignment(s.out, clicks, 1.0, 0.1);
    EXPECT_NEAR(c.offsetMs, 25.0, 0.03);
    const double held = Measure::heldBackFrames(s.marks, c.offsetMs * rate / 1000.0, 1.0, rate / 2,
                                                static_cast<long long>(in.frames()));
    EXPECT_NEAR(held, delay, 2.0);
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
    EXPECT_EQ(BlockRunner::run(quiet, in, setup, options).allocations, 0);
    // One allocation per block after the first second (50 blocks of 960 frames), and the
    // tail's blocks.
    const long counted = BlockRunner::run(allocating, in, setup, options).allocations;
    EXPECT_GE(counted, 50);
    EXPECT_LE(counted, 80);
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
    ASSERT_GE(args.size(), 9u);
    EXPECT_EQ(args[8], GetParam().chain);
}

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
    for (const Peer &p : Peers::ours())
        if (p.stretches && peers.empty())
            peers.push_back(p);
    if (peers.empty())
        FAIL() << "no stretching engine in this build";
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
    char signature[8] = {};
    file.read(signature, 8);
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::remove(png.c_str());
}

} // namespace
