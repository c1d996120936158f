// Slow-down unit.
// 1. Each engine call gets the leftover input followed by as much of the block as keeps the
//    call within the leftover buffer's size, so whatever the engine hands back fits; a
//    larger block takes several calls. The engine writes into the FIFO's free space.
// 2. Release: at most trunc(frames x ratio x 1.01) frames, ratio being the one the engine
//    applies (its hop sizes quantise and clamp the requested factor), and no more than the
//    caller's buffer takes; the rest stays in the FIFO for the next block.
// 3. Latency counts the FIFO in input frames by the same ratio.
#include "engines/DVDSlowDown.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engines/EngineFactory.h"
#include "dsp/RealFft.h"

namespace {

bool widthTaken(int bits)
{
    return bits == 8 || bits == 16 || bits == 32;
}

} // namespace

DVDSlowDown::DVDSlowDown(int engineType, int q)
    : DVDSlowDown(RealFft::Setup() ? CreateEngine(engineType) : nullptr, engineType, q)
{
}

DVDSlowDown::DVDSlowDown(std::unique_ptr<PvocBase> e, int engineType, int q)
    : quality(q), workBuffer(kWorkBytes), leftoverBuffer(kLeftoverBytes), fifo(kFifoBytes),
      type(engineType)
{
    if (RealFft::Setup())
        engine = std::move(e);
}

DVDSlowDown::~DVDSlowDown() = default;

bool DVDSlowDown::Init(int reinit, int rate, int bits, int channels, float tf, float pitch)
{
    timeFactor = tf;
    pitchSemitones = pitch;
    bytesPerFrame = (bits / 8) * channels;

    params.fullReset = 0;
    params.keepLeadIn = type == kPvocNew ? 1 : 0;
    params.reinit = 1;
    params.unityTime = 1;
    params.timeFactor = tf;
    params.pitchSemitones = pitch;
    params.bitsPerSample = bits;
    params.sampleRate = rate;
    params.quality = quality;
    params.channels = channels;
    params.pitchOnly = 0;
    const int32_t options[6] = {3, 2, 2, 2, 1, 2};
    std::copy(options, options + 6, params.engineOptions);

    if (!engine || !widthTaken(bits) || channels < 1 || channels > 2) {
        m_ready = false;
        leftoverBytes = 0;
        fifoBytes = 0;
        return false;
    }
    if (reinit || !m_ready) {
        engine->Flush();
        leftoverBytes = 0;
        fifoBytes = 0;
        engine->InitFull(params);
    } else {
        params.reinit = 0;
        params.unityTime = tf == 1.0f ? 1 : 0;
        engine->Update(params);
    }
    m_ready = true;
    return true;
}

void DVDSlowDown::passThrough(const void *src, int frames, void *dest, int destCapacity,
                              int *outFrames)
{
    *outFrames = 0;
    if (bytesPerFrame <= 0 || frames <= 0 || destCapacity <= 0)
        return;
    const int n = std::min(frames, destCapacity / bytesPerFrame);
    std::memcpy(dest, src, static_cast<size_t>(n) * bytesPerFrame);
    *outFrames = n;
}

void DVDSlowDown::ProcessSamples(const void *src, int frames, void *dest, int destCapacity,
                                 int *outFrames)
{
    if (!m_ready) {
        passThrough(src, frames, dest, destCapacity, outFrames);
        return;
    }
    if (frames < 0)
        frames = 0;
    const uint8_t *in = static_cast<const uint8_t *>(src);
    int remaining = frames * bytesPerFrame;
    for (;;) {
        const int room = kLeftoverBytes - leftoverBytes;
        const int piece = std::min(remaining, room - room % bytesPerFrame);
        std::memcpy(workBuffer.data(), leftoverBuffer.data(), static_cast<size_t>(leftoverBytes));
        std::memcpy(workBuffer.data() + leftoverBytes, in, static_cast<size_t>(piece));
        const int inBytes = leftoverBytes + piece;
        const int space = kFifoBytes - fifoBytes;
        int left = 0;
        int produced = engine->Process(fifo.data() + fifoBytes, space, workBuffer.data(), inBytes,
                                       &left, leftoverBuffer.data());
        fifoBytes += std::clamp(produced, 0, space);
        leftoverBytes = std::clamp(left, 0, inBytes);
        in += piece;
        remaining -= piece;
        // No room for more input means the engine holds a whole buffer it cannot use.
        if (remaining <= 0 || piece == 0)
            break;
    }

    const int limit =
        static_cast<int>(static_cast<float>(frames) * releaseRatio() * 1.01f) * bytesPerFrame;
    const int capacity = std::max(destCapacity, 0) / bytesPerFrame * bytesPerFrame;
    const int released = std::max(std::min({fifoBytes, limit, capacity}), 0);
    std::memcpy(dest, fifo.data(), static_cast<size_t>(released));
    fifoBytes -= released;
    std::memmove(fifo.data(), fifo.data() + released, static_cast<size_t>(fifoBytes));
    *outFrames = released / bytesPerFrame;
}

float DVDSlowDown::releaseRatio()
{
    const float r = engine->CurrentRatio();
    return r > 0.0f && std::isfinite(r) ? r : timeFactor;
}

int DVDSlowDown::Latency()
{
    if (!m_ready)
        return 0;
    const float held =
        static_cast<float>(fifoBytes) / releaseRatio() + static_cast<float>(leftoverBytes);
    return engine->Latency() + static_cast<int>(held / static_cast<float>(bytesPerFrame));
}

float DVDSlowDown::CurrentRatio()
{
    return m_ready ? engine->CurrentRatio() : 1.0f;
}

void DVDSlowDown::SetEQ(bool enable, float preamp, const float gains[7])
{
    if (!engine)
        return;
    engine->setEqEnabled(enable);
    for (int i = 0; i < PvocBase::kNumBands; ++i)
        engine->SetBandGain(i, gains[i]);
    engine->setPreampGain(enable ? preamp : 1.0f);
}
