// The controller's side of the engine's event queue, apart from the door the
// windows use because its record is the engine's own.
#pragma once

#include "engine/Tarvex.h"

struct MediaEngineListener {
    // The engine's listener callback (listener thread); `controller` is the
    // MediaController the queue belongs to.
    static void OnEngineEvent(void *controller, const TarvexEvent *event);
};
