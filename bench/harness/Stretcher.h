// A streaming time-stretcher as the benchmark drives it: 16-bit interleaved blocks in, as
// the time-stretch component hands them over, 16-bit interleaved frames out. Each adapter
// does its own sample conversion, as a host of that library would.
#pragma once

#include <cstdint>
#include <string>

struct StretchSetup {
    int rate = 48000;
    int channels = 2;
    double timeFactor = 1.0; // output duration / input duration
    double semitones = 0.0;
    int blockFrames = 960; // the largest block process() will get
};

class Stretcher {
public:
    virtual ~Stretcher() = default;

    // Makes the stretcher ready for a stream; may allocate. False: this setup cannot run.
    virtual bool start(const StretchSetup &setup) = 0;
    // One block in; *out points at the frames out (owned by the stretcher, valid until the
    // next call). Runs in the measured loop: allocating here counts against it.
    virtual int process(const int16_t *in, int frames, const int16_t **out) = 0;
    // The latency the stretcher reports, in input frames; NaN when it reports none.
    virtual double reportedLatency() = 0;
};
