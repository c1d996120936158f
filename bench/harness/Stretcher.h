// A streaming time-stretcher as the benchmark drives it: 16-bit interleaved blocks in, as
// the time-stretch component hands them over, 16-bit interleaved frames out. Each adapter
// does its own sample conversion, as a host of that library would.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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

    // A library that works in float is fed float frames converted before the timed loop, and
    // its float output is rounded to 16 bits after it: the host's conversions are not the
    // library's cost. Ours takes the component's 16-bit frames as they come.
    virtual bool takesFloat() const
    {
        return false;
    }
    virtual int processFloat(const float *in, int frames, const float **out)
    {
        (void)in;
        (void)frames;
        *out = nullptr;
        return -1;
    }

protected:
    // process() of a library that works in float: the block converted into floatIn, then
    // processFloat, its output rounded into sixteenOut (both sized by start()).
    int processThroughFloat(int channels, const int16_t *in, int frames,
                            std::vector<float> &floatIn, std::vector<int16_t> &sixteenOut,
                            const int16_t **out);
};
