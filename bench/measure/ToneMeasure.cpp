// Tone measures.
// 1. Frequency: Blackman-Harris window, zero-padded FFT for the coarse peak within the
//    search range, then a golden-section search of the continuous transform's magnitude
//    over +-1 padded bin.
// 2. Sine fit: normal equations of a cos + b sin + c at the given frequency.
// 3. Ripple: RMS over windows holding whole periods, so a steady tone reads flat.
#include "ToneMeasure.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>

#include "Fft.h"

namespace Measure {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Four-term Blackman-Harris, symmetric: t runs from 0 at the first sample to 2π at the last, over
// n-1 steps, so both ends come out at 0.35875 - 0.48829 + 0.14128 - 0.01168 = 0.00006.
std::vector<double> blackmanHarris(size_t n)
{
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = 2 * kPi * i / (n - 1);
        w[i] =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
    }
    return w;
}

// The windowed transform at hz, by a rotating phasor.
std::complex<double> transformAt(const float *x, const std::vector<double> &w, size_t n, int rate,
                                 double hz)
{
    // step turns by -2π hz / rate per sample, so at sample i the phasor is e^(-j 2π hz i / rate)
    // with no cos or sin call per sample.
    const std::complex<double> step = std::polar(1.0, -2 * kPi * hz / rate);
    std::complex<double> phasor(1.0, 0.0);
    std::complex<double> sum(0.0, 0.0);
    for (size_t i = 0; i < n; ++i) {
        sum += (w[i] * x[i]) * phasor;
        phasor *= step;
        // Repeated multiplication lets rounding drift the phasor's length away from 1; dividing by
        // that length every 1024 samples pulls it back, so long segments are not scaled.
        if ((i & 1023) == 1023)
            phasor /= std::abs(phasor);
    }
    return sum;
}

} // namespace

// Example: 880 against 440 gives 1200, and 440 against 880 gives -1200.
double cents(double measuredHz, double expectedHz)
{
    return 1200.0 * std::log2(measuredHz / expectedHz);
}

double wrapDegrees(double deg)
{
    // fmod keeps the sign of deg, leaving a value in (-360, 360); the two folds then map it into
    // (-180, 180]: -190 becomes 170, 540 becomes 180, and -180 becomes 180.
    deg = std::fmod(deg, 360.0);
    if (deg <= -180.0)
        deg += 360.0;
    if (deg > 180.0)
        deg -= 360.0;
    return deg;
}

double peakFrequency(const float *x, size_t n, int rate, double expectedHz, double searchCents)
{
    // Besides the length rule, the expected frequency has to lie strictly between 0 and half the
    // rate.
    if (n < 2048 || expectedHz <= 0 || expectedHz >= rate / 2.0)
        return kNaN;
    const std::vector<double> w = blackmanHarris(n);
    // Zero-padding to at least twice n interpolates the spectrum, so the coarse peak lands nearer
    // the true one before refinement.
    const int size = Fft::nextPowerOfTwo(static_cast<int>(2 * n));
    std::vector<std::complex<double>> buf(size);
    for (size_t i = 0; i < n; ++i)
        buf[i] = w[i] * x[i];
    Fft(size).forward(buf);
    const double binHz = static_cast<double>(rate) / size;
    // Search band in Hz: 440 Hz with 60 cents gives lo = 440 × 2^-0.05 ≈ 425.0 and hi ≈ 455.5.
    const double lo = expectedHz * std::pow(2.0, -searchCents / 1200.0);
    const double hi = expectedHz * std::pow(2.0, searchCents / 1200.0);
    int best = -1;
    double bestMag = -1;
    // Scans bins floor(lo / binHz) through ceil(hi / binHz), never bin 0 or anything from half the
    // size up; the first bin with the largest squared magnitude wins.
    for (int k = std::max(1, static_cast<int>(std::floor(lo / binHz)));
         k <= std::min(size / 2 - 1, static_cast<int>(std::ceil(hi / binHz))); ++k) {
        const double m = std::norm(buf[k]);
        if (m > bestMag) {
            bestMag = m;
            best = k;
        }
    }
    // No bin was in range, or every bin in range was zero.
    if (best < 0 || bestMag <= 0)
        return kNaN;
    // Golden-section search for the maximum magnitude around the coarse peak.
    const double ratio = (std::sqrt(5.0) - 1) / 2;
    // Brackets one padded bin on each side of the coarse peak, with c and d as the golden interior
    // points; each pass drops the part beyond the weaker point and reuses the survivor, so only
    // one new transform is computed per pass.
    double a = (best - 1) * binHz, b = (best + 1) * binHz;
    double c = b - ratio * (b - a), d = a + ratio * (b - a);
    double fc = std::abs(transformAt(x, w, n, rate, c));
    double fd = std::abs(transformAt(x, w, n, rate, d));
    // Stops after 40 passes, by which point the bracket has shrunk by 0.618^40 ≈ 4e-9, or sooner
    // once it is under 1e-6 Hz wide.
    for (int i = 0; i < 40 && b - a > 1e-6; ++i) {
        if (fc > fd) {
            b = d;
            d = c;
            fd = fc;
            c = b - ratio * (b - a);
            fc = std::abs(transformAt(x, w, n, rate, c));
        } else {
            a = c;
            c = d;
            fc = fd;
            d = a + ratio * (b - a);
            fd = std::abs(transformAt(x, w, n, rate, d));
        }
    }
    return (a + b) / 2;
}

SineFit fitSine(const float *x, size_t n, int rate, double hz)
{
    // Normal equations for the basis cos, sin, 1.
    double m[3][3] = {};
    double v[3] = {};
    // m accumulates the Gram matrix of the three basis columns and v their dot products with x;
    // solving m · coef = v gives the least-squares a, b and c.
    const double omega = 2 * kPi * hz / rate;
    for (size_t i = 0; i < n; ++i) {
        const double basis[3] = {std::cos(omega * i), std::sin(omega * i), 1.0};
        for (int r = 0; r < 3; ++r) {
            v[r] += basis[r] * x[i];
            for (int c = 0; c < 3; ++c)
                m[r][c] += basis[r] * basis[c];
        }
    }
    // Gaussian elimination with partial pivoting.
    int order[3] = {0, 1, 2};
    // Pivots through the order permutation instead of swapping rows; order[col] is the row used to
    // eliminate column col.
    for (int col = 0; col < 3; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 3; ++r)
            if (std::fabs(m[order[r]][col]) > std::fabs(m[order[pivot]][col]))
                pivot = r;
        std::swap(order[col], order[pivot]);
        const int p = order[col];
        // A near-zero pivot means the basis is degenerate. At hz = 0, for example, the sin column
        // is all zero and the cos column equals the constant, so the result is amplitude 0 and NaN
        // SNR.
        if (std::fabs(m[p][col]) < 1e-12)
            return {0.0, kNaN};
        for (int r = col + 1; r < 3; ++r) {
            const int q = order[r];
            const double f = m[q][col] / m[p][col];
            for (int c = col; c < 3; ++c)
                m[q][c] -= f * m[p][c];
            v[q] -= f * v[p];
        }
    }
    double coef[3];
    // Back substitution from the last column, reading each row through order.
    for (int col = 2; col >= 0; --col) {
        const int p = order[col];
        double s = v[p];
        for (int c = col + 1; c < 3; ++c)
            s -= m[p][c] * coef[c];
        coef[col] = s / m[p][col];
    }
    double signal = 0, residual = 0;
    for (size_t i = 0; i < n; ++i) {
        // signal counts only the sine part; the constant is taken out of the residual but not
        // counted as signal, so a DC offset raises neither.
        const double fit = coef[0] * std::cos(omega * i) + coef[1] * std::sin(omega * i);
        signal += fit * fit;
        const double e = x[i] - fit - coef[2];
        residual += e * e;
    }
    SineFit result;
    result.amplitude = std::hypot(coef[0], coef[1]);
    // A zero residual is reported as 200 dB.
    result.snrDb = residual > 0 ? 10 * std::log10(signal / residual) : 200.0;
    return result;
}

double rippleDb(const float *x, size_t n, int rate, double hz)
{
    if (hz <= 0)
        return kNaN;
    const double period = rate / hz;
    // The window holds whole periods and lasts at least 10 ms. At 48000 Hz and 440 Hz a period is
    // 109.09 frames; 480 / 109.09 = 4.4 rounds up to 5 periods, giving 545 frames stepped by 272.
    const double periods = std::ceil(0.010 * rate / period);
    const size_t window = static_cast<size_t>(std::llround(periods * period));
    // A segment shorter than one window yields NaN.
    if (window < 2 || window > n)
        return kNaN;
    double lo = std::numeric_limits<double>::max(), hi = 0;
    // Windows start every half window; a trailing stretch shorter than a whole window is not
    // measured.
    for (size_t start = 0; start + window <= n; start += window / 2) {
        double sum = 0;
        for (size_t i = start; i < start + window; ++i)
            sum += static_cast<double>(x[i]) * x[i];
        const double rms = std::sqrt(sum / window);
        lo = std::min(lo, rms);
        hi = std::max(hi, rms);
    }
    // Any fully silent window would make the ratio infinite, so 200 dB is returned instead.
    if (lo <= 0)
        return 200.0;
    return 20 * std::log10(hi / lo);
}

double interChannelPhaseDeg(const float *left, const float *right, size_t n, int rate, double hz)
{
    const std::vector<double> w = blackmanHarris(n);
    // Both channels use the same window, frequency and start, so the common start phase cancels
    // and arg(r / l) is the right channel's phase minus the left's.
    const std::complex<double> l = transformAt(left, w, n, rate, hz);
    const std::complex<double> r = transformAt(right, w, n, rate, hz);
    // With no energy at hz in either channel the phase is undefined.
    if (std::abs(l) == 0 || std::abs(r) == 0)
        return kNaN;
    return wrapDegrees(std::arg(r / l) * 180.0 / kPi);
}

} // namespace Measure
