// Oscillator-phase vocoder.
// 1. Init: D = 2N / (stretch x overlap), I = stretch x D, stretch I / D. The analysis window
//    is a Kaiser window (beta 6.8) times a sinc of period N, normalised to a sum of 2; the
//    synthesis window a Hamming window times a sinc of period I, scaled by half the analysis
//    window's raw sum.
// 2. Per hop, D frames (after a reset: up to the first window's end) go into the input rings.
//    The 2N - 1 samples around input time nI are windowed and folded into N samples, rotated
//    by nI, and transformed.
// 3. Left channel: the phase difference to the last hop, wrapped once, gives each bin's
//    frequency; the output phase accumulates the deviation from the bin's centre. The right
//    channel keeps its magnitudes and takes the left's output phases.
// 4. Equaliser, preamp (x 1.1 when stretching), bins above Nyquist / pitch ratio cleared.
// 5. Inverse transform, unfolded around output time nO with the synthesis window into the
//    output rings; the samples no later window reaches are taken out, resampled to I / pitch
//    ratio and written. nI and nO advance by D and I.
#include "engines/PvocOld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "dsp/SpectralAnalysis.h"

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kTwoPi = 6.28318531f;

float saneRatio(float r)
{
    return std::isfinite(r) && r > 0.0f ? r : 1.0f;
}

// Modified Bessel function of order 0, as a series that stops once a term no longer counts.
float besselI0(float x)
{
    float sum = 1.0f;
    float term = 1.0f;
    for (int k = 1; k <= 25; ++k) {
        term = term * (x / 2.0f) / static_cast<float>(k);
        sum += term * term;
        if (sum * 1e-8f - term * term > 0.0f)
            break;
    }
    return sum;
}

int wrap(int i, int length)
{
    i %= length;
    return i < 0 ? i + length : i;
}

} // namespace

void PvocOld::Init(const PvocInitParams &p)
{
    m_keepLeadIn = p.keepLeadIn != 0;
    m_channels = p.channels;
    m_bytesPerSample = p.bitsPerSample / 8;
    m_sampleRate = static_cast<float>(p.sampleRate);
    m_overlap = p.quality == 0 ? 4.0f : (p.quality == 2 ? 8.0f : 6.0f);
    m_pitchRatio = saneRatio(
        static_cast<float>(std::pow(2.0, static_cast<double>(p.pitchSemitones * 0.083333336f))));
    m_stretchRatio = saneRatio(p.timeFactor * m_pitchRatio);
    computeGeometry();
    if (p.fullReset || p.unityTime)
        buildWindows();
    m_freqFactor = m_sampleRate / static_cast<float>(m_analysisHop) / kTwoPi;
    m_phaseFactor = kTwoPi / (m_sampleRate / static_cast<float>(m_synthesisHop));

    m_buffersReset =
        p.fullReset || (p.unityTime && p.timeFactor == 1.0f && p.pitchSemitones == 0.0f);
    if (m_buffersReset)
        resetBuffers();
    if ((p.unityTime || p.reinit) && (p.fullReset || p.pitchSemitones == 0.0f))
        resetPhases();
    if (p.fullReset && m_fft.planSize() != m_fftSize) {
        // The plan is made on first use; make it here rather than in Process.
        std::memset(m_workBuffers[0], 0, sizeof(float) * (m_fftSize + 2));
        m_fft.FftForward(m_workBuffers[0], m_fftSize);
    }
    Latency();
}

void PvocOld::computeGeometry()
{
    m_fftSize = m_sampleRate >= 44100.0f ? 2048 : (m_sampleRate >= 22050.0f ? 1024 : 512);
    m_halfSize = m_fftSize / 2;
    m_windowLength = 2 * m_fftSize - 1;
    m_halfWindow = (m_windowLength - 1) / 2;
    m_ringLength = 4 * m_windowLength;
    m_binSpacing = m_sampleRate / static_cast<float>(m_fftSize);
    // Hops of at least a frame and at most the FFT size, whatever the factor.
    const float d = static_cast<float>(m_windowLength + 1) / (m_stretchRatio * m_overlap);
    m_analysisHop = std::clamp(static_cast<int>(std::min(d, 1e9f)), 1, m_fftSize);
    const float i = m_stretchRatio * static_cast<float>(m_analysisHop);
    m_synthesisHop = std::clamp(static_cast<int>(std::min(i, 1e9f)), 1, m_fftSize);
    m_stretchRatio = static_cast<float>(m_synthesisHop) / static_cast<float>(m_analysisHop);
}

void PvocOld::buildWindows()
{
    const int n = m_fftSize;
    const int h = m_halfWindow;
    float *w = m_analysisWindow + kMaxFft;
    float *v = m_synthesisWindow + kMaxFft;
    const float beta = 6.8f;
    const float i0Beta = besselI0(beta);
    for (int i = 0; i <= h; ++i) {
        const float x = 2.0f * static_cast<float>(i) / static_cast<float>(m_windowLength - 1);
        w[i] = w[-i] = besselI0(beta * std::sqrt(1.0f - x * x)) / i0Beta;
    }
    for (int i = 1; i <= h; ++i) {
        const float pi = kPi * static_cast<float>(i);
        const float sinc = static_cast<float>(n) * std::sin(pi / static_cast<float>(n)) / pi;
        w[i] *= sinc;
        w[-i] *= sinc;
    }
    float sum = 0.0f;
    for (int i = -h; i <= h; ++i)
        sum += w[i];
    const float s = 2.0f / sum;
    for (int i = -h; i <= h; ++i)
        w[i] *= s;

    const float hop = static_cast<float>(m_synthesisHop);
    v[0] = 1.0f;
    for (int i = 1; i <= h; ++i) {
        const float pi = kPi * static_cast<float>(i);
        const float hamming = 0.54f + 0.46f * std::cos(static_cast<float>(i) * (kPi / h));
        v[i] = v[-i] = hamming * hop * std::sin(pi / hop) / pi;
    }
    for (int i = -h; i <= h; ++i)
        v[i] *= 1.0f / s;
}

void PvocOld::resetBuffers()
{
    m_ringWrite = 0;
    m_ringRead = 0;
    m_samplesToEmit = 0;
    m_outCarry = 0.0;
    m_inputTime = -(m_halfWindow / m_analysisHop) * m_analysisHop;
    m_framesToRead = m_inputTime + 1 + m_halfWindow;
    // nI x I / D exactly: nI is whole hops before 0, and a float product can fall a frame short.
    m_outputTime = m_inputTime / m_analysisHop * m_synthesisHop;
    for (int c = 0; c < 2; ++c) {
        std::fill(m_inputRing[c], m_inputRing[c] + m_ringLength, 0.0f);
        std::fill(m_outputRing[c], m_outputRing[c] + m_ringLength, 0.0f);
    }
}

void PvocOld::resetPhases()
{
    const int bins = m_halfSize + 1;
    if (m_stretchRatio != 1.0f && m_stretchRatio >= 0.9f && m_stretchRatio <= 1.1f) {
        for (float(*phases)[kMaxHalf + 1] : {m_lastPhaseOut, m_lastPhaseIn}) {
            for (int b = 0; b < bins; ++b) {
                const int r = nextRandom();
                phases[0][b] = phases[1][b] =
                    kTwoPi * static_cast<float>(r - 32767) * (1.0f / 32767.0f);
            }
        }
    } else {
        for (int c = 0; c < 2; ++c) {
            std::fill(m_lastPhaseOut[c], m_lastPhaseOut[c] + bins, 0.0f);
            std::fill(m_lastPhaseIn[c], m_lastPhaseIn[c] + bins, 0.0f);
        }
    }
}

// 0 .. 32767 from a generator of the engine's own, so engines share no state.
int PvocOld::nextRandom()
{
    m_randomState = m_randomState * 1103515245u + 12345u;
    return static_cast<int>((m_randomState >> 16) & 0x7fffu);
}

int PvocOld::HopBytes()
{
    return m_framesToRead * m_bytesPerSample * m_channels;
}

float PvocOld::CurrentRatio()
{
    return m_stretchRatio / m_pitchRatio;
}

// Output time t leaves once the window centred on it is complete, N - 1 output samples
// later, when the input reaches N samples past the time that maps to it.
int PvocOld::Latency()
{
    m_latencyFrames = m_fftSize + static_cast<int>(static_cast<float>(m_fftSize) *
                                                   static_cast<float>(m_analysisHop) /
                                                   static_cast<float>(m_synthesisHop));
    return m_latencyFrames;
}

int PvocOld::Process(void *dest, int destCapacity, const void *src, int bytes, int *leftoverBytes,
                     void *leftoverBuffer)
{
    if (!beginProcess(dest, src, bytes, leftoverBytes, 2, false))
        return 0;

    int pos = 0;
    int written = 0; // bytes per channel
    while (pos < bytes) {
        if (m_framesToRead * m_channels * m_bytesPerSample > bytes - pos) {
            *leftoverBytes = bytes - pos;
            std::memmove(leftoverBuffer, static_cast<const uint8_t *>(src) + pos,
                         static_cast<size_t>(*leftoverBytes));
            break;
        }
        readHop(pos);
        for (int c = 0; c < m_channels; ++c)
            fold(c);
        // Both channels write as many frames: decide once whether the hop fits.
        const int outCount = emitCount();
        const bool fits = m_channels * (written + outCount * m_bytesPerSample) <= destCapacity;
        for (int c = 0; c < m_channels; ++c) {
            analyseAndResynthesise(c);
            m_fft.FftInverse(m_workBuffers[c], m_fftSize);
            overlapAdd(c);
            emit(c, outCount, fits, written);
        }
        m_ringRead = (m_ringRead + m_samplesToEmit) % m_ringLength;
        if (fits)
            written += outCount * m_bytesPerSample;
        bool reset = false;
        if (!m_initialised) {
            Init(m_params);
            m_initialised = true;
            reset = m_buffersReset;
        }
        // A reset has just set the times for the next hop: advancing them now would read
        // one hop ahead of what is in the input rings.
        if (!reset)
            advanceTimes();
        if (!fits)
            break;
    }
    return m_channels * written;
}

void PvocOld::readHop(int &pos)
{
    for (int i = 0; i < m_framesToRead; ++i) {
        for (int c = 0; c < m_channels; ++c) {
            ReadSample(&m_inputRing[c][m_ringWrite], pos);
            pos += m_bytesPerSample;
        }
        m_ringWrite = m_ringWrite + 1 == m_ringLength ? 0 : m_ringWrite + 1;
    }
}

// The window centred on input time nI, folded into N samples so that nI lands on a fixed
// phase reference of the transform.
void PvocOld::fold(int c)
{
    const int n = m_fftSize;
    const int len = m_ringLength;
    const int h = m_halfWindow;
    float *work = m_workBuffers[c];
    std::memset(work, 0, sizeof(float) * (n + 2));
    const float *w = m_analysisWindow + kMaxFft;
    const float *ring = m_inputRing[c];
    int j = wrap(len - h - 1 + m_inputTime, len);
    int k = wrap(10 * n - h - 1 + m_inputTime, n);
    for (int i = -h; i <= h; ++i) {
        j = j + 1 == len ? 0 : j + 1;
        k = k + 1 == n ? 0 : k + 1;
        work[k] += w[i] * ring[j];
    }
    m_fft.FftForward(work, n);
}

void PvocOld::analyseAndResynthesise(int c)
{
    const int bins = m_halfSize + 1;
    float *spectrum = m_workBuffers[c];
    for (int b = 0; b < bins; ++b) {
        const float re = spectrum[2 * b];
        const float im = spectrum[2 * b + 1];
        m_magnitude[b] = std::sqrt(re * re + im * im);
        if (c != 0)
            continue;
        float d = 0.0f;
        if (m_magnitude[b] != 0.0f) {
            const float phase = std::atan2(im, re);
            d = phase - m_lastPhaseIn[0][b];
            m_lastPhaseIn[0][b] = phase;
            if (d > kPi)
                d -= kTwoPi;
            else if (d < -kPi)
                d += kTwoPi;
        }
        m_frequency[b] = static_cast<float>(b) * m_binSpacing + d * m_freqFactor;
    }
    const float preamp = m_stretchRatio != 1.0f ? m_preampGain * 1.1f : m_preampGain;
    ApplyEq(m_magnitude, false, m_fftSize, m_sampleRate, c, nullptr, preamp);
    if (m_pitchRatio > 1.0f)
        ClearAboveBin(m_pitchRatio, m_magnitude, m_fftSize);

    float *out = m_lastPhaseOut[0];
    if (c == 0) {
        // A whole turn of the output phase, in the units it accumulates in.
        const float turn = m_sampleRate / static_cast<float>(m_synthesisHop);
        for (int b = 0; b < bins; ++b) {
            float acc = out[b] + (m_frequency[b] - static_cast<float>(b) * m_binSpacing);
            // Kept within a turn: unbounded, it loses float precision over hours.
            if (std::fabs(acc) > turn)
                acc -= turn * std::nearbyint(acc / turn);
            out[b] = acc;
        }
    }
    for (int b = 0; b < bins; ++b) {
        const float theta = out[b] * m_phaseFactor;
        spectrum[2 * b] = m_magnitude[b] * std::cos(theta);
        spectrum[2 * b + 1] = m_magnitude[b] * std::sin(theta);
    }
}

void PvocOld::overlapAdd(int c)
{
    const int n = m_fftSize;
    const int len = m_ringLength;
    const int h = m_halfWindow;
    const float *work = m_workBuffers[c];
    const float *v = m_synthesisWindow + kMaxFft;
    float *ring = m_outputRing[c];
    int j = wrap(50 * len - h - 1 + m_outputTime, len);
    int k = wrap(400 * n - h - 1 + m_outputTime, n);
    for (int i = -h; i <= h; ++i) {
        j = j + 1 == len ? 0 : j + 1;
        k = k + 1 == n ? 0 : k + 1;
        ring[j] += work[k] * v[i];
    }
}

// Output frames of the hop: its samples resampled by the pitch ratio, within the resampling
// buffer. The fraction of a frame left over is carried to the next hop: rounding each hop
// down would make the output shorter than the ratio the clock runs by.
int PvocOld::emitCount()
{
    const double exact =
        m_outCarry + static_cast<double>(m_samplesToEmit) / static_cast<double>(m_pitchRatio);
    const int count = std::min(static_cast<int>(exact), kWorkFloats);
    m_outCarry = exact - count;
    return count;
}

// Takes the hop's finished samples out of the output ring (clearing them) and writes them.
void PvocOld::emit(int c, int outCount, bool write, int written)
{
    float *ring = m_outputRing[c];
    int r = m_ringRead;
    for (int i = 0; i < m_samplesToEmit; ++i) {
        m_hopOutput[i] = ring[r];
        ring[r] = 0.0f;
        r = r + 1 == m_ringLength ? 0 : r + 1;
    }
    if (!write)
        return;
    const float *out = m_hopOutput;
    if (m_pitchRatio != 1.0f) {
        ResampleLinear(m_hopOutput, m_scratch[c], m_samplesToEmit, outCount);
        out = m_scratch[c];
    }
    int offset = m_channels * written + c * m_bytesPerSample;
    for (int i = 0; i < outCount; ++i, offset += m_channels * m_bytesPerSample)
        WriteSample(out[i], offset);
}

void PvocOld::advanceTimes()
{
    const int h = m_halfWindow;
    const int hop = m_synthesisHop;
    m_outputTime += hop;
    m_inputTime += m_analysisHop;
    m_framesToRead = m_analysisHop;
    if (m_outputTime > h + hop) {
        m_samplesToEmit = hop;
    } else if (m_outputTime > h) {
        m_samplesToEmit = m_outputTime - h;
    } else {
        m_samplesToEmit = 0;
        for (int c = 0; c < 2; ++c)
            for (int i = std::max(m_outputTime + h, 0); i < m_ringLength; ++i)
                m_outputRing[c][i] = 0.0f;
    }
    // The rings and the fold use the times modulo L and N only; once start-up is over, take
    // whole multiples of N x L off so that they never overflow.
    const int period = m_fftSize * m_ringLength;
    const int start = h + hop;
    if (m_inputTime >= period + start)
        m_inputTime -= period;
    if (m_outputTime >= period + start)
        m_outputTime -= period;
}
