// The benchmark's input signals, generated (nothing is downloaded). Every generator gives
// stereo at the rate asked for; levels stay well inside 16 bits.
#pragma once

#include <vector>

#include "Audio.h"

namespace Inputs {

// The sine tones, octaves from 110 to 7040 Hz.
extern const std::vector<double> kSineHz;
// The partials of the chord.
extern const std::vector<double> kChordHz;
// The partials of the panned signal, and the right channel's delay behind the left.
extern const std::vector<double> kPannedHz;
constexpr double kPanDelaySeconds = 0.0003;
// The log sweep's range.
constexpr double kChirpLowHz = 100.0;
constexpr double kChirpHighHz = 8000.0;

// Fades at both ends of tones, so the tones themselves hold no click.
constexpr double kFadeSeconds = 0.005;

// One sine in both channels.
Audio sine(int rate, double hz, double seconds, double amplitude = 0.5);
// kChordHz summed at equal levels.
Audio chord(int rate, double seconds);
// A log sweep over the range in `seconds`; the same sweep as heard after an ideal stretch by
// timeFactor and a pitch shift by pitchRatio (longer, every frequency scaled).
Audio chirp(int rate, double seconds, double timeFactor = 1.0, double pitchRatio = 1.0);
// Single-sample clicks every `interval` seconds from interval / 2 on; their frames in *at.
Audio clickTrain(int rate, double seconds, double interval, std::vector<double> *at);
// White-noise bursts of `burst` seconds with a hard onset every `period` seconds from
// period / 4 on; their onsets (frames) in *at.
Audio noiseBursts(int rate, double seconds, double burst, double period, std::vector<double> *at);
// kPannedHz summed, the left at full level, the right at 0.7 and kPanDelaySeconds later.
Audio panned(int rate, double seconds);

// A short melody of notes with four harmonics and an attack-decay-sustain-release
// envelope. Rendered at timeFactor (notes start and last timeFactor times later and
// longer; attack, decay and release keep their length, as a player would play them) and
// with every pitch shifted by `semitones`: the true result of an ideal stretch.
Audio melody(int rate, double timeFactor = 1.0, double semitones = 0.0);
// Its length at timeFactor 1, in seconds.
double melodySeconds();

// Music-like material with no silence and different channels: a pad of chords changing
// every 2 s (its voicing differs left and right), a bass note every 0.5 s (mostly left),
// a lead of plucked notes every 0.25 s (mostly right), hats and a kick. Peak 0.7.
Audio denseMix(int rate, double seconds);
// Pink noise (-3 dB per octave), each channel its own. RMS about 0.1.
Audio pinkNoise(int rate, double seconds);

// Silence appended to push what a stretcher holds out of it.
Audio withTail(const Audio &a, double seconds);

} // namespace Inputs
