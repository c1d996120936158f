// The log-spectral distance of a stretched signal to its true reference.
#pragma once

#include "Audio.h"

namespace Measure {

// Mean over frames of the RMS difference in dB between the power spectra (Hann, 2048
// points, hop 512, 50 Hz to 12 kHz) of the signal's and the reference's channel means.
// The signal is first moved earlier by lagFrames and scaled to the reference's RMS.
// Frames where the reference lies 40 dB below its loudest frame are left out, and both
// spectra are floored 80 dB below the reference frame's peak. 0 for identical signals.
double logSpectralDistance(const Audio &signal, const Audio &reference, long lagFrames = 0);

} // namespace Measure
