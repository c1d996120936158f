// What the control panel needs of the loop window: the A-B range it enforces
// every tick, a refresh from the engine, and showing or hiding the window.
// The loop window implements it; until one is attached the panel has no loop
// range and enforces nothing.
#pragma once

// The loop window's range as the panel reads it each tick. Times in whole
// seconds from the start of the title (or chapter); title and chapter from 0,
// -1 for none.
struct LoopRange {
    int loopStart = 0;
    int loopEnd = 36000;
    int duration = 36000;
    int title = -1;
    int chapter = -1;
    int minLoopLength = 10;
    bool editPending = false; // a start or end point taken but not applied
};

// The loop start the panel plays from: 0 while an edit is pending.
inline int LoopStartSeconds(const LoopRange &range)
{
    return range.editPending ? 0 : range.loopStart;
}

class LoopRangeSource {
public:
    virtual ~LoopRangeSource() = default;
    virtual LoopRange GetLoopRange() const = 0;
    // Re-reads title, chapter and duration and shows the whole title as the range.
    virtual void RefreshFromEngine(bool keepSelection) = 0;
    virtual void ShowLoopWindow(bool show) = 0;
};
