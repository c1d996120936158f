/*
 * Prints video output errors to standard error, one line for each part.
 */
#include "ErrorReport.h"

#include <cstdio>

void showSurfaceError(const char *text, SurfaceResult result)
{
    std::fprintf(stderr, "%s\n%s\n%s\n", text, surfaceResultName(result),
                 surfaceResultDescription(result));
}

void showError(const char *text)
{
    std::fprintf(stderr, "%s\n", text);
}
