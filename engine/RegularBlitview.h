// "WindowsRegularBlitview": xine's X11 shared-memory output drawing into the
// window of the player's TarvexVideoWindowInfo, on a display connection of its
// own. Writes the aspect-fitted picture rectangle back into the record, with the
// player's own output's fit (engine/PictureFit.h).
#pragma once

#include <functional>

#include "engine/TarvexTypes.h"

namespace RegularBlitview {

extern const char *const id;

// Opens the output; on success *release frees the visual after the port closes.
TarvexVideoPort *open(TarvexEngine *engine, TarvexVideoWindowInfo *window,
                      std::function<void()> *release);

} // namespace RegularBlitview
