// Slow-down unit.
// 1. Each engine call gets the leftover input followed by as much of the block as keeps the
//    call within the leftover buffer's size, so whatever the engine hands back fits; a
//    larger block takes several calls. The engine writes into the FIFO's free space.
// 2. Release: at most trunc(frames x ratio x kReleaseMargin) frames, ratio being the one the engine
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
    : m_quality(q), m_workBuffer(kWorkBytes), m_leftoverBuffer(kLeftoverBytes), m_fifo(kFifoBytes),
      m_type(engineType)
{
    if (RealFft::Setup())
        m_engine = std::move(e);
}

DVDSlowDown::~DVDSlowDown() = default;

bool DVDSlowDown::Init(int reinit, int rate, int bits, int channels, float tf, float pitch)
{
    m_timeFactor = tf;
    m_pitchSemitones = pitch;
    m_bytesPerFrame = (bits / 8) * channels;

    m_params.fullReset = 0;
    m_params.keepLeadIn = m_type == kPvocNew ? 1 : 0;
    m_params.reinit = 1;
    m_params.unityTime = 1;
    m_params.timeFactor = tf;
    m_params.pitchSemitones = pitch;
    m_params.bitsPerSample = bits;
    m_params.sampleRate = rate;
    m_params.quality = m_quality;
    m_params.channels = channels;
    m_params.pitchOnly = 0;
    const int32_t options[6] = {3, 2, 2, 2, 1, 2};
    std::copy(options, options + 6, m_params.engineOptions);

    if (!m_engine || !widthTaken(bits) || channels < 1 || channels > 2) {
        m_ready = false;
        m_leftoverBytes = 0;
        m_fifoBytes = 0;
        return false;
    }
    if (reinit || !m_ready) {
        m_engine->Flush();
        m_leftoverBytes = 0;
        m_fifoBytes = 0;
        m_engine->InitFull(m_params);
    } else {
        m_params.reinit = 0;
        m_params.unityTime = tf == 1.0f ? 1 : 0;
        m_engine->Update(m_params);
    }
    m_ready = true;
    return true;
}

void DVDSlowDown::passThrough(const void *src, int frames, void *dest, int destCapacity,
                              int *outFrames)
{
    *outFrames = 0;
    if (m_bytesPerFrame <= 0 || frames <= 0 || destCapacity <= 0)
        return;
    const int n = std::min(frames, destCapacity / m_bytesPerFrame);
    std::memcpy(dest, src, static_cast<size_t>(n) * m_bytesPerFrame);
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
    int remaining = frames * m_bytesPerFrame;
    for (;;) {
        const int room = kLeftoverBytes - m_leftoverBytes;
        const int piece = std::min(remaining, room - room % m_bytesPerFrame);
        std::memcpy(m_workBuffer.data(), m_leftoverBuffer.data(),
                    static_cast<size_t>(m_leftoverBytes));
        std::memcpy(m_workBuffer.data() + m_leftoverBytes, in, static_cast<size_t>(piece));
        const int inBytes = m_leftoverBytes + piece;
        const int space = kFifoBytes - m_fifoBytes;
        int left = 0;
        int produced = m_engine->Process(m_fifo.data() + m_fifoBytes, space, m_workBuffer.data(),
                                         inBytes, &left, m_leftoverBuffer.data());
        m_fifoBytes += std::clamp(produced, 0, space);
        m_leftoverBytes = std::clamp(left, 0, inBytes);
        in += piece;
        remaining -= piece;
        // No room for more input means the engine holds a whole buffer it cannot use.
        if (remaining <= 0 || piece == 0)
            break;
    }

    const int limit =
        static_cast<int>(static_cast<float>(frames) * releaseRatio() * kReleaseMargin) *
        m_bytesPerFrame;
    const int capacity = std::max(destCapacity, 0) / m_bytesPerFrame * m_bytesPerFrame;
    const int released = std::max(std::min({m_fifoBytes, limit, capacity}), 0);
    std::memcpy(dest, m_fifo.data(), static_cast<size_t>(released));
    m_fifoBytes -= released;
    std::memmove(m_fifo.data(), m_fifo.data() + released, static_cast<size_t>(m_fifoBytes));
    *outFrames = released / m_bytesPerFrame;
}

float DVDSlowDown::releaseRatio()
{
    const float r = m_engine->CurrentRatio();
    return r > 0.0f && std::isfinite(r) ? r : m_timeFactor;
}

int DVDSlowDown::Latency()
{
    if (!m_ready)
        return 0;
    const float held =
        static_cast<float>(m_fifoBytes) / releaseRatio() + static_cast<float>(m_leftoverBytes);
    return m_engine->Latency() + static_cast<int>(held / static_cast<float>(m_bytesPerFrame));
}

float DVDSlowDown::CurrentRatio()
{
    return m_ready ? m_engine->CurrentRatio() : 1.0f;
}

void DVDSlowDown::SetEQ(bool enable, float preamp, const float gains[7])
{
    if (!m_engine)
        return;
    m_engine->setEqEnabled(enable);
    for (int i = 0; i < PvocBase::kNumBands; ++i)
        m_engine->SetBandGain(i, gains[i]);
    m_engine->setPreampGain(enable ? preamp : 1.0f);
}
