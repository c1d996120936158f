// One timed run of a peer on the speed input, and the fixed input the instruction counter
// runs on.
#pragma once

#include <string>

#include "Audio.h"
#include "Figures.h"
#include "Peer.h"

// input: the speed input at condition.rate. countAllocations: count allocations in the
// steady state (after 1 s of input); only while nothing else runs in the process.
SpeedFigures measureSpeed(const Peer &peer, const Condition &condition, const Audio &input,
                          const std::string &workDir, bool countAllocations,
                          const std::string &inputName = "melody");

// The speed inputs: the melody repeated, a dense music-like mix with different channels,
// and pink noise; all quantised to 16 bits.
enum class SpeedInput { Melody, DenseMix, PinkNoise };
const char *speedInputName(SpeedInput kind);
// `kind` of `seconds` at `rate`.
Audio speedInput(int rate, double seconds, SpeedInput kind = SpeedInput::Melody);

// The fixed input for instruction counts: two melodies at 48 kHz stretched by 1.333 with
// no pitch shift, through BlockRunner's loop. False when the peer does not stream.
constexpr double kFixedInputFactor = 1.333;
constexpr double kFixedInputSeconds = 4.3;
bool runFixedInput(const Peer &peer);
