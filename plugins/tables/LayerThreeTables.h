// Tables of the MPEG audio Layer III decoding process (ISO/IEC 11172-3, with the
// lower-sampling-rate bands of ISO/IEC 13818-3), computed at compile time from the
// standards' band widths and alias coefficients. Bandshape exports them; nothing reads them.
#pragma once

#include <cstdint>

namespace layer3 {

constexpr int kGranuleLines = 576; // one granule: 3 short windows of 192 lines
constexpr int kWindowLines = 192;
constexpr int kShortBands = 13;
constexpr int kRates = 6;

// Short-block scalefactor band widths in lines of one window, one row per sampling rate in
// the exported order: 22.05, 24 and 16 kHz (ISO/IEC 13818-3), 44.1, 48 and 32 kHz
// (ISO/IEC 11172-3 Table B.8). Each row sums to 192.
constexpr int kShortBandWidths[kRates][kShortBands] = {
    {4, 4, 4, 6, 6, 8, 10, 14, 18, 26, 32, 42, 18},
    {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 32, 44, 12},
    {4, 4, 4, 6, 8, 10, 12, 14, 18, 24, 30, 40, 18},
    {4, 4, 4, 4, 6, 8, 10, 12, 14, 18, 22, 30, 56},
    {4, 4, 4, 4, 6, 6, 10, 12, 14, 16, 20, 26, 66},
    {4, 4, 4, 4, 6, 8, 12, 16, 20, 26, 34, 42, 12},
};

// Alias-reduction coefficients c[i] (ISO/IEC 11172-3 Table B.9).
constexpr double kAliasCoefficients[8] = {-0.6,   -0.535, -0.33,   -0.185,
                                          -0.095, -0.041, -0.0142, -0.0037};

// The permutations that take one granule of short-block samples from window order (each
// band's lines window after window) into frequency order (each line's three windows side by
// side): entry i is the source index of output index i.
struct ShortBlockOrder {
    int32_t row[kRates][kGranuleLines];
};

constexpr ShortBlockOrder buildShortBlockOrder()
{
    ShortBlockOrder order{};
    for (int r = 0; r < kRates; ++r) {
        int start = 0;
        for (int band = 0; band < kShortBands; ++band) {
            const int width = kShortBandWidths[r][band];
            for (int f = 0; f < width; ++f)
                for (int window = 0; window < 3; ++window)
                    order.row[r][3 * start + 3 * f + window] = 3 * start + window * width + f;
            start += width;
        }
    }
    return order;
}

// The cs or ca half of the butterflies: cs[i] = 1 / sqrt(1 + c[i]^2),
// ca[i] = c[i] / sqrt(1 + c[i]^2).
struct AliasTable {
    float value[8];
};

// Newton's iteration; the arguments here lie between 1 and 2.
constexpr double squareRoot(double x)
{
    double root = x;
    for (int i = 0; i < 32; ++i)
        root = 0.5 * (root + x / root);
    return root;
}

constexpr AliasTable buildAliasTable(bool sine)
{
    AliasTable table{};
    for (int i = 0; i < 8; ++i) {
        const double c = kAliasCoefficients[i];
        const double norm = squareRoot(1.0 + c * c);
        table.value[i] = static_cast<float>((sine ? c : 1.0) / norm);
    }
    return table;
}

static_assert(sizeof(ShortBlockOrder) == sizeof(int32_t[kRates][kGranuleLines]),
              "exported as int32_t[6][576]");
static_assert(sizeof(AliasTable) == sizeof(float[8]), "exported as float[8]");

} // namespace layer3
