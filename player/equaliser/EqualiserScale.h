// The equaliser window's slider arithmetic, free of windows: a slider position
// (0 at the top, 100 at the bottom) against a linear gain (1.0 = 0 dB), +12 dB
// at the top to -12 dB at the bottom in steps of 0.24 dB, with 0 dB held over
// positions 49 to 51. Single precision where the sound path's equaliser is.
#pragma once

#include <string>

constexpr int kEqSliderMax = 100;
constexpr int kEqSliderCentre = 50;

// Decibels of a gain in single precision; -400 at or below 1e-20. A gain that
// is not a number counts as 0, one beyond the float range as its limit, so a
// value read from a file never reaches an undefined conversion.
float EqDecibels(double gain);

// The slider position that shows a gain, 0 to 100. Gains beyond +12 dB fold
// back from the top (+15 dB gives 12); -12 dB and below give 100. Every
// position comes back from its own gain, also after the gain went through
// "%g" in the preferences file.
int EqSliderFromGain(double gain);

// The gain of a slider position; 49 to 51 give exactly 1.0.
double EqGainFromSlider(int position);

// The value label: "%.1f" of the decibels.
std::string EqLabelText(double gain);
