/*
 * Plain functions map slider positions to the media controller's values and back in inverse pairs,
 * format the labels, and compute seek and resume positions. ArrowStepSeek carries state across one
 * key press: Step on each repeat, Target at the release, then Reset. DecideLoop judges one
 * LoopTick and keeps nothing between ticks.
 */
#include "panel/ControlPanelRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

// From 1.0 towards 2.0 the step is 0.02, giving 1.02; the result also stays within kRampMinFactor
// and kRampMaxFactor.
double SpeedRampStep(double current, double target)
{
    const double step = std::min(0.02 * current, 0.1);
    if (target > current)
        return std::min({current + step, target, kRampMaxFactor});
    if (target < current)
        return std::max({current - step, target, kRampMinFactor});
    return current;
}

int AudioOffsetFromSlider(int position)
{
    // Equals -p / 2 across the slider's range: position 200 gives 400 - 500 = -100.
    const double a = std::abs(position - 1000) * 0.5;
    return static_cast<int>(a - 500.0);
}

int AudioOffsetLabelValue(int position)
{
    const double a = std::abs(position - 1000) * 0.5;
    return static_cast<int>(500.0 - a);
}

// Inverse of AudioOffsetFromSlider: -100 gives 1000 - 800 = 200.
int AudioOffsetSliderFromOffset(int offsetMs)
{
    return 1000 - static_cast<int>(std::rint((offsetMs + 500) * 2000 * 0.001));
}

double PitchFromSlider(int position)
{
    // Positions 96 to 104 snap to 100, that is 1.0 semitone; 0 gives +2 and 400 gives -2.
    for (int detent : {100, 200, 300})
        if (position >= detent - 4 && position <= detent + 4)
            position = detent;
    return 2.0 - 0.01 * position;
}

int PitchSliderFromSemitones(double semitones)
{
    return static_cast<int>(std::rint((semitones - 2.0) * -100.0));
}

double VolumeFromSlider(int position)
{
    // Position 0 gives 1.0 and 100 gives 0; VolumeSliderFromLevel(0.25) = 75 reads back as 0.25.
    return std::abs(position - 100) * 0.01;
}

int EngineVolume(double level, double exponent)
{
    return static_cast<int>(std::pow(level, exponent) * 100.0);
}

int VolumeSliderFromLevel(double level)
{
    return std::abs(-100 - static_cast<int>(std::rint(-100.0 * level)));
}

std::string AudioOffsetLabelText(int ms)
{
    if (ms >= -1 && ms <= 1)
        ms = 0;
    char text[32];
    std::snprintf(text, sizeof text, "%d ms", ms);
    return text;
}

std::string SpeedLabelText(double factor)
{
    char text[32];
    const float percent = static_cast<float>(100.0 / factor);
    std::snprintf(text, sizeof text, "%.2f %%", static_cast<double>(percent));
    return text;
}

std::string PitchLabelText(double semitones)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", semitones);
    return text;
}

std::string PositionLabelText(int seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%01d:%02d:%02d", seconds / 3600, (seconds / 60) % 60,
                  seconds % 60);
    return text;
}

std::string VolumeLabelText(double level, double exponent)
{
    const float x = static_cast<float>(std::pow(level, exponent));
    // A silent level gets a fixed -400 instead of the logarithm of zero, and anything under -96 dB
    // reads Off; level 0.5 with exponent 1 gives -6.02 dB.
    const float db = x <= 1e-20f ? -400.0f : 20.0f * std::log10(x);
    if (db < -96.0f)
        return "Off";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f dB", static_cast<double>(db));
    return text;
}

namespace {

// The position slider's value of a fraction x 1000, within its range: a
// position measured against an unknown duration (counted as 1 ms) would not
// fit an int.
int positionSliderOf(float permille)
{
    // The negated test also sends a NaN quotient to 0.
    if (!(permille > 0.0f))
        return 0;
    return permille < 1000.0f ? static_cast<int>(permille) : 1000;
}

} // namespace

int PositionSliderValue(int positionMs, int durationMs)
{
    return positionSliderOf(static_cast<float>(positionMs) / static_cast<float>(durationMs) *
                            1000.0f);
}

int ResumeSliderValue(int resumeMs, int durationMs)
{
    const int d = durationMs != 0 ? durationMs : 1;
    return positionSliderOf(static_cast<float>(resumeMs) / static_cast<float>(d) * 1000.0f);
}

int DragSeekTarget(int sliderPosition, int durationMs)
{
    const float f = static_cast<float>(sliderPosition) * 0.001f;
    const int target = static_cast<int>(static_cast<float>(durationMs) * f);
    // Slider 500 of 60000 ms seeks to 30000; slider 1000 reaches the end and backs off to 59000; a
    // duration of 0 gives -1000, raised to 0.
    const int seek = target < durationMs ? target : durationMs - 1000;
    return std::max(seek, 0);
}

void ArrowStepSeek::Step(bool forward, int positionMs)
{
    if (!m_pending) {
        m_pending = true;
        m_originMs = positionMs;
        m_steps = 0;
    }
    m_steps += forward ? 1 : -1;
}

int ArrowStepSeek::Target(int durationMs) const
{
    // 64-bit so steps times duration cannot overflow; 3 steps of a 600000 ms title move 1800 ms,
    // and an unknown origin of -1 counts as 0.
    const long long moved = static_cast<long long>(m_steps) * durationMs / 1000;
    const long long target = std::max(m_originMs, 0) + moved;
    const long long seek = target < durationMs ? target : durationMs - 1000LL;
    return static_cast<int>(std::max(seek, 0LL));
}

void ArrowStepSeek::Reset()
{
    *this = ArrowStepSeek();
}

int StoppedResumePosition(int sliderPosition, int durationMs)
{
    const float f = static_cast<float>(sliderPosition) * 0.001f;
    int resume = static_cast<int>(static_cast<float>(durationMs) * f);
    if (resume >= durationMs)
        resume = durationMs - 1000;
    return std::max(resume, 0);
}

int PauseResumePosition(int positionMs, int rewindMs, bool loopMode, int loopStartMs)
{
    // Position 30000, rewind 2000 and loop start 29000 give 28000, raised to 29000; a rewind of 0
    // or less returns the position untouched.
    int resume = positionMs;
    if (rewindMs > 0) {
        resume -= rewindMs;
        if (loopMode && resume < loopStartMs)
            resume = loopStartMs;
        if (resume < 0)
            resume = 0;
    }
    return resume;
}

LoopDecision DecideLoop(const LoopTick &t)
{
    LoopDecision none;
    if ((t.title == -1 || t.chapter == -1) && !t.vobFile)
        return none;
    if (!t.loopMode || !t.haveRange)
        return none;
    const LoopRange &r = t.range;
    // In chapter mode title and chapter must both match the range's, otherwise the title alone; a
    // VOB file skips the match.
    const bool match =
        t.seekInChapter ? t.title == r.title && t.chapter == r.chapter : t.title == r.title;
    if (!match && !t.vobFile)
        return none;

    const int start = LoopStartSeconds(r) * 1000;
    int end = (r.editPending ? r.duration : r.loopEnd) * 1000;
    const int minimum = r.minLoopLength * 1000;
    // Playback never passes the end of a title: an end within its last second is reached
    // a second early, while the engine still plays the title (on a disc, before it leaves
    // for a menu or the next title).
    if (end > t.durationMs - 1000 && (t.vobFile || t.durationMs >= 1000))
        end -= 1000;
    // Start 10 s, end 60 s and a 60500 ms title make the end 59000, so position 59100 restarts at
    // 10000; a loop shorter than the minimum length never restarts.
    if (t.positionMs <= end || end < start + minimum)
        return none;
    if (!t.vobFile && t.durationMs < 1000) {
        none.tooShort = true;
        return none;
    }
    if (start < 0 || start >= t.durationMs)
        return none;
    LoopDecision restart;
    restart.restart = true;
    restart.startMs = start;
    return restart;
}
