/*
 * Builds windowed RMS envelopes from an energy prefix sum, then reads them to find where a sound
 * lies above a threshold and how fast bursts rise to their plateau. soundingSpan and onsetRiseMs
 * each call envelope with their own window and hop. onsetRiseMs summarises with Stats::median,
 * which drops NaN entries.
 */
#include "LevelMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Stats.h"

namespace Measure {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

Envelope envelope(const Audio &a, double windowSeconds, double hopSeconds)
{
    Envelope e;
    // Sizes truncate to whole frames, with a minimum of one: 0.005 s at 48000 Hz gives 240 frames
    // and 0.0005 s gives 24.
    const size_t window = std::max<size_t>(1, static_cast<size_t>(windowSeconds * a.rate));
    const size_t hop = std::max<size_t>(1, static_cast<size_t>(hopSeconds * a.rate));
    e.hopFrames = static_cast<double>(hop);
    e.windowFrames = static_cast<double>(window);
    const size_t frames = a.frames();
    // Prefix sums of energy per frame, so every window costs the same.
    std::vector<double> prefix(frames + 1, 0.0);
    for (size_t i = 0; i < frames; ++i) {
        double s = 0;
        for (int c = 0; c < a.channels; ++c)
            s += static_cast<double>(a.at(i, c)) * a.at(i, c);
        // Each frame's energy is the mean square across channels, so the RMS does not grow with
        // the channel count.
        prefix[i + 1] = prefix[i] + s / a.channels;
    }
    // Only full windows are measured, so audio shorter than one window gives an empty envelope.
    for (size_t start = 0; start + window <= frames; start += hop)
        e.rms.push_back(std::sqrt(std::max(0.0, prefix[start + window] - prefix[start]) / window));
    return e;
}

Span soundingSpan(const Audio &a, double thresholdDb)
{
    const Envelope e = envelope(a, 0.005, 0.0005);
    Span span{kNaN, kNaN};
    if (e.rms.empty())
        return span;
    const double peak = *std::max_element(e.rms.begin(), e.rms.end());
    if (peak <= 0)
        return span;
    // A threshold of -20 dB gives a level one tenth of the peak.
    const double level = peak * std::pow(10.0, thresholdDb / 20.0);
    size_t first = 0;
    while (first < e.rms.size() && e.rms[first] < level)
        ++first;
    size_t last = e.rms.size() - 1;
    // last stops at first, so a single window above the level gives a span of zero length.
    while (last > first && e.rms[last] < level)
        --last;
    // Window centres.
    span.first = first * e.hopFrames + e.windowFrames / 2;
    span.last = last * e.hopFrames + e.windowFrames / 2;
    return span;
}

double onsetRiseMs(const Audio &a, const std::vector<double> &onsets, double burstFrames)
{
    const Envelope e = envelope(a, 0.001, 0.00025);
    const double hop = e.hopFrames;
    const double search = 0.040 * a.rate;
    std::vector<double> rises;
    for (double onset : onsets) {
        const long from = static_cast<long>((onset - search) / hop);
        const long plateauFrom = static_cast<long>((onset + 0.3 * burstFrames) / hop);
        const long plateauTo = static_cast<long>((onset + 0.7 * burstFrames) / hop);
        if (from < 0 || plateauTo >= static_cast<long>(e.rms.size()) || plateauTo <= plateauFrom)
            continue;
        const std::vector<double> plateauValues(e.rms.begin() + plateauFrom,
                                                e.rms.begin() + plateauTo);
        const double plateau = Stats::median(plateauValues);
        if (!(plateau > 0))
            continue;
        // Scans forward from 40 ms before the onset for the first window at 90 % of the plateau,
        // then back from there for the last window below 10 %. The gap in hops, times the hop,
        // gives the rise; bursts that never reach 90 % before the plateau are skipped.
        long at90 = from;
        while (at90 < plateauFrom && e.rms[at90] < 0.9 * plateau)
            ++at90;
        if (at90 >= plateauFrom)
            continue;
        long at10 = at90;
        while (at10 > from && e.rms[at10] >= 0.1 * plateau)
            --at10;
        rises.push_back((at90 - at10) * hop * 1000.0 / a.rate);
    }
    return Stats::median(rises);
}

} // namespace Measure
