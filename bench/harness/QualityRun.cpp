// Quality run.
// 1. Tones (sines, chord, panned): the steady middle of what sounded (its central 60 %,
//    at most 1 s for the pitch and the fit) is measured against the shifted partials.
// 2. Clicks give the output's offset against the ideal time line; with it the input held
//    back while streaming, and where the noise bursts should start.
// 3. Melody and chirp are compared with their renderings at the target tempo and pitch.
#include "QualityRun.h"

#include <algorithm>
#include <cmath>

#include "BlockRunner.h"
#include "Inputs.h"
#include "LevelMeasure.h"
#include "SpectralMeasure.h"
#include "TimingMeasure.h"
#include "ToneMeasure.h"

namespace {

// The result of one stretch; marks are filled only for streaming peers.
struct Output {
    bool ok = false;
    Audio audio;
    std::vector<Measure::BlockMark> marks;
};

Output stretch(const Peer &peer, const Audio &input, const StretchSetup &setup,
               const QualityOptions &options)
{
    Output o;
    // Both kinds of peer get the same quantised input.
    const Audio in = quantised(input);
    if (peer.streaming()) {
        std::unique_ptr<Stretcher> s = peer.make();
        BlockRunner::Options run;
        // The tail is given in both branches: as a run option for streaming peers, added to the
        // file's input for commands.
        run.tailSeconds = options.tailSeconds;
        BlockRunner::Stream stream = BlockRunner::run(*s, in, setup, run);
        o.ok = stream.ok;
        o.audio = std::move(stream.out);
        o.marks = std::move(stream.marks);
    } else {
        o.ok = peer.command->run(Inputs::withTail(in, options.tailSeconds), setup, options.workDir,
                                 &o.audio, nullptr);
    }
    return o;
}

// The steady middle of what sounded, one channel.
struct Segment {
    // For mono output right repeats left.
    std::vector<float> left, right;
};

Segment steadyMiddle(const Audio &out, double maxSeconds)
{
    Segment s;
    const Measure::Span span = Measure::soundingSpan(out);
    // An empty segment when nothing sounded; callers then check its size.
    if (!std::isfinite(span.first) || span.length() <= 0)
        return s;
    // Drops 20 % from each end, keeping the central 60 %: a sound over frames 0 to 48000 keeps
    // 9600 to 38400.
    double from = span.first + 0.2 * span.length();
    double to = span.last - 0.2 * span.length();
    // maxSeconds caps the window about its centre; 0 means no cap. Example at 48000 Hz with a span
    // of 0 to 480000 frames: 96000 to 384000 is wider than 48000, so it becomes 216000 to 264000
    // around centre 240000.
    if (maxSeconds > 0 && to - from > maxSeconds * out.rate) {
        const double centre = (from + to) / 2;
        from = centre - maxSeconds * out.rate / 2;
        to = centre + maxSeconds * out.rate / 2;
    }
    // Clamped to the buffer on both sides.
    const size_t a = static_cast<size_t>(std::max(0.0, from));
    const size_t b = std::min(static_cast<size_t>(to), out.frames());
    for (size_t i = a; i < b; ++i) {
        s.left.push_back(out.at(i, 0));
        s.right.push_back(out.at(i, out.channels > 1 ? 1 : 0));
    }
    return s;
}

// searchCents: how far from the expected partial a peak is still taken as it.
double pitchCents(const std::vector<float> &x, int rate, double expected, double searchCents)
{
    const double hz = Measure::peakFrequency(x.data(), x.size(), rate, expected, searchCents);
    return std::isfinite(hz) ? Measure::cents(hz, expected) : kNoFigure;
}

} // namespace

QualityFigures measureQuality(const Peer &peer, const Condition &c, const QualityOptions &options)
{
    QualityFigures f;
    f.peer = peer.name;
    f.condition = c;
    const int rate = c.rate;
    const double tf = c.timeFactor;
    const double pitch = std::pow(2.0, c.semitones / 12.0);
    StretchSetup setup;
    setup.rate = rate;
    setup.timeFactor = tf;
    setup.semitones = c.semitones;
    setup.blockFrames = BlockRunner::componentBlockFrames(rate, tf);
    bool allOk = true;

    for (double hz : Inputs::kSineHz) {
        const Audio in = Inputs::sine(rate, hz, options.toneSeconds);
        const Output out = stretch(peer, in, setup, options);
        allOk = allOk && out.ok;
        const double expected = hz * pitch;
        const Segment tone = steadyMiddle(out.audio, 1.0);
        // Lone sines allow a 300-cent search; the chord uses 150 so a peak is not taken from a
        // neighbouring partial.
        const double cents = pitchCents(tone.left, rate, expected, 300.0);
        f.sineCents.push_back(cents);
        // The fit and the ripple use the measured frequency, or the expected one when no peak was
        // found: expected 440 Hz with +5 cents gives about 441.27 Hz.
        const double measuredHz =
            expected * std::pow(2.0, (std::isfinite(cents) ? cents : 0) / 1200);
        f.sineSnrDb.push_back(
            tone.left.size() > 1000
                ? Measure::fitSine(tone.left.data(), tone.left.size(), rate, measuredHz).snrDb
                : kNoFigure);
        // The ripple uses the whole steady middle, without the 1 s cap.
        const Segment steady = steadyMiddle(out.audio, 0);
        f.sineRippleDb.push_back(
            Measure::rippleDb(steady.left.data(), steady.left.size(), rate, measuredHz));
        const Measure::Span inSpan = Measure::soundingSpan(in);
        const Measure::Span outSpan = Measure::soundingSpan(out.audio);
        // Example at 48000 Hz: input sounds 96000 frames, tf 1.5, output 144480 frames gives
        // (144480 - 144000) x 1000 / 48000 = +10 ms.
        f.sineDurationErrorMs.push_back((outSpan.length() - inSpan.length() * tf) * 1000.0 / rate);
    }

    {
        const Output out = stretch(peer, Inputs::chord(rate, options.toneSeconds), setup, options);
        allOk = allOk && out.ok;
        const Segment tone = steadyMiddle(out.audio, 1.0);
        for (double hz : Inputs::kChordHz)
            f.chordCents.push_back(pitchCents(tone.left, rate, hz * pitch, 150.0));
    }

    {
        const Output out = stretch(peer, Inputs::panned(rate, options.toneSeconds), setup, options);
        allOk = allOk && out.ok;
        const Segment tone = steadyMiddle(out.audio, 1.0);
        for (double hz : Inputs::kPannedHz) {
            // The phase the pan delay should give between channels, which the stretch should keep.
            const double expected = Measure::wrapDegrees(-360.0 * hz * Inputs::kPanDelaySeconds);
            const double measured =
                tone.left.size() > 1000
                    ? Measure::interChannelPhaseDeg(tone.left.data(), tone.right.data(),
                                                    tone.left.size(), rate, hz * pitch)
                    : kNoFigure;
            // Wrapped, then made absolute, so the error stays in 0 to 180 degrees.
            f.phaseErrorDeg.push_back(std::fabs(Measure::wrapDegrees(measured - expected)));
        }
    }

    // Stays 0 when the click offset cannot be measured, so bursts are then expected on the ideal
    // time line.
    double offsetFrames = 0;
    {
        std::vector<double> clicks;
        const double interval = 0.3;
        const Audio in = Inputs::clickTrain(rate, 3.0, interval, &clicks);
        const Output out = stretch(peer, in, setup, options);
        allOk = allOk && out.ok;
        // Below half the stretched click spacing so neighbouring clicks are not confused, and at
        // most 250 ms: tf 2 gives 0.45 x 0.3 x 2 = 0.27, capped to 0.25.
        const double maxOffset = std::min(0.45 * interval * tf, 0.25);
        const Measure::ClickStats s = Measure::clickAlignment(out.audio, clicks, tf, maxOffset);
        f.clickOffsetMs = s.offsetMs;
        f.clickJitterMs = s.jitterMs;
        f.clickSmearMs = s.smearMs;
        if (std::isfinite(s.offsetMs))
            offsetFrames = s.offsetMs * rate / 1000.0;
        if (!out.marks.empty()) {
            // The first half second is skipped; marks up to the input's end are used.
            const long long from = rate / 2, to = static_cast<long long>(in.frames());
            f.latencyMeasuredMs =
                Measure::heldBackFrames(out.marks, offsetFrames, tf, from, to) * 1000.0 / rate;
            f.latencyReportedMs = Measure::reportedFrames(out.marks, from, to) * 1000.0 / rate;
        }
    }

    {
        std::vector<double> onsets;
        const double burst = 0.08;
        const Audio in = Inputs::noiseBursts(rate, 2.4, burst, 0.3, &onsets);
        const Output out = stretch(peer, in, setup, options);
        allOk = allOk && out.ok;
        // Moves each onset onto the output's time line: scaled by the factor, shifted by the
        // measured click offset.
        for (double &o : onsets)
            o = o * tf + offsetFrames;
        f.burstRiseMs = Measure::onsetRiseMs(out.audio, onsets, burst * rate * tf);
    }

    {
        // The reference is rendered directly at the target tempo and pitch; the output is aligned
        // to it by a lag searched within 0.3 s.
        const Audio ref = Inputs::melody(rate, tf, c.semitones);
        const Output out = stretch(peer, Inputs::melody(rate), setup, options);
        allOk = allOk && out.ok;
        const long lag = Measure::bestLag(out.audio, ref, static_cast<long>(0.3 * rate));
        f.melodyLsdDb = Measure::logSpectralDistance(out.audio, ref, lag);
    }

    {
        const double seconds = 2.0;
        const Audio ref = Inputs::chirp(rate, seconds, tf, pitch);
        const Output out = stretch(peer, Inputs::chirp(rate, seconds), setup, options);
        allOk = allOk && out.ok;
        const long lag = Measure::bestLag(out.audio, ref, static_cast<long>(0.3 * rate));
        f.chirpLsdDb = Measure::logSpectralDistance(out.audio, ref, lag);
    }
    // True only when every stretch above succeeded; figures from failed runs are still filled in.
    f.ok = allOk;
    return f;
}
