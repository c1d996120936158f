// The menu-choice disc: its menu's button chooses sound track 2 (660 Hz of
// 440 and 660) and shows subtitle 1, then plays title 2, which ends the disc.
// The title fits the engine's queues whole, so the reader reaches the end of
// the disc a moment after the title starts, and every restart goes back into
// the title from there. The menu's choice must play on through a loop's
// passes, as it did before the first of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "../support/HeadlessEngine.h"
#include "../support/WaitUntil.h"
#include "EngineEvents.h"
#include "ToneMeasure.h"

using namespace std::chrono_literals;

namespace {

const std::string kMrl = std::string("dvd:/") + LYR_MENU_CHOICE_DISC;
constexpr double kChosenHz = 660, kOtherHz = 440;
constexpr int kLoopStart = 3000, kLoopEnd = 6000; // ms in title 2
constexpr double kPiece = 0.05;                   // seconds of sound per tone reading
constexpr double kToneLevel = 0.05;

int position(TarvexInstance *instance)
{
    int ms = -1;
    return TarvexGetPosition(instance, &ms) ? ms : -1;
}

// The navigator has no position once it has stopped at the end of the disc.
int64_t readerPosition(TarvexInstance *instance)
{
    TarvexReader *reader = instance->input_plugin;
    return reader ? reader->get_current_pos(reader) : -1;
}

bool reported(EngineEvents &events, const std::string &title)
{
    std::lock_guard<std::mutex> hold(events.lock());
    return std::find(events.titles.begin(), events.titles.end(), title) != events.titles.end();
}

struct Heard {
    int chosen = 0; // pieces in which 660 Hz clearly dominates
    int other = 0;  // the same for 440 Hz
};

// The tones recorded from sample frame `from` on.
Heard heardSince(size_t from)
{
    Heard heard;
    const std::vector<float> x = WavTap::firstChannelSince(from);
    const int rate = WavTap::rate();
    const size_t piece = static_cast<size_t>(kPiece * rate);
    for (size_t at = 0; piece && at + piece <= x.size(); at += piece) {
        const double chosen = Measure::fitSine(x.data() + at, piece, rate, kChosenHz).amplitude;
        const double other = Measure::fitSine(x.data() + at, piece, rate, kOtherHz).amplitude;
        if (chosen > kToneLevel && chosen > 3 * other)
            ++heard.chosen;
        else if (other > kToneLevel && other > 3 * chosen)
            ++heard.other;
    }
    return heard;
}

// Waits until the picture has passed `ms` and a second of sound has been recorded after
// `from`, and says what was heard since `from`.
Heard playUntil(TarvexInstance *instance, int ms, size_t from)
{
    const size_t second = static_cast<size_t>(WavTap::rate());
    EXPECT_TRUE(waitUntil(
        [&] { return position(instance) >= ms && WavTap::framesRecorded() >= from + second; }, 60s))
        << "the picture stood at " << position(instance) << " ms";
    return heardSince(from);
}

// The recorder writes its WAV when the engine closes; the test reads the sound live.
struct WavFile {
    const std::string path = testing::TempDir() + "menu-choice.wav";
    WavFile()
    {
        setenv("XINE_WAVE_OUTPUT", path.c_str(), 1);
    }
    ~WavFile()
    {
        std::remove(path.c_str());
    }
};

TEST(DvdMenuChoice, PlaysOnThroughALoopAfterTheDiscsEnd)
{
    const WavFile wav;
    HeadlessEngine e(LYR_COMPONENTS_DIR, "wav");
    ASSERT_TRUE(e.instance);
    EngineEvents events(e.instance);
    ASSERT_NE(TarvexOpenInstance(e.instance, kMrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    ASSERT_TRUE(events.waitFor([&] { return !events.titles.empty(); }, 10s));

    // A press before the menu's button record has reached the subpicture
    // decoder is dropped: press until the title starts.
    TarvexEvent press{};
    press.stream = e.instance;
    press.type = 114; // activate the highlighted button
    bool started = false;
    for (int tries = 0; tries < 30 && !started; ++tries) {
        TarvexPostEvent(e.instance, &press);
        started = waitUntil([&] { return reported(events, "Title 2, Chapter 1"); }, 1s);
    }
    ASSERT_TRUE(started) << "the menu's button never played title 2";
    const size_t titleStart = WavTap::framesRecorded();
    ASSERT_TRUE(waitUntil([&] { return readerPosition(e.instance) == 0; }, 30s))
        << "the reader never reached the end of the disc";
    const Heard first = playUntil(e.instance, 1500, titleStart);
    ASSERT_GT(first.chosen, 0) << "the menu's sound track never played";

    // A saved loop chosen (stop, and play from its start), then each pass
    // restarted at its end while playing, as the control panel does.
    TarvexStopPlayback(e.instance);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, kLoopStart), 0);
    for (int pass = 1; pass <= 3; ++pass) {
        const size_t from = WavTap::framesRecorded();
        const Heard heard = playUntil(e.instance, kLoopEnd, from);
        EXPECT_GE(heard.chosen, 10) << "pass " << pass;
        EXPECT_EQ(heard.other, 0) << "pass " << pass << ": the other sound track played";
        ASSERT_NE(TarvexStartPlayback(e.instance, 0, kLoopStart), 0);
    }
    const size_t from = WavTap::framesRecorded();
    const Heard after = playUntil(e.instance, kLoopStart + 1500, from);
    EXPECT_GE(after.chosen, 10) << "after the third pass";
    EXPECT_EQ(after.other, 0) << "after the third pass: the other sound track played";
    // Subtitle stream 1 (channel 0) shown, as the menu chose; a forgotten
    // choice shows none.
    EXPECT_EQ(e.instance->spu_channel_auto, 0);
    EXPECT_EQ(e.instance->audio_channel_auto, 1);
}

} // namespace
