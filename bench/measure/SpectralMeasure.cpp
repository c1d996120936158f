/*
 * Compares the power spectra of a signal and its reference frame by frame. Both are mixed to mono,
 * and the signal is shifted by a lag and scaled to the reference's RMS. Each 2048-point Hann frame
 * is transformed with the local Fft, and its dB differences over a band are averaged as an RMS.
 * The reference's frame energy decides which frames count, and Stats::mean summarises them.
 */
#include "SpectralMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <vector>

#include "Fft.h"
#include "Stats.h"

namespace Measure {

namespace {

constexpr int kSize = 2048;
constexpr int kHop = 512;
constexpr double kPi = 3.14159265358979323846;

std::vector<double> mono(const Audio &a, long skip, size_t frames)
{
    std::vector<double> m(frames, 0.0);
    for (size_t i = 0; i < frames; ++i) {
        const long at = static_cast<long>(i) + skip;
        // Frames outside the audio read as zero, so a skip that runs past the end pads the signal
        // with silence.
        if (at < 0 || at >= static_cast<long>(a.frames()))
            continue;
        double s = 0;
        for (int c = 0; c < a.channels; ++c)
            s += a.at(static_cast<size_t>(at), c);
        m[i] = s / a.channels;
    }
    return m;
}

double rms(const std::vector<double> &x)
{
    double s = 0;
    for (double v : x)
        s += v * v;
    return x.empty() ? 0.0 : std::sqrt(s / x.size());
}

} // namespace

double logSpectralDistance(const Audio &signal, const Audio &reference, long lagFrames)
{
    const size_t frames = reference.frames();
    std::vector<double> ref = mono(reference, 0, frames);
    std::vector<double> sig = mono(signal, lagFrames, frames);
    const double refLevel = rms(ref), sigLevel = rms(sig);
    // A full frame of reference with some level is required. A silent signal gets the fixed large
    // distance of 100.
    if (frames < kSize || refLevel <= 0)
        return std::numeric_limits<double>::quiet_NaN();
    if (sigLevel <= 0)
        return 100.0;
    for (double &v : sig)
        v *= refLevel / sigLevel;

    const Fft fft(kSize);
    std::vector<double> window(kSize);
    for (int i = 0; i < kSize; ++i)
        window[i] = 0.5 - 0.5 * std::cos(2 * kPi * i / kSize);
    // At 48000 Hz the band covers bins 2 (about 47 Hz) to 512 (12 kHz).
    const int lo = std::max(1, static_cast<int>(50.0 * kSize / reference.rate));
    const int hi = std::min(kSize / 2, static_cast<int>(12000.0 * kSize / reference.rate));

    struct Frame {
        double energy;
        double distance;
    };
    std::vector<Frame> result;
    std::vector<std::complex<double>> a(kSize), b(kSize);
    std::vector<double> pa(kSize / 2 + 1), pb(kSize / 2 + 1);
    for (size_t start = 0; start + kSize <= frames; start += kHop) {
        for (int i = 0; i < kSize; ++i) {
            a[i] = window[i] * ref[start + i];
            b[i] = window[i] * sig[start + i];
        }
        fft.forward(a);
        fft.forward(b);
        double peak = 0, energy = 0;
        for (int k = lo; k <= hi; ++k) {
            pa[k] = std::norm(a[k]);
            pb[k] = std::norm(b[k]);
            peak = std::max(peak, pa[k]);
            energy += pa[k];
        }
        if (peak <= 0)
            continue;
        // 1e-8 is 80 dB below the reference frame's peak, and flooring both spectra to it stops
        // near-empty bins from dominating.
        const double floor = peak * 1e-8;
        double sum = 0;
        for (int k = lo; k <= hi; ++k) {
            const double d = 10 * std::log10(std::max(pb[k], floor) / std::max(pa[k], floor));
            sum += d * d;
        }
        // The sum is divided by the hi - lo + 1 bins in the band.
        result.push_back({energy, std::sqrt(sum / (hi - lo + 1))});
    }
    if (result.empty())
        return std::numeric_limits<double>::quiet_NaN();
    double loudest = 0;
    for (const Frame &f : result)
        loudest = std::max(loudest, f.energy);
    std::vector<double> distances;
    for (const Frame &f : result)
        if (f.energy >= loudest * 1e-4)
            distances.push_back(f.distance);
    return Stats::mean(distances);
}

} // namespace Measure
