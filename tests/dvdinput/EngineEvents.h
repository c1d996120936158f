// Collects what an instance reports to the player (finished, title texts,
// messages, button highlights) on the engine's listener thread, and lets a
// test wait, with a timeout, for a condition on it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Tarvex.h"

class EngineEvents {
public:
    struct Message {
        int type;
        std::string parameter;
    };

    explicit EngineEvents(TarvexInstance *instance) : m_queue(TarvexCreateEventQueue(instance))
    {
        TarvexCreateEventHandler(m_queue, &EngineEvents::listen, this);
    }
    ~EngineEvents()
    {
        TarvexDestroyEventQueue(m_queue);
    }
    EngineEvents(const EngineEvents &) = delete;
    EngineEvents &operator=(const EngineEvents &) = delete;

    // Waits until done() holds (checked under the lock), at most timeout.
    bool waitFor(const std::function<bool()> &done, std::chrono::milliseconds timeout)
    {
        std::unique_lock<std::mutex> hold(m_lock);
        return m_changed.wait_for(hold, timeout, done);
    }
    bool waitFinished(std::chrono::milliseconds timeout)
    {
        return waitFor([this] { return finished; }, timeout);
    }

    // Read under lock() or after waitFor.
    std::mutex &lock()
    {
        return m_lock;
    }
    bool finished = false;
    std::vector<std::string> titles;
    std::vector<Message> messages;
    std::vector<std::pair<int, int>> highlights;

private:
    static void listen(void *self, const TarvexEvent *event)
    {
        static_cast<EngineEvents *>(self)->take(event);
    }

    void take(const TarvexEvent *event)
    {
        std::lock_guard<std::mutex> hold(m_lock);
        switch (event->type) {
        case TarvexEventPlaybackFinished:
            finished = true;
            break;
        case TarvexEventSetTitle:
            titles.emplace_back(static_cast<const TarvexTitleEventData *>(event->data)->str);
            break;
        case XINE_EVENT_UI_MESSAGE: {
            const auto *m = static_cast<const xine_ui_message_data_t *>(event->data);
            const char *parameter =
                m->num_parameters ? reinterpret_cast<const char *>(m) + m->parameters : "";
            messages.push_back({m->type, parameter});
            break;
        }
        case TarvexEventButtonHighlight: {
            const auto *b = static_cast<const int32_t *>(event->data);
            highlights.emplace_back(b[0], b[1]);
            break;
        }
        default:
            break;
        }
        m_changed.notify_all();
    }

    TarvexEventQueue *m_queue;
    std::mutex m_lock;
    std::condition_variable m_changed;
};
