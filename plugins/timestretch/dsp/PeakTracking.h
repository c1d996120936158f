// Phase propagation at spectral peaks for a phase vocoder that follows partials from hop to
// hop: bin frequencies from the phase advance, pairing of this hop's peaks with the last
// hop's, the frequency at each peak from that pairing, and the output phase of each peak
// advanced over one synthesis hop. Stateless; the caller owns every array and calls them once
// per analysis frame, in this order (the middle two only when the stretch is not exactly 1),
// then LockPhases.
//
// Spectra are indexed by bin 0 .. N/2; phases in radians, frequencies in Hz, hops in samples.
// Peak lists come from FindPeaks or FindPeaksInBand: entries 0 .. count - 1 are the peaks,
// entry count the top of the band, and every function here walks positions 0 .. count
// inclusive. A negative count touches nothing. Arithmetic in double, stored as float.
#pragma once

// peakFreq[b] for b = 0 .. N/2: the bin's centre plus the deviation its unexpected phase
// advance over the analysis hop ha implies.
void BinFrequencies(float *peakFreq, const float *anaPhase, int n, int ha, const float *prevPhase,
                    float rate);

// matchedPeaks[j] = the previous hop's peak nearest peakList[j], searched from position j of
// the previous list outwards; a peak above every previous peak pairs with the last of them,
// and every peak pairs with itself when the previous list is empty.
void MatchPeaks(int count, const int *peakList, int prevPeakCount, const int *prevPeaks,
                int *matchedPeaks, int n);

// peakFreq at each peak p from the phase advance between the previous phase at its matched
// bin m and the current phase at p, taken against the advance expected at m. Other bins keep
// their value.
void RefinePeakFrequencies(int count, const int *peakList, const int *matchedPeaks, float *peakFreq,
                           const float *anaPhase, int ha, int n, const float *prevPhase,
                           float rate);

// synthPhase[p] = synthPhase[matched] + the wrapped phase a sinusoid at peakFreq[p] advances
// over hs samples, for the positions in ascending order, in place: a later position matched
// to an earlier peak's bin reads that peak's new phase.
void AdvancePeakPhases(const float *peakFreq, const int *peakList, int count,
                       const int *matchedPeaks, int n, int hs, float *synthPhase, float rate);
