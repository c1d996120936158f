// The loop window's range arithmetic, free of windows and of the engine: how
// each control moves the A-B points, the one clamp every move ends in, the
// sliders' scale, the time fields and the name proposed for a new loop.
// Times in whole seconds from the start of the title (or chapter).
#pragma once

#include <wx/string.h>

struct LoopSpan {
    int start = 0;
    int end = 0;
};

inline bool operator==(const LoopSpan &a, const LoopSpan &b)
{
    return a.start == b.start && a.end == b.end;
}

// What every move of the range is checked against.
struct LoopLimits {
    int duration = 0;  // of the title or chapter; below 0 counts as 0
    int minLength = 0; // the shortest loop the panel plays
};

// The one clamp: 0 <= start <= end <= duration and end >= start + minLength.
// A title shorter than the minimum has room for no loop: the whole title.
// When the end is too close the end moves, unless it would pass the duration;
// then the start moves back.
LoopSpan ClampLoopSpan(LoopSpan span, const LoopLimits &limits);

// A spin button of the start (isStart) or end row, up or down by `step`
// seconds. Up on the start pushes a too close end along; down on the end
// stops at start + minimum; down on the start leaves the end.
LoopSpan SpinLoopSpan(LoopSpan span, bool isStart, bool up, int step, const LoopLimits &limits);

// A slider dragged to `position` (0 to 1000 of the duration, single
// precision as the toolkit's thumb gives it). The start slider pushes a too
// close end along as the start spin does.
LoopSpan SlideLoopSpan(LoopSpan span, bool isStart, int position, const LoopLimits &limits);

// The range when the engine reports another length for the same title (or chapter), as a
// length read while playback stalls or is refined: the whole title stays the whole title,
// points the user set stay where they are, within the new length.
LoopSpan RelengthLoopSpan(LoopSpan span, int oldDuration, const LoopLimits &limits);

// "Start Pt." at the playing position: the start there, the end at least the
// minimum after it; near the title's end the start goes back instead.
LoopSpan StartPointSpan(LoopSpan span, int positionMs, const LoopLimits &limits);
// "End Pt." at the playing position: the end there, at least the minimum
// after the start; near the title's end the start goes back instead.
LoopSpan EndPointSpan(LoopSpan span, int positionMs, const LoopLimits &limits);

// Spin step of each spin button id: 3600 s for the hours (100, 103), 60 s for
// the minutes (101, 104), 1 s for the seconds (102, 105).
int LoopSpinStep(int spinId);

// The sliders' value (0 to 1000) for a time; -1 when the duration is 0 or
// less, in which case the slider stays where it is.
int LoopSliderValue(int seconds, int duration);

// Hours, minutes and seconds of the time fields.
struct LoopClock {
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};
LoopClock LoopClockOf(int seconds);

// The name "Save as..." proposes for loop number `n` (from 1): "Loop n" in a
// VOB file, "Loop n title t" seeking in the title, else "Loop n title t
// chapter c", title and chapter counted from 1.
wxString DefaultLoopName(int n, bool vobFile, bool seekInChapter, int title, int chapter);
