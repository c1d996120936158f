// Feeds a stretcher an input in the time-stretch component's block size and collects what
// comes out, with the timings, allocation count and latency marks the figures need.
#pragma once

#include <vector>

#include "Audio.h"
#include "Stretcher.h"
#include "TimingMeasure.h"

namespace BlockRunner {

// The component's input frames per block at a time factor: 20 ms of output.
int componentBlockFrames(int rate, double timeFactor);

struct Options {
    double tailSeconds = 0.5; // silence fed after the input, to flush the stretcher
    bool keepOutput = true;
    bool countAllocations = false;   // around each process() call after steadyAfter
    double steadyAfterSeconds = 1.0; // input time before the steady state
};

struct Stream {
    bool ok = false;
    Audio out;                             // when kept
    std::vector<Measure::BlockMark> marks; // after every block
    std::vector<double> blockSeconds;      // wall time of every process() call
    double cpuSeconds = 0;                 // process CPU time of the whole loop
    long long outFrames = 0;
    long allocations = -1; // in the steady state; -1 when not counted
};

// setup.blockFrames is the block size used. Makes the stretcher start() first.
Stream run(Stretcher &s, const Audio &in, const StretchSetup &setup, const Options &options);

} // namespace BlockRunner
