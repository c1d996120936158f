// Arithmetic of the time-stretch component's audio path: channel counts, block sizes,
// 90 kHz timestamps and the audio rate told to the engine's timestamp mapper. Plain numbers,
// no engine types; QVAudioProcessing applies them on the audio thread.
//
// Timestamps (ticks of the 90 kHz clock) are stream time, that is input time: a block of
// input frames always spans frames x 90000 / rate ticks, whatever the ratio, and an output
// frame of a block stretched by `ratio` spans 1 / ratio of an input frame.
#pragma once

#include <cstdint>

namespace BlockTiming {

// Capacity in bytes of the gathered block and of the processed block.
constexpr int kBlockBufferBytes = 100000;
// The range of time factors and pitch shifts (semitones) the component works with.
constexpr double kMinTimeFactor = 0.5;
constexpr double kMaxTimeFactor = 4.0;
constexpr double kMinPitch = -12.0;
constexpr double kMaxPitch = 12.0;

// Channels of an audio mode: mono 1, stereo 2, four channels 4, 4.1 / 5 / 5.1 give 6,
// anything else 0.
int channelsForMode(uint32_t mode);

// Bytes per frame of whole-byte samples; 0 for a width below 8 bits or no channels.
int bytesPerFrame(uint32_t bits, int channels);

// Time factor and pitch as the audio path uses them: clamped into range; NaN keeps
// `previous`.
double clampTimeFactor(double value, double previous);
double clampPitch(double value, double previous);

// Input frames per block: 20 ms of output, trunc(float(0.02 / factor) x float(rate)),
// bounded so that the block and its release at `factor` (with the slow-down unit's release
// margin) both fit kBlockBufferBytes; at
// least 1. `factor` must already be clamped.
int blockFrames(uint32_t rate, double factor, int frameBytes);

// Ticks spanned by input frames at the input rate (0 when rate is 0).
int64_t ticksForFrames(int64_t frames, uint32_t rate);

// Ticks of stream time spanned by output frames stretched by ratio.
int64_t outputTicks(int64_t outFrames, uint32_t rate, double ratio);

// How far the first output of a block lies before the block's input: the unit's latency
// (input frames held back) in ticks at the input rate. Stream time, so the ratio does not
// enter: scaled by it, the stamps would wander against the sound at every change of speed.
int64_t latencyTicks(int latencyFrames, uint32_t rate);

// The timestamp mapper's audio rate: ticks per 32768 output frames at ratio,
// trunc(double(90000 x 32768 div rate) / ratio); 0 when rate is 0.
int64_t audioRate(uint32_t rate, double ratio);

// A ratio the clock and the mapper can take: finite and inside the time-factor range,
// else 1.
double usableRatio(double ratio);

} // namespace BlockTiming
