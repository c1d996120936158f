// The control panel's arithmetic: the speed ramp, slider mappings and labels,
// pause and seek positions with their clamps, and the loop decision.
#include <gtest/gtest.h>

#include <string>

#include "panel/ControlPanelRules.h"
#include "panel/SliderScale.h"

namespace {

TEST(SpeedRamp, TowardsSeventyFivePercentInFifteenTicks)
{
    const SliderScale scale(1500, 0.5, 4.0, SplitLogarithmic, 2);
    const double target = scale.ValueFromPosition(593);
    double v = 1.0;
    v = SpeedRampStep(v, target);
    EXPECT_DOUBLE_EQ(v, 1.02);
    v = SpeedRampStep(v, target);
    EXPECT_DOUBLE_EQ(v, 1.0404);
    for (int tick = 3; tick <= 14; ++tick) {
        v = SpeedRampStep(v, target);
        EXPECT_LT(v, target) << tick;
    }
    v = SpeedRampStep(v, target);
    EXPECT_EQ(v, target);
    EXPECT_EQ(SpeedRampStep(v, target), target);
}

int ticksBetween(double from, double to)
{
    int ticks = 0;
    while (from != to && ticks < 1000) {
        from = SpeedRampStep(from, to);
        ++ticks;
    }
    return ticks;
}

TEST(SpeedRamp, TicksAcrossTheWholeRange)
{
    EXPECT_EQ(ticksBetween(1.0, 4.0), 71);
    EXPECT_EQ(ticksBetween(4.0, 0.5), 103);
    // The step never exceeds 0.1, and the ramp stays within 0.5 to 4.0.
    EXPECT_DOUBLE_EQ(SpeedRampStep(10.0, 20.0), 4.0);
    EXPECT_DOUBLE_EQ(SpeedRampStep(6.0, 5.0), 5.9);
    EXPECT_DOUBLE_EQ(SpeedRampStep(0.3, 0.1), 0.5);
}

struct OffsetCase {
    int position;
    int offset;
    const char *label;
};

TEST(PanelSliders, AudioOffset)
{
    const OffsetCase cases[] = {
        {1000, -500, "500 ms"}, {-1000, 500, "-500 ms"}, {2, -1, "0 ms"},       {0, 0, "0 ms"},
        {-2, 1, "0 ms"},        {-5, 2, "-2 ms"},        {401, -200, "200 ms"},
    };
    for (const OffsetCase &c : cases) {
        EXPECT_EQ(AudioOffsetFromSlider(c.position), c.offset) << c.position;
        EXPECT_EQ(AudioOffsetLabelText(AudioOffsetLabelValue(c.position)), c.label) << c.position;
    }
    for (int offset : {-500, -1, 0, 1, 250, 500})
        EXPECT_EQ(AudioOffsetSliderFromOffset(offset), -2 * offset) << offset;
}

struct PitchCase {
    int position;
    double semitones;
};

TEST(PanelSliders, PitchWithDetents)
{
    const PitchCase cases[] = {
        {0, 2.0},    {196, 0.0},   {198, 0.0}, {204, 0.0}, {205, -0.05}, {195, 0.05},
        {303, -1.0}, {305, -1.05}, {96, 1.0},  {104, 1.0}, {400, -2.0},
    };
    for (const PitchCase &c : cases)
        EXPECT_NEAR(PitchFromSlider(c.position), c.semitones, 1e-12) << c.position;
    EXPECT_EQ(PitchLabelText(PitchFromSlider(198)), "0.00");
    EXPECT_EQ(PitchLabelText(PitchFromSlider(305)), "-1.05");
    // A stored pitch is placed on its own step, not one below it.
    for (int p = 0; p <= 400; ++p)
        EXPECT_EQ(PitchSliderFromSemitones(2.0 - 0.01 * p), p) << p;
}

struct VolumeCase {
    int position;
    int engine;
    const char *label;
};

TEST(PanelSliders, VolumeInDecibels)
{
    const VolumeCase cases[] = {
        {0, 100, "0.00 dB"},
        {50, 25, "-12.04 dB"},
        {99, 0, "-80.00 dB"},
        {100, 0, "Off"},
    };
    for (const VolumeCase &c : cases) {
        const double level = VolumeFromSlider(c.position);
        EXPECT_EQ(EngineVolume(level, 2.0), c.engine) << c.position;
        EXPECT_EQ(VolumeLabelText(level, 2.0), c.label) << c.position;
    }
    for (int p = 0; p <= 100; ++p)
        EXPECT_EQ(VolumeSliderFromLevel(VolumeFromSlider(p)), p) << p;
}

TEST(PanelLabels, SpeedAndTime)
{
    const SliderScale scale(1500, 0.5, 4.0, SplitLogarithmic, 2);
    EXPECT_EQ(SpeedLabelText(scale.ValueFromPosition(593)), "75.03 %");
    EXPECT_EQ(SpeedLabelText(scale.ValueFromPosition(592)), "74.89 %");
    EXPECT_EQ(SpeedLabelText(scale.ValueFromPosition(0)), "25.00 %");
    EXPECT_EQ(SpeedLabelText(scale.ValueFromPosition(1500)), "200.00 %");
    for (int p = 748; p <= 752; ++p)
        EXPECT_EQ(SpeedLabelText(scale.ValueFromPosition(p)), "100.00 %");

    EXPECT_EQ(PositionLabelText(3725), "1:02:05");
    EXPECT_EQ(PositionLabelText(36000), "10:00:00");
    EXPECT_EQ(PositionLabelText(0), "0:00:00");
}

TEST(PanelPositions, SliderFromPlayingPosition)
{
    EXPECT_EQ(PositionSliderValue(3000, 6000), 500);
    EXPECT_EQ(PositionSliderValue(5999, 6000), 999);
    EXPECT_EQ(ResumeSliderValue(20000, 100000), 200);
    EXPECT_EQ(ResumeSliderValue(0, 0), 0);
    // Before any duration is known the slider goes to its end, not past an int.
    EXPECT_EQ(ResumeSliderValue(1500, 0), 1000);
    EXPECT_EQ(ResumeSliderValue(3600000, 0), 1000);
    EXPECT_EQ(PositionSliderValue(7000, 6000), 1000);
}

TEST(PanelPositions, SeekTargetsAreNeverNegative)
{
    EXPECT_EQ(DragSeekTarget(500, 6000), 3000);
    EXPECT_EQ(DragSeekTarget(1000, 6000), 5000); // the very end: a second before it
    // The engine did not answer the duration: the start, not a second before it.
    EXPECT_EQ(DragSeekTarget(400, 0), 0);
    EXPECT_EQ(DragSeekTarget(1000, 500), 0);

    EXPECT_EQ(StoppedResumePosition(500, 6000), 3000);
    EXPECT_EQ(StoppedResumePosition(1000, 6000), 5000);
    EXPECT_EQ(StoppedResumePosition(300, 0), 0);
    EXPECT_EQ(StoppedResumePosition(1000, 800), 0);
}

TEST(ArrowSteps, TheReleaseSeeksByTheStepsFromWherePlaybackStoodAtTheFirstStep)
{
    struct Case {
        const char *keys; // R and L, one per step of the held key
        int firstMs;      // where playback stood at the first step
        int durationMs;
        int target;
    };
    // Playback runs on while a key is held: every later step sees a later
    // position, which must not move the target.
    const Case cases[] = {
        {"RRRRRRRRRRRRRRRRRRRR", 10000, 60000, 11200}, // 20 steps of 60 ms
        {"LLLLLLLLLLLLLLLLLLLLLLLLLLLLLL", 10000, 60000, 8200},
        {"R", 10000, 60000, 10060},
        {"RRL", 10000, 60000, 10060},
        {"RRRRR", 1437, 6068, 1467},         // steps of 6.068 ms, truncated together
        {"LLLLLLLLLL", 300, 60000, 0},       // not before the start
        {"RRRRRRRRRR", 59500, 60000, 59000}, // at the end: a second before it
        {"RRR", 4000, 0, 0},                 // no duration known: the start
    };
    for (const Case &c : cases) {
        ArrowStepSeek steps;
        int now = c.firstMs;
        for (const char *k = c.keys; *k; ++k, now += 40)
            steps.Step(*k == 'R', now);
        EXPECT_TRUE(steps.HasOrigin()) << c.keys;
        EXPECT_EQ(steps.Target(c.durationMs), c.target) << c.keys << " from " << c.firstMs;
    }
}

TEST(ArrowSteps, APressStartsAfreshAfterAReset)
{
    ArrowStepSeek steps;
    EXPECT_FALSE(steps.Pending());
    steps.Step(true, -1); // the engine did not tell where it stood
    EXPECT_TRUE(steps.Pending());
    EXPECT_FALSE(steps.HasOrigin());
    steps.Reset();
    steps.Step(false, 20000);
    steps.Step(false, 20040);
    EXPECT_EQ(steps.Steps(), -2);
    EXPECT_EQ(steps.Target(60000), 19880);
}

struct PauseCase {
    int position;
    int rewind;
    bool loopMode;
    int loopStart;
    int resume;
};

TEST(PanelPositions, PauseResumePosition)
{
    const PauseCase cases[] = {
        {1500, 2000, false, 0, 0},    {1500, 2000, true, 1000, 1000}, {1500, 0, true, 1000, 1500},
        {9000, 2000, false, 0, 7000}, {9000, 2000, true, 8000, 8000}, {0, 0, false, 0, 0},
        {500, 1000, true, 0, 0},
    };
    for (const PauseCase &c : cases)
        EXPECT_EQ(PauseResumePosition(c.position, c.rewind, c.loopMode, c.loopStart), c.resume)
            << c.position << " " << c.rewind << " " << c.loopMode;
}

// A disc playing title 0 in a loop 10 s to 20 s, with the default minimum.
LoopTick discTick()
{
    LoopTick t;
    t.title = 0;
    t.chapter = 2;
    t.loopMode = true;
    t.haveRange = true;
    t.range.loopStart = 10;
    t.range.loopEnd = 20;
    t.range.duration = 60;
    t.range.title = 0;
    t.range.chapter = 2;
    t.range.minLoopLength = 2;
    t.positionMs = 20500;
    t.durationMs = 60000;
    return t;
}

TEST(LoopDecision, RestartsPastTheEnd)
{
    LoopTick t = discTick();
    LoopDecision d = DecideLoop(t);
    EXPECT_TRUE(d.restart);
    EXPECT_EQ(d.startMs, 10000);

    t.positionMs = 20000; // at the end, not past it
    EXPECT_FALSE(DecideLoop(t).restart);
}

TEST(LoopDecision, ConditionsThatLeavePlaybackAlone)
{
    LoopTick t = discTick();
    t.loopMode = false;
    EXPECT_FALSE(DecideLoop(t).restart);

    t = discTick();
    t.haveRange = false;
    EXPECT_FALSE(DecideLoop(t).restart);

    t = discTick();
    t.chapter = -1; // in a menu
    EXPECT_FALSE(DecideLoop(t).restart);

    t = discTick();
    t.title = 1;
    EXPECT_FALSE(DecideLoop(t).restart);

    t = discTick();
    t.range.loopEnd = 11; // shorter than the minimum length
    t.positionMs = 11500;
    EXPECT_FALSE(DecideLoop(t).restart);

    t = discTick();
    t.range.loopStart = 70; // past the duration
    t.range.loopEnd = 80;
    t.positionMs = 80500;
    EXPECT_FALSE(DecideLoop(t).restart);
}

TEST(LoopDecision, SeekStyleDecidesWhatMustMatch)
{
    LoopTick t = discTick();
    t.chapter = 3; // the loop was taken in chapter 2
    t.seekInChapter = true;
    EXPECT_FALSE(DecideLoop(t).restart);
    t.seekInChapter = false;
    EXPECT_TRUE(DecideLoop(t).restart);
}

TEST(LoopDecision, APendingEditLoopsTheWholeDuration)
{
    LoopTick t = discTick();
    t.range.editPending = true;
    EXPECT_FALSE(DecideLoop(t).restart);
    t.positionMs = 60500;
    t.durationMs = 61000;
    const LoopDecision d = DecideLoop(t);
    EXPECT_TRUE(d.restart);
    EXPECT_EQ(d.startMs, 0);
}

TEST(LoopDecision, AVobFileEndsASecondEarly)
{
    LoopTick t;
    t.vobFile = true; // title and chapter are not looked at
    t.loopMode = true;
    t.haveRange = true;
    t.range.loopStart = 0;
    t.range.loopEnd = 60;
    t.range.duration = 60;
    t.range.minLoopLength = 2;
    t.durationMs = 60000;
    t.positionMs = 59000;
    EXPECT_FALSE(DecideLoop(t).restart);
    t.positionMs = 59100;
    EXPECT_TRUE(DecideLoop(t).restart);
}

// A title's end is never passed: a loop over the whole title restarts a second before it.
TEST(LoopDecision, ADiscTitleEndsASecondEarlyToo)
{
    LoopTick t = discTick();
    t.range.loopStart = 0;
    t.range.loopEnd = 30;
    t.durationMs = 30040;
    t.positionMs = 29000;
    EXPECT_FALSE(DecideLoop(t).restart);
    t.positionMs = 29100;
    const LoopDecision d = DecideLoop(t);
    EXPECT_TRUE(d.restart);
    EXPECT_EQ(d.startMs, 0);

    // An end further from the title's end is reached there.
    t.range.loopEnd = 25;
    t.positionMs = 25000;
    EXPECT_FALSE(DecideLoop(t).restart);
    t.positionMs = 25100;
    EXPECT_TRUE(DecideLoop(t).restart);
}

TEST(LoopDecision, ADiscTitleShorterThanASecondIsReported)
{
    LoopTick t = discTick();
    t.range.loopStart = 0;
    t.range.loopEnd = 0;
    t.range.minLoopLength = 0;
    t.durationMs = 900;
    t.positionMs = 500;
    const LoopDecision d = DecideLoop(t);
    EXPECT_FALSE(d.restart);
    EXPECT_TRUE(d.tooShort);
}

} // namespace
