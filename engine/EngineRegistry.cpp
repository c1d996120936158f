/*
 * Keeps one process-wide record of the handles the layer gave out: each video port with its window
 * record and release action, each instance with its audio and video ports, and the set of
 * processors marked as Fieldmend. Every method takes m_lock for its whole body, so any thread may
 * call any of them. removeVideoPort hands the release action back without running it, so whatever
 * that action does happens outside m_lock.
 */
#include "EngineRegistry.h"

EngineRegistry &EngineRegistry::instance()
{
    // A function-local static is built once, on the first call, and the language makes that first
    // construction thread-safe.
    static EngineRegistry registry;
    return registry;
}

void EngineRegistry::addVideoPort(TarvexVideoPort *port, TarvexVideoWindowInfo *window,
                                  std::function<void()> release)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Adding a port that is already present replaces its entry and drops the earlier release
    // action without running it.
    m_videoPorts[port] = VideoPortEntry{window, std::move(release)};
}

std::function<void()> EngineRegistry::removeVideoPort(TarvexVideoPort *port)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_videoPorts.find(port);
    // An unknown or already removed port yields an empty function, which must not be called.
    if (it == m_videoPorts.end())
        return {};
    // The action is moved out before erase, because erase destroys the entry that holds it.
    std::function<void()> release = std::move(it->second.release);
    m_videoPorts.erase(it);
    return release;
}

TarvexVideoWindowInfo *EngineRegistry::windowOf(TarvexVideoPort *port)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_videoPorts.find(port);
    return it == m_videoPorts.end() ? nullptr : it->second.window;
}

void EngineRegistry::addInstance(TarvexInstance *instance, TarvexAudioPort *audio,
                                 TarvexVideoPort *video)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_instances[instance] = InstanceEntry{audio, video};
}

bool EngineRegistry::outputsOf(TarvexInstance *instance, TarvexAudioPort **audio,
                               TarvexVideoPort **video)
{
    std::lock_guard<std::mutex> guard(m_lock);
    auto it = m_instances.find(instance);
    // For an unknown instance, *audio and *video are left as they were.
    if (it == m_instances.end())
        return false;
    *audio = it->second.audio;
    *video = it->second.video;
    return true;
}

void EngineRegistry::removeInstance(TarvexInstance *instance)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_instances.erase(instance);
}

void EngineRegistry::addFieldmend(TarvexProcessor *processor)
{
    std::lock_guard<std::mutex> guard(m_lock);
    m_fieldmend.insert(processor);
}

bool EngineRegistry::isFieldmend(TarvexProcessor *processor)
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_fieldmend.count(processor) != 0;
}

void EngineRegistry::removeProcessor(TarvexProcessor *processor)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Only the Fieldmend set is kept per processor, so removing an unmarked processor changes
    // nothing.
    m_fieldmend.erase(processor);
}
