#include "mainwindow/ColourKey.h"

namespace {

// The level a display with `bits` of red shows for `level`: the value is cut
// to its top bits, which are repeated to fill eight again.
int shown(int level, int bits)
{
    if (bits >= 8)
        return level;
    const int top = level >> (8 - bits);
    int out = 0;
    for (int filled = 0; filled < 8; filled += bits)
        out |= (top << (8 - bits)) >> filled;
    return out & 0xFF;
}

} // namespace

int ColourKeyRed(int redBits)
{
    if (redBits <= 0)
        return 255;
    for (int c = 5; c <= 254; ++c)
        if (shown(c, redBits) == c)
            return c;
    return 255;
}
