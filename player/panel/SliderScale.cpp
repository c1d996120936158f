/*
 * Both directions of SliderScale's mapping, with the formula chosen by kind. The split kinds clamp
 * values to [min, max] and round positions into [0, range]. Reciprocal leaves values unclamped and
 * saturates positions to the int range.
 */
#include "panel/SliderScale.h"

#include <climits>
#include <cmath>

namespace {

// Limits to [a, b]: a result above b becomes b, then one not above a becomes a
// (so a value that is not a number becomes a).
double clampValue(double v, double a, double b)
{
    if (v > b)
        v = b;
    if (!(v > a))
        v = a;
    return v;
}

// Converts a computed position to int without leaving the int range: values
// beyond it saturate and a value that is not a number becomes 0.
int toPosition(double x)
{
    if (std::isnan(x))
        return 0;
    if (x >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (x <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(x);
}

// rint(x) limited to [0, range].
int roundedPosition(double x, int range)
{
    if (std::isnan(x))
        return 0;
    x = std::rint(x);
    if (x > range)
        x = range;
    if (!(x > 0.0))
        x = 0.0;
    return static_cast<int>(x);
}

} // namespace

double SliderScale::ValueFromPosition(int p) const
{
    switch (kind) {
    case SplitLinear:
    case ReversedSplitLinear: {
        if (kind == ReversedSplitLinear)
            p = range - p;
        // m is the centre position, in proportion to (1 - min) : (max - 1). With range 100, min
        // 0.5 and max 2.0 it is ceil(33.3), which is 34.
        const int m = static_cast<int>(std::ceil((1.0 - min) / (max - min) * range));
        // With deadZone 2, positions 32 to 36 give 1.0. Each half starts at the zone's edge, so p
        // = 100 gives r = 64/64 and 2.0, and p = 0 gives 0.5.
        if (p >= m - deadZone && p <= m + deadZone)
            return 1.0;
        double value;
        if (p > m) {
            const float r =
                static_cast<float>(p - deadZone - m) / static_cast<float>(range - deadZone - m);
            value = 1.0 + static_cast<double>(r) * (max - 1.0);
        } else {
            const float r = static_cast<float>(p) / static_cast<float>(m - deadZone);
            value = min + static_cast<double>(r) * (1.0 - min);
        }
        return clampValue(value, min, max);
    }
    case SplitLogarithmic: {
        const int h = range / 2;
        // d is the distance from the middle, positive towards 0. With range 100, p = 0 gives d =
        // 50 and value max; p = 100 gives min.
        const int d = range - h - p;
        if (std::abs(d) <= deadZone)
            return 1.0;
        const double span = static_cast<double>(h - deadZone);
        double value;
        if (d > 0)
            value = std::pow(10.0, (d - deadZone) / span * std::log10(max));
        else
            value = std::pow(10.0, (d + deadZone) / span * -std::log10(min));
        return clampValue(value, min, max);
    }
    case Reciprocal:
        // Position 0 gives max and position range gives min.
        return 100.0 /
               ((100.0 / min - 100.0 / max) * (static_cast<double>(p) / range) + 100.0 / max);
    default:
        return 1.0;
    }
}

int SliderScale::PositionFromValue(double v) const
{
    switch (kind) {
    case SplitLinear:
    case ReversedSplitLinear: {
        const int m = static_cast<int>(std::ceil((1.0 - min) / (max - min) * range));
        double x;
        if (v == 1.0)
            x = m;
        else if (v < 1.0)
            x = (m - deadZone) / (1.0 - min) * (v - min);
        else if (v > 1.0)
            x = (v - 1.0) / (max - 1.0) * (range - deadZone - m) + (deadZone + m);
        else
            x = 0.0; // not a number
        const int position = roundedPosition(x, range);
        return kind == ReversedSplitLinear ? range - position : position;
    }
    case SplitLogarithmic: {
        const int h = range / 2;
        if (v == 1.0)
            return h;
        double a;
        double s;
        if (v > 1.0) {
            a = std::log10(max);
            s = -deadZone;
        } else {
            a = -std::log10(min);
            s = deadZone;
        }
        // log10(v) / a is 1 at max and -1 at min, so x goes to 0 and range; s steps over the dead
        // zone.
        const double x = range - h - (h - deadZone) * std::log10(v) / a + s;
        return roundedPosition(x, range);
    }
    case Reciprocal:
        // v = 0 or v beyond min gives a huge or infinite x, which toPosition saturates.
        return toPosition(
            std::trunc((100.0 / v - 100.0 / max) / (100.0 / min - 100.0 / max) * range));
    default:
        return 0;
    }
}
