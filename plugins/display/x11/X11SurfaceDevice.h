// The surface layer on X11 (Xlib and MIT-SHM): a display connection of its own, the
// target window as the primary surface, shared-memory images as off-screen surfaces.
// X has no YUV overlay here, so that kind always answers NotAvailable. Blits that
// change the size go through a scratch image scaled by libswscale (averaging when it
// shrinks, repeating pixels when it enlarges); X clips every drawing to the window. The
// monitors are the shared list of X11Monitors.h (RandR, else Xinerama, else the screen).
//
// The window's place on the screen and the monitors are read by setTargetWindow and
// clientRectOnScreen and remembered; screenToClient and blit use it without a round trip. A blit
// makes one round trip, which also keeps a shared image from being rewritten while the server still
// reads it.
#pragma once

#include <memory>

#include <X11/Xlib.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

#include "Monitors.h"
#include "SurfaceDevice.h"
#include "x11/X11OffscreenSurface.h"

struct SwsContext;

class X11SurfaceDevice : public SurfaceDevice {
public:
    explicit X11SurfaceDevice(Display *display);
    ~X11SurfaceDevice() override;

    SurfaceResult checkWindow(unsigned long window) override;
    SurfaceResult setTargetWindow(unsigned long window) override;
    SurfaceResult pixelFormat(PixelFormat *format) override;
    std::unique_ptr<OffscreenSurface> createSurface(int width, int height, SurfaceKind kind,
                                                    uint32_t fourcc,
                                                    SurfaceResult *result) override;
    SurfaceResult blit(OffscreenSurface &surface, const SurfaceRect &source,
                       const SurfaceRect &destination) override;
    SurfaceResult restore() override;
    SurfaceResult clientRectOnScreen(SurfaceRect *rect) override;
    SurfaceResult screenToClient(int *x, int *y) override;
    ScreenMetrics screenMetrics() override;
    SurfaceResult monitorRectAt(int x, int y, SurfaceRect *rect) override;
    SurfaceResult fillBlack(const SurfaceRect &client) override;

private:
    // Scales source of surface into the scratch image at (0, 0), width x height.
    SurfaceResult scaleIntoScratch(X11OffscreenSurface &surface, const SurfaceRect &source,
                                   int width, int height);

    // Reads the target window's place on the screen into m_originX/Y; call under a trap.
    bool readOrigin();

    Display *m_display;
    int m_screen;
    Window m_window = 0;
    int m_originX = 0; // the target window's top-left corner, screen coordinates
    int m_originY = 0;
    GC m_gc = nullptr;
    Visual *m_visual = nullptr;
    int m_depth = 0;
    MonitorList m_monitors; // read with the window's place; the primary first
    // The libswscale layout of the window's pixels of that size; NONE when there is none.
    AVPixelFormat imageFormat(int bytesPerPixel) const;

    std::unique_ptr<X11OffscreenSurface> m_scratch;
    SwsContext *m_scaler = nullptr; // for the scaled blits, remade when their sizes change
};
