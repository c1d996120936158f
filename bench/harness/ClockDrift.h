// How far the stretched sound drifts from the engine clock over a long playback, worked out
// offline: the slow-down unit the component makes, fed 16-bit stereo blocks of the size the
// component gathers (BlockTiming) for as much material as `playbackSeconds` of playback at
// the ratio the unit reports, which is the ratio the component gives the clock, the audio
// rate and the timestamps. The real path plays in real time; this replays its audio
// arithmetic without the engine, so ten minutes take seconds.
#pragma once

namespace ClockDrift {

// Sound against the clock at the end, in ms of output, less the same offset 5 s in (so the
// constant latency drops out): output frames minus (input frames less the unit's latency)
// times the ratio. Negative: the sound is shorter than the clock runs. NaN when the unit
// cannot be made or does not stretch.
double driftMs(int engineType, int quality, double timeFactor, double semitones,
               double playbackSeconds, int rate = 48000);

} // namespace ClockDrift
