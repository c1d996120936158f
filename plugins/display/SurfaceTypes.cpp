/*
 * Turns SurfaceResult values into the name and description used in error reports, by a linear
 * search of one table. It also derives the off-screen surface's size from the source frame and its
 * fitted picture.
 */
#include "SurfaceTypes.h"

#include <algorithm>

namespace {

struct ResultText {
    SurfaceResult result;
    const char *name;
    const char *description;
};

// A result that is missing from this table gets "Unknown" and "n/a" rather than null, so callers
// can print either answer directly.
const ResultText kResults[] = {
    {SurfaceResult::Ok, "SURFACE_OK", "The request was completed successfully."},
    {SurfaceResult::NotAvailable, "SURFACE_NOT_AVAILABLE",
     "The display offers no surface of the requested kind."},
    {SurfaceResult::Lost, "SURFACE_LOST",
     "The surface memory was taken away; the surface must be restored."},
    {SurfaceResult::NoDisplay, "SURFACE_NO_DISPLAY", "No connection to the X display."},
    {SurfaceResult::NoWindow, "SURFACE_NO_WINDOW", "The window does not exist."},
    {SurfaceResult::FormatMismatch, "SURFACE_FORMAT_MISMATCH",
     "The window's pixel format differs from the format of the surfaces."},
    {SurfaceResult::NoSurface, "SURFACE_NO_SURFACE", "No surface has been made."},
    {SurfaceResult::OutOfMemory, "SURFACE_OUT_OF_MEMORY", "Not enough memory."},
    {SurfaceResult::Failed, "SURFACE_FAILED", "The display refused the request."},
};

const ResultText *find(SurfaceResult result)
{
    for (const ResultText &r : kResults)
        if (r.result == result)
            return &r;
    return nullptr;
}

} // namespace

const char *surfaceResultName(SurfaceResult result)
{
    const ResultText *r = find(result);
    return r ? r->name : "Unknown";
}

const char *surfaceResultDescription(SurfaceResult result)
{
    const ResultText *r = find(result);
    return r ? r->description : "n/a";
}

void surfaceSizeFor(int pictureWidth, int pictureHeight, int sourceWidth, int sourceHeight,
                    int *surfaceWidth, int *surfaceHeight)
{
    // Each direction takes the larger size. Picture 1280x720 with source 720x576 gives 1280x720;
    // picture 640x360 with source 721x480 gives 721x480 before the width is evened.
    int w = std::max(pictureWidth, sourceWidth);
    int h = std::max(pictureHeight, sourceHeight);
    // A zero here means both sizes were 0. The 16 is already even, so the masking below keeps it.
    if (w == 0)
        w = 16;
    if (h == 0)
        h = 16;
    *surfaceWidth = w & ~1;
    *surfaceHeight = h;
}
