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
// 6. Pitch: the block of Hs[0] samples is resampled to Hs[0] / pitch ratio, then written.
#include "engines/PvocMulti.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "dsp/SpectralAnalysis.h"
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
        bandEq[i] = std::make_unique<SpectralEq>(kMaxFft >> i);
    bandFft[0] = &fft;
    for (int i = 1; i < kMaxBands; ++i) {
        ownFft[i] = std::make_unique<RealFft>(true);
        bandFft[i] = ownFft[i].get();
    }
}

PvocMulti::~PvocMulti() = default;

void PvocMulti::Init(const PvocInitParams &p)
{
    engineMode = p.engineOptions[1];
    phaseMethod = p.engineOptions[4];
    keepLeadIn = p.keepLeadIn != 0;
    channels = p.channels;
    bytesPerSample = p.bitsPerSample / 8;
    pitchRatio =
        static_cast<float>(std::pow(2.0, static_cast<double>(p.pitchSemitones * 0.083333336f)));
    if (!(pitchRatio > 0.0f) || !std::isfinite(pitchRatio))
        pitchRatio = 1.0f;
    stretchRatio = p.pitchOnly ? 1.0f : p.timeFactor * pitchRatio;
    if (!(stretchRatio > 0.0f) || !std::isfinite(stretchRatio))
        stretchRatio = 1.0f;
    overlap = 2.0f;
    sampleRate = static_cast<float>(p.sampleRate);
    bandCount = std::clamp(p.quality, 0, 2) + 2;
    computeGeometry();

    if (p.fullReset) {
        const int dropFrames = static_cast<int>(
            (static_cast<float>(fftSize[0]) / static_cast<float>(analysisHop[0]) - 1.0f) *
            static_cast<float>(synthesisHop[0]) / stretchRatio);
        latencyFrames = fftSize[0] / 2;
        for (int c = 0; c < 2; ++c) {
            for (int b = 0; b < kMaxBands; ++b) {
                skipCount[c][b] = dropFrames;
                std::memset(bandFrame[c][b], 0, sizeof bandFrame[c][b]);
                std::memset(overlapAdd[c][b], 0, sizeof overlapAdd[c][b]);
                phaseSeeded[c][b] = false;
                bandRead[c][b] = 0;
            }
            std::memset(inputRing[c], 0, sizeof inputRing[c]);
            ringWrite[c] = 0;
        }
        prepareTransforms();
    }

    if (p.reinit || p.unityTime) {
        if (stretchRatio == 1.0f && pitchRatio == 1.0f) {
            for (int c = 0; c < 2; ++c)
                for (int b = 0; b < kMaxBands; ++b)
                    phaseSeeded[c][b] = false;
        }
        alignBands();
    }
}

void PvocMulti::computeGeometry()
{
    const int baseN = sampleRate >= 44100.0f ? 4096 : (sampleRate >= 22050.0f ? 2048 : 1024);
    int n = baseN >> (bandCount - 1);
    for (int b = bandCount - 1; b >= 0; --b) {
        fftSize[b] = n;
        halfSize[b] = n / 2;
        if (b == bandCount - 1) {
            const float hopDivisor = std::max(overlap * stretchRatio, 1.0f);
            analysisHop[b] = std::max(static_cast<int>(static_cast<float>(n) / hopDivisor), 1);
            synthesisHop[b] = static_cast<int>(static_cast<float>(n) / overlap);
        } else {
            analysisHop[b] = 2 * analysisHop[b + 1];
            synthesisHop[b] = 2 * synthesisHop[b + 1];
        }
        n *= 2;
        stretchRatio = static_cast<float>(synthesisHop[b]) / static_cast<float>(analysisHop[b]);
    }
}

// Plans and window tables are made on first use; make them here rather than in Process.
void PvocMulti::prepareTransforms()
{
    float *buf = workBuffers[2];
    for (int b = 0; b < bandCount; ++b) {
        std::memset(buf, 0, sizeof(float) * (fftSize[b] + 2));
        ApplyBandWindow(buf, fftSize[b], fftSize[0]);
        if (bandFft[b]->planSize() != fftSize[b])
            bandFft[b]->FftForward(buf, fftSize[b]);
    }
}

int PvocMulti::bandLag(int b) const
{
    return (fftSize[0] - fftSize[b]) / 2;
}

// After a step, every band's newest frame (its last N[b] samples read, laid out at the start
// of the overlap-add buffer before Hs[b] = N[b]/2 samples went out) is centred on the next
// output sample. Reading (N[0] - N[b]) / 2 samples behind band 0 centres its input on band
// 0's as well, whatever the hops, so the bands' outputs line up at every ratio.
void PvocMulti::alignBands()
{
    for (int b = 1; b < bandCount; ++b)
        for (int c = 0; c < 2; ++c)
            bandRead[c][b] = wrapRing(bandRead[c][0] - bandLag(b));
}

int PvocMulti::HopBytes()
{
    return analysisHop[0] * bytesPerSample * channels;
}

float PvocMulti::CurrentRatio()
{
    return pitchRatio > 0.0f ? stretchRatio / pitchRatio : 1.0f;
}

// Band 0's newest frame is centred N[0]/2 input frames behind the newest input and every
// band is aligned to it, so that much input has not yet reached the output.
int PvocMulti::Latency()
{
    latencyFrames = fftSize[0] / 2;
    return latencyFrames;
}

int PvocMulti::Process(void *dest, int destCapacity, const void *src, int bytes, int *leftoverBytes,
                       void *leftoverBuffer)
{
    if (!initialised) {
        Init(params);
        initialised = true;
    }
    SetIo(dest, src, bytes, bytesPerSample);
    *leftoverBytes = 0;
    if (!formatSupported() || channels > 2 || bytes <= 0)
        return 0;

    const int hopBytes = channels * analysisHop[0] * bytesPerSample;
    int inPos = 0;
    int outPos = 0; // bytes written per channel
    for (;;) {
        if (inPos >= bytes)
            return outPos * channels;
        if (bytes - inPos < hopBytes) {
            *leftoverBytes = bytes - inPos;
            std::memmove(leftoverBuffer, static_cast<const uint8_t *>(src) + inPos,
                         static_cast<size_t>(*leftoverBytes));
            return outPos * channels;
        }
        gatherHop(inPos);
        for (int c = 0; c < channels; ++c)
            std::memset(blockOut[c], 0, sizeof(float) * synthesisHop[0]);
        int outCount[2] = {0, 0};
        for (int b = 0; b < bandCount; ++b)
            runBand(b, outCount);
        if (!writeBlock(outCount[0], destCapacity, &outPos))
            return outPos * channels;
    }
}

void PvocMulti::gatherHop(int &inPos)
{
    for (int i = 0; i < analysisHop[0]; ++i) {
        for (int c = 0; c < channels; ++c) {
            float v;
            ReadSample(&v, inPos);
            inPos += bytesPerSample;
            inputRing[c][ringWrite[c]] = v;
            ringWrite[c] = (ringWrite[c] + 1) % kRingSize;
        }
    }
}

void PvocMulti::runBand(int b, int *outCount)
{
    const BinLimits lim = BandBinLimits(bandCount, b, sampleRate, fftSize[b], pitchRatio);
    const int n = fftSize[b];
    const int ha = analysisHop[b];
    outCount[0] = outCount[1] = 0;
    for (int taken = 0; taken < analysisHop[0]; taken += ha) {
        double analysisGain[2] = {1.0, 1.0};
        for (int c = 0; c < channels; ++c) {
            float *frame = bandFrame[c][b];
            std::memmove(frame, frame + ha, sizeof(float) * (n - ha));
            int r = bandRead[c][b];
            for (int i = n - ha; i < n; ++i) {
                frame[i] = inputRing[c][r];
                r = (r + 1) % kRingSize;
            }
            bandRead[c][b] = r;
            analyse(b, c, lim.lo, lim.hi, &analysisGain[c]);
        }
        if (channels == 2)
            keepStereoImage(b, lim.lo, lim.hi);
        for (int c = 0; c < channels; ++c) {
            synthesise(b, c, lim.lo, lim.hi, analysisGain[c]);
            emit(b, c, outCount);
        }
    }
}

void PvocMulti::analyse(int b, int c, int lo, int hi, double *analysisGain)
{
    const int n = fftSize[b];
    float *spectrum = workBuffers[c];
    std::memcpy(spectrum, bandFrame[c][b], sizeof(float) * n);
    *analysisGain = ApplyBandWindow(spectrum, n, fftSize[0]);
    bandFft[b]->FftForward(spectrum, n);

    float *mag = magnitude[c];
    float *ana = anaPhase[c][b];
    float *prev = prevPhase[c][b];
    float *synth = synthPhase[c][b];
    RectToPolarInBand(lo, hi, spectrum, mag, ana);
    if (!phaseSeeded[c][b]) {
        std::memcpy(prev, ana, sizeof(float) * halfSize[b]);
        std::memcpy(synth, ana, sizeof(float) * halfSize[b]);
        phaseSeeded[c][b] = true;
    }
    const int count = FindPeaksInBand(lo, hi, mag, peakList);
    FindRegionsInBand(lo, hi, peakList, regionList, mag, count);
    PeakFrequencies(ana, peakFreq, peakList, count, n, analysisHop[b], prev, sampleRate);
    AdvancePhasesAtPeaks(peakFreq, peakList, count, n, synthesisHop[b], synth, sampleRate);
    LockPhases(synth, prev, peakList, regionList, count, 1.0);

    ApplyEq(mag, false, n, sampleRate, c, bandEq[b].get(), -1.0f);
}

void PvocMulti::keepStereoImage(int b, int lo, int hi)
{
    const int n = fftSize[b];
    const int half = halfSize[b];
    std::memcpy(savedPhase[0], synthPhase[0][b], sizeof(float) * (half + 1));
    std::memcpy(savedPhase[1], synthPhase[1][b], sizeof(float) * (half + 1));
    const int lim =
        std::min({static_cast<int>((kCoherenceHz / sampleRate) * static_cast<float>(n)), half, hi});
    for (int c = 0; c < 2; ++c) {
        const int o = 1 - c;
        for (int k = lo; k <= lim; ++k) {
            const int d = magnitude[c][k] > magnitude[o][k] ? c : o;
            const double offset =
                WrapPhase(static_cast<double>(savedPhase[d][k]) - prevPhase[d][b][k]);
            synthPhase[c][b][k] = static_cast<float>(prevPhase[c][b][k] + offset);
        }
    }
}

void PvocMulti::synthesise(int b, int c, int lo, int hi, double analysisGain)
{
    const int n = fftSize[b];
    float *spectrum = workBuffers[c];
    PolarToRectInBand(lo, hi, spectrum, magnitude[c], synthPhase[c][b], n);
    bandFft[b]->FftInverse(spectrum, n);
    const double synthesisGain = ApplyBandWindow(spectrum, n, fftSize[0]);
    const float scale = static_cast<float>(static_cast<double>(synthesisHop[b]) / n *
                                           (synthesisGain * analysisGain * 4.0));
    float *acc = overlapAdd[c][b];
    for (int k = 0; k < n; ++k)
        acc[k] += spectrum[k] * scale;
}

void PvocMulti::emit(int b, int c, int *outCount)
{
    const int n = fftSize[b];
    const int hs = synthesisHop[b];
    float *acc = overlapAdd[c][b];
    for (int j = 0; j < hs; ++j) {
        if (--skipCount[c][b] >= 0)
            continue;
        skipCount[c][b] = 0;
        if (skipCount[c][0] == 0 && outCount[c] < kBlockOut)
            blockOut[c][outCount[c]++] += acc[j];
    }
    std::memmove(acc, acc + hs, sizeof(float) * (n - hs));
    std::memset(acc + (n - hs), 0, sizeof(float) * hs);
}

bool PvocMulti::writeBlock(int frames, int destCapacity, int *outPos)
{
    const float *out[2] = {blockOut[0], blockOut[1]};
    int outFrames = frames;
    if (pitchRatio != 1.0f) {
        outFrames =
            std::min(static_cast<int>(static_cast<float>(frames) / pitchRatio), kWorkFloats);
        for (int c = 0; c < channels; ++c) {
            ResampleLinear(blockOut[c], scratch[c], frames, outFrames);
            out[c] = scratch[c];
        }
    }
    if (outFrames * channels * bytesPerSample + *outPos * channels > destCapacity) {
        std::printf("PvocMulti::Process() dest buffer too small %d\n", destCapacity);
        return false;
    }
    for (int i = 0; i < outFrames; ++i) {
        for (int c = 0; c < channels; ++c)
            WriteSample(out[c][i], *outPos * channels + c * bytesPerSample);
        *outPos += bytesPerSample;
    }
    return true;
}
