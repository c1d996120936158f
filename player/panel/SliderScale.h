// Maps the integer position of a slider (0 to range) to a value around 1.0 and
// back. Every position of a dead zone around the centre gives exactly 1.0; the
// halves below and above 1.0 are scaled separately. A plain value object.
#pragma once

enum SliderScaleKind {
    // min at 0, 1.0 at the centre, max at range; the centre splits the slider
    // in proportion to (1 - min) : (max - 1).
    SplitLinear = 0,
    ReversedSplitLinear = 1, // SplitLinear read from the other end
    // Logarithmic in the value: max at 0, 1.0 at the middle, min at range.
    SplitLogarithmic = 2,
    // 100 / value linear in the position: max at 0, min at range; not clamped.
    Reciprocal = 3,
};

class SliderScale {
public:
    // Kinds 0 to 2 need min < 1.0 < max; kind 2 also min > 0.
    SliderScale(int range, double min, double max, int kind, int deadZone)
        : range(range), min(min), max(max), kind(kind), deadZone(deadZone)
    {
    }

    // A kind outside 0 to 3 gives 1.0.
    double ValueFromPosition(int position) const;
    // A kind outside 0 to 3 gives 0. Values beyond the ends, infinities
    // included, saturate; a value that is not a number gives position 0.
    int PositionFromValue(double value) const;
    int CentrePosition() const
    {
        return PositionFromValue(1.0);
    }

    int range;
    double min;
    double max;
    int kind;
    int deadZone;
};
