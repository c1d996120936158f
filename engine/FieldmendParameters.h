// Fieldmend is xine's tvtime deinterlacer. The player sets its parameters by
// the names it knows them under; this input stands in for tvtime's own
// "parameters" input and presents the same block under those names.
#pragma once

#include "engine/TarvexTypes.h"

namespace FieldmendParameters {

// xine's id of the processor that serves as Fieldmend.
extern const char *const xineId;

// The renamed "parameters" input; NULL when tvtime offers none.
TarvexProcessorInput *input(TarvexProcessor *processor);

// The name the player uses for one of tvtime's parameters (unchanged if none).
const char *playerName(const char *xineName);

} // namespace FieldmendParameters
