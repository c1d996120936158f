// Time-stretch component.
// 1. Open of the port: count the use, retire the earlier clock (parked: the engine may
//    still be reading it), start a SpeedClock at the engine clock's time and register it,
//    mark a restart.
// 2. Each packet: under the lock, reconfigure when a restart or a parameter change is due
//    (a live change first sends the partial block), and take the equaliser settings. A new
//    engine type or quality gets its unit made before, and the old one disposed of after,
//    with the lock released.
// 3. Gather the packet's frames into blocks of 20 ms of output; each full block goes
//    through the unit and out in as many downstream packets as it needs. A packet with a
//    timestamp sets where the gathered block starts; each output packet is stamped with the
//    block's start plus its output frames before it, scaled back to input time; after a
//    block the start always moves on by the block's input frames, across live updates too.
// 4. The ratio the engine applies sets the audio rate and the clock's speed: after a full
//    Init at once, after a live update as soon as the engine has taken it over; the clock
//    then takes it over when it reaches the first block stretched at it. Only the unit's
//    ratio replaces the stored time factor: pass-through runs at 1 and keeps it.
// 5. A flush of the port ends the timeline: the next packet takes the restart path, and a
//    block still being sent stops at the flush.
#include "QVAudioProcessing.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "BlockTiming.h"

using namespace BlockTiming;

struct QVAudioProcessing::Record {
    TarvexProcessor header; // first: the engine knows the instance by it
    QVAudioProcessing *self;
};

namespace {

QVAudioProcessing *fromPort(TarvexAudioPort *port)
{
    auto *p = reinterpret_cast<TarvexProcessorAudioPort *>(port);
    return QVAudioProcessing::fromProcessor(p->post);
}

int onStart(TarvexAudioPort *port, TarvexInstance *instance, uint32_t bits, uint32_t rate, int mode)
{
    return fromPort(port)->OnStart(instance, bits, rate, mode);
}

void processPacket(TarvexAudioPort *port, TarvexAudioPacket *packet, TarvexInstance *instance)
{
    fromPort(port)->ProcessPacket(packet, instance);
}

void onStop(TarvexAudioPort *port, TarvexInstance *instance)
{
    fromPort(port)->OnStop(instance);
}

void onFlush(TarvexAudioPort *port)
{
    fromPort(port)->OnFlush();
}

int setParameters(xine_post_t *self, const void *block)
{
    auto *processor = reinterpret_cast<TarvexProcessor *>(self);
    return QVAudioProcessing::fromProcessor(processor)->SetParameters(block);
}

int getParameters(xine_post_t *self, void *block)
{
    auto *processor = reinterpret_cast<TarvexProcessor *>(self);
    return QVAudioProcessing::fromProcessor(processor)->GetParameters(block);
}

TarvexParameterDescriptor *getDescriptor()
{
    return QVAudioProcessingDescriptor();
}

char *getHelp()
{
    static char empty[] = "";
    return empty;
}

TarvexParameterApi kParameterApi = {setParameters, getParameters, getDescriptor, getHelp};

bool sameParams(const QVAudioProcessingParams &a, const QVAudioProcessingParams &b)
{
    return a.iEnableProcessing == b.iEnableProcessing && a.dTCValue == b.dTCValue &&
           a.dPCValue == b.dPCValue && a.iPvocType == b.iPvocType &&
           a.iQualityFactor == b.iQualityFactor;
}

bool sameEq(const QVAudioProcessingParams &a, const QVAudioProcessingParams &b)
{
    return a.iEnableEQ == b.iEnableEQ && a.dEQPreamp == b.dEQPreamp && a.dEQValue1 == b.dEQValue1 &&
           a.dEQValue2 == b.dEQValue2 && a.dEQValue3 == b.dEQValue3 && a.dEQValue4 == b.dEQValue4 &&
           a.dEQValue5 == b.dEQValue5 && a.dEQValue6 == b.dEQValue6 && a.dEQValue7 == b.dEQValue7;
}

bool isRealStream(TarvexInstance *instance)
{
    return instance && instance != XINE_ANON_STREAM;
}

// The header's Dispose: frees nothing while a port is still in use; the port's last Close
// calls it again.
void disposeProcessor(TarvexProcessor *header)
{
    // Read before the engine releases (and scribbles over) the header.
    QVAudioProcessing *self = QVAudioProcessing::fromProcessor(header);
    if (!TarvexProcessorMayFree(header))
        return;
    delete self;
    std::free(header);
}

} // namespace

std::unique_ptr<DVDSlowDown> QVAudioProcessing::MakeUnit(int type, int quality)
{
    try {
        return std::make_unique<DVDSlowDown>(type, quality);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

TarvexProcessor *QVAudioProcessing::Open(TarvexEngine *engine, TarvexAudioOutputData *restart,
                                         TarvexAudioPort *const *audioTargets, UnitFactory makeUnit)
{
    if (!audioTargets || !audioTargets[0])
        return nullptr;
    auto *record = static_cast<Record *>(std::calloc(1, sizeof(Record)));
    if (!record)
        return nullptr;
    // Everything that can fail comes before the engine's part of the header.
    QVAudioProcessing *self = nullptr;
    try {
        self = new QVAudioProcessing(nullptr, engine, restart, makeUnit);
    } catch (const std::bad_alloc &) {
        std::free(record);
        return nullptr;
    }
    record->self = self;

    TarvexProcessor *header = &record->header;
    TarvexCreateProcessor(header, 1, 0);
    TarvexProcessorPortInput *input = nullptr;
    TarvexProcessorPortOutput *output = nullptr;
    TarvexProcessorAudioPort *port = TarvexAudioOutPeek(header, audioTargets[0], &input, &output);
    port->new_port.open = onStart;
    port->new_port.put_buffer = processPacket;
    port->new_port.close = onStop;
    port->new_port.flush = onFlush;
    self->m_port = port;

    std_ListPushBack(header->input, &self->m_parametersInput);
    header->xine_post.audio_input[0] = &port->new_port;
    header->dispose = disposeProcessor;
    return header;
}

QVAudioProcessing::QVAudioProcessing(TarvexProcessorAudioPort *port, TarvexEngine *engine,
                                     TarvexAudioOutputData *restart, UnitFactory makeUnit)
    : m_port(port), m_engine(engine), m_restart(restart), m_makeUnit(makeUnit),
      m_gather(kBlockBufferBytes), m_output(kBlockBufferBytes)
{
    m_parametersInput.name = "parameters";
    m_parametersInput.type = TarvexProcessorDataParameters;
    m_parametersInput.data = &kParameterApi;
    m_unit = m_makeUnit(m_activeType, m_activeQuality);
    // Every setting differs from the zeroed block, so both change flags go up.
    const QVAudioProcessingParams defaults = DefaultQVAudioProcessingParams();
    SetParameters(&defaults);
}

QVAudioProcessing::~QVAudioProcessing()
{
    retireClock();
}

QVAudioProcessing *QVAudioProcessing::fromProcessor(TarvexProcessor *processor)
{
    return reinterpret_cast<Record *>(processor)->self;
}

int QVAudioProcessing::SetParameters(const void *block)
{
    QVAudioProcessingParams p;
    std::memcpy(&p, block, sizeof p);
    std::lock_guard<std::mutex> hold(m_lock);
    if (!sameParams(p, m_params))
        m_paramsChanged = true;
    if (!sameEq(p, m_params))
        m_eqChanged = true;
    m_params = p;
    return 1;
}

int QVAudioProcessing::GetParameters(void *block)
{
    std::lock_guard<std::mutex> hold(m_lock);
    std::memcpy(block, &m_params, sizeof m_params);
    return 1;
}

TarvexEngine *QVAudioProcessing::hostEngine() const
{
    return m_port && m_port->post && m_port->post->xine ? m_port->post->xine : m_engine;
}

void QVAudioProcessing::retireClock()
{
    if (m_clock && m_clockHost)
        m_clockHost->unregister_scr(m_clockHost, m_clock->provider());
    m_clockHost = nullptr;
    // A reader may still be inside it: parked, not freed.
    SpeedClock::Park(m_clockEngine, std::move(m_clock));
    m_clockEngine = nullptr;
}

void QVAudioProcessing::installClock()
{
    TarvexEngine *engine = hostEngine();
    TarvexClock *host = engine ? engine->clock : nullptr;
    if (!host)
        return;
    std::unique_ptr<SpeedClock> clock =
        SpeedClock::Unpark(engine, m_ratio, host->get_current_time(host));
    if (!clock)
        return;
    // A clock the engine refuses is not kept: the picture then runs at the engine's speed.
    if (host->register_scr(host, clock->provider()) != 0) {
        SpeedClock::Park(engine, std::move(clock));
        return;
    }
    m_clock = std::move(clock);
    m_clockHost = host;
    m_clockEngine = engine;
}

int QVAudioProcessing::OnStart(TarvexInstance *instance, uint32_t bits, uint32_t rate, int mode)
{
    TarvexPortOpenUse(m_port, instance, bits, rate, mode);
    {
        std::lock_guard<std::mutex> hold(m_lock);
        retireClock();
        installClock();
        m_restartPending = true;
    }
    TarvexAudioPort *downstream = m_port->original_port;
    return downstream->open(downstream, instance, bits, rate, mode);
}

void QVAudioProcessing::OnStop(TarvexInstance *instance)
{
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_clock && m_clockHost) {
            m_clockHost->unregister_scr(m_clockHost, m_clock->provider());
            m_clockHost = nullptr;
            m_clock->Exit();
        }
    }
    TarvexAudioPort *downstream = m_port->original_port;
    downstream->close(downstream, instance);
    TarvexPortCloseUse(m_port);
}

void QVAudioProcessing::OnFlush()
{
    // Counted before the output drops its buffers, so that a block waiting for one sees it.
    m_flushes.fetch_add(1);
    TarvexAudioPort *downstream = m_port->original_port;
    downstream->flush(downstream);
}

bool QVAudioProcessing::unitChangeDue(UnitChoice *wanted) const
{
    const QVAudioProcessingParams &p = m_params;
    const bool validChoice =
        p.iPvocType >= 0 && p.iPvocType <= 4 && p.iQualityFactor >= 0 && p.iQualityFactor <= 2;
    *wanted = {p.iPvocType, p.iQualityFactor};
    return validChoice && (!m_unit || !(*wanted == UnitChoice{m_activeType, m_activeQuality}));
}

std::unique_ptr<DVDSlowDown> QVAudioProcessing::buildUnit(UnitChoice choice, double factor,
                                                          double pitch)
{
    std::unique_ptr<DVDSlowDown> unit = m_makeUnit(choice.type, choice.quality);
    const int channels = channelsForMode(m_port->mode);
    if (unit)
        unit->Init(1, static_cast<int>(m_port->rate), static_cast<int>(m_port->bits), channels,
                   static_cast<float>(factor), static_cast<float>(pitch));
    return unit;
}

void QVAudioProcessing::ProcessPacket(TarvexAudioPacket *packet, TarvexInstance *instance)
{
    bool eqChanged = false;
    QVAudioProcessingParams eq{};
    // An engine change makes a unit of about 2 MB with its FFT plans: that happens with the
    // lock released, so the GUI's parameter calls never wait on it, and so does the
    // disposal of the unit it replaces. Settings that move on meanwhile are looked at again.
    std::unique_ptr<DVDSlowDown> built;
    bool haveBuilt = false;
    UnitChoice builtFor{-1, -1};
    // After a flush the unit and the gathered block still hold sound of the old timeline,
    // stamped on it: sent on, it would become the engine's reference for the new one and
    // hold the new sound back (or ahead) by the jump's length.
    const unsigned flushes = m_flushes.load();
    const bool flushed = flushes != m_flushesSeen;
    m_flushesSeen = flushes;
    {
        std::unique_lock<std::mutex> hold(m_lock);
        if (flushed)
            m_restartPending = true;
        for (;;) {
            const bool engineRestart = m_restart && m_restart->restart != 0;
            if (!engineRestart && !m_paramsChanged && !m_restartPending)
                break;
            UnitChoice wanted{};
            if (!unitChangeDue(&wanted) || (haveBuilt && builtFor == wanted)) {
                reconfigure(packet, instance, engineRestart || m_restartPending, built);
                break;
            }
            const double factor = clampTimeFactor(m_params.dTCValue, m_factor);
            const double pitch = clampPitch(m_params.dPCValue, m_pitch);
            hold.unlock();
            built.reset();
            built = buildUnit(wanted, factor, pitch);
            haveBuilt = true;
            builtFor = wanted;
            hold.lock();
        }
        if (m_eqChanged) {
            m_eqChanged = false;
            eqChanged = true;
            eq = m_params;
        }
    }
    built.reset();
    if (eqChanged && m_unit) {
        float gains[7];
        EqGains(eq, gains);
        m_unit->SetEQ(eq.iEnableEQ != 0, static_cast<float>(eq.dEQPreamp), gains);
    }

    TarvexAudioPort *downstream = m_port->original_port;
    if (m_processing) {
        gather(packet, instance);
        packet->num_frames = 0;
    }
    downstream->put_buffer(downstream, packet, instance);
}

void QVAudioProcessing::reconfigure(TarvexAudioPacket *packet, TarvexInstance *instance,
                                    bool restart, std::unique_ptr<DVDSlowDown> &built)
{
    const QVAudioProcessingParams p = m_params;
    // A live change sends what was gathered under the old settings first.
    if (!restart && m_processing && m_gatheredFrames > 0)
        EmitBlock(instance, packet->extra_info, true);
    // A restart takes every setting over, so no change is left for the next packet.
    m_paramsChanged = false;
    if (restart && m_restart)
        m_restart->restart = 0;

    m_bits = m_port->bits;
    m_rate = m_port->rate;
    m_mode = m_port->mode;
    m_channels = channelsForMode(m_mode);
    m_bytesPerFrame = bytesPerFrame(m_bits, m_channels);
    m_factor = clampTimeFactor(p.dTCValue, m_factor);
    m_pitch = clampPitch(p.dPCValue, m_pitch);

    bool fresh = false;
    UnitChoice wanted{};
    if (unitChangeDue(&wanted)) {
        m_activeType = wanted.type;
        m_activeQuality = wanted.quality;
        m_unit.swap(built);
        fresh = true;
        m_eqChanged = true;
    }
    if (restart)
        m_eqChanged = true;

    m_inFramesPerBlock = blockFrames(m_rate, m_factor, m_bytesPerFrame);
    // Coming back from pass-through the unit may still hold old audio: start it afresh.
    const bool full = restart || fresh || !m_processing;
    const bool taken =
        m_unit &&
        m_unit->Init(full ? 1 : 0, static_cast<int>(m_rate), static_cast<int>(m_bits), m_channels,
                     static_cast<float>(m_factor), static_cast<float>(m_pitch));
    m_processing = taken && p.iEnableProcessing != 0 && (m_channels == 1 || m_channels == 2) &&
                   m_bytesPerFrame > 0;

    m_ratioPending = false;
    if (!m_processing)
        runAtRatio(1.0, instance); // the speed set stays for the next audio it stretches
    else if (full)
        applyRatio(m_unit->CurrentRatio(), instance);
    else
        m_ratioPending = true;

    m_gatheredFrames = 0;
    // A live update keeps the input's timeline: the blocks after it are stamped as before.
    if (full) {
        m_ptsKnown = false;
        m_ptsBase = 0;
        m_framesSinceBase = 0;
    }
    m_restartPending = false;
}

void QVAudioProcessing::applyRatio(double ratio, TarvexInstance *instance, const int64_t *heardAt)
{
    const double usable = usableRatio(ratio);
    // A newer setting not yet taken over stays as the player set it.
    if (!m_paramsChanged)
        m_params.dTCValue = usable;
    runAtRatio(usable, instance, heardAt);
}

void QVAudioProcessing::runAtRatio(double ratio, TarvexInstance *instance, const int64_t *heardAt)
{
    m_ratio = usableRatio(ratio);
    const bool real = isRealStream(instance) && instance->metronom;
    if (real && m_rate)
        instance->metronom->set_audio_rate(instance->metronom, audioRate(m_rate, m_ratio));
    if (!m_clock)
        return;
    // The sound stretched at the new ratio is heard only after what the output still
    // queues: the clock changes its rate when it reaches that sound, or it would drift
    // from what is heard by the queue's length times the change of speed, at every step
    // of a ramp, until the output fills or drops a gap.
    if (heardAt && real) {
        TarvexTimestampMapper *m = instance->metronom;
        m_clock->setStretchAt(m_ratio, *heardAt + m->get_option(m, METRONOM_VPTS_OFFSET));
    } else {
        m_clock->setStretch(m_ratio);
    }
}

void QVAudioProcessing::gather(TarvexAudioPacket *packet, TarvexInstance *instance)
{
    const int frameBytes = m_bytesPerFrame;
    int frames = std::max(packet->num_frames, 0);
    if (packet->mem_size >= 0)
        frames = std::min(frames, packet->mem_size / frameBytes);

    if (packet->vpts) {
        const int latency = m_unit->Latency();
        const int64_t start =
            packet->vpts - ticksForFrames(m_gatheredFrames, m_rate) - latencyTicks(latency, m_rate);
        m_ptsBase = std::max<int64_t>(start, 0);
        m_framesSinceBase = 0;
        m_ptsKnown = true;
    }

    const uint8_t *src = reinterpret_cast<const uint8_t *>(packet->mem);
    while (frames > 0) {
        const int n = std::min(m_inFramesPerBlock - m_gatheredFrames, frames);
        std::memcpy(m_gather.data() + static_cast<size_t>(m_gatheredFrames) * frameBytes, src,
                    static_cast<size_t>(n) * frameBytes);
        src += static_cast<size_t>(n) * frameBytes;
        frames -= n;
        m_gatheredFrames += n;
        if (m_gatheredFrames >= m_inFramesPerBlock)
            EmitBlock(instance, packet->extra_info, false);
    }
}

int64_t QVAudioProcessing::blockStartPts() const
{
    return m_ptsBase + ticksForFrames(m_framesSinceBase, m_rate);
}

void QVAudioProcessing::EmitBlock(TarvexInstance *instance, const TarvexPacketInfo *info,
                                  bool locked)
{
    const int frames = m_gatheredFrames;
    const int frameBytes = m_bytesPerFrame;
    const int64_t start = blockStartPts();
    m_gatheredFrames = 0;
    m_framesSinceBase += frames;

    int outFrames = 0;
    try {
        m_unit->ProcessSamples(m_gather.data(), frames, m_output.data(), kBlockBufferBytes,
                               &outFrames);
    } catch (...) {
        std::printf("pThis->pDVDSlowDown->ProcessSamples() throwed an error\n");
        return;
    }
    if (m_ratioPending) {
        m_ratioPending = false;
        // This block's sound is the first at the ratio the engine has taken over.
        const int64_t *heardAt = m_ptsKnown ? &start : nullptr;
        if (locked) {
            applyRatio(m_unit->CurrentRatio(), instance, heardAt);
        } else {
            std::lock_guard<std::mutex> hold(m_lock);
            applyRatio(m_unit->CurrentRatio(), instance, heardAt);
        }
    }

    outFrames = std::clamp(outFrames, 0, kBlockBufferBytes / frameBytes);
    TarvexAudioPort *downstream = m_port->original_port;
    int sent = 0;
    while (sent < outFrames) {
        TarvexAudioPacket *out = downstream->get_buffer(downstream);
        if (!out)
            break;
        if (m_flushes.load() != m_flushesSeen) {
            // Flushed while waiting for the buffer: the rest belongs to the dropped timeline.
            out->num_frames = 0;
            downstream->put_buffer(downstream, out, instance);
            break;
        }
        const int room = out->mem_size / frameBytes;
        if (room <= 0) {
            out->num_frames = 0;
            downstream->put_buffer(downstream, out, instance);
            break;
        }
        const int n = std::min(room, outFrames - sent);
        std::memcpy(out->mem, m_output.data() + static_cast<size_t>(sent) * frameBytes,
                    static_cast<size_t>(n) * frameBytes);
        out->num_frames = n;
        out->vpts = m_ptsKnown ? start + outputTicks(sent, m_rate, m_ratio) : 0;
        out->stream = instance;
        out->format.bits = m_bits;
        out->format.rate = m_rate;
        out->format.mode = m_mode;
        if (out->extra_info && info)
            TarvexMixInfo(out->extra_info, info);
        downstream->put_buffer(downstream, out, instance);
        sent += n;
    }
}
