/*
 * Generates the benchmark's test signals as stereo Audio at the requested rate: tones and a chord,
 * a log sweep, clicks and noise bursts that report their positions, a panned mixture, a
 * synthesised melody, a dense musical mix and pink noise. Private helpers allocate silent stereo
 * buffers, turn seconds into rounded frame counts and apply raised-cosine edge fades. A fixed-seed
 * linear congruential generator makes every run produce identical samples. The chirp and the
 * melody take a time factor and a pitch change, and render the ideal stretched result directly.
 */
#include "Inputs.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace Inputs {

const std::vector<double> kSineHz = {110, 220, 440, 880, 1760, 3520, 7040};
const std::vector<double> kChordHz = {220.0, 277.18, 329.63, 440.0};
const std::vector<double> kPannedHz = {300.0, 700.0, 1500.0};

namespace {

constexpr double kPi = 3.14159265358979323846;

Audio stereo(int rate, size_t frames)
{
    Audio a;
    a.rate = rate;
    a.channels = 2;
    a.data.assign(frames * 2, 0.0f);
    return a;
}

size_t framesFor(int rate, double seconds)
{
    // Rounds to the nearest frame: 0.3 s at 44100 Hz gives 13230.
    return static_cast<size_t>(std::llround(seconds * rate));
}

// Raised-cosine fade-in and fade-out gain at frame i of n.
double fades(size_t i, size_t n, int rate)
{
    // At 48000 Hz the fade spans 240 frames. edge is the distance to the nearer end, so at edge
    // 120 the gain is 0.5 - 0.5 cos(pi / 2) = 0.5.
    const double fade = kFadeSeconds * rate;
    const double fromEnd = static_cast<double>(n - 1 - i);
    const double edge = std::min(static_cast<double>(i), fromEnd);
    if (edge >= fade)
        return 1.0;
    return 0.5 - 0.5 * std::cos(kPi * edge / fade);
}

// A fixed generator, so every run sees the same noise.
struct Lcg {
    uint32_t state = 12345;
    double next()
    {
        // state >> 8 keeps the top 24 bits (0 .. 16777215). Dividing by 2^23 and subtracting 1
        // gives values from -1 up to just under 1.
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state >> 8) / 8388608.0 - 1.0;
    }
};

struct Note {
    int midi;
    double start;  // seconds at timeFactor 1
    double length; // seconds at timeFactor 1
};

const std::vector<Note> &notes()
{
    // The last note starts at 1.85 s and lasts 0.40 s, so it ends at 2.25 s.
    static const std::vector<Note> list = {
        {57, 0.05, 0.25}, {60, 0.30, 0.25}, {64, 0.55, 0.25}, {67, 0.80, 0.25},
        {69, 1.05, 0.40}, {72, 1.45, 0.20}, {67, 1.65, 0.20}, {64, 1.85, 0.40},
    };
    return list;
}

constexpr double kAttack = 0.010;
constexpr double kDecay = 0.040;
constexpr double kSustain = 0.6;
constexpr double kRelease = 0.030;

// The level rises linearly to 1 over 10 ms, falls to 0.6 by 50 ms and then holds; the last 30 ms
// scale it linearly to zero. For example t = 0.03 gives 1 - 0.4 x 0.5 = 0.8. Because the release
// multiplies, a note shorter than 40 ms can be in attack and release at once.
double envelope(double t, double length)
{
    if (t < 0 || t >= length)
        return 0.0;
    double level;
    if (t < kAttack)
        level = t / kAttack;
    else if (t < kAttack + kDecay)
        level = 1.0 - (1.0 - kSustain) * (t - kAttack) / kDecay;
    else
        level = kSustain;
    const double toEnd = length - t;
    if (toEnd < kRelease)
        level *= toEnd / kRelease;
    return level;
}

} // namespace

Audio sine(int rate, double hz, double seconds, double amplitude)
{
    const size_t n = framesFor(rate, seconds);
    Audio a = stereo(rate, n);
    for (size_t i = 0; i < n; ++i) {
        // The phase comes from the absolute frame index, so the tone starts at phase zero and both
        // channels are identical.
        const double v = amplitude * fades(i, n, rate) * std::sin(2 * kPi * hz * i / rate);
        a.data[2 * i] = a.data[2 * i + 1] = static_cast<float>(v);
    }
    return a;
}

Audio chord(int rate, double seconds)
{
    const size_t n = framesFor(rate, seconds);
    Audio a = stereo(rate, n);
    const double amplitude = 0.7 / kChordHz.size();
    for (size_t i = 0; i < n; ++i) {
        double v = 0;
        for (size_t k = 0; k < kChordHz.size(); ++k)
            v += std::sin(2 * kPi * kChordHz[k] * i / rate + 0.7 * k);
        v *= amplitude * fades(i, n, rate);
        a.data[2 * i] = a.data[2 * i + 1] = static_cast<float>(v);
    }
    return a;
}

Audio chirp(int rate, double seconds, double timeFactor, double pitchRatio)
{
    const double length = seconds * timeFactor;
    const size_t n = framesFor(rate, length);
    Audio a = stereo(rate, n);
    const double f0 = kChirpLowHz * pitchRatio;
    // k is chosen so the instantaneous frequency f0 e^(kt) reaches f0 x kChirpHighHz / kChirpLowHz
    // exactly at t = length. The phase is its integral from zero, so a timeFactor of 2 sweeps the
    // same range over twice the time.
    const double k = std::log(kChirpHighHz / kChirpLowHz) / length;
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const double phase = 2 * kPi * f0 * (std::exp(k * t) - 1.0) / k;
        const double v = 0.4 * fades(i, n, rate) * std::sin(phase);
        a.data[2 * i] = a.data[2 * i + 1] = static_cast<float>(v);
    }
    return a;
}

Audio clickTrain(int rate, double seconds, double interval, std::vector<double> *at)
{
    const size_t n = framesFor(rate, seconds);
    Audio a = stereo(rate, n);
    if (at)
        at->clear();
    // Clicks sit at interval/2, 3 interval/2 and so on, while more than half an interval remains.
    // With 1 s and an interval of 0.25 that gives 0.125, 0.375 and 0.625, but not 0.875. Each
    // position is stored as a whole frame index.
    for (double t = interval / 2; t < seconds - interval / 2; t += interval) {
        const size_t i = framesFor(rate, t);
        a.data[2 * i] = a.data[2 * i + 1] = 0.8f;
        if (at)
            at->push_back(static_cast<double>(i));
    }
    return a;
}

Audio noiseBursts(int rate, double seconds, double burst, double period, std::vector<double> *at)
{
    const size_t n = framesFor(rate, seconds);
    Audio a = stereo(rate, n);
    Lcg noise;
    if (at)
        at->clear();
    const size_t length = framesFor(rate, burst);
    const size_t release = framesFor(rate, kFadeSeconds);
    // The first burst starts at period/4, and a burst is placed only if its nominal end comes
    // before `seconds`.
    for (double t = period / 4; t + burst < seconds; t += period) {
        const size_t start = framesFor(rate, t);
        if (at)
            at->push_back(static_cast<double>(start));
        for (size_t j = 0; j < length; ++j) {
            const size_t left = length - j;
            // The onset is hard; only the last kFadeSeconds ramp down linearly. left counts down
            // to 1, so the final frame has gain 1/release.
            const double gain = left < release ? static_cast<double>(left) / release : 1.0;
            // Each channel takes its own draw from one shared generator, so the channels differ
            // and every burst differs from the others.
            a.data[2 * (start + j)] = static_cast<float>(0.3 * gain * noise.next());
            a.data[2 * (start + j) + 1] = static_cast<float>(0.3 * gain * noise.next());
        }
    }
    return a;
}

Audio panned(int rate, double seconds)
{
    const size_t n = framesFor(rate, seconds);
    Audio a = stereo(rate, n);
    const double amplitude = 0.6 / kPannedHz.size();
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        double l = 0, r = 0;
        for (double hz : kPannedHz) {
            l += std::sin(2 * kPi * hz * t);
            // The right channel is delayed by evaluating its sines kPanDelaySeconds earlier, and
            // is then scaled by 0.7.
            r += std::sin(2 * kPi * hz * (t - kPanDelaySeconds));
        }
        const double g = amplitude * fades(i, n, rate);
        a.data[2 * i] = static_cast<float>(g * l);
        a.data[2 * i + 1] = static_cast<float>(0.7 * g * r);
    }
    return a;
}

double melodySeconds()
{
    const Note &last = notes().back();
    return last.start + last.length + 0.05;
}

Audio melody(int rate, double timeFactor, double semitones)
{
    const size_t n = framesFor(rate, melodySeconds() * timeFactor);
    Audio a = stereo(rate, n);
    const double shift = std::pow(2.0, semitones / 12.0);
    for (const Note &note : notes()) {
        // MIDI note 69 maps to 440 Hz, and shift = 2^(semitones/12) scales every note; 12
        // semitones doubles each frequency.
        const double hz = 440.0 * std::pow(2.0, (note.midi - 69) / 12.0) * shift;
        const double length = note.length * timeFactor;
        const size_t first = framesFor(rate, note.start * timeFactor);
        const size_t count = framesFor(rate, length);
        // Notes are added into the buffer rather than written over it, and frames past the end are
        // dropped.
        for (size_t j = 0; j < count && first + j < n; ++j) {
            const double t = static_cast<double>(j) / rate;
            const double env = envelope(t, length);
            double v = 0;
            // Harmonics at or above 0.45 of the rate are skipped, which keeps them away from the
            // Nyquist frequency. Harmonic h has amplitude 1/h.
            for (int h = 1; h <= 4; ++h)
                if (hz * h < rate * 0.45)
                    v += std::sin(2 * kPi * hz * h * t) / h;
            const float s = static_cast<float>(0.25 * env * v);
            a.data[2 * (first + j)] += s;
            a.data[2 * (first + j) + 1] += s;
        }
    }
    return a;
}

Audio denseMix(int rate, double seconds)
{
    const size_t n = framesFor(rate, seconds);
    Audio a = stereo(rate, n);
    // A minor, F, G, E minor: roots and thirds and fifths as MIDI notes.
    static const int kChords[4][3] = {{57, 60, 64}, {53, 57, 60}, {55, 59, 62}, {52, 55, 59}};
    static const int kScale[7] = {69, 71, 72, 74, 76, 79, 81};
    auto hzOf = [](double midi) { return 440.0 * std::pow(2.0, (midi - 69) / 12.0); };
    Lcg pick, hats;
    std::vector<int> lead;
    // One lead note per quarter second is drawn up front, and enough notes are drawn to cover t /
    // 0.25 up to the end. (next + 1) x 3.5 lies in 0 .. 7, and % 7 keeps the index in range.
    for (double t = 0; t < seconds + 0.25; t += 0.25)
        lead.push_back(kScale[static_cast<int>((pick.next() + 1.0) * 3.5) % 7]);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        // The chord changes every 2 s, cycling through the four chords.
        const int bar = static_cast<int>(t / 2.0) % 4;
        double l = 0, r = 0;
        // Pad: three harmonics per chord tone; the right an octave up on its top note and
        // slightly detuned, so the channels are not copies.
        for (int k = 0; k < 3; ++k) {
            const double hzL = hzOf(kChords[bar][k]);
            // The extra 0.05 semitone detunes the right channel.
            const double hzR = hzOf(kChords[bar][k] + (k == 2 ? 12 : 0) + 0.05);
            for (int h = 1; h <= 3; ++h) {
                l += 0.05 / h * std::sin(2 * kPi * hzL * h * t);
                r += 0.05 / h * std::sin(2 * kPi * hzR * h * t + k);
            }
        }
        // Bass on every half second, decaying.
        const double tb = std::fmod(t, 0.5);
        const double bass = 0.25 * std::exp(-tb * 6.0) *
                            (std::sin(2 * kPi * hzOf(kChords[bar][0] - 12) * tb) +
                             0.4 * std::sin(4 * kPi * hzOf(kChords[bar][0] - 12) * tb));
        l += 0.8 * bass;
        r += 0.4 * bass;
        // Plucked lead every quarter second.
        const double tl = std::fmod(t, 0.25);
        const double hzLead = hzOf(lead[static_cast<size_t>(t / 0.25)]);
        double pluck = 0;
        for (int h = 1; h <= 6; ++h)
            if (hzLead * h < rate * 0.45)
                pluck += std::sin(2 * kPi * hzLead * h * tl) / h * std::exp(-tl * 4.0 * h);
        pluck *= 0.15 * std::min(1.0, tl / 0.002);
        l += 0.3 * pluck;
        r += 0.9 * pluck;
        // Hats off the beat, a kick on it.
        const double th = std::fmod(t + 0.125, 0.25);
        const double hat = 0.06 * std::exp(-th * 60.0) * hats.next();
        l += 0.5 * hat;
        r += hat;
        const double tk = std::fmod(t, 1.0);
        // The phase term is the integral of 50 + 40 e^(-30 t), so the kick's frequency glides from
        // 90 Hz down towards 50 Hz.
        const double kick =
            0.35 * std::exp(-tk * 12.0) *
            std::sin(2 * kPi * (50.0 * tk + 40.0 * (1 - std::exp(-tk * 30.0)) / 30.0));
        l += kick;
        r += kick;
        a.data[2 * i] = static_cast<float>(l);
        a.data[2 * i + 1] = static_cast<float>(r);
    }
    // Scales the whole mix so that its largest absolute sample becomes 0.7.
    float peak = 0;
    for (float v : a.data)
        peak = std::max(peak, std::fabs(v));
    if (peak > 0)
        for (float &v : a.data)
            v *= 0.7f / peak;
    return a;
}

Audio pinkNoise(int rate, double seconds)
{
    const size_t n = framesFor(rate, seconds);
    Audio a = stereo(rate, n);
    for (int c = 0; c < 2; ++c) {
        Lcg white;
        // Different seeds give each channel independent noise.
        white.state = c == 0 ? 777u : 0x9e3779b9u;
        // A sum of first-order lowpasses spread over the octaves: -3 dB per octave within
        // a fraction of a dB across the audio band.
        double b[7] = {};
        for (size_t i = 0; i < n; ++i) {
            const double w = white.next();
            b[0] = 0.99886 * b[0] + w * 0.0555179;
            b[1] = 0.99332 * b[1] + w * 0.0750759;
            b[2] = 0.96900 * b[2] + w * 0.1538520;
            b[3] = 0.86650 * b[3] + w * 0.3104856;
            b[4] = 0.55000 * b[4] + w * 0.5329522;
            b[5] = -0.7616 * b[5] - w * 0.0168980;
            // b[6] is added before it is updated, so it holds the previous sample's white term as
            // a one-sample delay.
            const double v = b[0] + b[1] + b[2] + b[3] + b[4] + b[5] + b[6] + w * 0.5362;
            b[6] = w * 0.115926;
            a.data[2 * i + c] = static_cast<float>(0.05 * v);
        }
    }
    return a;
}

Audio withTail(const Audio &a, double seconds)
{
    Audio out = a;
    // Appends round(seconds x rate) frames of zeros across all channels. The rate, channel count
    // and existing samples stay as they were.
    out.data.resize(out.data.size() + framesFor(a.rate, seconds) * a.channels, 0.0f);
    return out;
}

} // namespace Inputs
