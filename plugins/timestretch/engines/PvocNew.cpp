// Peak-tracking phase vocoder.
// 1. Init: pitch ratio 2^(semitones/12); Ha = N / max(time factor x pitch ratio x overlap, 1),
//    Hs = N / overlap, stretch Hs/Ha.
// 2. Per hop, Ha frames go into the newest end of each channel's N-sample buffer; stereo
//    builds the sum frame from both.
// 3. Per frame: window, half swap, FFT, magnitude and phase; peaks and their regions (stereo:
//    the channels above 1500 Hz less 10 bins, the sum frame below it plus 10); bin
//    frequencies, peaks paired with the last hop's and their frequencies refined (when the
//    stretch is not 1), output phase of each peak advanced over Hs, the bins of its region
//    locked to it with factor stretch/3 + 2/3; bins that would fold over the pitch shift
//    cleared.
// 4. Equaliser on each channel's magnitudes; stereo: the low bins take the sum frame's
//    phase offset, the middle bins the louder channel's.
// 5. Inverse FFT, half swap, window, overlap-add; the first Hs samples are final, resampled
//    to Hs / pitch ratio and written.
#include "engines/PvocNew.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/PeakTracking.h"
#include "dsp/SpectralAnalysis.h"
#include "dsp/Windows.h"

namespace {

// A ratio that is not a finite positive number plays at 1.
float saneRatio(float r)
{
    return std::isfinite(r) && r > 0.0f ? r : 1.0f;
}

} // namespace

void PvocNew::Init(const PvocInitParams &p)
{
    m_engineMode = p.engineOptions[0];
    m_phaseMethod = p.engineOptions[3];
    m_keepLeadIn = p.keepLeadIn != 0;
    m_channels = p.channels;
    m_bytesPerSample = p.bitsPerSample / 8;
    m_pitchRatio = saneRatio(
        static_cast<float>(std::pow(2.0, static_cast<double>(p.pitchSemitones * 0.083333336f))));
    m_stretchRatio = saneRatio(p.timeFactor * m_pitchRatio);
    m_sampleRate = static_cast<float>(p.sampleRate);
    m_overlap = p.quality == 0 ? 2.0f : (p.quality == 2 ? 4.0f : 3.0f);
    const int previousSize = m_fftSize;
    computeGeometry();
    if (m_fftSize != previousSize)
        for (auto &m : m_magnitude)
            std::fill(m + m_halfSize + 1, m + kMaxFft + 1, 0.0f);

    if (p.fullReset)
        m_outCarry = 0.0;
    if (p.unityTime && p.fullReset) {
        std::memset(m_inputBuffer, 0, sizeof m_inputBuffer);
        std::memset(m_outputAccumulator, 0, sizeof m_outputAccumulator);
        m_primed = false;
    }
    if (p.unityTime || p.reinit) {
        if (m_stretchRatio == 1.0f && m_pitchRatio == 1.0f)
            m_primed = false;
        for (int k = 0; k < 3; ++k) {
            m_prevPeakCount[k] = 0;
            std::fill(m_prevPeaks[k], m_prevPeaks[k] + m_halfSize + 1, 0);
            std::fill(m_matchedPeaks[k], m_matchedPeaks[k] + m_halfSize + 1, 0);
        }
    }
    if (p.fullReset)
        prepareTransforms();
    Latency();
}

void PvocNew::computeGeometry()
{
    m_fftSize = m_sampleRate >= 44100.0f ? 4096 : (m_sampleRate >= 22050.0f ? 2048 : 1024);
    m_halfSize = m_fftSize / 2;
    const float n = static_cast<float>(m_fftSize);
    const float divisor = std::max(m_stretchRatio * m_overlap, 1.0f);
    // At least one frame per hop, whatever the factor.
    m_analysisHop = std::clamp(static_cast<int>(n / divisor), 1, m_fftSize);
    m_synthesisHop = static_cast<int>(n / m_overlap);
    m_stretchRatio = static_cast<float>(m_synthesisHop) / static_cast<float>(m_analysisHop);
}

// The FFT plan and the window table are made on first use; make them here, not in Process.
void PvocNew::prepareTransforms()
{
    float *buf = m_workBuffers[2];
    std::memset(buf, 0, sizeof(float) * (m_fftSize + 2));
    applyWindow(buf);
    if (m_fft.planSize() != m_fftSize)
        m_fft.FftForward(buf, m_fftSize);
}

double PvocNew::applyWindow(float *buf)
{
    return m_overlap == 2.0f ? ApplyWelchWindow(buf, m_fftSize) : ApplyHannWindow(buf, m_fftSize);
}

int PvocNew::HopBytes()
{
    return m_analysisHop * m_bytesPerSample * m_channels;
}

float PvocNew::CurrentRatio()
{
    return m_stretchRatio / m_pitchRatio;
}

// A frame's centre, N/2 behind the newest input, is added N/2 into the accumulator, whose
// first Hs samples leave each hop: N/2 - Hs output frames later than the hop's output front,
// which is (N/2 - Hs) / stretch = Ha (overlap/2 - 1) input frames more.
int PvocNew::Latency()
{
    m_latencyFrames = m_halfSize + static_cast<int>(static_cast<float>(m_analysisHop) *
                                                    (m_overlap / 2.0f - 1.0f));
    return m_latencyFrames;
}

int PvocNew::Process(void *dest, int destCapacity, const void *src, int bytes, int *leftoverBytes,
                     void *leftoverBuffer)
{
    if (!beginProcess(dest, src, bytes, leftoverBytes, 2))
        return 0;

    const int frames = m_channels == 2 ? 3 : 1;
    const int hopBytes = m_channels * m_analysisHop * m_bytesPerSample;
    int pos = 0;
    int written = 0; // bytes per channel
    while (pos < bytes) {
        if (hopBytes > bytes - pos) {
            *leftoverBytes = bytes - pos;
            std::memmove(leftoverBuffer, static_cast<const uint8_t *>(src) + pos,
                         static_cast<size_t>(*leftoverBytes));
            break;
        }
        readHop(pos);
        double analysisGain = 1.0;
        for (int k = 0; k < frames; ++k)
            analyse(k, &analysisGain);
        m_primed = true;
        for (int c = 0; c < m_channels; ++c)
            ApplyEq(m_magnitude[c], false, m_fftSize, m_sampleRate, c, nullptr, -1.0f);
        if (m_channels == 2)
            coupleStereo();
        // Both channels write as many frames: refuse the hop before either does.
        const int outCount = emitCount();
        if (m_channels * (written + outCount * m_bytesPerSample) > destCapacity) {
            std::printf("PvocNew::Process() dest buffer too small %d\n", destCapacity);
            break;
        }
        for (int c = 0; c < m_channels; ++c) {
            synthesise(c, analysisGain);
            emit(c, outCount, written);
        }
        written += outCount * m_bytesPerSample;
    }
    return m_channels * written;
}

void PvocNew::readHop(int &pos)
{
    const int n = m_fftSize;
    const int ha = m_analysisHop;
    for (int c = 0; c < m_channels; ++c)
        std::memmove(m_inputBuffer[c], m_inputBuffer[c] + ha, sizeof(float) * (n - ha));
    for (int i = n - ha; i < n; ++i) {
        for (int c = 0; c < m_channels; ++c) {
            ReadSample(&m_inputBuffer[c][i], pos);
            pos += m_bytesPerSample;
        }
    }
    if (m_channels == 2)
        for (int i = 0; i < n; ++i)
            m_inputBuffer[2][i] = m_inputBuffer[0][i] + m_inputBuffer[1][i];
}

void PvocNew::analyse(int k, double *analysisGain)
{
    const int n = m_fftSize;
    const int bins = m_halfSize + 1;
    float *spectrum = m_workBuffers[k];
    std::memcpy(spectrum, m_inputBuffer[k], sizeof(float) * n);
    *analysisGain = applyWindow(spectrum);
    FftShift(spectrum, n, m_shiftScratch);
    m_fft.FftForward(spectrum, n);
    float *ana = m_anaPhase[k];
    float *prev = m_prevPhase[k];
    float *synth = m_synthPhase[k];
    RectToPolar(spectrum, m_magnitude[k], ana, n);
    if (!m_primed) {
        std::memcpy(prev, ana, sizeof(float) * bins);
        for (int b = 0; b < bins; ++b)
            synth[b] = m_stretchRatio * ana[b];
    }

    int count = 0;
    findPeaks(k, &count);
    BinFrequencies(m_peakFreq, ana, n, m_analysisHop, prev, m_sampleRate);
    if (m_stretchRatio == 1.0f) {
        std::copy(m_peakList, m_peakList + count + 1, m_matchedPeaks[k]);
    } else {
        MatchPeaks(count, m_peakList, m_prevPeakCount[k], m_prevPeaks[k], m_matchedPeaks[k], n);
        RefinePeakFrequencies(count, m_peakList, m_matchedPeaks[k], m_peakFreq, ana, m_analysisHop,
                              n, prev, m_sampleRate);
    }
    std::memcpy(prev, ana, sizeof(float) * bins);
    std::copy(m_peakList, m_peakList + count + 1, m_prevPeaks[k]);
    m_prevPeakCount[k] = count;
    AdvancePeakPhases(m_peakFreq, m_peakList, count, m_matchedPeaks[k], n, m_synthesisHop, synth,
                      m_sampleRate);
    const float factor = m_stretchRatio * (1.0f / 3.0f) + 2.0f / 3.0f;
    LockPhases(synth, prev, m_peakList, m_regionList, count, static_cast<double>(factor));
    // The top of the band belongs to no region: it is advanced every hop but never locked,
    // so keep it within a turn, where float keeps its precision.
    synth[m_peakList[count]] = static_cast<float>(WrapPhase(synth[m_peakList[count]]));
    if (m_pitchRatio > 1.0f && k != 2)
        ClearAboveBin(m_pitchRatio, m_magnitude[k], n);
}

void PvocNew::findPeaks(int k, int *count)
{
    const int n = m_fftSize;
    const float *mag = m_magnitude[k];
    if (m_channels != 2) {
        *count = FindPeaks(n, mag, m_peakList);
        FindRegions(n, m_peakList, m_regionList, mag, *count);
        return;
    }
    const int split = std::min(
        static_cast<int>(static_cast<float>(m_lowSplitHz) / m_sampleRate * static_cast<float>(n)),
        m_halfSize);
    const int lo = k == 2 ? 0 : std::max(split - 10, 0);
    const int hi = k == 2 ? std::min(split + 10, m_halfSize) : m_halfSize;
    *count = FindPeaksInBand(lo, hi, mag, m_peakList);
    FindRegionsInBand(lo, hi, m_peakList, m_regionList, mag, *count);
}

void PvocNew::coupleStereo()
{
    const int bins = m_halfSize + 1;
    const float n = static_cast<float>(m_fftSize);
    std::memcpy(m_savedPhase[0], m_synthPhase[0], sizeof(float) * bins);
    std::memcpy(m_savedPhase[1], m_synthPhase[1], sizeof(float) * bins);
    const int lo = std::min(
        static_cast<int>(static_cast<float>(m_lowSplitHz) * (1.0f / m_sampleRate) * n), m_halfSize);
    const int hi =
        std::min(static_cast<int>(static_cast<float>(m_highSplitHz) * (1.0f / m_sampleRate) * n),
                 m_halfSize);
    for (int c = 0; c < 2; ++c) {
        const int o = 1 - c;
        const float *phi = m_prevPhase[c];
        for (int b = 0; b < lo; ++b)
            m_synthPhase[c][b] = static_cast<float>(
                phi[b] + WrapPhase(static_cast<double>(m_synthPhase[2][b]) - m_prevPhase[2][b]));
        for (int b = lo; b < hi; ++b) {
            const int d = m_magnitude[c][b] > m_magnitude[o][b] ? c : o;
            const double shift = static_cast<double>(m_savedPhase[d][b]) - m_prevPhase[d][b];
            m_synthPhase[c][b] = static_cast<float>(phi[b] + WrapPhase(shift));
        }
    }
}

void PvocNew::synthesise(int c, double analysisGain)
{
    const int n = m_fftSize;
    float *spectrum = m_workBuffers[c];
    PolarToRect(spectrum, m_magnitude[c], m_synthPhase[c], n);
    m_fft.FftInverse(spectrum, n);
    FftShift(spectrum, n, m_shiftScratch);
    const double synthesisGain = applyWindow(spectrum);
    const float g = static_cast<float>(static_cast<double>(m_synthesisHop) / n *
                                       (synthesisGain * analysisGain * 4.0));
    float *acc = m_outputAccumulator[c];
    for (int i = 0; i < n; ++i)
        acc[i] += g * spectrum[i];
}

// Output frames per hop: Hs resampled by the pitch ratio, within the resampling buffer. The
// fraction of a frame left over is carried to the next hop: rounding each hop down would make
// the output shorter than the ratio the clock runs by.
int PvocNew::emitCount()
{
    const double exact =
        m_outCarry + static_cast<double>(m_synthesisHop) / static_cast<double>(m_pitchRatio);
    const int count = std::min(static_cast<int>(exact), kWorkFloats);
    m_outCarry = exact - count;
    return count;
}

void PvocNew::emit(int c, int outCount, int written)
{
    const int n = m_fftSize;
    const int hs = m_synthesisHop;
    float *acc = m_outputAccumulator[c];
    const float *out = acc;
    if (m_pitchRatio != 1.0f) {
        ResampleLinear(acc, m_scratch[c], hs, outCount);
        out = m_scratch[c];
    }
    int offset = m_channels * written + c * m_bytesPerSample;
    for (int i = 0; i < outCount; ++i, offset += m_channels * m_bytesPerSample)
        WriteSample(out[i], offset);
    std::memmove(acc, acc + hs, sizeof(float) * (n - hs));
    std::memset(acc + (n - hs), 0, sizeof(float) * hs);
}
