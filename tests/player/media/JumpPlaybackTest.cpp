// Jumps in playback through the controller on the real engine, with the sound written to a
// WAV: after Next, a loop restart, or a stop and a new start (A in the loop window, a saved
// loop chosen, pause then play) the sound goes on at once, at any speed and pitch.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../support/WaitUntil.h"
#include "Wav.h"
#include "engine/Tarvex.h"
#include "media/MediaController.h"
#include "../TempovoxCheck.h"

namespace {

using Clock = std::chrono::steady_clock;

// The chapter disc's title plays a 440 Hz tone throughout: a run of silence in the WAV is
// sound the engine held back.
constexpr double kLongestSilence = 0.3; // seconds
constexpr int kJumpAtMs = 2500;
constexpr auto kAfterJump = std::chrono::seconds(3);

void throwingFatal(const char *text)
{
    throw std::runtime_error(text);
}

enum class Jump {
    Next,        // the next chapter
    LoopRestart, // a seek while playing, as the panel's loop restart
    PlayAgain,   // stop and play from a time
};

struct Case {
    const char *name;
    Jump jump;
    double pitch;   // semitones
    double percent; // speed
};

struct Outcome {
    bool jumped = false;
    double silence = 0; // the longest run of silence after the jump, in seconds
};

long fileSize(const std::string &path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : 0;
}

// The longest run of samples below -60 dB from `from` to the end, trailing ones included:
// playback that stalls until the end of the recording is silent too.
size_t longestSilence(const std::vector<float> &x, size_t from)
{
    size_t run = 0, longest = 0;
    for (size_t i = from; i < x.size(); ++i) {
        run = std::fabs(x[i]) < 1e-3f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

Outcome playAndJump(const Case &c)
{
    Outcome outcome;
    char folder[] = "/tmp/lyrandel-jump-XXXXXX";
    if (!mkdtemp(folder))
        return outcome;
    const std::string wavPath = std::string(folder) + "/out.wav";
    setenv("XINE_WAVE_OUTPUT", wavPath.c_str(), 1);
    setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "file", 1);
    setenv(TARVEX_VIDEO_DRIVER_VARIABLE, "none", 1);
    MediaController::SetFatalErrorHandler(throwingFatal);
    long bytesAtJump = 0;
    try {
        MediaController mc(VideoSurface{});
        mc.SetTimeStretch(100.0 / c.percent, false);
        mc.SetPitch(c.pitch);
        const std::string mrl = std::string("dvd:/") + LYR_CHAPTER_DISC + "/1";
        int ms = 0;
        if (mc.Open(mrl.c_str(), true) && mc.Play() &&
            waitUntil([&] { return mc.GetPosition(&ms) && ms >= kJumpAtMs; },
                      std::chrono::seconds(30))) {
            bytesAtJump = fileSize(wavPath);
            switch (c.jump) {
            case Jump::Next:
                mc.PostEngineEvent(kEventNextChapter);
                outcome.jumped = true;
                break;
            case Jump::LoopRestart:
                outcome.jumped = mc.PlayFromTime(1000, false);
                break;
            case Jump::PlayAgain:
                outcome.jumped = mc.PlayFromTime(1000, true);
                break;
            }
            std::this_thread::sleep_for(kAfterJump); // the span recorded, not a wait for it
        }
        mc.StopPlayback();
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "jump playback: %s\n", e.what());
        outcome.jumped = false;
    } // the audio output closes and completes the WAV
    MediaController::SetFatalErrorHandler(nullptr);
    Audio audio;
    if (Wav::read(wavPath, &audio) && audio.rate > 0 && audio.channels > 0) {
        const std::vector<float> left = audio.channel(0);
        const long headerBytes = 44;
        const size_t from = static_cast<size_t>(std::max(0L, bytesAtJump - headerBytes)) /
                            (2 * static_cast<size_t>(audio.channels));
        outcome.silence =
            static_cast<double>(longestSilence(left, std::min(from, left.size()))) / audio.rate;
    } else {
        outcome.jumped = false;
    }
    std::remove(wavPath.c_str());
    rmdir(folder);
    return outcome;
}

class JumpPlayback : public ::testing::TestWithParam<Case> {};

TEST_P(JumpPlayback, TheSoundGoesOnAtOnce)
{
    REQUIRE_TEMPOVOX();
    const Case &c = GetParam();
    const Outcome o = playAndJump(c);
    ASSERT_TRUE(o.jumped) << "playback did not reach the jump, or no sound was recorded";
    std::printf("%s: longest silence after the jump %.2f s\n", c.name, o.silence);
    EXPECT_LE(o.silence, kLongestSilence);
}

const Case kCases[] = {
    {"NextAtPitch0Speed100", Jump::Next, 0, 100},
    {"NextAtPitchUp2Speed100", Jump::Next, 2, 100},
    {"NextAtPitchDown2Speed35", Jump::Next, -2, 35},
    {"NextAtPitch0Speed200", Jump::Next, 0, 200},
    {"LoopRestartAtPitchUp2Speed35", Jump::LoopRestart, 2, 35},
    {"LoopRestartAtPitchDown2Speed200", Jump::LoopRestart, -2, 200},
    {"PlayAgainAtPitch0Speed100", Jump::PlayAgain, 0, 100},
    {"PlayAgainAtPitchUp2Speed100", Jump::PlayAgain, 2, 100},
    {"PlayAgainAtPitchDown2Speed100", Jump::PlayAgain, -2, 100},
    {"PlayAgainAtPitch0Speed35", Jump::PlayAgain, 0, 35},
    {"PlayAgainAtPitchUp2Speed200", Jump::PlayAgain, 2, 200},
};

INSTANTIATE_TEST_SUITE_P(SpeedsAndPitches, JumpPlayback, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
