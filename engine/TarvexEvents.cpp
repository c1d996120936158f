// The engine calls that plug-ins share with the player: event queues and
// the settings registry. Part of tarvex_plugin, which the player's library links too.
#include "engine/Tarvex.h"

TarvexEventQueue *TarvexCreateEventQueue(TarvexInstance *instance)
{
    return xine_event_new_queue(instance);
}

void TarvexDestroyEventQueue(TarvexEventQueue *queue)
{
    xine_event_dispose_queue(queue);
}

void TarvexCreateEventHandler(TarvexEventQueue *queue, TarvexEventCallback callback, void *user)
{
    xine_event_create_listener_thread(queue, callback, user);
}

void TarvexPostEvent(TarvexInstance *instance, const TarvexEvent *event)
{
    xine_event_send(instance, event);
}

const TarvexEvent *TarvexGetEvent(TarvexEventQueue *queue)
{
    return xine_event_get(queue);
}

void TarvexFreeEvent(const TarvexEvent *event)
{
    xine_event_free(const_cast<TarvexEvent *>(event));
}

int TarvexSettingsFind(TarvexEngine *engine, const char *key, TarvexSettingEntry *entry)
{
    return xine_config_lookup_entry(engine, key, entry);
}

void TarvexSettingsSetValue(TarvexEngine *engine, const TarvexSettingEntry *entry)
{
    xine_config_update_entry(engine, entry);
}
