// A tone through the whole player path while the speed changes: the media controller with
// both of its processors wired (time stretch on the sound, the deinterlacer on the
// picture), xine's headless video output and its "file" audio output. Title 1 of the
// sample disc sounds 440 Hz; the WAV must hold it without a gap and without a jump of its
// phase, where the audio output would have filled or dropped sound to catch up with the
// clock. Playback runs in real time, about 8 s per case.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "ContinuityMeasure.h"
#include "media/MediaController.h"
#include "media/ProcessorHandle.h"
#include "panel/ControlPanelRules.h"
#include "Wav.h"

namespace {

constexpr double kSlowFactor = 1.0 / 0.6; // 60 % speed
constexpr double kToneHz = 440.0;

void throwingFatal(const char *text)
{
    throw std::runtime_error(text);
}

// How the speed moves, one value every 100 ms once the sound runs.
enum class Change { Ramp, Jump };

struct Played {
    std::vector<float> left;
    int rate = 0;
    double slowestReadBack = 0; // the largest factor the component reported
};

Played playWhileChanging(Change change)
{
    char folder[] = "/tmp/lyrandel-ramp-XXXXXX";
    EXPECT_NE(mkdtemp(folder), nullptr);
    const std::string wavPath = std::string(folder) + "/out.wav";
    setenv("XINE_WAVE_OUTPUT", wavPath.c_str(), 1);
    setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "file", 1);
    setenv(TARVEX_VIDEO_DRIVER_VARIABLE, "none", 1);
    MediaController::SetFatalErrorHandler(throwingFatal);
    Played played;
    {
        MediaController c(TarvexVideoWindowInfo{});
        const std::string mrl = std::string("dvd:/") + LYR_SAMPLE_DISC + "/1";
        EXPECT_TRUE(c.Open(mrl.c_str(), true));
        EXPECT_TRUE(c.Play());
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int ms = 0;
        while (std::chrono::steady_clock::now() < limit &&
               !(TarvexGetPosition(c.Instance(), &ms) && ms > 500))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_GT(ms, 500) << "playback did not start";

        // The panel's ramp down to 60 % and back; or the same two changes in one step,
        // 1.5 s apart.
        std::vector<double> steps;
        if (change == Change::Ramp) {
            for (double f = 1.0; f != kSlowFactor;)
                steps.push_back(f = SpeedRampStep(f, kSlowFactor));
            for (double f = kSlowFactor; f != 1.0;)
                steps.push_back(f = SpeedRampStep(f, 1.0));
        } else {
            steps.assign(15, kSlowFactor);
            steps.push_back(1.0);
        }
        steps.insert(steps.end(), 5, 1.0); // and on at 100 % for a while
        auto next = std::chrono::steady_clock::now();
        for (double factor : steps) {
            next += std::chrono::milliseconds(100);
            std::this_thread::sleep_until(next);
            if (factor != c.dTCValue)
                c.SetTimeStretch(factor, false);
            played.slowestReadBack =
                std::max(played.slowestReadBack, c.audioProcessor->DoubleParameter("dTCValue"));
        }
        TarvexStopPlayback(c.Instance());
    } // the audio output closes and completes the WAV
    MediaController::SetFatalErrorHandler(nullptr);
    Audio audio;
    if (Wav::read(wavPath, &audio)) {
        played.left = audio.channel(0);
        played.rate = audio.rate;
    }
    std::remove(wavPath.c_str());
    rmdir(folder);
    return played;
}

TEST(SpeedChangePath, TheToneRunsOnWithoutGapOrPhaseJump)
{
    const struct {
        const char *what;
        Change change;
    } cases[] = {{"the panel's ramp to 60 % and back", Change::Ramp},
                 {"one step to 60 % and one back", Change::Jump}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const Played p = playWhileChanging(c.change);
        ASSERT_EQ(p.rate, 48000) << "no WAV written";
        EXPECT_NEAR(p.slowestReadBack, kSlowFactor, 0.01);
        const size_t gap = Measure::longestZeroRun(p.left.data(), p.left.size());
        const double jump =
            Measure::largestPhaseJump(p.left.data(), p.left.size(), p.rate, kToneHz);
        std::printf("%s: longest gap %zu frames, largest phase jump %.3f rad\n", c.what, gap, jump);
        EXPECT_LE(gap, static_cast<size_t>(p.rate * 5 / 1000)) << "a gap of " << gap << " frames";
        EXPECT_LT(jump, 0.3);
    }
}

} // namespace
