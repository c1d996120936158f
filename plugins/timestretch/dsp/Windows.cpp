// Windows.
// 1. Welch and Hann tables in single precision, means accumulated in double.
// 2. A cache per thread: four band slots (one per band size of the multi-band engine), one
//    Welch slot and one Hann slot, each rebuilt when asked for another size.
// 3. Applying a window multiplies in place and answers the slot's gain.
#include "dsp/Windows.h"

#include <cmath>
#include <memory>

#include "dsp/VectorMath.h"

namespace {

constexpr int kMaxWindow = 4096;

struct WindowSlot {
    float table[kMaxWindow];
    int size = 0;
    double gain = 1.0;
};

struct WindowCache {
    WindowSlot band[4];
    WindowSlot welch;
    WindowSlot hann;
};

WindowCache &cache()
{
    thread_local std::unique_ptr<WindowCache> c;
    if (!c)
        c.reset(new WindowCache());
    return *c;
}

int floorLog2(int n)
{
    int k = 0;
    while (n > 1) {
        n >>= 1;
        ++k;
    }
    return k;
}

WindowSlot &welchSlot(WindowSlot &slot, int n)
{
    if (slot.size != n) {
        slot.gain = WelchWindow(slot.table, n);
        slot.size = n;
    }
    return slot;
}

WindowSlot &bandSlot(int n, int n0)
{
    return welchSlot(cache().band[floorLog2(n0) - floorLog2(n)], n);
}

double applyWelchSlot(WindowSlot &slot, float *buf, int n)
{
    welchSlot(slot, n);
    MultiplyInPlace(slot.table, n, buf);
    return slot.gain;
}

} // namespace

double WelchWindow(float *table, int n)
{
    const float m = static_cast<float>(n - 1);
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        const float r = (static_cast<float>(2 * i) - m) / m;
        table[i] = 1.0f - r * r;
        sum += table[i];
    }
    return (1.0 + sum) / n;
}

double HannWindow(float *table, int n)
{
    const double twoPi = 2.0 * M_PI;
    double sum = 0.0;
    for (int i = 0; i < n; ++i) {
        table[i] = static_cast<float>(0.5 - 0.5 * std::cos(twoPi * i / n));
        sum += table[i];
    }
    return (1.0 + sum) / n;
}

double ApplyBandWindow(float *buf, int n, int n0)
{
    return applyWelchSlot(bandSlot(n, n0), buf, n);
}

const float *BandWindow(int n, int n0, double *gain)
{
    const WindowSlot &slot = bandSlot(n, n0);
    *gain = slot.gain;
    return slot.table;
}

double ApplyWelchWindow(float *buf, int n)
{
    return applyWelchSlot(cache().welch, buf, n);
}

double ApplyHannWindow(float *buf, int n)
{
    WindowSlot &slot = cache().hann;
    if (slot.size != n) {
        slot.gain = HannWindow(slot.table, n);
        slot.size = n;
    }
    MultiplyInPlace(slot.table, n, buf);
    return 0.8164965809277261;
}
