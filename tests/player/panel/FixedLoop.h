// A loop window for the panel tests: it holds a fixed range, counts its
// refreshes and remembers whether it was last shown or hidden.
#pragma once

#include "panel/LoopRangeSource.h"

class FixedLoop : public LoopRangeSource {
public:
    LoopRange GetLoopRange() const override
    {
        return range;
    }
    void RefreshFromEngine(bool) override
    {
        ++refreshes;
    }
    void ShowLoopWindow(bool show) override
    {
        shown = show;
    }
    LoopRange range;
    int refreshes = 0;
    bool shown = false;
};
