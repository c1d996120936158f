// Seven-band equaliser in the time domain for the pass-through engine: seven band-pass
// sections in parallel on one channel, each weighted by its band gain. With every gain 1
// it is not a pass-through (it is the sum of the seven band-passes). Keeps its filter
// states across blocks until Reset. Used on the audio thread only.
#pragma once

class IirEq {
public:
    IirEq();

    // band 0 .. 6, linear gain.
    void SetGain(int band, float gain);
    void Reset();
    // Filters byteCount / 4 float samples of one channel in place. The coefficient table
    // follows the rate: up to 11025 Hz, up to 22050 Hz, or above.
    void Process(int rate, float *buf, int byteCount);

private:
    float state[7][2]; // per band s0 (newest), s1
    float gain[7];
};
