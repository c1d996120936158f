// Plain records of the surface layer (SurfaceDevice, OffscreenSurface): rectangles,
// the screen's pixel format, surface kinds, results, screen metrics and the size of
// the off-screen surface.
#pragma once

#include <cstdint>

#include "engine/PictureFit.h"

// Pixel rectangle (left, top, right, bottom): the picture fit's own.
using SurfaceRect = PixelRect;

// Pixel format of the primary surface (the target window).
struct PixelFormat {
    int bitsPerPixel;
    uint32_t redMask;
    uint32_t greenMask;
    uint32_t blueMask;
    bool palette; // palette-indexed (colour-map) visual
};

// What an off-screen surface is made of.
enum class SurfaceKind {
    YuvOverlay,     // a YV12 or YUY2 overlay of the display hardware
    RgbVideoMemory, // the screen's RGB format, in memory shared with the display
    RgbAnyMemory,   // the screen's RGB format, wherever it can be had
};

enum class SurfaceResult {
    Ok,
    NotAvailable,   // the display offers no surface of that kind
    Lost,           // the surface's memory was taken away; restore it
    NoDisplay,      // no display connection
    NoWindow,       // the window does not exist (any more)
    FormatMismatch, // the window's pixel format differs from the surfaces'
    NoSurface,      // the operation needs a surface that was not made
    OutOfMemory,
    Failed, // the display refused the request
};

// Symbolic name and one-line description of a result, for error reports.
const char *surfaceResultName(SurfaceResult result);
const char *surfaceResultDescription(SurfaceResult result);

// Screen geometry in screen (root window) coordinates.
struct ScreenMetrics {
    int screenWidth; // the primary monitor
    int screenHeight;
    int virtualLeft; // the box around all monitors
    int virtualTop;
    int virtualWidth;
    int virtualHeight;
    int monitorCount;
};

// Size of the off-screen surface for a source frame and its fitted picture: the
// larger of the two in each direction (16 for 0), the width made even. Up-scaling is
// done into the surface; down-scaling is left to the blit.
void surfaceSizeFor(int pictureWidth, int pictureHeight, int sourceWidth, int sourceHeight,
                    int *surfaceWidth, int *surfaceHeight);
