// The phase-vocoder kit over the Rubber Band library (3.x, finer engine, real-time mode, no
// threads of its own).
//
// From the argument vector it reads the channel count, the rate and the initial
// transposition; it refuses channel counts other than 1 or 2 and rates outside 8 .. 192 kHz.
// The window, FFT size, oversampling, preset and the other words have no counterpart: the
// library picks its own. It has its own FFT and no spectral hook, so it never calls back into
// the engine. It prints nothing.
//
// Output lines up with input: before the first input the library's preferred start pad of
// silence goes in (by then stretch and transposition are set), and the start delay is dropped
// from the output. Latency is counted, not asked for: input frames fed less the input time of
// the frames fetched, each fetched frame standing for 1 / stretch input frames at the stretch
// in force when it is fetched.
//
// Creating an instance allocates; so do transposition changes (inside the library, now and
// then). Feeding, fetching and stretch changes allocate nothing.
#pragma once

#include "engines/SvpKit.h"

class RubberBandKit : public SvpKit {
public:
    static constexpr int kMinRate = 8000;
    static constexpr int kMaxRate = 192000;

    void SvpSetStretch(SvpInstance *kit, double stretch) override;
    void SvpSetTransposition(SvpInstance *kit, double cents) override;
    int SvpFeed(SvpInstance *kit, const float *frames, int count) override;
    int SvpFetch(SvpInstance *kit, float *out, int count) override;
    int SvpFlush(SvpInstance *kit) override;
    int SvpLatency(SvpInstance *kit) override;
    void SvpDestroy(SvpInstance *kit) override;

protected:
    SvpInstance *createInstance(const SvpArgs &args, int blockFrames, int leadInFrames,
                                PvocBase *context) override;
};
