// Real FFT wrapper.
// 1. A size change releases the plan pair and plans forward (r2c) and inverse (c2r) out of
//    place between an aligned array of N samples and one of N + 2 floats for the spectrum;
//    FFTW's r2c output is the CCS layout. In-place plans of some sizes allocate a buffer on
//    every execution, out-of-place ones never do, and the audio path must not allocate.
// 2. Forward: copy the N samples in, execute, copy out as CCS, or as packed with re(N/2)
//    moved into element 1.
// 3. Inverse: unpack into the spectrum array with im(0) = im(N/2) = 0, execute, copy the N
//    samples out scaled by 1/N (exact, N being a power of two).
// 4. The Execute forms run the plans on the wrapper's arrays as they stand.
// Plans are estimated, not measured: measuring the six usual sizes takes seconds at start-up
// for transforms that already take microseconds. The first plan of a size in the process
// costs a few milliseconds and later ones about 0.1 ms, so Setup makes each usual size once.
#include "dsp/RealFft.h"

#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>

#include <fftw3.h>

#include "dsp/VectorMath.h"

namespace {

std::once_flag g_plannerOnce;

void preparePlanner()
{
    std::call_once(g_plannerOnce, [] { fftwf_make_planner_thread_safe(); });
}

bool isPowerOfTwo(int n)
{
    return n >= 2 && (n & (n - 1)) == 0;
}

bool processorFits()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
#else
    return true;
#endif
}

// Plans forward and inverse for n once, so that later plans of that size are quick.
bool prepareSize(int n)
{
    float *work = fftwf_alloc_real(static_cast<size_t>(n));
    fftwf_complex *spectrum = fftwf_alloc_complex(static_cast<size_t>(n) / 2 + 1);
    bool ok = work && spectrum;
    if (ok) {
        fftwf_plan f = fftwf_plan_dft_r2c_1d(n, work, spectrum, FFTW_ESTIMATE);
        fftwf_plan i = fftwf_plan_dft_c2r_1d(n, spectrum, work, FFTW_ESTIMATE);
        ok = f && i;
        if (f)
            fftwf_destroy_plan(f);
        if (i)
            fftwf_destroy_plan(i);
    }
    fftwf_free(work);
    fftwf_free(spectrum);
    return ok;
}

} // namespace

RealFft::RealFft(bool ccs) : ccsLayout(ccs) {}

RealFft::~RealFft()
{
    if (m_forward)
        fftwf_destroy_plan(m_forward);
    if (m_inverse)
        fftwf_destroy_plan(m_inverse);
    fftwf_free(m_work);
    fftwf_free(m_spec);
}

bool RealFft::Setup()
{
    static bool result = [] {
        if (!processorFits())
            return false;
        preparePlanner();
        for (int n = 128; n <= 4096; n *= 2) {
            if (!prepareSize(n))
                return false;
        }
        return true;
    }();
    return result;
}

void RealFft::plan(int n)
{
    if (!isPowerOfTwo(n))
        throw std::invalid_argument("RealFft: size " + std::to_string(n) +
                                    " is not a power of two");
    preparePlanner();
    if (m_forward)
        fftwf_destroy_plan(m_forward);
    if (m_inverse)
        fftwf_destroy_plan(m_inverse);
    m_forward = m_inverse = nullptr;
    fftwf_free(m_work);
    fftwf_free(m_spec);
    m_spec = nullptr;
    size = 0;
    order = 0;

    m_work = fftwf_alloc_real(static_cast<size_t>(n));
    m_spec = fftwf_alloc_real(static_cast<size_t>(n) + 2);
    if (!m_work || !m_spec)
        throw std::runtime_error("RealFft: no memory for size " + std::to_string(n));
    fftwf_complex *spectrum = reinterpret_cast<fftwf_complex *>(m_spec);
    m_forward = fftwf_plan_dft_r2c_1d(n, m_work, spectrum, FFTW_ESTIMATE);
    m_inverse = fftwf_plan_dft_c2r_1d(n, spectrum, m_work, FFTW_ESTIMATE);
    ++m_plansMade;
    if (!m_forward || !m_inverse)
        throw std::runtime_error("RealFft: cannot plan size " + std::to_string(n));
    size = n;
    while ((1 << order) < n)
        ++order;
}

void RealFft::FftForward(float *buf, int n)
{
    if (n != size)
        plan(n);
    std::memcpy(m_work, buf, sizeof(float) * n);
    fftwf_execute(m_forward);
    if (ccsLayout) {
        std::memcpy(buf, m_spec, sizeof(float) * (n + 2));
        buf[1] = 0.0f;
        buf[n + 1] = 0.0f;
    } else {
        buf[0] = m_spec[0];
        buf[1] = m_spec[n];
        std::memcpy(buf + 2, m_spec + 2, sizeof(float) * (n - 2));
    }
}

void RealFft::FftInverse(float *buf, int n)
{
    if (n != size)
        plan(n);
    m_spec[0] = buf[0];
    m_spec[1] = 0.0f;
    std::memcpy(m_spec + 2, buf + 2, sizeof(float) * (n - 2));
    m_spec[n] = ccsLayout ? buf[n] : buf[1];
    m_spec[n + 1] = 0.0f;
    fftwf_execute(m_inverse);
    MultiplyBy(m_work, 1.0f / static_cast<float>(n), n, buf);
}

void RealFft::ExecuteForward()
{
    fftwf_execute(m_forward);
    m_spec[1] = 0.0f;
    m_spec[size + 1] = 0.0f;
}

void RealFft::ExecuteInverse()
{
    m_spec[1] = 0.0f;
    m_spec[size + 1] = 0.0f;
    fftwf_execute(m_inverse);
}
