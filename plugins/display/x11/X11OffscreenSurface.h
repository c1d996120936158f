// An off-screen surface on X11: a client-side XImage in the target window's format,
// in memory shared with the X server (MIT-SHM) when the server allows it, else in
// ordinary memory sent with each put. The image's lines may be longer than the
// surface's width. Never lost.
#pragma once

#include <memory>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include "OffscreenSurface.h"

class X11OffscreenSurface : public OffscreenSurface {
public:
    // A shared-memory image; NotAvailable when the server refuses the segment.
    static std::unique_ptr<X11OffscreenSurface> createShared(Display *display, Visual *visual,
                                                             int depth, int width, int height,
                                                             SurfaceResult *result);
    // An image in ordinary memory.
    static std::unique_ptr<X11OffscreenSurface> createPlain(Display *display, Visual *visual,
                                                            int depth, int width, int height,
                                                            SurfaceResult *result);
    ~X11OffscreenSurface() override;

    int width() const override;
    int height() const override;
    SurfaceResult lock(uint8_t **pixels, int *pitch) override;
    void unlock() override;
    SurfaceResult restore() override;

    // Sends a rectangle of the image to a drawable (no wait for the server).
    void put(Drawable drawable, GC gc, int srcX, int srcY, int dstX, int dstY, int width,
             int height);
    int bytesPerPixel() const;

private:
    X11OffscreenSurface(Display *display, XImage *image, bool shared, int width, int height);

    Display *m_display;
    XImage *m_image;
    bool m_shared;
    int m_width;
    int m_height;
    XShmSegmentInfo m_segment{};
};
