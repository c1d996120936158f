// What the layer remembers about the handles it gave out, for the places
// where xine 1.2 needs more than the Tarvex call carries: which window record
// a video port draws into (for the audio offset), which outputs an instance
// was made with (to unwire processors before disposal), which processors are
// Fieldmend, and the resources of the X11 fallback output. Thread-safe.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <set>

#include "engine/TarvexTypes.h"

class EngineRegistry {
public:
    static EngineRegistry &instance();

    void addVideoPort(TarvexVideoPort *port, TarvexVideoWindowInfo *window,
                      std::function<void()> release);
    // Forgets the port and returns its release action (may be empty).
    std::function<void()> removeVideoPort(TarvexVideoPort *port);
    TarvexVideoWindowInfo *windowOf(TarvexVideoPort *port);

    void addInstance(TarvexInstance *instance, TarvexAudioPort *audio, TarvexVideoPort *video);
    bool outputsOf(TarvexInstance *instance, TarvexAudioPort **audio, TarvexVideoPort **video);
    void removeInstance(TarvexInstance *instance);

    void addFieldmend(TarvexProcessor *processor);
    bool isFieldmend(TarvexProcessor *processor);
    void removeProcessor(TarvexProcessor *processor);

private:
    struct VideoPortEntry {
        TarvexVideoWindowInfo *window;
        std::function<void()> release;
    };
    struct InstanceEntry {
        TarvexAudioPort *audio;
        TarvexVideoPort *video;
    };
    std::mutex m_lock;
    std::map<TarvexVideoPort *, VideoPortEntry> m_videoPorts;
    std::map<TarvexInstance *, InstanceEntry> m_instances;
    std::set<TarvexProcessor *> m_fieldmend;
};
