// Jumps in playback through the controller on the real engine, with the sound written to a
// WAV: after Next, a loop restart, or a stop and a new start (A in the loop window, a saved
// loop chosen, pause then play) the sound goes on at once, at any speed and pitch, and it
// goes on in the chapter the jump was for. Two discs: the chapter disc (352x288, 10 s
// chapters) and a full-size PAL title authored from the command line (5 s chapters, its
// chapters' first sound muxed well ahead of their first picture).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../../support/WaitUntil.h"
#include "ToneMeasure.h"
#include "Wav.h"
#include "engine/Tarvex.h"
#include "media/MediaController.h"
#include "../TempovoxCheck.h"

namespace {

// Both discs sound one tone per chapter (100 + 200 n Hz in chapter n) throughout: a run of
// silence in the WAV is sound the engine held back, and the tone tells the chapter heard.
constexpr double kLongestSilence = 0.3; // seconds
// The PAL title's sound reaches the new chapter up to 0.85 s of title time after the
// first sound of a jump (its chapters' first sound is muxed that far ahead of the mark);
// the output then needs a moment more.
constexpr double kLeadInTitleSeconds = 1.0;
constexpr double kLandingSlack = 1.0; // seconds of wall time, generous for a busy machine
constexpr double kAfterLanding = 1.0; // recorded past the latest landing allowed
constexpr double kShortestSpan = 3.0;
constexpr double kWindow = 0.05;    // seconds per analysed piece of sound
constexpr double kToneLevel = 0.05; // amplitude below which a piece counts as no tone
constexpr int kSteadyWindows = 4;   // a landing: the tone holds this many pieces

void throwingFatal(const char *text)
{
    throw std::runtime_error(text);
}

enum class Jump {
    Next,        // the next chapter
    LoopRestart, // a seek while playing, as the panel's loop restart
    PlayAgain,   // stop and play from a time, as A in the loop window
};

struct Disc {
    const char *path;
    int chapterMs;
    int chapters;
};

const Disc kChapterDisc = {LYR_CHAPTER_DISC, 10000, 3};
const Disc kPalDisc = {LYR_PAL_DISC, 5000, 4};

struct Case {
    std::string name;
    const Disc *disc;
    Jump jump;
    double pitch;   // semitones
    double percent; // speed
    int atMs;       // title time at which the jump is made
    int landMs;     // where a seek lands
};

void PrintTo(const Case &c, std::ostream *os)
{
    *os << c.name;
}

int chapterAt(const Disc &disc, int ms)
{
    return std::min(ms / disc.chapterMs + 1, disc.chapters);
}

int targetChapter(const Case &c)
{
    return c.jump == Jump::Next ? chapterAt(*c.disc, c.atMs) + 1 : chapterAt(*c.disc, c.landMs);
}

double toneHz(int chapter, double pitch)
{
    return (100.0 + 200.0 * chapter) * std::pow(2.0, pitch / 12.0);
}

// Wall time after the jump by which the target chapter must sound.
double landingBound(const Case &c)
{
    return kLandingSlack + kLeadInTitleSeconds * 100.0 / c.percent;
}

struct Outcome {
    bool jumped = false;
    double silence = 0;        // the longest run of silence after the jump, in seconds
    std::vector<int> chapters; // chapter heard per piece after the jump, 0 none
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

// The chapter whose tone clearly dominates each piece of sound from `from` on.
std::vector<int> chaptersHeard(const std::vector<float> &x, size_t from, int rate, const Disc &disc,
                               double pitch)
{
    std::vector<int> heard;
    const size_t piece = static_cast<size_t>(kWindow * rate);
    for (size_t at = from; at + piece <= x.size(); at += piece) {
        int best = 0;
        double first = 0, second = 0;
        for (int chapter = 1; chapter <= disc.chapters; ++chapter) {
            const double a =
                Measure::fitSine(x.data() + at, piece, rate, toneHz(chapter, pitch)).amplitude;
            if (a > first) {
                second = first;
                first = a;
                best = chapter;
            } else {
                second = std::max(second, a);
            }
        }
        heard.push_back(first > kToneLevel && first > 3 * second ? best : 0);
    }
    return heard;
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
    const auto span = std::chrono::milliseconds(
        static_cast<int>(1000 * std::max(kShortestSpan, landingBound(c) + kAfterLanding)));
    try {
        MediaController mc(VideoSurface{});
        mc.SetTimeStretch(100.0 / c.percent, false);
        mc.SetPitch(c.pitch);
        const std::string mrl = std::string("dvd:/") + c.disc->path + "/1";
        int ms = 0;
        if (mc.Open(mrl.c_str(), true) && mc.Play() &&
            waitUntil([&] { return mc.GetPosition(&ms) && ms >= c.atMs; },
                      std::chrono::seconds(60))) {
            bytesAtJump = fileSize(wavPath);
            switch (c.jump) {
            case Jump::Next:
                mc.PostEngineEvent(kEventNextChapter);
                outcome.jumped = true;
                break;
            case Jump::LoopRestart:
                outcome.jumped = mc.PlayFromTime(c.landMs, false);
                break;
            case Jump::PlayAgain:
                outcome.jumped = mc.PlayFromTime(c.landMs, true);
                break;
            }
            std::this_thread::sleep_for(span); // the span recorded, not a wait for it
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
        const size_t from = std::min(static_cast<size_t>(std::max(0L, bytesAtJump - headerBytes)) /
                                         (2 * static_cast<size_t>(audio.channels)),
                                     left.size());
        outcome.silence = static_cast<double>(longestSilence(left, from)) / audio.rate;
        outcome.chapters = chaptersHeard(left, from, audio.rate, *c.disc, c.pitch);
    } else {
        outcome.jumped = false;
    }
    std::remove(wavPath.c_str());
    rmdir(folder);
    return outcome;
}

// Seconds after the jump at which the target chapter's tone sets in and holds; negative
// when it never does.
double landing(const std::vector<int> &heard, int target)
{
    for (size_t i = 0; i + kSteadyWindows <= heard.size(); ++i) {
        const auto steady = heard.begin() + static_cast<long>(i);
        if (std::all_of(steady, steady + kSteadyWindows, [&](int h) { return h == target; }))
            return static_cast<double>(i) * kWindow;
    }
    return -1;
}

// What is heard after the jump: before the landing at most the chapter ahead of the
// target (a chapter's first sound starts before its mark), after it the target and what
// follows it as playback goes on.
std::string strayChapters(const std::vector<int> &heard, int target, double landedAt)
{
    std::string stray;
    for (size_t i = 0; i < heard.size(); ++i) {
        const bool before = static_cast<double>(i) * kWindow < landedAt;
        const int h = heard[i];
        const bool allowed =
            h == 0 || (before ? h == target - 1 || h == target : h == target || h == target + 1);
        if (!allowed)
            stray += " " + std::to_string(h) + "@" + std::to_string(i * kWindow).substr(0, 4);
    }
    return stray;
}

class JumpPlayback : public ::testing::TestWithParam<Case> {};

TEST_P(JumpPlayback, TheSoundGoesOnAtOnceInTheTargetChapter)
{
    REQUIRE_TEMPOVOX();
    const Case &c = GetParam();
    const Outcome o = playAndJump(c);
    ASSERT_TRUE(o.jumped) << "playback did not reach the jump, or no sound was recorded";
    const int target = targetChapter(c);
    const double landedAt = landing(o.chapters, target);
    std::printf("%s: longest silence after the jump %.2f s, chapter %d heard after %.2f s\n",
                c.name.c_str(), o.silence, target, landedAt);
    EXPECT_LE(o.silence, kLongestSilence);
    EXPECT_GE(landedAt, 0) << "chapter " << target << " was never heard";
    EXPECT_LE(landedAt, landingBound(c)) << "chapter " << target << " came late";
    // Early in a chapter, a Next that did nothing would go on in the chapter it left.
    EXPECT_EQ(strayChapters(o.chapters, target, landedAt < 0 ? 1e9 : landedAt), "");
}

std::string caseName(const ::testing::TestParamInfo<Case> &info)
{
    return info.param.name;
}

// Speeds and pitches on the chapter disc: jumps from 2.5 s; seeks land in chapter 2.
const Case kSpeedCases[] = {
    {"NextAtPitch0Speed100", &kChapterDisc, Jump::Next, 0, 100, 2500, 0},
    {"NextAtPitchUp2Speed100", &kChapterDisc, Jump::Next, 2, 100, 2500, 0},
    {"NextAtPitchDown2Speed35", &kChapterDisc, Jump::Next, -2, 35, 2500, 0},
    {"NextAtPitch0Speed200", &kChapterDisc, Jump::Next, 0, 200, 2500, 0},
    {"LoopRestartAtPitchUp2Speed35", &kChapterDisc, Jump::LoopRestart, 2, 35, 2500, 12000},
    {"LoopRestartAtPitchDown2Speed200", &kChapterDisc, Jump::LoopRestart, -2, 200, 2500, 12000},
    {"PlayAgainAtPitch0Speed100", &kChapterDisc, Jump::PlayAgain, 0, 100, 2500, 12000},
    {"PlayAgainAtPitchUp2Speed100", &kChapterDisc, Jump::PlayAgain, 2, 100, 2500, 12000},
    {"PlayAgainAtPitchDown2Speed100", &kChapterDisc, Jump::PlayAgain, -2, 100, 2500, 12000},
    {"PlayAgainAtPitch0Speed35", &kChapterDisc, Jump::PlayAgain, 0, 35, 2500, 12000},
    {"PlayAgainAtPitchUp2Speed200", &kChapterDisc, Jump::PlayAgain, 2, 200, 2500, 12000},
};

INSTANTIATE_TEST_SUITE_P(SpeedsAndPitches, JumpPlayback, ::testing::ValuesIn(kSpeedCases),
                         caseName);

// Jumps from six moments spread over the first chapter, 0.5 s after its start to 0.5 s
// before its end: where the engine's timeline lies at the jump depends on it. Each part of
// the table is tried twice per disc, at other settings.
struct MomentsPart {
    const char *name;
    const Disc *disc;
    Jump jump;
    double pitch;
    double percent;
    int landMs;
};

const MomentsPart kMomentsParts[] = {
    {"PalNext", &kPalDisc, Jump::Next, 0, 100, 0},
    {"PalNextUp2", &kPalDisc, Jump::Next, 2, 100, 0},
    {"ChapterDiscNext", &kChapterDisc, Jump::Next, 0, 100, 0},
    {"ChapterDiscNextDown2Speed200", &kChapterDisc, Jump::Next, -2, 200, 0},
    // A in the loop window: stop, and play from the loop's start, a few seconds away in
    // the second chapter.
    {"PalLoopStartUp2", &kPalDisc, Jump::PlayAgain, 2, 100, 6000},
    {"PalLoopStartDown2", &kPalDisc, Jump::PlayAgain, -2, 100, 6000},
};

std::vector<Case> momentsCases()
{
    constexpr int kMoments = 6;
    std::vector<Case> cases;
    for (const MomentsPart &part : kMomentsParts) {
        const int first = 500, last = part.disc->chapterMs - 500;
        for (int i = 0; i < kMoments; ++i) {
            const int at = first + (last - first) * i / (kMoments - 1);
            cases.push_back({std::string(part.name) + "At" + std::to_string(at) + "ms", part.disc,
                             part.jump, part.pitch, part.percent, at, part.landMs});
        }
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Moments, JumpPlayback, ::testing::ValuesIn(momentsCases()), caseName);

} // namespace
