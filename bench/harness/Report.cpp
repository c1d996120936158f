// Report.
// 1. Summary: one row per figure, one column per peer; speed figures pool the speed runs,
//    quality figures take the median over every condition (rate, factor, pitch).
// 2. Detail: figures by factor and pitch, pitch error per partial at 1.333, whole path.
// 3. Setup and definitions, so a reader can tell what each number means.
#include "Report.h"

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <functional>
#include <set>
#include <sstream>

#include "Inputs.h"
#include "Peer.h"
#include "SpeedRun.h"
#include "Stats.h"

namespace {

std::string format(double v)
{
    if (!std::isfinite(v))
        return "n/a";
    char text[32];
    // The thresholds test the absolute value, so a negative figure such as -250 gets the same
    // digits as +250 and prints "-250.0".
    const double a = std::fabs(v);
    if (a >= 1000)
        std::snprintf(text, sizeof text, "%.0f", v);
    else if (a >= 100)
        std::snprintf(text, sizeof text, "%.1f", v);
    else if (a >= 1)
        std::snprintf(text, sizeof text, "%.2f", v);
    else
        std::snprintf(text, sizeof text, "%.3f", v);
    // The character array becomes the returned std::string here.
    return text;
}

// The ratio is left out where the reference is zero to the shown precision: a ratio to
// nothing says nothing.
std::string ratio(double v, double reference)
{
    // Four conditions must all hold. Both values are finite. The reference is at least 0.005,
    // below which format would show it as 0.000. The value is nonzero. Both have the same sign.
    // For example, v = 10.3 and reference = 2.6 give "×3.96", while v = -1 and reference = 2, or
    // any reference of 0.004, give "–".
    if (std::isfinite(v) && std::isfinite(reference) && std::fabs(reference) >= 0.005 && v != 0 &&
        (v > 0) == (reference > 0)) {
        char text[32];
        // Two decimals, so a ratio of 1 prints "×1.00", the "same" that the report's introduction
        // describes.
        std::snprintf(text, sizeof text, "×%.2f", v / reference);
        return text;
    }
    // withRatios compares against this exact en dash string, so the two must change together.
    return "–";
}

// The value, then its ratios to each reference in order: "10.3 (×0.07 · ×3.95 · ×4.12)".
std::string withRatios(double v, const std::vector<double> &references)
{
    // The value comes first; ratios are added only when at least one of them says something.
    std::string s = format(v);
    // A non-finite value or an empty reference list returns the bare formatted value.
    if (!std::isfinite(v) || references.empty())
        return s;
    std::string ratios;
    bool any = false;
    for (size_t i = 0; i < references.size(); ++i) {
        const std::string one = ratio(v, references[i]);
        // When every ratio is "–", the parenthesis is dropped. With references {0, 2.5} and v = 5
        // the result is "5.00 (– · ×2.00)"; with references {0} it is just "5.00".
        any = any || one != "–";
        // The separator goes before every ratio except the first, and dashes keep their place, so
        // the ratios stay in the same order as the references.
        ratios += (i ? " · " : "") + one;
    }
    return any ? s + " (" + ratios + ")" : s;
}

// All three fields are compared with exact floating-point equality, so a factor of 1.333 and one
// of 1.3330001 count as different conditions.
bool sameCondition(const Condition &a, const Condition &b)
{
    return a.rate == b.rate && a.timeFactor == b.timeFactor && a.semitones == b.semitones;
}

std::vector<const QualityFigures *> qualityOf(const BenchResults &r, const std::string &peer)
{
    std::vector<const QualityFigures *> out;
    for (const QualityFigures &q : r.quality)
        if (q.peer == peer)
            out.push_back(&q);
    return out;
}

// "" for every input.
std::vector<const SpeedFigures *> speedOf(const BenchResults &r, const std::string &peer,
                                          const std::string &input = "")
{
    // Only runs flagged ok are collected, so failed runs never reach the CPU, block-time or
    // allocation figures.
    std::vector<const SpeedFigures *> out;
    for (const SpeedFigures &s : r.speed)
        if (s.peer == peer && s.ok && (input.empty() || s.input == input))
            out.push_back(&s);
    return out;
}

// One speed measurement point: an input name plus its rate, factor and pitch.
struct SpeedCase {
    std::string input;
    Condition condition;
};

// Collects the distinct (input, condition) pairs in the order they first appear. It scans every
// speed run of every peer, including runs not flagged ok, so each peer is asked about the same
// list of cases.
std::vector<SpeedCase> speedCases(const BenchResults &r, const std::string &input = "")
{
    std::vector<SpeedCase> list;
    for (const SpeedFigures &s : r.speed) {
        if (!input.empty() && s.input != input)
            continue;
        // A linear scan of the list built so far; a pair already present is not added twice.
        bool seen = false;
        for (const SpeedCase &c : list)
            seen = seen || (c.input == s.input && sameCondition(c.condition, s.condition));
        if (!seen)
            list.push_back({s.input, s.condition});
    }
    return list;
}

// Distinct input names in first-seen order. This order sets the order of the CPU rows in the
// summary and of the per-input tables.
std::vector<std::string> speedInputs(const BenchResults &r)
{
    std::vector<std::string> list;
    for (const SpeedFigures &s : r.speed)
        if (std::find(list.begin(), list.end(), s.input) == list.end())
            list.push_back(s.input);
    return list;
}

// The median CPU of one peer over its ok runs at exactly one case. A peer with no ok run there
// hands Stats::median an empty list.
double cpuAt(const BenchResults &r, const std::string &peer, const SpeedCase &c)
{
    std::vector<double> runs;
    for (const SpeedFigures *s : speedOf(r, peer, c.input))
        if (sameCondition(s->condition, c.condition))
            runs.push_back(s->cpuMsPerSecond);
    return Stats::median(runs);
}

// Median over the input's conditions ("" every input) of the median over runs.
double cpuMedian(const BenchResults &r, const std::string &peer, const std::string &input)
{
    // A median of medians: each case is reduced to its run median first, so a case with more runs
    // carries no extra weight. For example, case A with runs {10, 12, 50} gives 12 and case B with
    // {20} gives 20, and the result is the median of {12, 20}.
    std::vector<double> cpu;
    for (const SpeedCase &c : speedCases(r, input))
        cpu.push_back(cpuAt(r, peer, c));
    return Stats::median(cpu);
}

// All values of a per-condition figure for a peer, optionally limited to some conditions.
using QualityValues = std::function<std::vector<double>(const QualityFigures &)>;

// Concatenates the values of the figure over every quality condition of the peer. The optional
// `where` filter keeps only the conditions it accepts; the default nullptr keeps all of them.
std::vector<double> pooled(const BenchResults &r, const std::string &peer, const QualityValues &f,
                           const std::function<bool(const Condition &)> &where = nullptr)
{
    std::vector<double> all;
    for (const QualityFigures *q : qualityOf(r, peer)) {
        if (where && !where(q->condition))
            continue;
        const std::vector<double> v = f(*q);
        all.insert(all.end(), v.begin(), v.end());
    }
    return all;
}

// Merges the sine and chord pitch errors into one list and passes it through Stats::absolute. The
// median and maximum rows built on it are therefore read as |cents|, so -3 and +2 count as 3 and
// 2.
std::vector<double> partialsCents(const QualityFigures &q)
{
    std::vector<double> v = q.sineCents;
    v.insert(v.end(), q.chordCents.begin(), q.chordCents.end());
    return Stats::absolute(v);
}

// One table line: a label, a function giving the value for a peer name, the quality flag, and an
// optional function naming where the value comes from.
struct Row {
    std::string label;
    std::function<double(const std::string &peer)> value;
    bool quality = true; // does not apply to a peer that passes audio through
    // For a worst-condition row: the condition the value comes from.
    std::function<std::string(const std::string &peer)> where = nullptr;
};

// One row per figure, one column per peer; each value with its ratios to `references`.
void table(std::ostringstream &md, const BenchResults &r, const std::vector<Row> &rows,
           const std::string &firstHeader, const std::vector<std::string> &references)
{
    // The header is the first column's title, then one column per peer in r.peers order. Every row
    // below follows that column order.
    md << "| " << firstHeader << " |";
    for (const std::string &p : r.peers)
        md << " " << p << " |";
    // The markdown alignment line: "---:" right-aligns every peer column.
    md << "\n|---|";
    for (size_t i = 0; i < r.peers.size(); ++i)
        md << "---:|";
    md << "\n";
    for (const Row &row : rows) {
        // The reference values are computed once per row, by calling the row's own value function
        // with each reference peer's name. They are then shared by every cell in that row.
        std::vector<double> refs;
        for (const std::string &name : references)
            refs.push_back(row.value(name));
        md << "| " << row.label << " |";
        for (const std::string &p : r.peers) {
            // Quality rows show an em dash for a pass-through peer instead of a number; the setup
            // section explains that mark.
            if (row.quality && r.passThrough.count(p)) {
                md << " — |";
                continue;
            }
            const double v = row.value(p);
            md << " " << withRatios(v, refs);
            // The "at ..." location is added only when the row has a `where` function and the
            // value is finite.
            if (row.where && std::isfinite(v))
                md << " at " << row.where(p);
            md << " |";
        }
        md << "\n";
    }
    md << "\n";
}

// A short label. %g drops trailing zeros and %+g always shows the sign, so 1.333 and 0 give
// "×1.333, +0 st".
std::string conditionLabel(double tf, double semitones)
{
    char text[64];
    std::snprintf(text, sizeof text, "×%g, %+g st", tf, semitones);
    return text;
}

// The full label, with the rate in kHz to one decimal: 44100 gives "44.1 kHz" and 48000 gives
// "48.0 kHz".
std::string conditionLabel(const Condition &c)
{
    char text[80];
    std::snprintf(text, sizeof text, "×%g %+g st %.1f kHz", c.timeFactor, c.semitones,
                  c.rate / 1000.0);
    return text;
}

// A quality figure per condition: the median of its values there.
using PerCondition = std::function<double(const QualityFigures &)>;

// Turns a value-list figure into one number per condition, the median of its list, as worstOf
// needs.
PerCondition medianOfValues(const QualityValues &f)
{
    return [f](const QualityFigures &q) { return Stats::median(f(q)); };
}

// The worst condition of a peer for a figure: highest, or lowest when higherIsBetter.
const QualityFigures *worstOf(const BenchResults &r, const std::string &peer, const PerCondition &f,
                              bool higherIsBetter)
{
    // `worst` starts null, so the first condition with a finite value is always taken, whatever
    // worstValue holds.
    const QualityFigures *worst = nullptr;
    double worstValue = 0;
    for (const QualityFigures *q : qualityOf(r, peer)) {
        const double v = f(*q);
        // Conditions whose figure is not finite are skipped. If none is finite the result is null,
        // and callers print kNoFigure or "n/a".
        if (!std::isfinite(v))
            continue;
        // The comparison is strict, so on a tie the condition met first in r.quality order stays.
        // For SNR values {40, 35, 35} with higherIsBetter, the first 35 wins.
        if (!worst || (higherIsBetter ? v < worstValue : v > worstValue)) {
            worst = q;
            worstValue = v;
        }
    }
    return worst;
}

} // namespace

// Gives the plot's two coordinates for a peer: CPU over every speed case, and melody log-spectral
// distance as the median over every quality condition.
Summary summarise(const BenchResults &r, const std::string &peer)
{
    Summary s;
    s.cpuMsPerSecond = cpuMedian(r, peer, "");
    s.melodyLsdDb = Stats::median(pooled(
        r, peer, [](const QualityFigures &q) { return std::vector<double>{q.melodyLsdDb}; }));
    return s;
}

// Picks the ratio columns in a fixed order. First comes the reference peer, then SoundTouch, each
// only if it ran. Last comes the library-family peer of least summarised CPU that is not already
// listed. The report's introduction depends on this order when it calls the last one the cheapest
// in-process peer.
std::vector<std::string> ratioColumns(const BenchResults &r)
{
    std::vector<std::string> out;
    auto has = [&r](const std::string &p) {
        return std::find(r.peers.begin(), r.peers.end(), p) != r.peers.end();
    };
    if (has(Peers::kReference))
        out.push_back(Peers::kReference);
    if (has(Peers::kSoundTouch))
        out.push_back(Peers::kSoundTouch);
    std::string cheapest;
    double least = 0;
    for (const std::string &p : r.peers) {
        const auto family = r.families.find(p);
        // A peer missing from r.families, or of a family other than "library", is skipped. So is
        // one already in the list, so SoundTouch is not listed twice.
        if (family == r.families.end() || family->second != "library" ||
            std::find(out.begin(), out.end(), p) != out.end())
            continue;
        // Calls summarise for every library peer, which rescans all the speed and quality figures
        // each time.
        const double cpu = summarise(r, p).cpuMsPerSecond;
        // A non-finite CPU is ignored, and on a tie the earlier peer in r.peers keeps the place.
        if (std::isfinite(cpu) && (cheapest.empty() || cpu < least)) {
            cheapest = p;
            least = cpu;
        }
    }
    // If no library peer has a finite CPU, only the fixed references remain.
    if (!cheapest.empty())
        out.push_back(cheapest);
    return out;
}

std::string markdownReport(const BenchResults &r, const std::string &title)
{
    std::ostringstream md;
    // Computed once and used both for the summary's ratios and for the introduction text, so the
    // two list the references in the same order.
    const std::vector<std::string> refs = ratioColumns(r);
    std::string refText;
    for (size_t i = 0; i < refs.size(); ++i)
        refText += (i ? " · " : "") + refs[i];
    md << "# " << title << "\n\n";
    for (const std::string &line : r.headerLines)
        md << line << "\n\n";
    md << "Our time-stretch core (`DVDSlowDown` with each built engine and quality) against "
          "the open peers, on the same generated inputs, in one run. Every cell also gives "
          "its ratios, in this order, to: "
       << refText
       << " (the last: the in-process peer of least CPU; ×1.00 = the same; read a ratio "
          "with the row's direction; – where a ratio says nothing). n/a: the figure does not "
          "apply or could not be measured. The command-line runs of sox and ffmpeg are a "
          "cross-check only: their CPU includes process start-up and WAV I/O.\n\n";

    // Pools the per-block wall times of every ok speed run of a peer, across all inputs and
    // conditions.
    auto blockMs = [&](const std::string &p) {
        std::vector<double> all;
        for (const SpeedFigures *s : speedOf(r, p))
            all.insert(all.end(), s->blockMs.begin(), s->blockMs.end());
        return all;
    };
    // Wraps a one-number figure as a one-element list, so it fits QualityValues and pooled.
    auto single = [&](std::function<double(const QualityFigures &)> f) {
        return [f](const QualityFigures &q) { return std::vector<double>{f(q)}; };
    };
    // Median of the values pooled over every condition. A figure with several values per
    // condition, such as SNR per sine, therefore weighs each tone rather than each condition.
    auto medianOf = [&](const QualityValues &f) {
        return [&r, f](const std::string &p) { return Stats::median(pooled(r, p, f)); };
    };
    // The worst condition's value (each condition: the median of its values) and where.
    auto worstRow = [&](const std::string &label, const QualityValues &f, bool higherIsBetter) {
        // `per` is built once and copied into both lambdas. Both call worstOf the same way, so the
        // value and the "at" label always name the same condition.
        const PerCondition per = medianOfValues(f);
        return Row{label,
                   [&r, per, higherIsBetter](const std::string &p) {
                       const QualityFigures *q = worstOf(r, p, per, higherIsBetter);
                       // A null result, meaning no condition has a finite value, becomes
                       // kNoFigure.
                       return q ? per(*q) : kNoFigure;
                   },
                   true,
                   [&r, per, higherIsBetter](const std::string &p) {
                       const QualityFigures *q = worstOf(r, p, per, higherIsBetter);
                       return q ? conditionLabel(q->condition) : std::string();
                   }};
    };

    md << "## Summary\n\n";
    md << "Speed: median of the runs, then the median over the conditions of one input; the "
          "worst: the highest median of runs over every input and condition. Block times "
          "pooled over every run of every input. Quality: median over every condition "
          "(every rate, factor and pitch); the worst: that peer's worst condition "
          "(each condition the median over its tones), with where it falls.\n\n";
    std::vector<Row> rows;
    // One CPU row per speed input. The third field is false, so pass-through peers still get a
    // value here.
    for (const std::string &input : speedInputs(r))
        rows.push_back({"CPU ms per s of output, " + input + " (lower is better)",
                        [&r, input](const std::string &p) { return cpuMedian(r, p, input); },
                        false});
    rows.push_back({"CPU ms per s of output, worst input and condition",
                    [&r](const std::string &p) {
                        // The highest case median over every input and condition. A value replaces
                        // the current worst unless it is no larger, so ties keep the first case.
                        double worst = kNoFigure;
                        for (const SpeedCase &c : speedCases(r)) {
                            const double v = cpuAt(r, p, c);
                            if (std::isfinite(v) && !(v <= worst))
                                worst = v;
                        }
                        return worst;
                    },
                    false,
                    [&r](const std::string &p) {
                        // This repeats the value lambda's scan, so the label names the very case
                        // whose value is shown.
                        double worst = kNoFigure;
                        std::string at;
                        for (const SpeedCase &c : speedCases(r)) {
                            const double v = cpuAt(r, p, c);
                            if (std::isfinite(v) && !(v <= worst)) {
                                worst = v;
                                at = c.input + " " + conditionLabel(c.condition);
                            }
                        }
                        return at;
                    }});
    const std::vector<Row> more = {
        {"block time p99, ms (deadline 20)",
         [&](const std::string &p) { return Stats::percentile(blockMs(p), 99); }, false},
        {"block time p99.9 over every run, ms (deadline 20)",
         [&](const std::string &p) { return Stats::percentile(blockMs(p), 99.9); }, false},
        {"block time max, ms (one sample: noise-prone on a shared machine)",
         [&](const std::string &p) { return Stats::maximum(blockMs(p)); }, false},
        {"blocks over 20 ms per 10000 (single samples: noise-prone)",
         [&](const std::string &p) {
             // Counts blocks over the 20 ms deadline, per 10000 blocks. For example, 3 late blocks
             // out of 60000 give 0.5.
             const std::vector<double> all = blockMs(p);
             if (all.empty())
                 return kNoFigure;
             double n = 0;
             for (double ms : all)
                 n += ms > 20.0;
             return 10000.0 * n / all.size();
         },
         false},
        {"steady-state allocations per 1000 blocks (should be 0)",
         [&](const std::string &p) {
             // Sums allocations and steady-state blocks over all ok runs before dividing, so a run
             // with more blocks weighs more.
             double allocations = 0, blocks = 0;
             for (const SpeedFigures *s : speedOf(r, p)) {
                 // One run with a negative allocation count makes the whole figure kNoFigure for
                 // that peer.
                 if (s->allocations < 0)
                     return kNoFigure;
                 allocations += s->allocations;
                 blocks += s->steadyBlocks;
             }
             // With no steady blocks there is no rate. Otherwise, for example, 2 allocations over
             // 40000 blocks give 0.05.
             return blocks > 0 ? 1000.0 * allocations / blocks : kNoFigure;
         },
         false},
        {"instructions per s of output, millions (callgrind, fixed input)",
         [&](const std::string &p) {
             // A peer missing from r.instructions gets kNoFigure; the others are scaled to
             // millions.
             const auto it = r.instructions.find(p);
             return it == r.instructions.end() ? kNoFigure : it->second / 1e6;
         },
         false},
        {"pitch error, median \\|cents\\| over partials", medianOf(partialsCents)},
        {"pitch error, max \\|cents\\|",
         [&](const std::string &p) { return Stats::maximum(pooled(r, p, partialsCents)); }},
        {"SNR against fitted sine, dB (higher is better)",
         medianOf([](const QualityFigures &q) { return q.sineSnrDb; })},
        worstRow(
            "SNR, worst condition, dB", [](const QualityFigures &q) { return q.sineSnrDb; }, true),
        {"envelope ripple, dB", medianOf([](const QualityFigures &q) { return q.sineRippleDb; })},
        worstRow(
            "envelope ripple, worst condition, dB",
            [](const QualityFigures &q) { return q.sineRippleDb; }, false),
        {"duration error, \\|ms\\|",
         medianOf([](const QualityFigures &q) { return Stats::absolute(q.sineDurationErrorMs); })},
        {"latency measured, ms of input held back",
         medianOf(single([](const QualityFigures &q) { return q.latencyMeasuredMs; }))},
        {"latency reported, ms",
         medianOf(single([](const QualityFigures &q) { return q.latencyReportedMs; }))},
        {"latency reported − measured, \\|ms\\|", medianOf(single([](const QualityFigures &q) {
             // The absolute difference is taken per condition, before the median over conditions.
             return std::fabs(q.latencyReportedMs - q.latencyMeasuredMs);
         }))},
        {"click offset, \\|ms\\|",
         medianOf(single([](const QualityFigures &q) { return std::fabs(q.clickOffsetMs); }))},
        worstRow("click offset, worst condition, \\|ms\\|",
                 single([](const QualityFigures &q) { return std::fabs(q.clickOffsetMs); }), false),
        {"click jitter, ms",
         medianOf(single([](const QualityFigures &q) { return q.clickJitterMs; }))},
        {"transient smear (click, 10-90 % energy), ms",
         medianOf(single([](const QualityFigures &q) { return q.clickSmearMs; }))},
        {"noise-burst onset rise (10-90 %), ms",
         medianOf(single([](const QualityFigures &q) { return q.burstRiseMs; }))},
        worstRow("onset rise, worst condition, ms",
                 single([](const QualityFigures &q) { return q.burstRiseMs; }), false),
        {"inter-channel phase error, degrees",
         medianOf([](const QualityFigures &q) { return q.phaseErrorDeg; })},
        {"melody log-spectral distance to true reference, dB",
         medianOf(single([](const QualityFigures &q) { return q.melodyLsdDb; }))},
        worstRow("melody log-spectral distance, worst condition, dB",
                 single([](const QualityFigures &q) { return q.melodyLsdDb; }), false),
        {"chirp log-spectral distance to true reference, dB",
         medianOf(single([](const QualityFigures &q) { return q.chirpLsdDb; }))},
        worstRow("chirp log-spectral distance, worst condition, dB",
                 single([](const QualityFigures &q) { return q.chirpLsdDb; }), false),
    };
    // Speed rows first, then memory, instructions and quality, all in one summary table.
    rows.insert(rows.end(), more.begin(), more.end());
    table(md, r, rows, "figure (lower is better unless said)", refs);

    // Ours against every peer.
    md << "## CPU of ours against every peer\n\n";
    md << "Our CPU ms per s of output divided by each peer's, input by input (median over "
          "conditions; below 1: ours is cheaper).\n\n";
    {
        // Splits the peers by family. Only peers mapped to "ours" go on the left; every other
        // peer, including one with no family entry, becomes a divisor column.
        std::vector<std::string> ours, others;
        for (const std::string &p : r.peers) {
            const auto f = r.families.find(p);
            const std::string family = f == r.families.end() ? "" : f->second;
            if (family == "ours")
                ours.push_back(p);
            else
                others.push_back(p);
        }
        for (const std::string &input : speedInputs(r)) {
            // One table per speed input, with our peers as rows and the other peers as columns.
            md << "### " << input << "\n\n| ours | ms/s |";
            for (const std::string &o : others)
                md << " ÷ " << o << " |";
            md << "\n|---|---:|";
            for (size_t i = 0; i < others.size(); ++i)
                md << "---:|";
            // The first data row shows each other peer's own ms/s, so each ratio can be turned
            // back into a time.
            md << "\n| (peer's ms/s) | |";
            for (const std::string &o : others)
                md << " " << format(cpuMedian(r, o, input)) << " |";
            md << "\n";
            for (const std::string &p : ours) {
                const double mine = cpuMedian(r, p, input);
                md << "| " << p << " | " << format(mine) << " |";
                for (const std::string &o : others)
                    md << " " << ratio(mine, cpuMedian(r, o, input)) << " |";
                md << "\n";
            }
            md << "\n";
        }
    }

    // The plot's companion: the figures the plot does not show, one peer a line.
    md << "## Quality beside the plot\n\n";
    md << "The plot places each peer by CPU (median over every speed input and condition) "
          "and melody log-spectral distance. The other figures, median and worst "
          "condition:\n\n";
    {
        // A quality figure for the plot table: its values per condition and which direction counts
        // as better for its worst column.
        struct Column {
            std::string label;
            QualityValues f;
            bool higherIsBetter;
        };
        const std::vector<Column> columns = {
            {"LSD melody", single([](const QualityFigures &q) { return q.melodyLsdDb; }), false},
            {"SNR dB", [](const QualityFigures &q) { return q.sineSnrDb; }, true},
            {"ripple dB", [](const QualityFigures &q) { return q.sineRippleDb; }, false},
            {"\\|click offset\\| ms",
             single([](const QualityFigures &q) { return std::fabs(q.clickOffsetMs); }), false},
            {"onset rise ms", single([](const QualityFigures &q) { return q.burstRiseMs; }), false},
        };
        md << "| peer | CPU ms/s |";
        for (const Column &c : columns)
            md << " " << c.label << " | worst |";
        md << "\n|---|---:|";
        for (size_t i = 0; i < columns.size(); ++i)
            md << "---:|---:|";
        md << "\n";
        // Pass-through peers are left out entirely, since every column except CPU is a quality
        // figure.
        for (const std::string &p : r.peers) {
            if (r.passThrough.count(p))
                continue;
            md << "| " << p << " | " << format(summarise(r, p).cpuMsPerSecond) << " |";
            for (const Column &c : columns) {
                // Each figure gives two cells: the median pooled over all conditions, and the
                // worst condition's median, or "n/a" when no condition has a value.
                const PerCondition per = medianOfValues(c.f);
                const QualityFigures *w = worstOf(r, p, per, c.higherIsBetter);
                md << " " << format(Stats::median(pooled(r, p, c.f))) << " | "
                   << (w ? format(per(*w)) : std::string("n/a")) << " |";
            }
            md << "\n";
        }
        md << "\n";
    }

    // By condition.
    std::set<std::pair<double, double>> qualityConditions;
    for (const QualityFigures &q : r.quality)
        qualityConditions.insert({q.condition.timeFactor, q.condition.semitones});
    // Writes one table with a row per factor and pitch, pooling both rates. useMax switches each
    // cell from the median to the maximum of the pooled values.
    auto byCondition = [&](const std::string &heading, const QualityValues &f, bool useMax) {
        md << "### " << heading << "\n\n";
        std::vector<Row> lines;
        for (const auto &[tf, st] : qualityConditions) {
            // Plain copies are made because C++17 lambdas cannot capture structured bindings, and
            // each row's lambda must keep its own pair after the loop moves on.
            const double factor = tf, semitones = st;
            lines.push_back(
                {conditionLabel(tf, st), [&r, f, factor, semitones, useMax](const std::string &p) {
                     // The filter captures by reference, which holds because it runs only inside
                     // this call. It keeps the conditions with exactly this factor and pitch.
                     const std::vector<double> v = pooled(r, p, f, [&](const Condition &c) {
                         return c.timeFactor == factor && c.semitones == semitones;
                     });
                     return useMax ? Stats::maximum(v) : Stats::median(v);
                 }});
        }
        // The by-condition tables take their ratios to the reference peer alone, as the section's
        // text states.
        table(md, r, lines, "factor, pitch", {Peers::kReference});
    };

    md << "## By factor and pitch\n\n";
    md << "Factors are durations (×2 plays at half speed); both rates pooled. Ratios here are "
          "to "
       << Peers::kReference << " alone.\n\n";
    md << "### CPU ms per s of output (median of runs)\n\n";
    {
        std::vector<Row> lines;
        // One row per speed case, over all inputs, in first-seen order.
        for (const SpeedCase &c : speedCases(r)) {
            // For example, a case at factor 0.75, -2 semitones and 44100 Hz is labelled "<input>,
            // ×0.75, -2 st, 44.1 kHz".
            char label[120];
            std::snprintf(label, sizeof label, "%s, %s, %.1f kHz", c.input.c_str(),
                          conditionLabel(c.condition.timeFactor, c.condition.semitones).c_str(),
                          c.condition.rate / 1000.0);
            // A copy, so each row's lambda owns its case independently of the loop variable.
            const SpeedCase at = c;
            lines.push_back(
                {label, [&r, at](const std::string &p) { return cpuAt(r, p, at); }, false});
        }
        table(md, r, lines, "input, factor, pitch, rate", {Peers::kReference});
    }
    byCondition("Melody log-spectral distance, dB (median)",
                single([](const QualityFigures &q) { return q.melodyLsdDb; }), false);
    byCondition("Pitch error, max |cents| over partials", partialsCents, true);
    byCondition(
        "SNR against fitted sine, dB (median over sines)",
        [](const QualityFigures &q) { return q.sineSnrDb; }, false);
    byCondition("Latency measured, ms of input (median)",
                single([](const QualityFigures &q) { return q.latencyMeasuredMs; }), false);

    md << "## Pitch error per partial, cents (×1.333, no shift, 48 kHz)\n\n";
    {
        std::vector<Row> lines;
        // Finds the peer's first condition at 48000 Hz, factor exactly 1.333 and no shift. If
        // there is none, every cell in the table is kNoFigure.
        auto at = [&r](const std::string &p) -> const QualityFigures * {
            for (const QualityFigures *q : qualityOf(r, p))
                if (q->condition.rate == 48000 && q->condition.timeFactor == 1.333 &&
                    q->condition.semitones == 0)
                    return q;
            return nullptr;
        };
        // One row per generator sine. The index is checked against the peer's own sineCents
        // length, so a shorter list gives kNoFigure rather than reading past its end.
        for (size_t i = 0; i < Inputs::kSineHz.size(); ++i)
            lines.push_back(
                {"sine " + format(Inputs::kSineHz[i]) + " Hz", [at, i](const std::string &p) {
                     const QualityFigures *q = at(p);
                     // Signed cents here, unlike the summary, so the direction of each error
                     // shows.
                     return q && i < q->sineCents.size() ? q->sineCents[i] : kNoFigure;
                 }});
        for (size_t i = 0; i < Inputs::kChordHz.size(); ++i)
            lines.push_back(
                {"chord " + format(Inputs::kChordHz[i]) + " Hz", [at, i](const std::string &p) {
                     const QualityFigures *q = at(p);
                     return q && i < q->chordCents.size() ? q->chordCents[i] : kNoFigure;
                 }});
        table(md, r, lines, "partial", {Peers::kReference});
    }

    md << "## The whole player against mpv\n\n";
    // An empty player list prints a note in place of the table.
    if (r.players.empty()) {
        md << "Not measured in this run.\n\n";
    } else {
        md << "One 60 s DVD title of music-like sound (the dense mix, stereo AC-3) with "
              "test-pattern video, played by our player and by mpv in the same run. CPU: "
              "utime + stime of the player's process (the X server apart) between two "
              "readings taken while it plays, divided by the seconds of media played between "
              "them (not wall clock); median of the runs. Last column: media seconds per wall "
              "second while measured.\n\n";
        md << "| player | output | speed | CPU ms per s of media | runs | media / wall | "
              "ratio to the mpv row of the same output and speed |\n"
              "|---|---|---:|---:|---:|---:|---|\n";
        for (const PlayerRow &p : r.players) {
            std::string ratios;
            // rfind(x, 0) == 0 is a starts-with test. Rows whose player does not start with "mpv"
            // get a ratio to every mpv row with the same output and a speed within 1e-3; mpv rows
            // get none.
            if (p.player.rfind("mpv", 0) != 0) {
                for (const PlayerRow &m : r.players)
                    if (m.player.rfind("mpv", 0) == 0 && m.output == p.output &&
                        std::fabs(m.speed - p.speed) < 1e-3)
                        ratios += (ratios.empty() ? "" : "; ") + m.player + " " +
                                  ratio(p.cpuMsPerMediaSecond, m.cpuMsPerMediaSecond);
            }
            // Speed is stored as a fraction, so 0.75 prints "75.00 %".
            md << "| " << p.player << " | " << p.output << " | " << format(p.speed * 100) << " % | "
               << format(p.cpuMsPerMediaSecond) << " | " << p.runs << " | "
               << format(p.mediaPerWall) << " | " << (ratios.empty() ? "" : ratios) << " |\n";
        }
        md << "\n";
        for (const std::string &line : r.playerNotes)
            md << "- " << line << "\n";
        md << "\n";
    }

    md << "## Whole path\n\n";
    // An empty wholePath list prints a note in place of the table.
    if (r.wholePath.empty()) {
        md << "Not measured in this run.\n\n";
    } else {
        md << "The engine alone (no player around it) playing title 1 of the disc above "
              "headless (no window, no sound device) through the time-stretch component; process "
              "CPU time per second of "
              "media played (the stream position's advance, not wall clock), median of the "
              "runs. \"none\" plays without the component. The last "
              "column but one is how fast the stream position advanced against the wall clock "
              "while measured. The last is how far the sound has drifted from the engine "
              "clock after 10 minutes of playback at 75 % and -2 semitones (negative: the "
              "sound is shorter than the clock has run), less the offset 5 s in; it is not "
              "measured on the playing engine but worked out offline, by feeding the slow-down "
              "unit the component makes the component's block sizes for as much material as "
              "10 minutes at the ratio the unit reports, and comparing the frames out with the "
              "frames in times that ratio (the ratio the clock, the audio rate and the "
              "timestamps run by), the unit's latency taken into account. Goal: under one "
              "video frame (40 ms at 25 frames per second).\n\n";
        md << "| engine | speed | CPU ms per s of media | runs | position speed | "
              "drift after 10 min at 75 %, -2 st, ms |\n"
              "|---|---:|---:|---:|---:|---:|\n";
        // One line per setup, with the same percent scaling of speed as the player table.
        for (const WholePathRow &w : r.wholePath)
            md << "| " << w.setup << " | " << format(w.speed * 100) << " % | "
               << format(w.cpuMsPerSecond) << " | " << w.runs << " | " << format(w.measuredSpeed)
               << " | " << format(w.driftMs) << " |\n";
        md << "\n";
    }
    // The ramp sentence appears only when at least one ramp run was recorded.
    if (r.wholePathRamp.runs > 0)
        md << "While the control panel ramps the speed from 100 % to 60 % and back (one step "
              "every 100 ms, through the player's media controller and xine's file audio "
              "output), the longest gap in the sound was "
           << format(r.wholePathRamp.longestGapMs)
           << " ms and the largest jump of the tone's phase "
           << format(r.wholePathRamp.largestPhaseJump) << " rad, the largest of "
           << r.wholePathRamp.runs << " runs.\n\n";

    md << "## Setup and definitions\n\n";
    // The caller's setup lines come first, then the fixed definitions.
    for (const std::string &line : r.setupLines)
        md << "- " << line << "\n";
    md << "\n";
    md << "- Inputs (generated, 16-bit stereo at 48 and 44.1 kHz): sines at ";
    // The frequencies are listed from the same Inputs constants the rows above use, so the text
    // always matches the rows.
    for (size_t i = 0; i < Inputs::kSineHz.size(); ++i)
        md << (i ? ", " : "") << format(Inputs::kSineHz[i]);
    md << " Hz; a chord of ";
    for (size_t i = 0; i < Inputs::kChordHz.size(); ++i)
        md << (i ? ", " : "") << format(Inputs::kChordHz[i]);
    md << " Hz; a log chirp " << format(Inputs::kChirpLowHz) << "-" << format(Inputs::kChirpHighHz)
       << " Hz; single-sample clicks every 0.3 s; noise bursts of 80 ms with hard onsets; a "
          "panned chord with the right channel 0.3 ms late; a melody of harmonic notes "
          "rendered again at the target tempo and pitch as the true reference. Speed inputs: "
          "that melody repeated (both channels the same); a dense music-like mix (chord pad, "
          "bass, plucked lead, hats and kick, the channels voiced and panned differently, no "
          "silence); pink noise, each channel its own.\n";
    md << "- Streaming peers get the time-stretch component's blocks (20 ms of output, "
          "trunc(0.02 / factor × rate) input frames). Ours takes them as the 16-bit frames "
          "the component hands over. The libraries (Rubber Band, SoundTouch, ffmpeg's atempo "
          "through libavfilter) take float frames converted before the timed loop, and their "
          "float output is rounded to 16 bits after it, so no conversion of the adapter's is "
          "in their figures. Rubber Band runs in real-time mode with its preferred start pad "
          "fed and its start delay dropped; \"together\": RubberBandOptionChannelsTogether. "
          "ffmpeg in process: abuffer, asetrate and aresample for the pitch, atempo chained "
          "in steps of 0.5 below 0.5, abuffersink, drained after every block. The commands "
          "(cross-check only) run sox and ffmpeg on WAV files; their CPU time includes "
          "process start-up and file I/O.\n";
    // %g keeps the sentence short; for instance, 10 and 1.5 would give "10 s of melody at 48 kHz
    // stretched ×1.5".
    char fixedInput[96];
    std::snprintf(fixedInput, sizeof fixedInput, "%g s of melody at 48 kHz stretched ×%g",
                  kFixedInputSeconds, kFixedInputFactor);
    md << "- CPU: process CPU time over the block loop per second of output audio (the "
          "real-time load: 1000 ms would use a whole core). Block time: wall time of one "
          "call with one block, against the 20 ms of output it must deliver. Allocations: "
          "malloc-family calls made during calls after the first second of input. "
          "Instructions: callgrind, the block loop only, "
       << fixedInput << ", per second of output.\n";
    md << "- Pitch: strongest partial within 300 cents (sines) or 150 cents (chord) of the "
          "shifted partial, over at most 1 s of the steady middle. SNR: the fitted sine "
          "against the rest. Ripple: RMS over windows of whole periods, max over min. "
          "Duration: sounding span (within 20 dB of the peak) against the input's times "
          "the factor.\n";
    md << "- Latency measured: input fed minus the input time of the newest output, "
          "mean over the blocks after 0.5 s, with the output's click offset taken into "
          "account. Reported: ours `Latency()`; SoundTouch its initial latency less half an "
          "output sequence; Rubber Band none (its start delay is dropped by the host, so what "
          "it holds is the measured row); atempo reports none.\n";
    md << "- Click offset: median position of each click's energy centroid against the "
          "input position × factor; jitter its standard deviation; smear the span holding "
          "10-90 % of a click's energy. Phase: right against left at each partial, against "
          "the input's. Log-spectral distance: 2048-point frames, 50 Hz-12 kHz, after "
          "aligning by level envelopes and matching RMS.\n";
    md << "- —: PvocBypass passes the audio through unchanged (it neither stretches nor "
          "shifts), so quality figures do not apply; it is there as the floor of the "
          "path's cost.\n";
    // The whole report is returned as a single markdown string.
    return md.str();
}
