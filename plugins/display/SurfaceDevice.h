// The surface layer: a small DirectDraw-like device over the platform's display.
//
// A device holds its own display connection. Its primary surface is the target
// window: it answers the window's pixel format, makes off-screen surfaces in that
// format (or a YUV overlay kind where the display has one), and blits a rectangle of
// a surface to a rectangle of the window, scaling when the two sizes differ. It also
// answers window geometry, translates between window and screen coordinates, reports
// the monitors, and paints black. Errors come back as SurfaceResult values; nothing
// here prints.
//
// One implementation per platform (X11SurfaceDevice.cpp); SurfaceDevice::open picks it.
// Threads: none of the calls is thread-safe. The display driver makes every call
// under its own lock, so the connection is never used by two threads at once.
#pragma once

#include <memory>

#include "OffscreenSurface.h"
#include "SurfaceTypes.h"

class SurfaceDevice {
public:
    // Opens the default display. On failure answers null and sets *result.
    static std::unique_ptr<SurfaceDevice> open(SurfaceResult *result);

    virtual ~SurfaceDevice() = default;

    // Checks that a window exists and can be drawn into by this device.
    virtual SurfaceResult checkWindow(unsigned long window) = 0;
    // Makes the window the primary surface: blits and fills go to it. A later window
    // must have the pixel format of the first (FormatMismatch otherwise).
    virtual SurfaceResult setTargetWindow(unsigned long window) = 0;
    virtual SurfaceResult pixelFormat(PixelFormat *format) = 0;

    // An off-screen surface of width x height. fourcc names the YUV layout of an
    // overlay and is ignored for the RGB kinds, which take the primary's format. A YV12
    // overlay holds the Y lines, then (height + 1) / 2 lines of V, then as many of U, the
    // chroma lines at half the pitch.
    virtual std::unique_ptr<OffscreenSurface> createSurface(int width, int height, SurfaceKind kind,
                                                            uint32_t fourcc,
                                                            SurfaceResult *result) = 0;
    // Copies source (surface pixels) to destination (screen coordinates, placed by the
    // remembered window place) in the target window, scaled when the sizes differ; drawing
    // is clipped to the window. On return the surface may be written again.
    virtual SurfaceResult blit(OffscreenSurface &surface, const SurfaceRect &source,
                               const SurfaceRect &destination) = 0;
    // Gives the primary surface back after it was lost.
    virtual SurfaceResult restore() = 0;

    // The target window's client area in screen coordinates, read from the display. The
    // window's place is remembered for screenToClient and blit, which do not ask the
    // display again: call this after the window moved (and setTargetWindow after a new one).
    virtual SurfaceResult clientRectOnScreen(SurfaceRect *rect) = 0;
    // Translates a point from screen to target-window coordinates (the remembered place).
    virtual SurfaceResult screenToClient(int *x, int *y) = 0;
    virtual ScreenMetrics screenMetrics() = 0;
    // The rectangle of the monitor nearest to a screen point.
    virtual SurfaceResult monitorRectAt(int x, int y, SurfaceRect *rect) = 0;

    // Paints a rectangle of the target window (client coordinates) black.
    virtual SurfaceResult fillBlack(const SurfaceRect &client) = 0;
};
