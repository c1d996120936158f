// The control panel's arithmetic, free of windows and of the engine: the speed
// ramp, the slider mappings and labels, the pause and seek positions, and the
// A-B loop decision. Times in milliseconds unless named otherwise.
#pragma once

#include <string>

#include "panel/LoopRangeSource.h"

// Limits of the speed ramp (time-stretch factors).
constexpr double kRampMaxFactor = 4.0;
constexpr double kRampMinFactor = 0.5;

// One 100 ms step of the speed ramp: 2 % of the current factor, at most 0.1,
// towards the target and never past it. Equal factors stay as they are.
double SpeedRampStep(double current, double target);

// Audio-offset slider (-1000 to 1000): the controller's offset, -p / 2, and
// the label's value, p / 2.
int AudioOffsetFromSlider(int position);
int AudioOffsetLabelValue(int position);
// The slider position of a stored offset, rounded to the nearest step.
int AudioOffsetSliderFromOffset(int offsetMs);

// Pitch slider (0 to 400, +2 semitones at the top): detents at 100, 200 and
// 300 catch four steps either side.
double PitchFromSlider(int position);
// The slider position of a stored pitch, rounded to the nearest step.
int PitchSliderFromSemitones(double semitones);

// Volume slider (0 to 100, full volume at the top).
double VolumeFromSlider(int position);
// The engine's volume 0..100 for a level and the curve's exponent.
int EngineVolume(double level, double exponent);
// The slider position of a stored level, rounded to the nearest step.
int VolumeSliderFromLevel(double level);

std::string AudioOffsetLabelText(int ms);
std::string SpeedLabelText(double factor);
std::string PitchLabelText(double semitones);
std::string PositionLabelText(int seconds);
std::string VolumeLabelText(double level, double exponent);

// Position slider (0 to 1000) for a playing position; the duration must be
// above 0. Both answers stay within the slider's range.
int PositionSliderValue(int positionMs, int durationMs);
// The slider value showing a resume position; a duration of 0 counts as 1.
int ResumeSliderValue(int resumeMs, int durationMs);
// Where a finished drag of the position slider seeks while playing. The
// duration is 0 when the engine does not know it; never below 0.
int DragSeekTarget(int sliderPosition, int durationMs);
// The steps of one press of Left or Right held down: each auto-repeat steps
// the position slider by one (a thousandth of the duration), and the release
// seeks once. The seek goes from where playback stood at the first step by
// the steps taken, so the playback that ran on while the key was held does
// not move it, nor does a slider the timer set up to a tick earlier.
class ArrowStepSeek {
public:
    // One step; `positionMs` is where playback stands now (-1 when it is not
    // known), of which only the first step of a press counts.
    void Step(bool forward, int positionMs);
    // A step was taken since the last Reset.
    bool Pending() const
    {
        return m_pending;
    }
    // The first step knew where playback stood.
    bool HasOrigin() const
    {
        return m_pending && m_originMs >= 0;
    }
    int Steps() const
    {
        return m_steps;
    }
    // The seek at the release: the origin moved by the steps, then kept
    // within the title as a finished drag's target is (DragSeekTarget).
    int Target(int durationMs) const;
    void Reset();

private:
    bool m_pending = false;
    int m_originMs = -1;
    int m_steps = 0; // forward positive
};

// Where Play starts after the slider is moved while stopped: within the last
// duration, at most a second before its end, never below 0.
int StoppedResumePosition(int sliderPosition, int durationMs);
// Where Play goes on after a pause at `positionMs`: `rewindMs` earlier, not
// before the loop start in loop mode, not below 0.
int PauseResumePosition(int positionMs, int rewindMs, bool loopMode, int loopStartMs);

// What one timer tick sees of the engine and of the loop window.
struct LoopTick {
    int title = -1;   // from 0; -1 outside a title
    int chapter = -1; // from 0; -1 outside a title
    bool vobFile = false;
    bool loopMode = false;
    bool seekInChapter = false;
    bool haveRange = false; // a loop window is attached
    LoopRange range;
    int positionMs = 0;
    int durationMs = 0;
};

struct LoopDecision {
    bool restart = false;
    int startMs = 0;
    // A disc title shorter than a second: the tick says so and does nothing.
    bool tooShort = false;
};

// Whether playback has run past the loop end and must restart at its start. An end within
// the title's last second counts a second early, in a VOB file as on a disc.
LoopDecision DecideLoop(const LoopTick &tick);
