// Report.
// 1. Summary: one row per figure, one column per peer; speed figures pool the speed runs,
//    quality figures take the median over every condition (rate, factor, pitch).
// 2. Detail: figures by factor and pitch, pitch error per partial at 1.333, whole path.
// 3. Setup and definitions, so a reader can tell what each number means.
#include "Report.h"

#include <cmath>
#include <cstdio>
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
    const double a = std::fabs(v);
    if (a >= 1000)
        std::snprintf(text, sizeof text, "%.0f", v);
    else if (a >= 100)
        std::snprintf(text, sizeof text, "%.1f", v);
    else if (a >= 1)
        std::snprintf(text, sizeof text, "%.2f", v);
    else
        std::snprintf(text, sizeof text, "%.3f", v);
    return text;
}

// The ratio is left out where the reference is zero to the shown precision: a ratio to
// nothing says nothing.
std::string withRatio(double v, double reference)
{
    std::string s = format(v);
    if (std::isfinite(v) && std::isfinite(reference) && std::fabs(reference) >= 0.005 && v != 0 &&
        (v > 0) == (reference > 0)) {
        char text[32];
        std::snprintf(text, sizeof text, " (×%.2f)", v / reference);
        s += text;
    }
    return s;
}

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

std::vector<const SpeedFigures *> speedOf(const BenchResults &r, const std::string &peer)
{
    std::vector<const SpeedFigures *> out;
    for (const SpeedFigures &s : r.speed)
        if (s.peer == peer && s.ok)
            out.push_back(&s);
    return out;
}

std::vector<Condition> speedConditions(const BenchResults &r)
{
    std::vector<Condition> list;
    for (const SpeedFigures &s : r.speed) {
        bool seen = false;
        for (const Condition &c : list)
            seen = seen || sameCondition(c, s.condition);
        if (!seen)
            list.push_back(s.condition);
    }
    return list;
}

double cpuAt(const BenchResults &r, const std::string &peer, const Condition &c)
{
    std::vector<double> runs;
    for (const SpeedFigures *s : speedOf(r, peer))
        if (sameCondition(s->condition, c))
            runs.push_back(s->cpuMsPerSecond);
    return Stats::median(runs);
}

// All values of a per-condition figure for a peer, optionally limited to some conditions.
using QualityValues = std::function<std::vector<double>(const QualityFigures &)>;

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

std::vector<double> partialsCents(const QualityFigures &q)
{
    std::vector<double> v = q.sineCents;
    v.insert(v.end(), q.chordCents.begin(), q.chordCents.end());
    return Stats::absolute(v);
}

struct Row {
    std::string label;
    std::function<double(const std::string &peer)> value;
    bool quality = true; // does not apply to a peer that passes audio through
};

void table(std::ostringstream &md, const BenchResults &r, const std::vector<Row> &rows,
           const std::string &firstHeader)
{
    md << "| " << firstHeader << " |";
    for (const std::string &p : r.peers)
        md << " " << p << " |";
    md << "\n|---|";
    for (size_t i = 0; i < r.peers.size(); ++i)
        md << "---:|";
    md << "\n";
    for (const Row &row : rows) {
        const double reference = row.value(Peers::kReference);
        md << "| " << row.label << " |";
        for (const std::string &p : r.peers) {
            if (row.quality && r.passThrough.count(p))
                md << " — |";
            else if (p == Peers::kReference)
                md << " " << format(reference) << " |";
            else
                md << " " << withRatio(row.value(p), reference) << " |";
        }
        md << "\n";
    }
    md << "\n";
}

std::string conditionLabel(double tf, double semitones)
{
    char text[64];
    std::snprintf(text, sizeof text, "×%g, %+g st", tf, semitones);
    return text;
}

} // namespace

Summary summarise(const BenchResults &r, const std::string &peer)
{
    Summary s;
    std::vector<double> cpu;
    for (const Condition &c : speedConditions(r))
        cpu.push_back(cpuAt(r, peer, c));
    s.cpuMsPerSecond = Stats::median(cpu);
    s.melodyLsdDb = Stats::median(pooled(
        r, peer, [](const QualityFigures &q) { return std::vector<double>{q.melodyLsdDb}; }));
    return s;
}

std::string markdownReport(const BenchResults &r, const std::string &title)
{
    std::ostringstream md;
    md << "# " << title << "\n\n";
    md << "Our time-stretch core (`DVDSlowDown` with each built engine and quality) against "
          "the open peers, on the same generated inputs, in one run. Every cell also gives "
          "the ratio to "
       << Peers::kReference
       << " (×1.00 = the same; read it with the row's direction). n/a: the figure does not "
          "apply (whole-command peers do not stream) or could not be measured.\n\n";

    auto blockMs = [&](const std::string &p) {
        std::vector<double> all;
        for (const SpeedFigures *s : speedOf(r, p))
            all.insert(all.end(), s->blockMs.begin(), s->blockMs.end());
        return all;
    };
    auto single = [&](std::function<double(const QualityFigures &)> f) {
        return [f](const QualityFigures &q) { return std::vector<double>{f(q)}; };
    };
    auto medianOf = [&](const QualityValues &f) {
        return [&r, f](const std::string &p) { return Stats::median(pooled(r, p, f)); };
    };

    md << "## Summary\n\n";
    md << "Speed: median of the runs, then the median over the speed conditions; block times "
          "pooled over every run. Quality: median over every condition (both rates, every "
          "factor and pitch).\n\n";
    std::vector<Row> rows = {
        {"CPU ms per s of output (lower is better)",
         [&](const std::string &p) { return summarise(r, p).cpuMsPerSecond; }, false},
        {"block time p99, ms (deadline 20)",
         [&](const std::string &p) { return Stats::percentile(blockMs(p), 99); }, false},
        {"block time max, ms (deadline 20)",
         [&](const std::string &p) { return Stats::maximum(blockMs(p)); }, false},
        {"blocks over 20 ms",
         [&](const std::string &p) {
             const std::vector<double> all = blockMs(p);
             if (all.empty())
                 return kNoFigure;
             double n = 0;
             for (double ms : all)
                 n += ms > 20.0;
             return n;
         },
         false},
        {"steady-state allocations per 1000 blocks (should be 0)",
         [&](const std::string &p) {
             double allocations = 0, blocks = 0;
             for (const SpeedFigures *s : speedOf(r, p)) {
                 if (s->allocations < 0)
                     return kNoFigure;
                 allocations += s->allocations;
                 blocks += s->steadyBlocks;
             }
             return blocks > 0 ? 1000.0 * allocations / blocks : kNoFigure;
         },
         false},
        {"instructions per s of output, millions (callgrind, fixed input)",
         [&](const std::string &p) {
             const auto it = r.instructions.find(p);
             return it == r.instructions.end() ? kNoFigure : it->second / 1e6;
         },
         false},
        {"pitch error, median \\|cents\\| over partials", medianOf(partialsCents)},
        {"pitch error, max \\|cents\\|",
         [&](const std::string &p) { return Stats::maximum(pooled(r, p, partialsCents)); }},
        {"SNR against fitted sine, dB (higher is better)",
         medianOf([](const QualityFigures &q) { return q.sineSnrDb; })},
        {"envelope ripple, dB", medianOf([](const QualityFigures &q) { return q.sineRippleDb; })},
        {"duration error, \\|ms\\|",
         medianOf([](const QualityFigures &q) { return Stats::absolute(q.sineDurationErrorMs); })},
        {"latency measured, ms of input held back",
         medianOf(single([](const QualityFigures &q) { return q.latencyMeasuredMs; }))},
        {"latency reported, ms",
         medianOf(single([](const QualityFigures &q) { return q.latencyReportedMs; }))},
        {"latency reported − measured, \\|ms\\|", medianOf(single([](const QualityFigures &q) {
             return std::fabs(q.latencyReportedMs - q.latencyMeasuredMs);
         }))},
        {"click offset, \\|ms\\|",
         medianOf(single([](const QualityFigures &q) { return std::fabs(q.clickOffsetMs); }))},
        {"click jitter, ms",
         medianOf(single([](const QualityFigures &q) { return q.clickJitterMs; }))},
        {"transient smear (click, 10-90 % energy), ms",
         medianOf(single([](const QualityFigures &q) { return q.clickSmearMs; }))},
        {"noise-burst onset rise (10-90 %), ms",
         medianOf(single([](const QualityFigures &q) { return q.burstRiseMs; }))},
        {"inter-channel phase error, degrees",
         medianOf([](const QualityFigures &q) { return q.phaseErrorDeg; })},
        {"melody log-spectral distance to true reference, dB",
         medianOf(single([](const QualityFigures &q) { return q.melodyLsdDb; }))},
        {"chirp log-spectral distance to true reference, dB",
         medianOf(single([](const QualityFigures &q) { return q.chirpLsdDb; }))},
    };
    table(md, r, rows, "figure (lower is better unless said)");

    // By condition.
    std::set<std::pair<double, double>> qualityConditions;
    for (const QualityFigures &q : r.quality)
        qualityConditions.insert({q.condition.timeFactor, q.condition.semitones});
    auto byCondition = [&](const std::string &heading, const QualityValues &f, bool useMax) {
        md << "### " << heading << "\n\n";
        std::vector<Row> lines;
        for (const auto &[tf, st] : qualityConditions) {
            const double factor = tf, semitones = st;
            lines.push_back(
                {conditionLabel(tf, st), [&r, f, factor, semitones, useMax](const std::string &p) {
                     const std::vector<double> v = pooled(r, p, f, [&](const Condition &c) {
                         return c.timeFactor == factor && c.semitones == semitones;
                     });
                     return useMax ? Stats::maximum(v) : Stats::median(v);
                 }});
        }
        table(md, r, lines, "factor, pitch");
    };

    md << "## By factor and pitch\n\n";
    md << "Factors are durations (×2 plays at half speed); both rates pooled.\n\n";
    md << "### CPU ms per s of output (median of runs)\n\n";
    {
        std::vector<Row> lines;
        for (const Condition &c : speedConditions(r)) {
            char label[80];
            std::snprintf(label, sizeof label, "%s, %.1f kHz",
                          conditionLabel(c.timeFactor, c.semitones).c_str(), c.rate / 1000.0);
            const Condition at = c;
            lines.push_back(
                {label, [&r, at](const std::string &p) { return cpuAt(r, p, at); }, false});
        }
        table(md, r, lines, "factor, pitch, rate");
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
        auto at = [&r](const std::string &p) -> const QualityFigures * {
            for (const QualityFigures *q : qualityOf(r, p))
                if (q->condition.rate == 48000 && q->condition.timeFactor == 1.333 &&
                    q->condition.semitones == 0)
                    return q;
            return nullptr;
        };
        for (size_t i = 0; i < Inputs::kSineHz.size(); ++i)
            lines.push_back(
                {"sine " + format(Inputs::kSineHz[i]) + " Hz", [at, i](const std::string &p) {
                     const QualityFigures *q = at(p);
                     return q && i < q->sineCents.size() ? q->sineCents[i] : kNoFigure;
                 }});
        for (size_t i = 0; i < Inputs::kChordHz.size(); ++i)
            lines.push_back(
                {"chord " + format(Inputs::kChordHz[i]) + " Hz", [at, i](const std::string &p) {
                     const QualityFigures *q = at(p);
                     return q && i < q->chordCents.size() ? q->chordCents[i] : kNoFigure;
                 }});
        table(md, r, lines, "partial");
    }

    md << "## Whole path\n\n";
    if (r.wholePath.empty()) {
        md << "Not measured in this run.\n\n";
    } else {
        md << "The engine playing title 1 of the sample disc headless (no window, no sound "
              "device) through the time-stretch component; process CPU time per second of "
              "playback, median of the runs. \"none\" plays without the component. The last "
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
        md << "| engine | speed | CPU ms per s of playback | runs | position speed | "
              "drift after 10 min at 75 %, -2 st, ms |\n"
              "|---|---:|---:|---:|---:|---:|\n";
        for (const WholePathRow &w : r.wholePath)
            md << "| " << w.setup << " | " << format(w.speed * 100) << " % | "
               << format(w.cpuMsPerSecond) << " | " << w.runs << " | " << format(w.measuredSpeed)
               << " | " << format(w.driftMs) << " |\n";
        md << "\n";
    }
    if (r.wholePathRamp.runs > 0)
        md << "While the control panel ramps the speed from 100 % to 60 % and back (one step "
              "every 100 ms, through the player's media controller and xine's file audio "
              "output), the longest gap in the sound was "
           << format(r.wholePathRamp.longestGapMs)
           << " ms and the largest jump of the tone's phase "
           << format(r.wholePathRamp.largestPhaseJump) << " rad, the largest of "
           << r.wholePathRamp.runs << " runs.\n\n";

    md << "## Setup and definitions\n\n";
    for (const std::string &line : r.setupLines)
        md << "- " << line << "\n";
    md << "\n";
    md << "- Inputs (generated, 16-bit stereo at 48 and 44.1 kHz): sines at ";
    for (size_t i = 0; i < Inputs::kSineHz.size(); ++i)
        md << (i ? ", " : "") << format(Inputs::kSineHz[i]);
    md << " Hz; a chord of ";
    for (size_t i = 0; i < Inputs::kChordHz.size(); ++i)
        md << (i ? ", " : "") << format(Inputs::kChordHz[i]);
    md << " Hz; a log chirp " << format(Inputs::kChirpLowHz) << "-" << format(Inputs::kChirpHighHz)
       << " Hz; single-sample clicks every 0.3 s; noise bursts of 80 ms with hard onsets; a "
          "panned chord with the right channel 0.3 ms late; a melody of harmonic notes "
          "rendered again at the target tempo and pitch as the true reference.\n";
    md << "- Streaming peers get the time-stretch component's blocks (20 ms of output, "
          "trunc(0.02 / factor × rate) input frames) as 16-bit frames and convert as their "
          "hosts would; Rubber Band runs in real-time mode with its preferred start pad fed "
          "and its start delay dropped. sox and ffmpeg run as whole commands on WAV files "
          "(ffmpeg: asetrate and aresample for the pitch, atempo chained in steps of 0.5 "
          "below 0.5); their CPU time includes process start-up.\n";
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
          "account. Reported: ours `Latency()`; Rubber Band its start delay ÷ factor; "
          "SoundTouch its initial latency less half an output sequence.\n";
    md << "- Click offset: median position of each click's energy centroid against the "
          "input position × factor; jitter its standard deviation; smear the span holding "
          "10-90 % of a click's energy. Phase: right against left at each partial, against "
          "the input's. Log-spectral distance: 2048-point frames, 50 Hz-12 kHz, after "
          "aligning by level envelopes and matching RMS.\n";
    md << "- —: PvocBypass passes the audio through unchanged (it neither stretches nor "
          "shifts), so quality figures do not apply; it is there as the floor of the "
          "path's cost.\n";
    return md.str();
}
