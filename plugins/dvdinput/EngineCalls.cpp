// The engine calls that Discwalk shares with the player (declared in
// engine/Tarvex.h). A plug-in file does not link the player's engine library,
// so the few it makes are provided here, each a direct engine call.
#include "engine/Tarvex.h"

TarvexEventQueue *TarvexCreateEventQueue(TarvexInstance *instance)
{
    return xine_event_new_queue(instance);
}

void TarvexDestroyEventQueue(TarvexEventQueue *queue)
{
    xine_event_dispose_queue(queue);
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
