// Multi-resolution phase vocoder.
// 1. Init: pitch ratio 2^(semitones/12); the top band's analysis hop is N / (2 x time factor
//    x pitch ratio), at most N, its synthesis hop N/2; lower bands double both, so the
//    stretch ratio Hs/Ha is the same in every band.
// 2. Per step, Ha[0] input frames go into a ring per channel. Each band reads them through
//    its own read position in 2^b sub-hops of Ha[b]. Band b reads (N[0] - N[b]) / 2 samples
//    behind band 0, which puts the centre of its newest frame on the centre of band 0's
//    newest frame; both frames are laid out at the same output centre, so the bands stay
//    aligned at every ratio and across ratio changes.
// 3. Per sub-hop and channel: Welch window, FFT, magnitude and phase of the band's bins,
//    peaks and their regions, peak frequencies from the phase advance over Ha, output phase
//    of each peak advanced over Hs, the bins of its region locked to it, the band's
//    equaliser on the magnitudes.
// 4. Stereo: below 3000 Hz each channel keeps its own analysis phase plus the output phase
//    offset of the louder channel, so the inter-channel phase difference survives.
// 5. Inverse FFT of the band's bins, Welch window, overlap-add; Hs[b] samples per sub-hop
//    are added into the step's output block, after the start-up drop.
// 6. Pitch: the block of Hs[0] samples is resampled to Hs[0] / pitch ratio, then written;
//    the fraction of a frame that does not fit is carried over to the next block.
#include "engines/PvocMulti.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/SpectralAnalysis.h"
#include "dsp/VectorMath.h"
#include "dsp/Windows.h"

namespace {

int wrapRing(int i)
{
    i %= PvocMulti::kRingSize;
    return i < 0 ? i + PvocMulti::kRingSize : i;
}

} // namespace

PvocMulti::PvocMulti()
{
    for (int i = 0; i < kMaxBands; ++i)
        m_bandEq[i] = std::make_unique<SpectralEq>(kMaxFft >> i);
    m_bandFft[0] = &m_fft;
    for (int i = 1; i < kMaxBands; ++i) {
        m_ownFft[i] = std::make_unique<RealFft>(true);
        m_bandFft[i] = m_ownFft[i].get();
    }
}

PvocMulti::~PvocMulti() = default;

void PvocMulti::Init(const PvocInitParams &p)
{
    m_engineMode = p.engineOptions[1];
    m_phaseMethod = p.engineOptions[4];
    m_keepLeadIn = p.keepLeadIn != 0;
    m_channels = p.channels;
    m_bytesPerSample = p.bitsPerSample / 8;
    m_pitchRatio =
        static_cast<float>(std::pow(2.0, static_cast<double>(p.pitchSemitones * 0.083333336f)));
    if (!(m_pitchRatio > 0.0f) || !std::isfinite(m_pitchRatio))
        m_pitchRatio = 1.0f;
    m_stretchRatio = p.pitchOnly ? 1.0f : p.timeFactor * m_pitchRatio;
    if (!(m_stretchRatio > 0.0f) || !std::isfinite(m_stretchRatio))
        m_stretchRatio = 1.0f;
    m_overlap = 2.0f;
    m_sampleRate = static_cast<float>(p.sampleRate);
    m_bandCount = std::clamp(p.quality, 0, 2) + 2;
    computeGeometry();
    // Output frames per synthesis frame, from the ratio CurrentRatio reports, so that the
    // resampled output adds up to exactly that ratio.
    m_outPerSynthFrame = static_cast<double>(CurrentRatio()) * m_analysisHop[0] / m_synthesisHop[0];

    if (p.fullReset) {
        m_outCarry = 0.0;
        const int dropFrames = static_cast<int>(
            (static_cast<float>(m_fftSize[0]) / static_cast<float>(m_analysisHop[0]) - 1.0f) *
            static_cast<float>(m_synthesisHop[0]) / m_stretchRatio);
        m_latencyFrames = m_fftSize[0] / 2;
        for (int c = 0; c < 2; ++c) {
            for (int b = 0; b < kMaxBands; ++b) {
                m_skipCount[c][b] = dropFrames;
                std::memset(m_overlapAdd[c][b], 0, sizeof m_overlapAdd[c][b]);
                m_overlapStart[c][b] = 0;
                m_phaseSeeded[c][b] = false;
                m_bandRead[c][b] = 0;
            }
            std::memset(m_inputRing[c], 0, sizeof m_inputRing[c]);
            m_ringWrite[c] = 0;
        }
        prepareTransforms();
    }

    if (p.reinit || p.unityTime) {
        if (m_stretchRatio == 1.0f && m_pitchRatio == 1.0f) {
            for (int c = 0; c < 2; ++c)
                for (int b = 0; b < kMaxBands; ++b)
                    m_phaseSeeded[c][b] = false;
        }
        alignBands();
    }
}

void PvocMulti::computeGeometry()
{
    const int baseN = m_sampleRate >= 44100.0f ? 4096 : (m_sampleRate >= 22050.0f ? 2048 : 1024);
    int n = baseN >> (m_bandCount - 1);
    for (int b = m_bandCount - 1; b >= 0; --b) {
        m_fftSize[b] = n;
        m_halfSize[b] = n / 2;
        if (b == m_bandCount - 1) {
            const float hopDivisor = std::max(m_overlap * m_stretchRatio, 1.0f);
            m_analysisHop[b] = std::max(static_cast<int>(static_cast<float>(n) / hopDivisor), 1);
            m_synthesisHop[b] = static_cast<int>(static_cast<float>(n) / m_overlap);
        } else {
            m_analysisHop[b] = 2 * m_analysisHop[b + 1];
            m_synthesisHop[b] = 2 * m_synthesisHop[b + 1];
        }
        n *= 2;
        m_stretchRatio =
            static_cast<float>(m_synthesisHop[b]) / static_cast<float>(m_analysisHop[b]);
    }
}

// Plans and window tables are made on first use; make them here rather than in Process.
void PvocMulti::prepareTransforms()
{
    float *buf = m_workBuffers[2];
    for (int b = 0; b < m_bandCount; ++b) {
        std::memset(buf, 0, sizeof(float) * (m_fftSize[b] + 2));
        ApplyBandWindow(buf, m_fftSize[b], m_fftSize[0]);
        m_bandFft[b]->prepare(m_fftSize[b]);
    }
}

int PvocMulti::bandLag(int b) const
{
    return (m_fftSize[0] - m_fftSize[b]) / 2;
}

// After a step, every band's newest frame (its last N[b] samples read, laid out at the start
// of the overlap-add buffer before Hs[b] = N[b]/2 samples went out) is centred on the next
// output sample. Reading (N[0] - N[b]) / 2 samples behind band 0 centres its input on band
// 0's as well, whatever the hops, so the bands' outputs line up at every ratio.
void PvocMulti::alignBands()
{
    for (int b = 1; b < m_bandCount; ++b)
        for (int c = 0; c < 2; ++c)
            m_bandRead[c][b] = wrapRing(m_bandRead[c][0] - bandLag(b));
}

int PvocMulti::HopBytes()
{
    return m_analysisHop[0] * m_bytesPerSample * m_channels;
}

float PvocMulti::CurrentRatio()
{
    return m_pitchRatio > 0.0f ? m_stretchRatio / m_pitchRatio : 1.0f;
}

// Band 0's newest frame is centred N[0]/2 input frames behind the newest input and every
// band is aligned to it, so that much input has not yet reached the output.
int PvocMulti::Latency()
{
    m_latencyFrames = m_fftSize[0] / 2;
    return m_latencyFrames;
}

int PvocMulti::Process(void *dest, int destCapacity, const void *src, int bytes, int *leftoverBytes,
                       void *leftoverBuffer)
{
    if (!beginProcess(dest, src, bytes, leftoverBytes, 2))
        return 0;

    const int hopBytes = m_channels * m_analysisHop[0] * m_bytesPerSample;
    int inPos = 0;
    int outPos = 0; // bytes written per channel
    for (;;) {
        if (inPos >= bytes)
            return outPos * m_channels;
        if (bytes - inPos < hopBytes) {
            *leftoverBytes = bytes - inPos;
            std::memmove(leftoverBuffer, static_cast<const uint8_t *>(src) + inPos,
                         static_cast<size_t>(*leftoverBytes));
            return outPos * m_channels;
        }
        gatherHop(inPos);
        for (int c = 0; c < m_channels; ++c)
            std::memset(m_blockOut[c], 0, sizeof(float) * m_synthesisHop[0]);
        int outCount[2] = {0, 0};
        for (int b = 0; b < m_bandCount; ++b)
            runBand(b, outCount);
        if (!writeBlock(outCount[0], destCapacity, &outPos))
            return outPos * m_channels;
    }
}

void PvocMulti::gatherHop(int &inPos)
{
    // The channels' write positions move together; a hop wraps the ring at most once.
    for (int done = 0; done < m_analysisHop[0];) {
        const int at = m_ringWrite[0];
        const int run = std::min(m_analysisHop[0] - done, kRingSize - at);
        float *const to[2] = {m_inputRing[0] + at, m_inputRing[1] + at};
        ReadFrames(inPos, run, to);
        inPos += run * m_channels * m_bytesPerSample;
        done += run;
        for (int c = 0; c < m_channels; ++c)
            m_ringWrite[c] = (at + run) % kRingSize;
    }
}

void PvocMulti::runBand(int b, int *outCount)
{
    const BinLimits lim = BandBinLimits(m_bandCount, b, m_sampleRate, m_fftSize[b], m_pitchRatio);
    const int ha = m_analysisHop[b];
    outCount[0] = outCount[1] = 0;
    for (int taken = 0; taken < m_analysisHop[0]; taken += ha) {
        double analysisGain[2] = {1.0, 1.0};
        for (int c = 0; c < m_channels; ++c) {
            m_bandRead[c][b] = (m_bandRead[c][b] + ha) % kRingSize;
            analyse(b, c, lim.lo, lim.hi, &analysisGain[c]);
        }
        if (m_channels == 2)
            keepStereoImage(b, lim.lo, lim.hi);
        for (int c = 0; c < m_channels; ++c) {
            synthesise(b, c, lim.lo, lim.hi, analysisGain[c]);
            emit(b, c, outCount);
        }
    }
}

void PvocMulti::analyse(int b, int c, int lo, int hi, double *analysisGain)
{
    const int n = m_fftSize[b];
    RealFft &fft = *m_bandFft[b];
    fft.prepare(n);
    // The frame: the n samples before the read position, in one or two pieces of the ring,
    // windowed straight into the transform's input.
    float *frame = fft.timeData();
    const int from = wrapRing(m_bandRead[c][b] - n);
    const int first = std::min(n, kRingSize - from);
    const float *window = BandWindow(n, m_fftSize[0], analysisGain);
    MultiplyInto(m_inputRing[c] + from, window, first, frame);
    MultiplyInto(m_inputRing[c], window + first, n - first, frame + first);
    fft.ExecuteForward();
    const float *spectrum = fft.spectrumData();

    float *mag = m_magnitude[c];
    float *ana = m_anaPhase[c][b];
    float *prev = m_prevPhase[c][b];
    float *synth = m_synthPhase[c][b];
    RectToPolarInBand(lo, hi, spectrum, mag, ana);
    if (!m_phaseSeeded[c][b]) {
        std::memcpy(prev, ana, sizeof(float) * m_halfSize[b]);
        std::memcpy(synth, ana, sizeof(float) * m_halfSize[b]);
        m_phaseSeeded[c][b] = true;
    }
    const int count = FindPeaksInBand(lo, hi, mag, m_peakList);
    FindRegionsInBand(lo, hi, m_peakList, m_regionList, mag, count);
    PeakFrequencies(ana, m_peakFreq, m_peakList, count, n, m_analysisHop[b], prev, m_sampleRate);
    AdvancePhasesAtPeaks(m_peakFreq, m_peakList, count, n, m_synthesisHop[b], synth, m_sampleRate);
    LockPhases(synth, prev, m_peakList, m_regionList, count, 1.0);

    ApplyEq(mag, false, n, m_sampleRate, c, m_bandEq[b].get(), -1.0f);
}

void PvocMulti::keepStereoImage(int b, int lo, int hi)
{
    const int n = m_fftSize[b];
    const int half = m_halfSize[b];
    const int lim = std::min(
        {static_cast<int>((kCoherenceHz / m_sampleRate) * static_cast<float>(n)), half, hi});
    // Only bins lo .. lim are read crosswise.
    const int kept = std::max(lim - lo + 1, 0);
    std::memcpy(m_savedPhase[0] + lo, m_synthPhase[0][b] + lo, sizeof(float) * kept);
    std::memcpy(m_savedPhase[1] + lo, m_synthPhase[1][b] + lo, sizeof(float) * kept);
    for (int c = 0; c < 2; ++c) {
        const int o = 1 - c;
        for (int k = lo; k <= lim; ++k) {
            const int d = m_magnitude[c][k] > m_magnitude[o][k] ? c : o;
            const double offset =
                WrapPhase(static_cast<double>(m_savedPhase[d][k]) - m_prevPhase[d][b][k]);
            m_synthPhase[c][b][k] = static_cast<float>(m_prevPhase[c][b][k] + offset);
        }
    }
}

void PvocMulti::synthesise(int b, int c, int lo, int hi, double analysisGain)
{
    const int n = m_fftSize[b];
    RealFft &fft = *m_bandFft[b];
    PolarToRectInBand(lo, hi, fft.spectrumData(), m_magnitude[c], m_synthPhase[c][b], n);
    fft.ExecuteInverse();
    // The inverse's 1/N, the window and the weight in one pass into the overlap-add ring.
    double synthesisGain;
    const float *window = BandWindow(n, m_fftSize[0], &synthesisGain);
    const float scale = static_cast<float>(static_cast<double>(m_synthesisHop[b]) / n *
                                           (synthesisGain * analysisGain * 4.0));
    const float *frame = fft.timeData();
    const float unscale = 1.0f / static_cast<float>(n);
    float *acc = m_overlapAdd[c][b];
    const int start = m_overlapStart[c][b] & (n - 1);
    MultiplyAddScaled(frame, unscale, window, scale, n - start, acc + start);
    MultiplyAddScaled(frame + (n - start), unscale, window + (n - start), scale, start, acc);
}

void PvocMulti::emit(int b, int c, int *outCount)
{
    const int n = m_fftSize[b];
    const int hs = m_synthesisHop[b];
    float *acc = m_overlapAdd[c][b];
    const int start = m_overlapStart[c][b] & (n - 1);
    // The start-up drop counts this band's samples down first; the band adds to the block
    // only once band 0 is past its own drop (band 0 itself is, for what it adds here).
    int &skip = m_skipCount[c][b];
    const int dropped = std::clamp(skip, 0, hs);
    skip = std::max(skip - hs, 0);
    if (b == 0 || m_skipCount[c][0] == 0) {
        const int count = std::min(hs - dropped, kBlockOut - outCount[c]);
        const int from = (start + dropped) & (n - 1);
        const int first = std::min(count, n - from);
        // Adding x 1 is adding: the same sums as a plain loop.
        MultiplyAdd(acc + from, 1.0f, first, m_blockOut[c] + outCount[c]);
        MultiplyAdd(acc, 1.0f, count - first, m_blockOut[c] + outCount[c] + first);
        outCount[c] += count;
    }
    const int cleared = std::min(hs, n - start);
    std::memset(acc + start, 0, sizeof(float) * cleared);
    std::memset(acc, 0, sizeof(float) * (hs - cleared));
    m_overlapStart[c][b] = (start + hs) & (n - 1);
}

bool PvocMulti::writeBlock(int frames, int destCapacity, int *outPos)
{
    const float *out[2] = {m_blockOut[0], m_blockOut[1]};
    int outFrames = frames;
    if (m_pitchRatio != 1.0f) {
        // The fraction of a frame left over is carried to the next step: rounding each
        // step down would make the output shorter than the ratio the clock runs by.
        const double exact = m_outCarry + frames * m_outPerSynthFrame;
        outFrames = std::min(static_cast<int>(exact), kWorkFloats);
        m_outCarry = exact - outFrames;
        for (int c = 0; c < m_channels; ++c) {
            ResampleLinear(m_blockOut[c], m_scratch[c], frames, outFrames);
            out[c] = m_scratch[c];
        }
    }
    if (outFrames * m_channels * m_bytesPerSample + *outPos * m_channels > destCapacity) {
        std::printf("PvocMulti::Process() dest buffer too small %d\n", destCapacity);
        return false;
    }
    WriteFrames(out, outFrames, *outPos * m_channels);
    *outPos += outFrames * m_bytesPerSample;
    return true;
}
