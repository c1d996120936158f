#include "equaliser/EqualiserScale.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Gains as the sound path takes them: in float, never NaN or out of range.
float clampedGain(double gain)
{
    if (std::isnan(gain))
        return 0.0f;
    if (gain > FLT_MAX)
        return FLT_MAX;
    if (gain < -FLT_MAX)
        return -FLT_MAX;
    return static_cast<float>(gain);
}

} // namespace

float EqDecibels(double gain)
{
    const float g = clampedGain(gain);
    if (g <= 1e-20f)
        return -400.0f;
    return 20.0f * std::log10(g);
}

int EqSliderFromGain(double gain)
{
    const float perDb = 1.0f / 12.0f;
    // The float product of a whole step lands just below the whole number;
    // the small bias keeps trunc from dropping it one position.
    const float scaled = (EqDecibels(gain) * perDb + 1.0f) * 50.0f + 0.001f;
    // |dB| is at most about 771 (FLT_MAX), so the conversion stays defined.
    const int position = std::abs(static_cast<int>(scaled) - kEqSliderMax);
    return position > kEqSliderMax ? kEqSliderMax : position;
}

double EqGainFromSlider(int position)
{
    if (position >= 49 && position <= 51)
        position = kEqSliderCentre;
    const double db = (std::abs(position - 100) * 2 - 100) * 0.01 * 12.0;
    const float lnTenOverTwenty = 0.115129254758358f;
    return std::exp(static_cast<float>(db) * lnTenOverTwenty);
}

std::string EqLabelText(double gain)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", EqDecibels(gain));
    return text;
}
