/*
 * Each control's move first applies its own rule to the span, then ends in ClampLoopSpan, so every
 * result keeps 0 <= start <= end <= duration with at least the minimum between start and end when
 * the title allows it. The helpers read duration and minimum from LoopLimits with negatives
 * counted as 0, and positions in ms become whole seconds. The slider scale, time fields and
 * default names are separate conversions that read no span.
 */
#include "loops/LoopRangeRules.h"

#include <algorithm>
#include <cstdint>

namespace {

int durationOf(const LoopLimits &limits)
{
    return std::max(limits.duration, 0);
}

int minimumOf(const LoopLimits &limits)
{
    // A negative minimum counts as 0, like the duration.
    return std::max(limits.minLength, 0);
}

// The playing second, within the title.
int playingSecond(int positionMs, int duration)
{
    // Integer division drops the milliseconds (61999 ms is second 61); the clamp keeps a position
    // past the end at the duration.
    return std::clamp(positionMs / 1000, 0, duration);
}

} // namespace

LoopSpan ClampLoopSpan(LoopSpan span, const LoopLimits &limits)
{
    const int d = durationOf(limits);
    const int m = minimumOf(limits);
    // Duration 3 with minimum 5 gives {0, 3}, the whole title.
    if (d < m)
        return LoopSpan{0, d};
    span.start = std::clamp(span.start, 0, d);
    span.end = std::clamp(span.end, 0, d);
    // With d 100 and m 10, {95, 98}: 95 > 90, so the span becomes {90, 100}.
    if (span.end - span.start < m) {
        if (span.start <= d - m) {
            span.end = span.start + m;
        } else {
            span.start = d - m;
            span.end = d;
        }
    }
    return span;
}

LoopSpan RelengthLoopSpan(LoopSpan span, int oldDuration, const LoopLimits &limits)
{
    // Only a span covering the whole old length follows the new length, even when it grows; any
    // other span is clamped.
    if (span.start == 0 && span.end == oldDuration)
        return LoopSpan{0, durationOf(limits)};
    return ClampLoopSpan(span, limits);
}

LoopSpan SpinLoopSpan(LoopSpan span, bool isStart, bool up, int step, const LoopLimits &limits)
{
    const int d = durationOf(limits);
    const int m = minimumOf(limits);
    if (isStart && up) {
        // Capping at d - m leaves room for the end to sit m seconds after the start.
        span.start = std::min(span.start + step, d - m);
        if (span.end < span.start + m)
            span.end = span.start + m;
    } else if (isStart) {
        span.start = std::max(span.start - step, 0);
    } else if (up) {
        span.end = std::min(span.end + step, d);
    } else {
        span.end = std::max(span.end - step, span.start + m);
    }
    return ClampLoopSpan(span, limits);
}

LoopSpan SlideLoopSpan(LoopSpan span, bool isStart, int position, const LoopLimits &limits)
{
    const int d = durationOf(limits);
    const int m = minimumOf(limits);
    // Position 500 of duration 3600 gives 0.5 * 3600 = 1800 s; single precision can lose whole
    // seconds on very long durations.
    const int t = static_cast<int>(static_cast<float>(position) * 0.001f * static_cast<float>(d));
    if (!isStart) {
        span.end = std::max(t, span.start + m);
    } else if (t > d - m) {
        span.start = d - m;
        span.end = d;
    } else {
        span.start = t;
        if (span.end < span.start + m)
            span.end = span.start + m;
    }
    return ClampLoopSpan(span, limits);
}

LoopSpan StartPointSpan(LoopSpan span, int positionMs, const LoopLimits &limits)
{
    const int d = durationOf(limits);
    const int m = minimumOf(limits);
    const int p = playingSecond(positionMs, d);
    // With d 100, m 10 and playing second 95 the end would be 105, so the end stops at 100 and the
    // start goes back to 85.
    span.end = std::max(span.end, p + m);
    if (span.end > d) {
        span.end = d;
        span.start = std::max(p - m, 0);
    } else {
        span.start = p;
    }
    return ClampLoopSpan(span, limits);
}

LoopSpan EndPointSpan(LoopSpan span, int positionMs, const LoopLimits &limits)
{
    const int d = durationOf(limits);
    const int m = minimumOf(limits);
    int p = playingSecond(positionMs, d);
    // With start 40 and m 10, playing second 45 moves the end to 50.
    if (p < span.start + m) {
        p = span.start + m;
        if (p > d) {
            p = d;
            span.start = std::max(span.start - m, 0);
        }
    }
    span.end = p;
    return ClampLoopSpan(span, limits);
}

int LoopSpinStep(int spinId)
{
    switch (spinId) {
    case 100:
    case 103:
        // 3600 s for the hour buttons of both rows.
        return 3600;
    case 101:
    case 104:
        return 60;
    default:
        return 1;
    }
}

int LoopSliderValue(int seconds, int duration)
{
    if (duration <= 0)
        return -1;
    // A stored loop may carry a duration near the largest time a file holds:
    // the product does not fit an int.
    const int64_t value = static_cast<int64_t>(seconds) * 1000 / duration;
    return static_cast<int>(std::clamp<int64_t>(value, 0, 1000));
}

LoopClock LoopClockOf(int seconds)
{
    LoopClock clock;
    // 3725 s gives 1 h, 2 min and 5 s.
    clock.hours = seconds / 3600;
    clock.minutes = seconds / 60 - clock.hours * 60;
    clock.seconds = seconds - (seconds / 60) * 60;
    return clock;
}

wxString DefaultLoopName(int n, bool vobFile, bool seekInChapter, int title, int chapter)
{
    if (vobFile)
        return wxString::Format("Loop %d", n);
    if (!seekInChapter)
        return wxString::Format("Loop %d title %d", n, title + 1);
    // Title and chapter are stored from 0 and shown from 1.
    return wxString::Format("Loop %d title %d chapter %d", n, title + 1, chapter + 1);
}
