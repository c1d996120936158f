/*
 * Implements the surface device over one Xlib connection opened by SurfaceDevice::open.
 * setTargetWindow has to come first: until a window is set, pixelFormat, createSurface, blit,
 * fillBlack and the window-geometry calls answer NoWindow. The first window fixes the visual and
 * depth that every later window and surface must match. createSurface hands out
 * X11OffscreenSurface images, and blit sends them to the window, scaling into a scratch image with
 * libswscale when the sizes differ. The window's screen origin and the monitor list are cached by
 * setTargetWindow and clientRectOnScreen, then read by blit, screenToClient, screenMetrics and
 * monitorRectAt.
 */
#include "x11/X11SurfaceDevice.h"

#include <algorithm>

extern "C" {
#include <libswscale/swscale.h>
}

#include "X11Monitors.h"
#include "x11/X11ErrorTrap.h"

std::unique_ptr<SurfaceDevice> SurfaceDevice::open(SurfaceResult *result)
{
    // A null name opens the display named by the DISPLAY environment variable.
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        *result = SurfaceResult::NoDisplay;
        return nullptr;
    }
    *result = SurfaceResult::Ok;
    return std::unique_ptr<SurfaceDevice>(new X11SurfaceDevice(display));
}

X11SurfaceDevice::X11SurfaceDevice(Display *display)
    : m_display(display), m_screen(DefaultScreen(display))
{
}

// Order matters: the scratch image detaches its shared segment through m_display, so it must go
// before XCloseDisplay.
X11SurfaceDevice::~X11SurfaceDevice()
{
    sws_freeContext(m_scaler);
    m_scratch.reset();
    if (m_gc)
        XFreeGC(m_display, m_gc);
    XCloseDisplay(m_display);
}

SurfaceResult X11SurfaceDevice::checkWindow(unsigned long window)
{
    // Answers NoWindow for a zero id, a failed attribute query or any X error that the trap's
    // XSync collects. Nothing is stored.
    X11ErrorTrap trap(m_display);
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(m_display, window, &attributes) || trap.failed())
        return SurfaceResult::NoWindow;
    return SurfaceResult::Ok;
}

SurfaceResult X11SurfaceDevice::setTargetWindow(unsigned long window)
{
    X11ErrorTrap trap(m_display);
    XWindowAttributes attributes;
    if (!window || !XGetWindowAttributes(m_display, window, &attributes) || trap.failed())
        return SurfaceResult::NoWindow;
    // A later window must have the first window's depth and colour masks, because surfaces already
    // made keep that format; the visual pointer itself may differ.
    if (m_window) {
        // The surfaces already made are in the first window's format.
        const Visual *v = attributes.visual;
        if (attributes.depth != m_depth || v->red_mask != m_visual->red_mask ||
            v->green_mask != m_visual->green_mask || v->blue_mask != m_visual->blue_mask)
            return SurfaceResult::FormatMismatch;
    }
    // One GC serves every window and every put. With graphics exposures off, its drawings queue no
    // GraphicsExpose or NoExpose events.
    if (!m_gc) {
        m_gc = XCreateGC(m_display, window, 0, nullptr);
        XSetGraphicsExposures(m_display, m_gc, False);
    }
    // The window, visual and depth are stored before the trap's last check, so a Failed result
    // still leaves this window as the target.
    m_window = window;
    m_visual = attributes.visual;
    m_depth = attributes.depth;
    readOrigin();
    m_monitors = x11Monitors(m_display);
    return trap.failed() ? SurfaceResult::Failed : SurfaceResult::Ok;
}

SurfaceResult X11SurfaceDevice::pixelFormat(PixelFormat *format)
{
    if (!m_window)
        return SurfaceResult::NoWindow;
    // Looks up the server's bits per pixel for the window's depth; if several entries share the
    // depth, the last one wins, and none gives Failed. A depth of 24 listed with 32 bits yields
    // bitsPerPixel 32 with the visual's masks.
    int count = 0;
    XPixmapFormatValues *formats = XListPixmapFormats(m_display, &count);
    int bits = 0;
    for (int i = 0; i < count; ++i)
        if (formats[i].depth == m_depth)
            bits = formats[i].bits_per_pixel;
    if (formats)
        XFree(formats);
    if (!bits)
        return SurfaceResult::Failed;
    format->bitsPerPixel = bits;
    format->redMask = static_cast<uint32_t>(m_visual->red_mask);
    format->greenMask = static_cast<uint32_t>(m_visual->green_mask);
    format->blueMask = static_cast<uint32_t>(m_visual->blue_mask);
    // Only TrueColor and DirectColor carry their colours in the pixel bits; every other class is
    // reported as palette based.
    format->palette = m_visual->c_class != TrueColor && m_visual->c_class != DirectColor;
    return SurfaceResult::Ok;
}

std::unique_ptr<OffscreenSurface> X11SurfaceDevice::createSurface(int width, int height,
                                                                  SurfaceKind kind, uint32_t,
                                                                  SurfaceResult *result)
{
    if (!m_window) {
        *result = SurfaceResult::NoWindow;
        return nullptr;
    }
    // The fourcc is not used. RgbVideoMemory accepts only a shared image and keeps createShared's
    // NotAvailable. RgbAnyMemory falls back to ordinary memory, and createPlain's result then
    // replaces that answer.
    switch (kind) {
    case SurfaceKind::YuvOverlay:
        break;
    case SurfaceKind::RgbVideoMemory:
        return X11OffscreenSurface::createShared(m_display, m_visual, m_depth, width, height,
                                                 result);
    case SurfaceKind::RgbAnyMemory:
        if (auto shared = X11OffscreenSurface::createShared(m_display, m_visual, m_depth, width,
                                                            height, result))
            return shared;
        return X11OffscreenSurface::createPlain(m_display, m_visual, m_depth, width, height,
                                                result);
    }
    *result = SurfaceResult::NotAvailable;
    return nullptr;
}

SurfaceResult X11SurfaceDevice::blit(OffscreenSurface &surface, const SurfaceRect &source,
                                     const SurfaceRect &destination)
{
    if (!m_window)
        return SurfaceResult::NoWindow;
    // Every surface of this device is an X11OffscreenSurface.
    X11OffscreenSurface &image = static_cast<X11OffscreenSurface &>(surface);
    const SurfaceRect bounds{0, 0, image.width(), image.height()};
    // The source must lie inside the surface, checked edge by edge: a 640x480 surface takes
    // {0,0,640,480} but not a right edge of 641.
    if (source.left < bounds.left || source.top < bounds.top || source.right > bounds.right ||
        source.bottom > bounds.bottom)
        return SurfaceResult::Failed;
    // Empty rectangles draw nothing but still count as success.
    if (source.width() <= 0 || source.height() <= 0 || destination.width() <= 0 ||
        destination.height() <= 0)
        return SurfaceResult::Ok;

    const bool scaled =
        source.width() != destination.width() || source.height() != destination.height();
    if (scaled) {
        // Before the trap: making the scratch image sets a trap of its own.
        const SurfaceResult result =
            scaleIntoScratch(image, source, destination.width(), destination.height());
        if (result != SurfaceResult::Ok)
            return result;
    }
    // The destination is in screen coordinates, and the cached origin turns it into window
    // coordinates with no round trip. An origin of (100,50) and a destination at left 120, top 60
    // give x 20, y 10.
    const int x = destination.left - m_originX, y = destination.top - m_originY;
    X11ErrorTrap trap(m_display);
    // A scaled blit sends the scratch's top-left corner, which scaleIntoScratch has just filled at
    // the destination size.
    if (scaled)
        m_scratch->put(m_window, m_gc, 0, 0, x, y, destination.width(), destination.height());
    else
        image.put(m_window, m_gc, source.left, source.top, x, y, source.width(), source.height());
    // Waiting also keeps a shared image from being rewritten while the server reads it.
    return trap.failed() ? SurfaceResult::NoWindow : SurfaceResult::Ok;
}

SurfaceResult X11SurfaceDevice::scaleIntoScratch(X11OffscreenSurface &surface,
                                                 const SurfaceRect &source, int width, int height)
{
    // The scratch only grows, each side to the larger of its current and requested size: a 640x360
    // scratch asked for 800x300 becomes 800x360. The old scratch is dropped first so its memory
    // and segment go before the new one is made. Shared memory is tried before plain, and the last
    // attempt's result is returned.
    if (!m_scratch || m_scratch->width() < width || m_scratch->height() < height) {
        const int w = std::max(width, m_scratch ? m_scratch->width() : 0);
        const int h = std::max(height, m_scratch ? m_scratch->height() : 0);
        m_scratch.reset();
        SurfaceResult result;
        m_scratch = X11OffscreenSurface::createShared(m_display, m_visual, m_depth, w, h, &result);
        if (!m_scratch)
            m_scratch =
                X11OffscreenSurface::createPlain(m_display, m_visual, m_depth, w, h, &result);
        if (!m_scratch)
            return result;
    }
    // The source's pixel size picks the libswscale layout, used for both sides because the scratch
    // has the window's format.
    const AVPixelFormat format = imageFormat(surface.bytesPerPixel());
    if (format == AV_PIX_FMT_NONE)
        return SurfaceResult::Failed;
    // Shrinking averages what falls on a pixel; enlarging (only the last picture drawn again
    // after a window change, until the next frame comes at the new size) repeats pixels.
    // Full chroma keeps colours exact through libswscale's YUV in between.
    const bool shrinks = width < source.width() || height < source.height();
    const int flags = (shrinks ? SWS_AREA : SWS_POINT) | SWS_FULL_CHR_H_INT | SWS_FULL_CHR_H_INP |
                      SWS_ACCURATE_RND;
    // sws_getCachedContext keeps the existing context when sizes, formats and flags are unchanged,
    // and remakes it otherwise.
    m_scaler = sws_getCachedContext(m_scaler, source.width(), source.height(), format, width,
                                    height, format, flags, nullptr, nullptr, nullptr);
    if (!m_scaler)
        return SurfaceResult::Failed;
    uint8_t *from = nullptr, *to = nullptr;
    int fromPitch = 0, toPitch = 0;
    surface.lock(&from, &fromPitch);
    m_scratch->lock(&to, &toPitch);
    // Starts at the source's top-left pixel. Top 10, left 4, a pitch of 2560 and 4 bytes per pixel
    // give an offset of 25600 + 16 = 25616, with the row product taken in long.
    const uint8_t *const in[4] = {from + static_cast<long>(source.top) * fromPitch +
                                      source.left * surface.bytesPerPixel(),
                                  nullptr, nullptr, nullptr};
    const int inPitches[4] = {fromPitch, 0, 0, 0};
    uint8_t *const out[4] = {to, nullptr, nullptr, nullptr};
    const int outPitches[4] = {toPitch, 0, 0, 0};
    // Packed formats use only plane 0. The slice covers every source row from row 0, and the
    // output lands at the scratch's (0, 0).
    sws_scale(m_scaler, in, inPitches, 0, source.height(), out, outPitches);
    m_scratch->unlock();
    surface.unlock();
    return SurfaceResult::Ok;
}

AVPixelFormat X11SurfaceDevice::imageFormat(int bytesPerPixel) const
{
    // redHigh tells whether red sits above blue in the pixel value, and lsbFirst how the server
    // orders an image's bytes; together they give the byte order in memory. With 4 bytes, LSBFirst
    // and a red mask of 0xff0000, memory holds blue, green, red, pad, which is BGR0.
    const bool redHigh = m_visual->red_mask > m_visual->blue_mask;
    const bool lsbFirst = ImageByteOrder(m_display) == LSBFirst;
    switch (bytesPerPixel) {
    case 4:
        if (lsbFirst)
            return redHigh ? AV_PIX_FMT_BGR0 : AV_PIX_FMT_RGB0;
        return redHigh ? AV_PIX_FMT_0RGB : AV_PIX_FMT_0BGR;
    case 3:
        // Three bytes: red high in an LSB-first pixel, or red low in an MSB-first one, puts blue
        // in the first byte.
        return redHigh == lsbFirst ? AV_PIX_FMT_BGR24 : AV_PIX_FMT_RGB24;
    case 2:
        // Two bytes are split by depth: 15 is 5-5-5 and any other depth 5-6-5, in the server's
        // byte order.
        if (m_depth == 15)
            return lsbFirst ? AV_PIX_FMT_RGB555LE : AV_PIX_FMT_RGB555BE;
        return lsbFirst ? AV_PIX_FMT_RGB565LE : AV_PIX_FMT_RGB565BE;
    // Other sizes give NONE, which scaleIntoScratch turns into Failed.
    default:
        return AV_PIX_FMT_NONE;
    }
}

SurfaceResult X11SurfaceDevice::restore()
{
    return SurfaceResult::Ok;
}

// Queries the window again rather than the cache, refreshing the origin and monitors on the way.
// An origin of (100,50) and a 640x480 window give {100,50,740,530}.
SurfaceResult X11SurfaceDevice::clientRectOnScreen(SurfaceRect *rect)
{
    if (!m_window)
        return SurfaceResult::NoWindow;
    X11ErrorTrap trap(m_display);
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(m_display, m_window, &attributes) || !readOrigin() || trap.failed())
        return SurfaceResult::NoWindow;
    // Monitors come and go with the window changes that bring the driver here.
    m_monitors = x11Monitors(m_display);
    *rect = SurfaceRect{m_originX, m_originY, m_originX + attributes.width,
                        m_originY + attributes.height};
    return SurfaceResult::Ok;
}

// Uses only the cached origin, as read by the last setTargetWindow or clientRectOnScreen.
SurfaceResult X11SurfaceDevice::screenToClient(int *x, int *y)
{
    if (!m_window)
        return SurfaceResult::NoWindow;
    *x -= m_originX;
    *y -= m_originY;
    return SurfaceResult::Ok;
}

bool X11SurfaceDevice::readOrigin()
{
    int x = 0, y = 0;
    Window child;
    // Translates the window's (0,0) into root coordinates. XTranslateCoordinates answers False
    // when the two are on different screens, and the cached origin is then left as it was.
    if (!XTranslateCoordinates(m_display, m_window, RootWindow(m_display, m_screen), 0, 0, &x, &y,
                               &child))
        return false;
    m_originX = x;
    m_originY = y;
    return true;
}

ScreenMetrics X11SurfaceDevice::screenMetrics()
{
    // Reads the monitors when none are cached, so this also works before a window is set. The
    // first entry counts as primary, and the box spans all of them.
    if (m_monitors.empty())
        m_monitors = x11Monitors(m_display);
    const MonitorRect &primary = m_monitors.front();
    const MonitorRect box = monitorsBox(m_monitors);
    return ScreenMetrics{primary.width,
                         primary.height,
                         box.x,
                         box.y,
                         box.width,
                         box.height,
                         static_cast<int>(m_monitors.size())};
}

SurfaceResult X11SurfaceDevice::monitorRectAt(int x, int y, SurfaceRect *rect)
{
    if (m_monitors.empty())
        m_monitors = x11Monitors(m_display);
    // Picks the monitor nearest (x, y) and turns its position and size into edges.
    const MonitorRect &m = m_monitors[nearestMonitor(m_monitors, x, y)];
    *rect = SurfaceRect{m.x, m.y, m.x + m.width, m.y + m.height};
    return SurfaceResult::Ok;
}

SurfaceResult X11SurfaceDevice::fillBlack(const SurfaceRect &client)
{
    if (!m_window)
        return SurfaceResult::NoWindow;
    // Here client is in window coordinates, unlike blit's destination; an empty rectangle draws
    // nothing and succeeds.
    if (client.width() <= 0 || client.height() <= 0)
        return SurfaceResult::Ok;
    X11ErrorTrap trap(m_display);
    XSetForeground(m_display, m_gc, BlackPixel(m_display, m_screen));
    XFillRectangle(m_display, m_window, m_gc, client.left, client.top,
                   static_cast<unsigned>(client.width()), static_cast<unsigned>(client.height()));
    return trap.failed() ? SurfaceResult::NoWindow : SurfaceResult::Ok;
}
