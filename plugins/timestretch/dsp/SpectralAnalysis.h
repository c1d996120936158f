// Spectral routines of the phase vocoders: phase wrap, band split, polar conversion, peak
// and region picking, peak frequencies and phase propagation, phase locking, band clear,
// linear resampling and the half swap. Stateless; called once per frame on the audio thread.
//
// Spectra are in the CCS layout of RealFft (bin k at spectrum[2k], spectrum[2k + 1]); magnitude and
// phase arrays are indexed by bin; phases in radians, frequencies in Hz, sizes in samples.
// Peak lists: entries 0 .. count - 1 are peak bins in ascending order, entry count holds the
// top of the range. Region lists: entry 0 is the bottom of the range, entry i + 1 the
// boundary between peaks i and i + 1, entry count the top; peak i owns regions[i] up to,
// not including, regions[i + 1].
#pragma once

// Wraps x into -pi .. pi by whole turns. Inline: the engines call it per bin.
inline double WrapPhase(double x)
{
    long long t = static_cast<long long>(x * 0.3183098861837907);
    if (t == 0)
        return x;
    if (t & 1)
        t += t > 0 ? 1 : -1;
    return x - static_cast<double>(t) * 3.141592653589793;
}

struct BinLimits {
    int lo;
    int hi;
};

// Bin range of band b of a bandCount-band split (2, 3 or 4) for an FFT of size n. Adjacent
// bands share their edge bin. With pitchRatio > 1 the top is capped below
// Nyquist / pitchRatio, so that nothing folds over in the later resampling.
BinLimits BandBinLimits(int bandCount, int b, float rate, int n, float pitchRatio);

// Magnitude and phase of bins lo .. hi (inclusive).
void RectToPolarInBand(int lo, int hi, const float *spectrum, float *magnitude, float *phase);
// The same for bins 0 .. N/2.
void RectToPolar(const float *spectrum, float *magnitude, float *phase, int n);

// Sets bins lo .. hi - 1 from magnitude and phase and clears every other bin up to N/2.
void PolarToRectInBand(int lo, int hi, float *spectrum, const float *magnitude, const float *phase,
                       int n);
// Sets bins 0 .. N/2 and clears the rest of spectrum, which must hold 2N floats.
void PolarToRect(float *spectrum, const float *magnitude, const float *phase, int n);

// Local maxima over five bins between lo and hi - 1 (the top bin is never a peak); reads
// magnitude up to hi + 1. peaks needs room for (hi - lo) / 3 + 3 entries. Answers the count.
int FindPeaksInBand(int lo, int hi, const float *magnitude, int *peaks);
// Peaks over bins 0 .. N/2; bin 1 can stand twice and N/2 closes the list as a counted peak.
// Reads magnitude up to N/2 + 2.
int FindPeaks(int n, const float *magnitude, int *peaks);

// Region boundaries: the quietest bin between neighbouring peaks, else their midpoint.
void FindRegionsInBand(int lo, int hi, const int *peaks, int *regions, const float *magnitude,
                       int count);
void FindRegions(int n, const int *peaks, int *regions, const float *magnitude, int count);

// Instantaneous frequency of each peak from the phase advance over the analysis hop ha;
// then copies phase[0 .. N/2 - 1] into prevPhase.
void PeakFrequencies(const float *phase, float *freq, const int *peaks, int count, int n, int ha,
                     float *prevPhase, float rate);

// Advances the output phase of each peak by its frequency over the synthesis hop hs.
void AdvancePhasesAtPeaks(const float *freq, const int *peaks, int count, int n, int hs,
                          float *synthPhase, float rate);

// Every bin of a peak's region takes the peak's output phase plus factor times its analysis
// phase offset to the peak (factor 1: identity phase locking).
void LockPhases(float *synthPhase, const float *anaPhase, const int *peaks, const int *regions,
                int count, double factor);

// When ratio is not 0: clears bins trunc((N/2) / ratio) .. N/2 - 1.
void ClearAboveBin(float ratio, float *magnitude, int n);

// Linear interpolation of nIn samples onto nOut, with no state between calls; positions at or
// beyond the end read the last sample.
void ResampleLinear(const float *src, float *dst, int nIn, int nOut);

// Swaps the two halves of buf (N samples); scratch holds N/2 floats.
void FftShift(float *buf, int n, float *scratch);
