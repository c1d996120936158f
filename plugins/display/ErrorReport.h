// Error reports of the video output, printed to standard error: a message box has
// no place in a plug-in here.
#pragma once

#include "SurfaceTypes.h"

// The text, then the result's symbolic name and description, one per line.
void showSurfaceError(const char *text, SurfaceResult result);
// The text alone.
void showError(const char *text);
