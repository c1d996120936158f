// The kit-driven engine against a recording fake kit: what it asks the kit for, in which
// order, and what it does with the answers. Over Rubber Band it runs in the engines' tone and
// click tables (PvocMultiTest).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <deque>
#include <limits>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engines/DVDSlowDown.h"
#include "engines/EngineFactory.h"
#include "engines/PvocTransPre.h"
#include "engines/SvpKit.h"
#include "dsp/SampleFormat.h"
#include "dsp/SpectralEq.h"
#include "EngineParams.h"

namespace {

// What the engine asked of the kit.
struct KitLog {
    std::vector<std::string> calls; // "create 1", "destroy 1", "stretch 1", "feed 2", ...
    std::vector<SvpArgs> created;
    std::vector<int> createdBlocks;
    std::vector<std::vector<float>> fed; // interleaved frames of each feed
    std::vector<int> fetchAsked;
    double stretch = 0.0;
    double cents = 0.0;
};

struct FakeInstance : SvpInstance {
    int id = 0;
    int channels = 2;
    std::deque<float> ready; // interleaved output frames
};

// Answers each feed with the frames fed, unchanged, after `extraFrames` frames of a ramp
// (0, 1, 2, ... / 32768); a flush adds `flushFrames` more. refuse: SvpCreate answers null.
class FakeKit : public SvpKit {
public:
    explicit FakeKit(KitLog *log) : m_log(log) {}

    bool refuse = false;
    int extraFrames = 0;
    int flushFrames = 0;
    int latency = 0;

    void SvpSetStretch(SvpInstance *kit, double stretch) override
    {
        record("stretch", kit);
        m_log->stretch = stretch;
    }
    void SvpSetTransposition(SvpInstance *kit, double cents) override
    {
        record("transposition", kit);
        m_log->cents = cents;
    }
    int SvpFeed(SvpInstance *kit, const float *frames, int count) override
    {
        record("feed", kit);
        FakeInstance &k = *static_cast<FakeInstance *>(kit);
        m_log->fed.emplace_back(frames, frames + count * k.channels);
        addRamp(k, extraFrames);
        k.ready.insert(k.ready.end(), frames, frames + count * k.channels);
        return static_cast<int>(k.ready.size()) / k.channels;
    }
    int SvpFetch(SvpInstance *kit, float *out, int count) override
    {
        FakeInstance &k = *static_cast<FakeInstance *>(kit);
        m_log->fetchAsked.push_back(count);
        int n = 0;
        for (; n < count && !k.ready.empty(); ++n) {
            for (int c = 0; c < k.channels; ++c) {
                out[n * k.channels + c] = k.ready.front();
                k.ready.pop_front();
            }
        }
        return n;
    }
    int SvpFlush(SvpInstance *kit) override
    {
        record("flush", kit);
        FakeInstance &k = *static_cast<FakeInstance *>(kit);
        addRamp(k, flushFrames);
        return static_cast<int>(k.ready.size()) / k.channels;
    }
    int SvpLatency(SvpInstance *) override
    {
        return latency;
    }
    void SvpDestroy(SvpInstance *kit) override
    {
        if (!kit)
            return;
        record("destroy", kit);
        delete static_cast<FakeInstance *>(kit);
    }

protected:
    SvpInstance *createInstance(const SvpArgs &args, int blockFrames, int, PvocBase *) override
    {
        m_log->created.push_back(args);
        m_log->createdBlocks.push_back(blockFrames);
        if (refuse) {
            m_log->calls.push_back("create refused");
            return nullptr;
        }
        auto *k = new FakeInstance;
        k->id = ++m_lastId;
        k->channels = std::atoi(args[kWordChannels]);
        record("create", k);
        return k;
    }

private:
    void record(const char *what, SvpInstance *kit)
    {
        m_log->calls.push_back(std::string(what) + " " +
                               std::to_string(static_cast<FakeInstance *>(kit)->id));
    }
    void addRamp(FakeInstance &k, int frames)
    {
        for (int f = 0; f < frames; ++f)
            for (int c = 0; c < k.channels; ++c)
                k.ready.push_back(static_cast<float>((m_ramp + f) % 30000) / 32768.0f);
        m_ramp += frames;
    }

    KitLog *m_log;
    int m_lastId = 0;
    long m_ramp = 0;
};

struct Rig {
    KitLog log;
    FakeKit *kit = nullptr;
    std::unique_ptr<PvocTransPre> engine;
};

std::unique_ptr<Rig> makeRig(bool refuse = false)
{
    auto rig = std::make_unique<Rig>();
    auto kit = std::make_unique<FakeKit>(&rig->log);
    rig->kit = kit.get();
    rig->engine = std::make_unique<PvocTransPre>(std::move(kit));
    rig->kit->refuse = refuse; // from the stream's instance on
    return rig;
}

std::vector<std::string> words(const SvpArgs &args)
{
    return std::vector<std::string>(args.words, args.words + SvpArgs::kWords);
}

// The full vector with the formatted words filled in.
std::vector<std::string> vector(const std::string &fft, const std::string &window,
                                const std::string &channels, const std::string &oversampling,
                                const std::string &icps, const std::string &trans,
                                const std::string &rate)
{
    return {"svp",        "-A",    "-resM", "2",      "-resS",      "50",    "-Z",     fft,
            window,       "-nmt",  "-Imem", "-P1",    "-D2.000000", "-numC", channels, "-oversamp",
            oversampling, "-icps", icps,    "-trans", trans,        rate,    "--"};
}

// 16-bit interleaved frames: sample i is value(i).
template <class F> std::vector<int16_t> pcm(int frames, int channels, F value)
{
    std::vector<int16_t> v(static_cast<size_t>(frames) * channels);
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<int16_t>(value(static_cast<int>(i)));
    return v;
}

struct ProcessResult {
    int written;
    int leftover;
};

ProcessResult process(PvocTransPre &e, const std::vector<int16_t> &in, std::vector<int16_t> *out,
                      int capacityBytes, std::vector<uint8_t> *leftover = nullptr)
{
    std::vector<uint8_t> own;
    if (!leftover)
        leftover = &own;
    leftover->assign(in.size() * 2, 0);
    int left = -1;
    const int written = e.Process(out->data(), capacityBytes, in.data(),
                                  static_cast<int>(in.size() * 2), &left, leftover->data());
    leftover->resize(static_cast<size_t>(left));
    return {written, left};
}

// --- The argument vector and the calls -----------------------------------------------------

struct VectorCase {
    const char *name;
    int rate;
    int channels;
    int quality;
    float factor;
    float semitones;
    std::vector<std::string> args;
    int block;
    double cents;
};

class TransPreVector : public ::testing::TestWithParam<VectorCase> {};

TEST_P(TransPreVector, FullResetCreatesFromTheVectorThenSetsStretchAndTransposition)
{
    const VectorCase c = GetParam();
    auto rig = makeRig();
    rig->engine->InitFull(engineParams(c.rate, c.quality, c.factor, c.semitones, c.channels));
    ASSERT_EQ(rig->log.created.size(), 2u); // the constructor's instance, then the stream's
    EXPECT_EQ(words(rig->log.created[1]), c.args);
    EXPECT_EQ(rig->log.createdBlocks[1], c.block);
    EXPECT_EQ(rig->engine->blockFrames(), c.block);
    EXPECT_EQ(rig->log.stretch, c.factor);
    EXPECT_EQ(rig->log.cents, c.cents);

    // Input is fed in blocks of that many frames; the rest comes back.
    std::vector<int16_t> out(100000);
    const auto in = pcm(2 * c.block + 5, c.channels, [](int i) { return 100 + i; });
    const ProcessResult r = process(*rig->engine, in, &out, 200000);
    EXPECT_EQ(r.leftover, 5 * c.channels * 2);
    ASSERT_EQ(rig->log.fed.size(), 2u);
    EXPECT_EQ(rig->log.fed[1].size(), static_cast<size_t>(c.block * c.channels));
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TransPreVector,
    ::testing::Values(
        VectorCase{"stereo48k", 48000, 2, 2, 1.5f, 3.0f,
                   vector("-N4096", "-M3500", "2", "8.000000", "3000", "200.000000", "-R48000"),
                   218, 300.0},
        VectorCase{"mono22k", 22050, 1, 1, 0.75f, -2.0f,
                   vector("-N2048", "-M1750", "1", "6.000000", "0", "200.000000", "-R22050"), 109,
                   -200.0},
        VectorCase{"stereo16k", 16000, 2, 0, 2.0f, 0.5f,
                   vector("-N1024", "-M875", "2", "4.000000", "3000", "200.000000", "-R16000"), 54,
                   50.0}),
    [](const auto &info) { return std::string(info.param.name); });

// The constructor makes a default instance; a full reset destroys it before it creates the
// stream's, and a later full reset replaces that one the same way.
TEST(TransPre, FullResetDestroysBeforeCreating)
{
    auto rig = makeRig();
    EXPECT_EQ(words(rig->log.created.at(0)),
              vector("-N4096", "-M3500", "2", "4.000000", "3000", "100.000000", "-R44100"));
    EXPECT_EQ(rig->log.createdBlocks.at(0), 218);
    rig->engine->InitFull(engineParams(48000, 2, 1.5f, 0.0f));
    rig->engine->Flush();
    rig->engine->InitFull(engineParams(44100, 2, 1.5f, 0.0f));
    const std::vector<std::string> want = {
        "create 1", "destroy 1", "create 2", "stretch 2", "transposition 2",
        "flush 2",  "destroy 2", "create 3", "stretch 3", "transposition 3"};
    EXPECT_EQ(rig->log.calls, want);
}

// A live change of the pitch alone reaches the running instance at the next Process: only
// its stretch and transposition are set, nothing is made anew or flushed.
TEST(TransPre, LivePitchChangeOnlySetsTheTransposition)
{
    auto rig = makeRig();
    rig->engine->InitFull(engineParams(48000, 2, 1.5f, 3.0f));
    rig->log.calls.clear();
    rig->engine->Update(engineParams(48000, 2, 1.5f, -1.0f));
    EXPECT_TRUE(rig->log.calls.empty());
    std::vector<int16_t> out(100000);
    process(*rig->engine, pcm(218, 2, [](int i) { return i; }), &out, 200000);
    const std::vector<std::string> want = {"stretch 2", "transposition 2", "feed 2"};
    EXPECT_EQ(rig->log.calls, want);
    EXPECT_EQ(rig->log.stretch, 1.5);
    EXPECT_EQ(rig->log.cents, -100.0);
}

struct RatioCase {
    float factor;
    float semitones;
    float ratio; // CurrentRatio and the stretch set on the kit
};

class TransPreRatio : public ::testing::TestWithParam<RatioCase> {};

// The ratio is the time factor whatever the pitch; a factor that is not a positive number
// becomes 1.0.
TEST_P(TransPreRatio, IsTheTimeFactor)
{
    const RatioCase c = GetParam();
    auto rig = makeRig();
    rig->engine->InitFull(engineParams(48000, 2, c.factor, c.semitones));
    EXPECT_EQ(rig->engine->CurrentRatio(), c.ratio);
    EXPECT_EQ(rig->log.stretch, c.ratio);
}

constexpr float kNan = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

INSTANTIATE_TEST_SUITE_P(
    Cases, TransPreRatio,
    ::testing::Values(RatioCase{1.3328f, 0.0f, 1.3328f}, RatioCase{1.5f, 2.0f, 1.5f},
                      RatioCase{0.5f, -2.0f, 0.5f}, RatioCase{4.0f, 12.0f, 4.0f},
                      RatioCase{kNan, 0.0f, 1.0f}, RatioCase{kInf, 0.0f, 1.0f},
                      RatioCase{0.0f, 0.0f, 1.0f}, RatioCase{-2.0f, 1.0f, 1.0f}));

// --- Fetching ----------------------------------------------------------------------------

// A kit with more frames ready than the frame buffer holds (25,000 stereo frames) is fetched
// in portions that fit it, and every frame reaches the destination in order, less what the
// equaliser still holds (counted in the latency, the fake kit holding nothing).
TEST(TransPre, MoreReadyThanTheBufferHoldsIsFetchedInPortions)
{
    auto rig = makeRig();
    rig->kit->extraFrames = 60000;
    rig->engine->InitFull(engineParams(48000, 2, 1.0f, 0.0f));
    std::vector<int16_t> out(2 * 70000);
    const auto in = pcm(218, 2, [](int i) { return -1000 - i; });
    const ProcessResult r = process(*rig->engine, in, &out, static_cast<int>(out.size() * 2));
    const int held = rig->engine->Latency();
    EXPECT_GT(held, 0);
    ASSERT_EQ(r.written, (60000 + 218 - held) * 4);
    for (int count : rig->log.fetchAsked)
        EXPECT_LE(count, PvocTransPre::kBufferFloats / 2);
    for (int f = 0; f < std::min(60000, 60218 - held); ++f) {
        ASSERT_EQ(out[2 * f], f % 30000) << f;
        ASSERT_EQ(out[2 * f + 1], f % 30000) << f;
    }
    for (int i = 0; i < 2 * (218 - held); ++i)
        ASSERT_EQ(out[2 * 60000 + i], in[i]) << i;
}

// When the destination fills up, the message goes out, what fits is written, the rest stays
// in the kit and the input not yet fed comes back as leftover: the next call carries on
// where this one stopped, and nothing is lost but what the equaliser still holds, which the
// latency counts.
TEST(TransPre, FullDestinationKeepsTheRestInTheKit)
{
    auto rig = makeRig();
    rig->engine->InitFull(engineParams(48000, 2, 1.0f, 0.0f));
    const int frames = 40 * 218;
    const auto in = pcm(frames, 2, [](int i) { return i % 30000; });
    std::vector<int16_t> out(2 * 10000);
    std::vector<uint8_t> leftover;
    testing::internal::CaptureStdout();
    const ProcessResult r = process(*rig->engine, in, &out, 3000 * 4, &leftover);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PvocTransPre::Process() dest buffer too small 12000\n");
    EXPECT_EQ(r.written, 3000 * 4);
    EXPECT_GT(r.leftover, 0); // whole blocks not yet fed
    EXPECT_EQ(r.leftover % (218 * 4), 0);
    std::vector<int16_t> got(out.begin(), out.begin() + 2 * 3000);

    std::vector<int16_t> rest(leftover.size() / 2);
    std::memcpy(rest.data(), leftover.data(), leftover.size());
    const ProcessResult r2 = process(*rig->engine, rest, &out, static_cast<int>(out.size() * 2));
    EXPECT_EQ(r2.leftover, 0);
    got.insert(got.end(), out.begin(), out.begin() + r2.written / 2);
    const int held = rig->engine->Latency();
    ASSERT_EQ(static_cast<int>(got.size()) / 2, frames - held);
    EXPECT_TRUE(std::equal(got.begin(), got.end(), in.begin()));
}

// Flush ends the kit's input once and fetches the whole tail, in portions.
TEST(TransPre, FlushDrainsOnceInPortions)
{
    auto rig = makeRig();
    rig->kit->flushFrames = 70000;
    rig->engine->InitFull(engineParams(48000, 2, 1.0f, 0.0f));
    rig->log.calls.clear();
    rig->engine->Flush();
    rig->engine->Flush();
    EXPECT_EQ(rig->log.calls, std::vector<std::string>{"flush 2"});
    int fetched = 0;
    for (int count : rig->log.fetchAsked) {
        EXPECT_LE(count, PvocTransPre::kBufferFloats / 2);
        fetched += count;
    }
    EXPECT_EQ(fetched, 70000);
}

// --- Channels ----------------------------------------------------------------------------

struct SilenceCase {
    const char *name;
    int left; // 0: digital silence, 1: a sounding ramp, 2: alternating +-1 LSB
    int right;
};

int16_t sampleOf(int kind, int f)
{
    if (kind == 0)
        return 0;
    if (kind == 2)
        return f % 2 ? 1 : -1;
    return static_cast<int16_t>(200 * (f + 1));
}

class TransPreSilentChannel : public ::testing::TestWithParam<SilenceCase> {};

// A channel of digital silence beside a sounding one is fed as the other x 0.01; a quiet
// channel whose samples cancel out is fed as it is, and so is a silent pair.
TEST_P(TransPreSilentChannel, IsFedAsAQuietCopyOnlyWhenAllZero)
{
    const SilenceCase c = GetParam();
    auto rig = makeRig();
    rig->engine->InitFull(engineParams(48000, 2, 1.0f, 0.0f));
    std::vector<int16_t> in(2 * 218);
    for (int f = 0; f < 218; ++f) {
        in[2 * f] = sampleOf(c.left, f);
        in[2 * f + 1] = sampleOf(c.right, f);
    }
    std::vector<int16_t> out(100000);
    process(*rig->engine, in, &out, 200000);
    ASSERT_EQ(rig->log.fed.size(), 1u);
    const std::vector<float> &fed = rig->log.fed[0];
    for (int f = 0; f < 218; ++f) {
        const float l = S16ToFloat(in[2 * f]);
        const float r = S16ToFloat(in[2 * f + 1]);
        const float wantL = c.left == 0 && c.right != 0 ? r * 0.01f : l;
        const float wantR = c.right == 0 && c.left != 0 ? l * 0.01f : r;
        ASSERT_EQ(fed[2 * f], wantL) << f;
        ASSERT_EQ(fed[2 * f + 1], wantR) << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, TransPreSilentChannel,
                         ::testing::Values(SilenceCase{"rightSilent", 1, 0},
                                           SilenceCase{"leftSilent", 0, 1},
                                           SilenceCase{"rightDither", 1, 2},
                                           SilenceCase{"bothSilent", 0, 0},
                                           SilenceCase{"bothSounding", 1, 1}),
                         [](const auto &info) { return std::string(info.param.name); });

// --- The equaliser ------------------------------------------------------------------------

// 32-bit float frames through an engine over the fake kit, which hands back what it is fed:
// what changes on the way is the engine's own doing. Answers the frames written.
std::vector<float> throughEngine(PvocTransPre &e, const std::vector<float> &in)
{
    std::vector<float> out(in.size() + 4096, 0.0f);
    std::vector<uint8_t> leftover(in.size() * 4);
    int left = 0;
    const int written = e.Process(out.data(), static_cast<int>(out.size() * 4), in.data(),
                                  static_cast<int>(in.size() * 4), &left, leftover.data());
    out.resize(static_cast<size_t>(written / 4));
    return out;
}

PvocInitParams floatParams(int rate)
{
    PvocInitParams p = engineParams(rate, 2, 1.0f, 0.0f);
    p.bitsPerSample = 32;
    return p;
}

// Amplitude of the hz component of channel c of interleaved stereo x, over frames
// [from, to), under a Hann window (so that neighbouring tones do not leak in).
double toneAmplitude(const std::vector<float> &x, int c, size_t from, size_t to, double hz,
                     int rate)
{
    double re = 0.0;
    double im = 0.0;
    double weight = 0.0;
    const double n = static_cast<double>(to - from);
    for (size_t i = from; i < to; ++i) {
        const double t = static_cast<double>(i - from);
        const double w = 0.5 - 0.5 * std::cos(2.0 * M_PI * t / n);
        const double ph = 2.0 * M_PI * hz * static_cast<double>(i) / rate;
        re += w * x[2 * i + c] * std::cos(ph);
        im -= w * x[2 * i + c] * std::sin(ph);
        weight += w;
    }
    return 2.0 * std::hypot(re, im) / weight;
}

// The spectral equaliser's gain (dB) at hz for a frame of fftSize: a fresh SpectralEq with
// the gains, read between the bins on either side.
double curveDb(const float gains[7], float preamp, int fftSize, int rate, double hz)
{
    SpectralEq eq(fftSize);
    for (int b = 0; b < 7; ++b)
        eq.setPointGain(b + 1, gains[b]);
    eq.setPreamp(preamp);
    std::vector<float> bins(static_cast<size_t>(fftSize / 2 + 1), 1.0f);
    eq.Apply(bins.data(), false, fftSize, static_cast<float>(rate));
    const double at = hz * fftSize / rate;
    const int k = static_cast<int>(at);
    const double g = bins[k] + (bins[k + 1] - bins[k]) * (at - k);
    return 20.0 * std::log10(g);
}

struct EqCase {
    const char *name;
    int rate;
    float gains[7];
    float preamp;
};

void PrintTo(const EqCase &c, std::ostream *os)
{
    *os << c.name;
}

class TransPreEqualiser : public ::testing::TestWithParam<EqCase> {};

// Tones from 100 Hz to 12 kHz, each in both channels, come out shaped by the spectral
// equaliser's curve at the kit's FFT size: within 0.5 dB of it at every tone.
TEST_P(TransPreEqualiser, FollowsTheSpectralCurve)
{
    const EqCase c = GetParam();
    const double tones[] = {100,  150,  250,  400,  700,  1000,  1500,
                            2400, 3000, 4000, 6000, 8000, 10000, 12000};
    auto rig = makeRig();
    rig->engine->InitFull(floatParams(c.rate));
    const int fftSize = std::atoi(rig->log.created.at(1).words[7] + 2); // "-N4096"
    rig->engine->setEqEnabled(true);
    rig->engine->setPreampGain(c.preamp);
    for (int b = 0; b < 7; ++b)
        rig->engine->SetBandGain(b, c.gains[b]);

    const int frames = c.rate * 2;
    std::vector<float> in(2 * static_cast<size_t>(frames), 0.0f);
    for (double hz : tones) {
        if (hz > 0.45 * c.rate)
            continue;
        for (int i = 0; i < frames; ++i) {
            const double ph = 2.0 * M_PI * hz * i / c.rate;
            in[2 * i] += static_cast<float>(0.02 * std::sin(ph));
            in[2 * i + 1] += static_cast<float>(0.02 * std::sin(ph + 1.0));
        }
    }
    const std::vector<float> out = throughEngine(*rig->engine, in);
    const size_t outFrames = out.size() / 2;
    ASSERT_GT(outFrames, static_cast<size_t>(frames) / 2);
    // The steady part: after the first frames, before what is still held.
    const size_t from = 8192;
    const size_t to = outFrames - 1024;
    for (double hz : tones) {
        if (hz > 0.45 * c.rate)
            continue;
        const double want = curveDb(c.gains, c.preamp, fftSize, c.rate, hz);
        for (int ch = 0; ch < 2; ++ch) {
            const double got = 20.0 * std::log10(toneAmplitude(out, ch, from, to, hz, c.rate) /
                                                 toneAmplitude(in, ch, from, to, hz, c.rate));
            EXPECT_NEAR(got, want, 0.5) << hz << " Hz, channel " << ch;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rows, TransPreEqualiser,
    ::testing::Values(EqCase{"bandFourRaised", 48000, {1, 1, 1, 2, 1, 1, 1}, 1.0f},
                      EqCase{"severalBands", 48000, {2, 0.5f, 1.5f, 1, 0.7f, 3, 0.5f}, 1.0f},
                      EqCase{"severalBands44k", 44100, {0.5f, 2, 1, 0.25f, 2, 1, 2}, 1.0f},
                      EqCase{
                          "severalBandsAndPreamp22k", 22050, {2, 0.5f, 1.5f, 1, 0.7f, 3, 1}, 0.7f},
                      EqCase{"preampOnly", 48000, {1, 1, 1, 1, 1, 1, 1}, 0.5f}),
    [](const auto &info) { return std::string(info.param.name); });

// With every band and the preamp at 1 the equaliser is transparent: the frames come back as
// they went in, in place (the delay it adds is not in the stream), and what it holds is
// counted in the latency.
TEST(TransPre, UnityEqualiserIsTransparent)
{
    for (bool enabled : {true, false}) {
        auto rig = makeRig();
        rig->engine->InitFull(floatParams(48000));
        rig->engine->setEqEnabled(enabled);
        const int frames = 218 * 100;
        std::vector<float> in(2 * static_cast<size_t>(frames));
        std::mt19937 gen(7);
        std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
        for (float &v : in)
            v = noise(gen);
        const std::vector<float> out = throughEngine(*rig->engine, in);
        const int held = frames - static_cast<int>(out.size() / 2);
        EXPECT_GE(held, 0);
        EXPECT_LT(held, 8192);
        EXPECT_EQ(rig->engine->Latency(), held) << "enabled " << enabled;
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_NEAR(out[i], in[i], 2e-6f) << "sample " << i << ", enabled " << enabled;
    }
}

// --- Without a kit instance --------------------------------------------------------------

// When the kit refuses, whole blocks pass through with the preamp at ratio 1.0 and latency 0,
// so the unit releases the input at its own length.
TEST(TransPre, WithoutAnInstanceTheInputPassesThrough)
{
    auto rig = makeRig(true);
    rig->kit->latency = 5000;
    PvocTransPre *engine = rig->engine.get();
    DVDSlowDown unit(std::move(rig->engine), kPvocTransPre, 2);
    ASSERT_TRUE(unit.Init(1, 48000, 16, 2, 2.0f, 1.0f));
    EXPECT_FALSE(engine->hasKitInstance());
    EXPECT_EQ(unit.CurrentRatio(), 1.0f);
    const auto in = pcm(960, 2, [](int i) { return (i * 37) % 20000 - 10000; });
    std::vector<int16_t> out(2 * 2000);
    int frames = 0;
    unit.ProcessSamples(in.data(), 960, out.data(), static_cast<int>(out.size() * 2), &frames);
    EXPECT_EQ(frames, 4 * 218);
    EXPECT_TRUE(std::equal(out.begin(), out.begin() + 2 * frames, in.begin()));
    EXPECT_EQ(unit.Latency(), 960 - 4 * 218); // the input the unit holds, nothing more
    EXPECT_EQ(engine->Latency(), 0);
    const std::vector<std::string> calls = {"create 1", "flush 1", "destroy 1", "create refused"};
    EXPECT_EQ(rig->log.calls, calls);

    const float flat[7] = {1, 1, 1, 1, 1, 1, 1};
    unit.SetEQ(true, 0.5f, flat);
    unit.ProcessSamples(in.data(), 960, out.data(), static_cast<int>(out.size() * 2), &frames);
    ASSERT_GT(frames, 0);
    for (int i = 0; i < 2 * frames; ++i)
        ASSERT_EQ(out[i], FloatToS16(S16ToFloat(in[(i + 2 * 4 * 218) % in.size()]) * 0.5f)) << i;
}

// The engine's latency is the kit's.
TEST(TransPre, LatencyIsTheKits)
{
    auto rig = makeRig();
    rig->kit->latency = 3456;
    rig->engine->InitFull(engineParams(48000, 2, 1.0f, 0.0f));
    EXPECT_EQ(rig->engine->Latency(), 3456);
}

} // namespace
