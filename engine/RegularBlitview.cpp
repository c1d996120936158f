/*
 * Opens xine's "xshm" video driver onto the X window of a window record, through a Display
 * connection of its own. The callbacks report the window's current size as the destination with a
 * pixel aspect of 1. They also publish the fitted picture rectangle to the window record. The
 * Visual lives until the release action handed to the caller runs, which closes the connection and
 * frees it.
 */
#include "RegularBlitview.h"

#include <X11/Xlib.h>

#include "engine/PictureFit.h"

namespace RegularBlitview {

const char *const id = "WindowsRegularBlitview";

namespace {

struct Visual {
    x11_visual_t x11;
    Display *display;
    TarvexVideoWindowInfo *window;
};

void windowSize(Visual *v, int *width, int *height)
{
    XWindowAttributes attributes;
    XLockDisplay(v->display);
    // If the attribute query fails, the size falls back to 1x1.
    const Status ok = XGetWindowAttributes(v->display, v->window->window, &attributes);
    XUnlockDisplay(v->display);
    *width = ok ? attributes.width : 1;
    *height = ok ? attributes.height : 1;
}

void destSize(void *user, int, int, double, int *width, int *height, double *pixelAspect)
{
    windowSize(static_cast<Visual *>(user), width, height);
    *pixelAspect = 1.0;
}

void frameOutput(void *user, int videoWidth, int videoHeight, double videoPixelAspect, int *x,
                 int *y, int *width, int *height, double *pixelAspect, int *winX, int *winY)
{
    Visual *v = static_cast<Visual *>(user);
    windowSize(v, width, height);
    *x = *y = *winX = *winY = 0;
    *pixelAspect = 1.0;
    // A non-positive height skips the fit, which would divide by it, and leaves the whole window
    // as output.
    if (videoHeight <= 0)
        return;
    // The same fit as the player's own output; the window is its own bound.
    const PixelRect client{0, 0, *width, *height};
    PictureFit fit;
    // The surface sizes are 0 because only the picture rectangle is used, and the window is its
    // own bound. For example, 720x576 at a pixel aspect of 16/15 gives 768 / 576 = 4/3.
    if (fitPicture(client, videoWidth * videoPixelAspect / videoHeight, client, 0, 0, &fit)) {
        const PixelRect &p = fit.picture;
        // Published only when fitPicture accepts the ratio.
        TarvexPublishPicture(v->window, TarvexRect{p.left, p.top, p.right, p.bottom});
    }
}

void lockDisplay(void *user)
{
    XLockDisplay(static_cast<Visual *>(user)->display);
}

void unlockDisplay(void *user)
{
    XUnlockDisplay(static_cast<Visual *>(user)->display);
}

} // namespace

TarvexVideoPort *open(TarvexEngine *engine, TarvexVideoWindowInfo *window,
                      std::function<void()> *release)
{
    if (!window)
        return nullptr;
    Display *display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    Visual *v = new Visual{};
    v->display = display;
    v->window = window;
    v->x11.display = display;
    v->x11.screen = DefaultScreen(display);
    v->x11.d = window->window;
    v->x11.user_data = v;
    v->x11.dest_size_cb = destSize;
    v->x11.frame_output_cb = frameOutput;
    v->x11.lock_display = lockDisplay;
    v->x11.unlock_display = unlockDisplay;
    TarvexVideoPort *port = xine_open_video_driver(engine, "xshm", XINE_VISUAL_TYPE_X11, &v->x11);
    // On failure, the connection and the Visual are both undone, and *release is left untouched.
    if (!port) {
        XCloseDisplay(display);
        delete v;
        return nullptr;
    }
    *release = [v]() {
        XCloseDisplay(v->display);
        delete v;
    };
    return port;
}

} // namespace RegularBlitview
