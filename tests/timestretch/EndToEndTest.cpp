// The plain sample VOB (4 s, 440 Hz) played through QVAudioProcessing into a WAV recorder,
// wired as the player wires it: the processor on the instance's sound, its settings set by
// name through the parameters input. The WAV shows how long the sound lasted and at what
// pitch. The recorder keeps every sample the processor gives out, however busy the machine
// (xine's real-time "file" output dropped late sound and padded gaps with silence under load).
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "../support/HeadlessEngine.h"
#include "../support/ProcessorParameters.h"
#include "engines/DVDSlowDown.h"
#include "engines/EngineFactory.h"
#include "dsp/SpectralEq.h"
#include "Wav.h"

namespace {

constexpr double kSourceSeconds = 4.0;
constexpr double kSourceHz = 440.0;

// The first channel of a recording, -1 .. 1.
struct Recording {
    int rate = 0;
    int channels = 0;
    std::vector<float> left;
};

Recording readWav(const std::string &path)
{
    Recording wav;
    Audio audio;
    if (Wav::read(path, &audio)) {
        wav.rate = audio.rate;
        wav.channels = audio.channels;
        wav.left = audio.channel(0);
    }
    return wav;
}

// First and last sample above a small level: the span the tone sounded.
double soundingSeconds(const Recording &wav, size_t *first = nullptr)
{
    const float level = 0.02f;
    size_t a = 0;
    while (a < wav.left.size() && std::fabs(wav.left[a]) < level)
        ++a;
    size_t b = wav.left.size();
    while (b > a && std::fabs(wav.left[b - 1]) < level)
        --b;
    if (first)
        *first = a;
    return wav.rate ? static_cast<double>(b - a) / wav.rate : 0.0;
}

// RMS of one second from the middle of the sound.
double middleRms(const Recording &wav)
{
    size_t first = 0;
    const double seconds = soundingSeconds(wav, &first);
    const size_t n = static_cast<size_t>(wav.rate);
    if (seconds < 1.5)
        return 0.0;
    const float *x = wav.left.data() + first + static_cast<size_t>((seconds - 1.0) / 2 * wav.rate);
    double sum = 0.0;
    for (size_t i = 0; i < n; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    return std::sqrt(sum / static_cast<double>(n));
}

// The strongest frequency of one second from the middle of the sound, to 0.25 Hz.
double dominantHz(const Recording &wav)
{
    size_t first = 0;
    const double seconds = soundingSeconds(wav, &first);
    const size_t n = static_cast<size_t>(wav.rate);
    if (seconds < 1.5)
        return 0.0;
    const float *x = wav.left.data() + first + static_cast<size_t>((seconds - 1.0) / 2 * wav.rate);
    auto power = [&](double hz) {
        const double w = 2 * M_PI * hz / wav.rate;
        double re = 0, im = 0;
        for (size_t i = 0; i < n; ++i) {
            const double hann = 0.5 - 0.5 * std::cos(2 * M_PI * i / n);
            re += hann * x[i] * std::cos(w * i);
            im -= hann * x[i] * std::sin(w * i);
        }
        return re * re + im * im;
    };
    double best = 0, bestPower = -1;
    for (double hz = 50; hz <= 4000; hz += 5) {
        const double p = power(hz);
        if (p > bestPower) {
            bestPower = p;
            best = hz;
        }
    }
    const double centre = best;
    for (double hz = centre - 5; hz <= centre + 5; hz += 0.25) {
        const double p = power(hz);
        if (p > bestPower) {
            bestPower = p;
            best = hz;
        }
    }
    return best;
}

struct Result {
    Recording wav;
    double readBack = NAN; // dTCValue while playing
};

// The equaliser of a run: enabled with these seven band gains, or off (empty).
using EqGains = std::vector<double>;

// type -1: the component's default engine.
Result play(int type, double factor, const EqGains &eq = {})
{
    char folder[] = "/tmp/lyrandel-e2e-XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    const std::string wavPath = std::string(folder) + "/out.wav";
    setenv("XINE_WAVE_OUTPUT", wavPath.c_str(), 1);
    Result result;
    {
        HeadlessEngine e(LYR_COMPONENTS_DIR, "wav");
        TarvexAudioOutputData data{};
        TarvexAudioPort *audio[] = {e.audio, nullptr};
        TarvexVideoPort *video[] = {e.video, nullptr};
        TarvexProcessor *p =
            TarvexGetProcessor(e.engine, "QVAudioProcessing", 0, audio, video, &data);
        EXPECT_NE(p, nullptr);
        if (!p)
            return result;
        if (type >= 0)
            setParameterByName(p, "iPvocType", type);
        setParameterByName(p, "iQualityFactor", 2);
        if (!eq.empty()) {
            setParameterByName(p, "iEnableEQ", 1);
            for (size_t i = 0; i < eq.size(); ++i)
                setParameterByName(p, ("dEQValue" + std::to_string(i + 1)).c_str(), eq[i]);
        }
        setParameterByName(p, "dTCValue", factor);
        TarvexProcessorInput *in = TarvexProcessorGetInput(p, TarvexGetInputNameForProcessor(p)[0]);
        EXPECT_TRUE(TarvexConnectProcessor(TarvexGetSoundInstance(e.instance), in));

        TarvexEventQueue *queue = TarvexCreateEventQueue(e.instance);
        EXPECT_TRUE(TarvexOpenInstance(e.instance, LYR_SAMPLE_VOB));
        EXPECT_TRUE(TarvexStartPlayback(e.instance, 0, 0));
        const auto limit = std::chrono::steady_clock::now() +
                           std::chrono::duration<double>(kSourceSeconds * factor * 2 + 5);
        bool playbackDone = false;
        while (!playbackDone && std::chrono::steady_clock::now() < limit) {
            while (const TarvexEvent *ev = TarvexGetEvent(queue)) {
                playbackDone = playbackDone || ev->type == TarvexEventPlaybackFinished;
                TarvexFreeEvent(ev);
            }
            if (std::isnan(result.readBack)) {
                int ms = 0;
                if (TarvexGetPosition(e.instance, &ms) && ms > 1000)
                    result.readBack = doubleParameterByName(p, "dTCValue");
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_TRUE(playbackDone) << "playback did not finish in time";
        TarvexDestroyEventQueue(queue);
        TarvexCloseInstance(e.instance);
        TarvexDestroyInstance(e.instance); // wires the sound back to the output first
        e.instance = nullptr;
        TarvexRemoveProcessor(e.engine, p);
    } // the audio output closes and completes the WAV
    result.wav = readWav(wavPath);
    std::remove(wavPath.c_str());
    rmdir(folder);
    return result;
}

// The bypass engine at 1.3328, which runs at ratio 1 with blocks sized for 1.3328: what the
// engine's path delivers of the VOB through the component (it drops a few tens of ms at the
// end, and the last unfilled block). Played once, on first use.
const Result &bypassRun()
{
    static const Result result = play(kPvocBypass, 1.3328);
    return result;
}

// Input frames a unit of `type` still holds when the stream ends, after the source's full
// blocks: nothing drains them.
double heldAtEndSeconds(int type, double factor)
{
    const int rate = 48000;
    DVDSlowDown unit(type, 2);
    unit.Init(1, rate, 16, 2, static_cast<float>(factor), 0.0f);
    const int block = static_cast<int>(static_cast<float>(0.02 / factor) * rate);
    std::vector<int16_t> in(2 * block), out(200000);
    const int total = static_cast<int>(kSourceSeconds * rate);
    for (int fed = 0; fed + block <= total; fed += block) {
        for (int i = 0; i < block; ++i)
            in[2 * i] = in[2 * i + 1] =
                static_cast<int16_t>(4000 * std::sin(2 * M_PI * kSourceHz * (fed + i) / rate));
        int outFrames = 0;
        unit.ProcessSamples(in.data(), block, out.data(), static_cast<int>(out.size() * 2),
                            &outFrames);
    }
    return static_cast<double>(unit.Latency()) / rate;
}

TEST(EndToEnd, BypassPlaysTheVobAtItsOwnLengthAndPitch)
{
    const Result &r = bypassRun();
    ASSERT_GT(r.wav.rate, 0) << "no WAV written";
    EXPECT_NEAR(soundingSeconds(r.wav), kSourceSeconds, 0.06);
    EXPECT_NEAR(dominantHz(r.wav), kSourceHz, kSourceHz * 0.01);
    EXPECT_EQ(r.readBack, 1.0);
}

// The stretched WAV is 1.3328 times the sound the unit was given, to 60 ms, for each engine
// type set by name. The unit still holds its latency when the stream ends (about 70 ms of
// input for PvocMulti at 48 kHz), which never leaves it, so that part is taken off what the
// bypass run delivered.
class EndToEndStretch : public ::testing::TestWithParam<int> {};

TEST_P(EndToEndStretch, PlaysLongerAtThePitch)
{
    const int type = GetParam();
    ASSERT_TRUE(IsEngineAvailable(type)) << "engine type " << type << " is missing";
    const double factor = 1.3328;
    const double given = soundingSeconds(bypassRun().wav) - heldAtEndSeconds(type, factor);
    const Result r = play(type, factor);
    ASSERT_GT(r.wav.rate, 0) << "no WAV written";
    EXPECT_NEAR(soundingSeconds(r.wav), given * factor, 0.06);
    EXPECT_NEAR(dominantHz(r.wav), kSourceHz, kSourceHz * 0.01);
    EXPECT_NEAR(r.readBack, factor, 0.01);
}

std::string engineTypeName(const ::testing::TestParamInfo<int> &info)
{
    static const char *const names[] = {"PvocOld", "PvocNew", "PvocMulti", "PvocTransPre"};
    return info.param >= 0 && info.param < 4 ? names[info.param]
                                             : "type" + std::to_string(info.param);
}

INSTANTIATE_TEST_SUITE_P(Engines, EndToEndStretch,
                         ::testing::Values(kPvocMulti, kPvocNew, kPvocOld), engineTypeName);

// Gain in dB of the spectral equaliser with these band gains at hz, on the spectra of the
// default engine's kit (4096 points at 48 kHz), read between the bins on either side.
double equaliserGainDb(const EqGains &gains, double hz, int rate)
{
    const int n = rate >= 44100 ? 4096 : (rate >= 22050 ? 2048 : 1024);
    SpectralEq eq(n);
    for (size_t i = 0; i < gains.size(); ++i)
        eq.setPointGain(static_cast<int>(i) + 1, static_cast<float>(gains[i]));
    std::vector<float> bins(static_cast<size_t>(n / 2 + 1), 1.0f);
    eq.Apply(bins.data(), false, n, static_cast<float>(rate));
    const double at = hz * n / rate;
    const int k = static_cast<int>(at);
    return 20.0 * std::log10(bins[k] + (bins[k + 1] - bins[k]) * (at - k));
}

// The component's default engine (PvocTransPre over Rubber Band) stretches: 1.3328 times the
// sound, at the pitch, with the equaliser acting on it as its curve says (band 3, the 400 Hz
// point, shapes 440 Hz).
TEST(EndToEnd, DefaultEngineAtFactor13328PlaysLongerAtThePitchThroughTheEqualiser)
{
    ASSERT_TRUE(IsEngineAvailable(kPvocTransPre)) << "PvocTransPre (engine type 3) is missing";
    const double factor = 1.3328;
    const EqGains eq = {1, 1, 0.25, 1, 1, 1, 1};
    // The engine counts what it holds from what it fetched, so a bound on it keeps a kit that
    // does not stretch from passing as one that does.
    const double held = heldAtEndSeconds(kPvocTransPre, factor);
    EXPECT_LT(held, 0.15);
    const double given = soundingSeconds(bypassRun().wav) - held;
    const Result r = play(-1, factor, eq);
    ASSERT_GT(r.wav.rate, 0) << "no WAV written";
    EXPECT_NEAR(soundingSeconds(r.wav), given * factor, 0.06);
    EXPECT_NEAR(dominantHz(r.wav), kSourceHz, kSourceHz * 0.01);
    EXPECT_NEAR(r.readBack, factor, 0.01);
    const double wantDb = equaliserGainDb(eq, kSourceHz, r.wav.rate);
    const double gotDb = 20.0 * std::log10(middleRms(r.wav) / middleRms(bypassRun().wav));
    std::printf("equaliser: %+.2f dB, expected %+.2f dB\n", gotDb, wantDb);
    EXPECT_LT(wantDb, -3.0);
    EXPECT_NEAR(gotDb, wantDb, 1.0);
}

} // namespace
