// The loop window's range arithmetic: every control's move of the A-B points
// ends inside the title with at least the minimum length, the sliders' scale,
// the time fields and the proposed names.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "loops/LoopRangeRules.h"

// Google Test picks up this PrintTo overload, so a failed comparison of two spans prints them as
// start..end instead of as raw bytes.
void PrintTo(const LoopSpan &span, std::ostream *out)
{
    *out << span.start << ".." << span.end;
}

namespace {

// Each value names one of the range functions under test; Clamp takes no control input and only
// fits a stored span to the limits.
enum class Move { SpinUp, SpinDown, Slide, StartPoint, EndPoint, Clamp };

// One table row: the span before the move, the title's limits (duration and minimum length in
// seconds, written as {600, 2}), and the span expected after.
struct RangeCase {
    const char *what;
    Move move;
    bool isStart; // start row / slider (spins and sliders)
    int amount;   // spin step, slider position or playing position in ms
    LoopSpan before;
    LoopLimits limits;
    LoopSpan after;
};

// For StartPoint and EndPoint, isStart is ignored because the function itself fixes which point
// moves; Clamp, and any value the switch does not name, falls through to ClampLoopSpan.
LoopSpan apply(const RangeCase &c)
{
    switch (c.move) {
    case Move::SpinUp:
        return SpinLoopSpan(c.before, c.isStart, true, c.amount, c.limits);
    case Move::SpinDown:
        return SpinLoopSpan(c.before, c.isStart, false, c.amount, c.limits);
    case Move::Slide:
        return SlideLoopSpan(c.before, c.isStart, c.amount, c.limits);
    case Move::StartPoint:
        return StartPointSpan(c.before, c.amount, c.limits);
    case Move::EndPoint:
        return EndPointSpan(c.before, c.amount, c.limits);
    case Move::Clamp:
        break;
    }
    return ClampLoopSpan(c.before, c.limits);
}

// Slider positions run from 0 to 1000 over the duration. For "end slider", 500 of 1000 on 600 s
// gives 300. For "start slider past the end", 800 gives 480, past the end of 200, so the end is
// pushed to 480 + 2 = 482. For "1 s below the end", 665 gives 399, only 1 s under 400, so the end
// moves to 401. Playing positions are in ms and are truncated: 100500 becomes 100.
const RangeCase kRangeCases[] = {
    // A 600 s title with the 2 s minimum of open media.
    {"start second up pushes the end", Move::SpinUp, true, 1, {597, 599}, {600, 2}, {598, 600}},
    {"start second up at its limit", Move::SpinUp, true, 1, {598, 600}, {600, 2}, {598, 600}},
    {"start hour up stops at duration - minimum",
     Move::SpinUp,
     true,
     3600,
     {10, 20},
     {600, 2},
     {598, 600}},
    {"start minute up leaves a far end", Move::SpinUp, true, 60, {10, 500}, {600, 2}, {70, 500}},
    {"end minute up stops at the duration",
     Move::SpinUp,
     false,
     60,
     {10, 570},
     {600, 2},
     {10, 600}},
    {"start down stops at 0 and leaves the end",
     Move::SpinDown,
     true,
     60,
     {30, 40},
     {600, 2},
     {0, 40}},
    {"end down stops at start + minimum",
     Move::SpinDown,
     false,
     60,
     {100, 130},
     {600, 2},
     {100, 102}},
    {"end slider below the start", Move::Slide, false, 100, {300, 400}, {600, 2}, {300, 302}},
    {"end slider", Move::Slide, false, 500, {10, 400}, {600, 2}, {10, 300}},
    {"start slider past the end pushes it",
     Move::Slide,
     true,
     800,
     {100, 200},
     {600, 2},
     {480, 482}},
    {"start slider beyond duration - minimum",
     Move::Slide,
     true,
     999,
     {100, 200},
     {600, 2},
     {598, 600}},
    {"start slider 1 s below the end pushes it",
     Move::Slide,
     true,
     665,
     {100, 400},
     {600, 2},
     {399, 401}},
    {"Start Pt. near the end", Move::StartPoint, true, 599000, {0, 600}, {600, 2}, {597, 600}},
    {"Start Pt. keeps a later end", Move::StartPoint, true, 100500, {0, 400}, {600, 2}, {100, 400}},
    {"Start Pt. past the duration", Move::StartPoint, true, 700000, {0, 600}, {600, 2}, {598, 600}},
    {"End Pt.", Move::EndPoint, false, 300999, {100, 600}, {600, 2}, {100, 300}},
    {"End Pt. before start + minimum",
     Move::EndPoint,
     false,
     50000,
     {100, 600},
     {600, 2},
     {100, 102}},
    {"End Pt. too close to the title's end",
     Move::EndPoint,
     false,
     599000,
     {599, 600},
     {600, 2},
     {597, 600}},
    {"End Pt. past the duration", Move::EndPoint, false, 900000, {100, 200}, {600, 2}, {100, 600}},
    // The 10 s minimum before the first tick, on titles shorter than it.
    {"start up in a title of 0 s", Move::SpinUp, true, 1, {0, 36000}, {0, 10}, {0, 0}},
    {"start up in a title of 1 s", Move::SpinUp, true, 3600, {0, 1}, {1, 10}, {0, 1}},
    {"end down in a title of 3 s", Move::SpinDown, false, 1, {0, 3}, {3, 10}, {0, 3}},
    {"start slider in a title of 3 s", Move::Slide, true, 1000, {0, 3}, {3, 10}, {0, 3}},
    {"Start Pt. in a title of 3 s", Move::StartPoint, true, 2000, {0, 3}, {3, 10}, {0, 3}},
    {"End Pt. in a title of 1 s", Move::EndPoint, false, 500, {0, 1}, {1, 10}, {0, 1}},
    // Stored loops taken as they are read.
    {"a record with end < start", Move::Clamp, true, 0, {300, 100}, {600, 2}, {300, 302}},
    {"a record beyond its title", Move::Clamp, true, 0, {700, 900}, {600, 2}, {598, 600}},
    {"a record with a negative start", Move::Clamp, true, 0, {-5, 50}, {600, 2}, {0, 50}},
    {"the largest stored times",
     Move::Clamp,
     true,
     0,
     {2147483, 2147483},
     {2147483, 2},
     {2147481, 2147483}},
    {"a negative duration", Move::Clamp, true, 0, {10, 20}, {-1, 2}, {0, 0}},
};

// Besides the exact expected span, every row must also keep the general rule checked below.
TEST(LoopRange, EveryMoveEndsInsideTheTitle)
{
    for (const RangeCase &c : kRangeCases) {
        SCOPED_TRACE(c.what);
        const LoopSpan got = apply(c);
        EXPECT_EQ(got.start, c.after.start);
        EXPECT_EQ(got.end, c.after.end);
        // The one rule every answer keeps.
        const int d = std::max(c.limits.duration, 0);
        EXPECT_LE(0, got.start);
        EXPECT_LE(got.start, got.end);
        EXPECT_LE(got.end, d);
        // A title shorter than the minimum cannot hold a span of that length, so the whole title,
        // {0, duration}, is the only answer allowed.
        if (d >= c.limits.minLength)
            EXPECT_GE(got.end - got.start, c.limits.minLength);
        else
            EXPECT_EQ(got, (LoopSpan{0, d}));
    }
}

// A span that covered the whole old length, {0, 600}, grows to the whole new length, 610. Any
// other span is kept as the user set it, unless it no longer fits inside the new length.
TEST(LoopRange, ANewLengthKeepsTheUsersPointsAndTheWholeTitleWhole)
{
    const LoopLimits limits{610, 2};
    EXPECT_EQ(RelengthLoopSpan(LoopSpan{0, 600}, 600, limits), (LoopSpan{0, 610}));
    EXPECT_EQ(RelengthLoopSpan(LoopSpan{100, 130}, 600, limits), (LoopSpan{100, 130}));
    EXPECT_EQ(RelengthLoopSpan(LoopSpan{0, 130}, 600, limits), (LoopSpan{0, 130}));
    // Shorter: within the new length.
    EXPECT_EQ(RelengthLoopSpan(LoopSpan{100, 130}, 600, LoopLimits{120, 2}), (LoopSpan{100, 120}));
}

TEST(LoopRange, SliderTimesAreTruncated)
{
    // 333 / 1000 of 7 201 s is 2397.93 s.
    EXPECT_EQ(SlideLoopSpan({0, 7201}, true, 333, {7201, 2}).start, 2397);
    // Position 1000 maps to the whole duration exactly, so the end lands on 7201 and not one
    // second short of it.
    EXPECT_EQ(SlideLoopSpan({0, 100}, false, 1000, {7201, 2}).end, 7201);
}

TEST(LoopRange, SpinSteps)
{
    // As the table shows, steps cycle by argument: 100 and 103 give an hour (3600 s), 101 and 104
    // a minute, 102 and 105 a second.
    const int steps[][2] = {{100, 3600}, {101, 60}, {102, 1}, {103, 3600}, {104, 60}, {105, 1}};
    for (const auto &s : steps)
        EXPECT_EQ(LoopSpinStep(s[0]), s[1]) << s[0];
}

// Values are seconds × 1000 / duration, truncated: 599 of 600 is 998.33, which gives 998. A
// duration of zero or less gives -1.
TEST(LoopRange, SliderValues)
{
    struct Case {
        int seconds, duration, value;
    };
    const Case cases[] = {
        {0, 600, 0},
        {300, 600, 500},
        {600, 600, 1000},
        {599, 600, 998},
        {5, 0, -1},
        {5, -3, -1},
        {36000, 36000, 1000},
        // The product overflows an int.
        {2147483, 2147483, 1000},
        {1073741, 2147483, 499},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoopSliderValue(c.seconds, c.duration), c.value)
            << c.seconds << " of " << c.duration;
}

TEST(LoopRange, TimeFields)
{
    struct Case {
        int seconds, h, m, s;
    };
    // Hours do not wrap at a day: 36000 s gives 10 h. And 3661 s is 3600 + 60 + 1, which gives
    // 1:1:1.
    const Case cases[] = {
        {0, 0, 0, 0}, {36000, 10, 0, 0}, {3599, 0, 59, 59}, {3661, 1, 1, 1}, {7322, 2, 2, 2}};
    for (const Case &c : cases) {
        const LoopClock clock = LoopClockOf(c.seconds);
        EXPECT_EQ(clock.hours, c.h) << c.seconds;
        EXPECT_EQ(clock.minutes, c.m) << c.seconds;
        EXPECT_EQ(clock.seconds, c.s) << c.seconds;
    }
}

// Title and chapter are passed from 0 and named from 1 (1 is "title 2", 4 is "chapter 5"). With
// the second argument true, the name is only the number.
TEST(LoopRange, ProposedNames)
{
    EXPECT_EQ(DefaultLoopName(1, true, true, 4, 7), "Loop 1");
    EXPECT_EQ(DefaultLoopName(4, false, false, 1, 4), "Loop 4 title 2");
    EXPECT_EQ(DefaultLoopName(4, false, true, 1, 4), "Loop 4 title 2 chapter 5");
}

} // namespace
