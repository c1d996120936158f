// The DVD component's seven settings in the engine's registry: registration
// at class creation, the change callbacks (which forward to the class), their
// removal at class dispose, and re-applying the stored values at every open.
#pragma once

#include "engine/TarvexPlugin.h"

class DvdUnitClass;

namespace DvdSettings {

// Registers DVDPath, DVDRegion, DVDSprak, DVDCache, DVDSkipStyle, DVDSeekStyle
// and DVDChapterOnly in this order; answers the current DVDPath.
const char *registerAll(TarvexSettings *settings, DvdUnitClass *cls);
// Removes only the callbacks this class registered.
void unregisterAll(TarvexSettings *settings, DvdUnitClass *cls);
// Calls the change callback of DVDRegion, DVDSprak, DVDCache, DVDSeekStyle
// and DVDChapterOnly with each key's current value.
void applyAll(TarvexEngine *engine, DvdUnitClass *cls);

constexpr const char *kSkipStyle = "DVDSkipStyle";

} // namespace DvdSettings
