// The phase-vocoder kit that PvocTransPre drives: eight operations on an instance that takes
// interleaved float frames, stretches them in time and transposes them, and hands the result
// back. The engine talks to the kit only through this interface; RubberBandKit is the one
// implementation, tests use a recording fake.
//
// SvpCreate turns its arguments into the kit's 23-word argument vector (SvpArgs) and hands
// that to the implementation, which reads what it understands from it. An instance belongs to
// the kit that made it; every call runs on the audio thread of the engine that owns both.
#pragma once

#include <cstdint>

class PvocBase;

// An instance of the kit, opaque to the engine; each implementation derives its own.
struct SvpInstance {
    virtual ~SvpInstance() = default;
};

// The argument vector, one printed word each.
struct SvpArgs {
    static constexpr int kWords = 23;
    static constexpr int kWordChars = 32;
    char words[kWords][kWordChars];

    const char *operator[](int i) const
    {
        return words[i];
    }
};

class SvpKit {
public:
    // Word positions an implementation reads.
    static constexpr int kWordChannels = 14;
    static constexpr int kWordOversampling = 16;
    static constexpr int kWordTransposition = 20;
    static constexpr int kWordRate = 21;

    virtual ~SvpKit() = default;

    // Null when the kit refuses the arguments or memory runs out. leadIn set: the instance
    // starts with a lead-in of 10 frames. context is the engine the kit may call back.
    SvpInstance *SvpCreate(int channels, int windowLength, int fftSize, int sampleRate, double a,
                           double b, double oversampling, int preset, int blockFrames,
                           uint8_t stereoHint, uint8_t leadIn, PvocBase *context);
    // Output duration over input duration for what is fed from now on.
    virtual void SvpSetStretch(SvpInstance *kit, double stretch) = 0;
    virtual void SvpSetTransposition(SvpInstance *kit, double cents) = 0;
    // Takes all `frames` interleaved frames; answers the output frames now ready.
    virtual int SvpFeed(SvpInstance *kit, const float *frames, int count) = 0;
    // Copies up to count ready frames, interleaved, into out; answers how many.
    virtual int SvpFetch(SvpInstance *kit, float *out, int count) = 0;
    // Ends the input and processes what is pending; answers the frames ready. The instance
    // takes no input after it.
    virtual int SvpFlush(SvpInstance *kit) = 0;
    // Input frames taken that have not yet come out as fetched frames.
    virtual int SvpLatency(SvpInstance *kit) = 0;
    // Releases the instance; null is allowed.
    virtual void SvpDestroy(SvpInstance *kit) = 0;

    // The 23 words for SvpCreate's arguments.
    static SvpArgs MakeArgs(int channels, int windowLength, int fftSize, int sampleRate, double a,
                            double b, double oversampling, int preset, uint8_t stereoHint);

protected:
    virtual SvpInstance *createInstance(const SvpArgs &args, int blockFrames, int leadInFrames,
                                        PvocBase *context) = 0;
};
