// QVAudioProcessing: the audio processor that slows playback down or speeds it up without a
// change of pitch, shifts the pitch and applies the seven-band equaliser. It sits between a
// stream's decoded audio and the engine's audio output port and intercepts the port's Open
// (installs a SpeedClock), PutBuffer (gathers 20 ms blocks, stretches each through the
// slow-down unit, splits and stamps the result), Close and Flush.
//
// Threads: SetParameters and GetParameters come from the player's GUI thread; OnStart,
// ProcessPacket and OnStop from the engine's audio decoder thread; the instance is disposed
// of by the thread that releases it, or by the port's last Close. `m_lock` guards the
// settings, the change flags and the clock; the audio path works on a snapshot taken under
// it and keeps the rest of its state to itself. An engine change makes the new unit and
// disposes of the old one on the audio thread with `m_lock` released, so the GUI's
// parameter calls never wait on either.
//
// Audio that the unit cannot stretch (processing disabled, layouts other than mono or
// stereo, widths other than 8, 16 or 32 bits, no engine for the type) passes through
// unchanged at ratio 1: normal audio rate, clock at normal speed; the time factor set is
// kept for the next audio the unit stretches.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "engines/DVDSlowDown.h"
#include "QVAudioProcessingParams.h"
#include "SpeedClock.h"
#include "engine/TarvexProcessorRules.h"

class QVAudioProcessing {
public:
    // Makes the slow-down unit for an engine type and quality; null when it cannot. Called
    // by the constructor and, for an engine change, on the audio thread without m_lock.
    using UnitFactory = std::unique_ptr<DVDSlowDown> (*)(int type, int quality);
    static std::unique_ptr<DVDSlowDown> MakeUnit(int type, int quality);

    // Makes an instance feeding audioTargets[0] and answers its processor header, or null
    // when memory runs out or no target is given. engine: the class's engine, used for the
    // engine clock while the header has none of its own; restart: the restart-request
    // record, whose `restart` word sends the next packet down the restart path.
    static TarvexProcessor *Open(TarvexEngine *engine, TarvexAudioOutputData *restart,
                                 TarvexAudioPort *const *audioTargets, UnitFactory makeUnit);
    static QVAudioProcessing *fromProcessor(TarvexProcessor *processor);

    // The component over an intercepted port, with the default settings and a unit for
    // them (not initialised until the first packet). Open makes one per instance; tests
    // make one over a port of their own. engine: see Open.
    QVAudioProcessing(TarvexProcessorAudioPort *port, TarvexEngine *engine,
                      TarvexAudioOutputData *restart, UnitFactory makeUnit);

    // The parameters input: complete 104-byte blocks in and out; both answer 1.
    int SetParameters(const void *block);
    int GetParameters(void *block);

    // The intercepted port's Open, PutBuffer and Close.
    int OnStart(TarvexInstance *instance, uint32_t bits, uint32_t rate, int mode);
    void ProcessPacket(TarvexAudioPacket *packet, TarvexInstance *instance);
    // May dispose of the instance (the port's last use with a disposal pending).
    void OnStop(TarvexInstance *instance);
    // The intercepted port's Flush (a seek, a stop, a jump on a disc; any thread): the
    // audio still held or being sent belongs to the timeline the engine drops.
    void OnFlush();

    ~QVAudioProcessing();
    QVAudioProcessing(const QVAudioProcessing &) = delete;
    QVAudioProcessing &operator=(const QVAudioProcessing &) = delete;

private:
    struct Record;
    // The engine type and quality of a unit.
    struct UnitChoice {
        int type;
        int quality;
        bool operator==(const UnitChoice &o) const
        {
            return type == o.type && quality == o.quality;
        }
    };

    // With m_lock held. Whether the settings ask for a unit other than the one in use (an
    // engine type or quality out of range keeps the unit in use), and which.
    bool unitChangeDue(UnitChoice *wanted) const;
    // Audio thread, without m_lock: makes the unit and initialises it for the port's format,
    // which makes its FFT plans, so that the Init under the lock finds them made.
    std::unique_ptr<DVDSlowDown> buildUnit(UnitChoice choice, double factor, double pitch);

    // All with m_lock held. `built`: a unit made for the choice the settings ask for, when
    // they ask for a change; it is swapped with the unit in use, so `built` comes back
    // holding the replaced unit for the caller to dispose of after the lock.
    void reconfigure(TarvexAudioPacket *packet, TarvexInstance *instance, bool restart,
                     std::unique_ptr<DVDSlowDown> &built);
    // The unit's ratio: stored as the time factor (unless a newer setting waits), then run
    // at. heardAt: the stream time of the first sound stretched at ratio, for the clock to
    // change its rate when it reaches it; null changes the rate at once.
    void applyRatio(double ratio, TarvexInstance *instance, const int64_t *heardAt = nullptr);
    // Sets the audio rate and the clock's speed for ratio; the stored time factor stays.
    void runAtRatio(double ratio, TarvexInstance *instance, const int64_t *heardAt = nullptr);
    void installClock();
    void retireClock();
    TarvexEngine *hostEngine() const;

    // Audio thread. EmitBlock takes m_lock for a pending ratio unless `locked`.
    void gather(TarvexAudioPacket *packet, TarvexInstance *instance);
    void EmitBlock(TarvexInstance *instance, const TarvexPacketInfo *info, bool locked);
    int64_t blockStartPts() const;

    TarvexProcessorAudioPort *m_port;
    TarvexEngine *m_engine;
    TarvexAudioOutputData *m_restart;
    UnitFactory m_makeUnit;
    TarvexProcessorInput m_parametersInput{};

    std::mutex m_lock;
    QVAudioProcessingParams m_params{};
    bool m_paramsChanged = false;
    bool m_eqChanged = false;
    bool m_restartPending = false;
    std::unique_ptr<SpeedClock> m_clock;
    TarvexClock *m_clockHost = nullptr;    // the engine clock m_clock is registered with
    TarvexEngine *m_clockEngine = nullptr; // the engine m_clock was registered in

    // Audio-path state (audio thread; set in reconfigure).
    std::unique_ptr<DVDSlowDown> m_unit;
    int m_activeType = 3;
    int m_activeQuality = 2;
    bool m_processing = false;
    bool m_ratioPending = false; // a live update the engine takes over at its next block
    double m_factor = 1.0;       // the time factor blocks are sized with
    double m_pitch = 0.0;
    double m_ratio = 1.0; // the ratio the engine applies; audio rate and clock follow it
    uint32_t m_bits = 0;
    uint32_t m_rate = 0;
    uint32_t m_mode = 0;
    int m_channels = 0;
    int m_bytesPerFrame = 0;
    std::vector<uint8_t> m_gather;
    std::vector<uint8_t> m_output;
    int m_inFramesPerBlock = 1;
    int m_gatheredFrames = 0;
    // The next block starts at m_ptsBase + the input frames since it; unknown until a
    // packet with a timestamp arrives.
    bool m_ptsKnown = false;
    int64_t m_ptsBase = 0;
    int64_t m_framesSinceBase = 0;
    // Flushes counted by OnFlush; the audio thread starts afresh at the first packet after
    // one and sends nothing more of a block begun before it.
    std::atomic<unsigned> m_flushes{0};
    unsigned m_flushesSeen = 0;
};
