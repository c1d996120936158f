// Timing measures.
// 1. Clicks: the common offset maximises the energy found in +-10 ms around every expected
//    click; each click is then its energy centroid within half the output spacing, and its
//    spread the span from 10 % to 90 % of its cumulative energy.
// 2. Lag: the cross-correlation of 0.5 ms level envelopes, each with its mean removed.
#include "TimingMeasure.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "LevelMeasure.h"
#include "Stats.h"

namespace Measure {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Per-frame energy is summed over channels rather than averaged, as envelope does. Accumulating it
// lets any span's energy be found with one subtraction.
std::vector<double> energyPrefix(const Audio &a)
{
    std::vector<double> prefix(a.frames() + 1, 0.0);
    for (size_t i = 0; i < a.frames(); ++i) {
        double s = 0;
        for (int c = 0; c < a.channels; ++c)
            s += static_cast<double>(a.at(i, c)) * a.at(i, c);
        prefix[i + 1] = prefix[i] + s;
    }
    return prefix;
}

double sumBetween(const std::vector<double> &prefix, long from, long to)
{
    // Both ends are clamped into the prefix, so a window partly outside the audio counts only its
    // inside part, and one wholly outside counts zero.
    from = std::clamp<long>(from, 0, static_cast<long>(prefix.size()) - 1);
    to = std::clamp<long>(to, 0, static_cast<long>(prefix.size()) - 1);
    return to > from ? prefix[to] - prefix[from] : 0.0;
}

} // namespace

ClickStats clickAlignment(const Audio &out, const std::vector<double> &clicks, double ratio,
                          double maxOffsetSeconds)
{
    ClickStats stats;
    stats.offsetMs = stats.jitterMs = stats.smearMs = kNaN;
    if (clicks.size() < 2 || out.frames() == 0)
        return stats;
    const std::vector<double> prefix = energyPrefix(out);
    // At 48000 Hz, near is 480 frames on each side and step is 24 frames (0.5 ms).
    const long near = static_cast<long>(0.010 * out.rate);
    const long maxOffset = static_cast<long>(maxOffsetSeconds * out.rate);
    const long step = std::max(1L, static_cast<long>(out.rate / 2000));
    long bestOffset = 0;
    double bestScore = -1;
    // Tries every offset in steps of 0.5 ms and keeps the first one with the highest score. The
    // expected click frame is the input frame times ratio.
    for (long offset = -maxOffset; offset <= maxOffset; offset += step) {
        double score = 0;
        for (double c : clicks) {
            const long at = std::lround(c * ratio) + offset;
            score += sumBetween(prefix, at - near, at + near);
        }
        if (score > bestScore) {
            bestScore = score;
            bestOffset = offset;
        }
    }
    // With no energy near any click at any offset, the three times stay NaN.
    if (bestScore <= 0)
        return stats;

    // The window reaches half the output spacing of the first two clicks on each side. Clicks
    // 12000 frames apart at ratio 1.5 give 9000 frames on each side.
    const double spacing = (clicks[1] - clicks[0]) * ratio;
    const long half = static_cast<long>(spacing / 2);
    std::vector<double> offsets, spreads;
    for (double c : clicks) {
        const double expected = c * ratio;
        const long from = std::lround(expected) + bestOffset - half;
        const long to = std::lround(expected) + bestOffset + half;
        // Clicks whose window would leave the output are skipped.
        if (from < 0 || to >= static_cast<long>(out.frames()))
            continue;
        const double total = sumBetween(prefix, from, to);
        if (total <= 0)
            continue;
        double weighted = 0;
        long at10 = -1, at90 = -1;
        // One pass gives the energy-weighted centroid and the first frames where the cumulative
        // energy reaches 10 % and 90 %.
        for (long i = from; i < to; ++i) {
            const double e = prefix[i + 1] - prefix[i];
            weighted += e * i;
            const double cumulative = prefix[i + 1] - prefix[from];
            if (at10 < 0 && cumulative >= 0.1 * total)
                at10 = i;
            if (at90 < 0 && cumulative >= 0.9 * total)
                at90 = i;
        }
        // The centroid is measured against the expected place, so bestOffset remains part of each
        // offset.
        offsets.push_back(weighted / total - expected);
        spreads.push_back(static_cast<double>(at90 - at10));
    }
    stats.found = static_cast<int>(offsets.size());
    if (offsets.empty())
        return stats;
    const double mean = Stats::mean(offsets);
    double var = 0;
    for (double o : offsets)
        var += (o - mean) * (o - mean);
    const double toMs = 1000.0 / out.rate;
    stats.offsetMs = Stats::median(offsets) * toMs;
    // Jitter is the population standard deviation about the mean, while the reported offset is the
    // median.
    stats.jitterMs = std::sqrt(var / offsets.size()) * toMs;
    stats.smearMs = Stats::median(spreads) * toMs;
    return stats;
}

// For each mark whose input position lies in [fromIn, toIn), computes how much input is still held
// back: the input consumed less the output produced, after removing offsetFrames and dividing by
// ratio. For example, in 10000, out 14000, offset 2000 and ratio 1.5 give 10000 - 8000 = 2000.
double heldBackFrames(const std::vector<BlockMark> &marks, double offsetFrames, double ratio,
                      long long fromIn, long long toIn)
{
    std::vector<double> held;
    for (const BlockMark &m : marks)
        if (m.in >= fromIn && m.in < toIn)
            held.push_back(m.in - (m.out - offsetFrames) / ratio);
    return Stats::mean(held);
}

// Averages the reported values over the same input range; Stats::mean gives NaN when no mark falls
// in it.
double reportedFrames(const std::vector<BlockMark> &marks, long long fromIn, long long toIn)
{
    std::vector<double> reported;
    for (const BlockMark &m : marks)
        if (m.in >= fromIn && m.in < toIn)
            reported.push_back(m.reported);
    return Stats::mean(reported);
}

long bestLag(const Audio &signal, const Audio &reference, long maxLagFrames)
{
    const double hopSeconds = 0.0005;
    Envelope s = envelope(signal, 0.002, hopSeconds);
    Envelope r = envelope(reference, 0.002, hopSeconds);
    if (s.rms.empty() || r.rms.empty())
        return 0;
    // Removing each envelope's mean stops a constant level from favouring the lag with the most
    // overlap.
    auto centre = [](std::vector<double> &v) {
        const double m = Stats::mean(v);
        for (double &x : v)
            x -= m;
    };
    centre(s.rms);
    centre(r.rms);
    // Lags are counted in envelope hops of 24 frames at 48000 Hz, so a maxLagFrames of 4800
    // searches 200 hops either way.
    const long maxLag = static_cast<long>(maxLagFrames / r.hopFrames);
    long best = 0;
    double bestScore = -std::numeric_limits<double>::max();
    for (long lag = -maxLag; lag <= maxLag; ++lag) {
        double score = 0;
        for (long i = 0; i < static_cast<long>(r.rms.size()); ++i) {
            const long j = i + lag;
            // Only overlapping pairs are counted, and the score is not normalised by the length of
            // the overlap.
            if (j >= 0 && j < static_cast<long>(s.rms.size()))
                score += r.rms[i] * s.rms[j];
        }
        if (score > bestScore) {
            bestScore = score;
            best = lag;
        }
    }
    // A positive result means the signal's envelope falls later than the reference's. Converting
    // back to frames makes the result a multiple of the hop.
    return static_cast<long>(best * r.hopFrames);
}

} // namespace Measure
