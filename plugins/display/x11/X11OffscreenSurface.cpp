/*
 * Wraps an XImage as an off-screen surface that the device draws into directly and sends to a
 * drawable with put. createShared builds the image over a System V shared-memory segment attached
 * to the X server and reports NotAvailable on any refusal. createPlain builds it over malloc'd
 * memory. Both pad the image's lines to a multiple of 16 pixels, so lock can hand out a pitch
 * larger than width times pixel size. The destructor undoes whichever of the two set-ups made the
 * image, chosen by m_shared.
 */
#include "x11/X11OffscreenSurface.h"

#include <cstdlib>

#include <sys/ipc.h>
#include <sys/shm.h>

#include "x11/X11ErrorTrap.h"

namespace {

// Lines of a multiple of 16 pixels start on 16-byte boundaries at every pixel size, which
// keeps libswscale, writing straight into the image, on its vector code.
unsigned imageWidthFor(int width)
{
    // Rounds up to a multiple of 16: a width of 100 gives 112, and 16 stays 16.
    return static_cast<unsigned>((width + 15) & ~15);
}

} // namespace

X11OffscreenSurface::X11OffscreenSurface(Display *display, XImage *image, bool shared, int width,
                                         int height)
    : m_display(display), m_image(image), m_shared(shared), m_width(width), m_height(height)
{
}

std::unique_ptr<X11OffscreenSurface> X11OffscreenSurface::createShared(Display *display,
                                                                       Visual *visual, int depth,
                                                                       int width, int height,
                                                                       SurfaceResult *result)
{
    *result = SurfaceResult::NotAvailable;
    if (!XShmQueryExtension(display))
        return nullptr;
    // The image keeps a pointer to its segment record: it must live in the surface.
    std::unique_ptr<X11OffscreenSurface> surface(
        new X11OffscreenSurface(display, nullptr, true, width, height));
    XShmSegmentInfo &segment = surface->m_segment;
    XImage *image = XShmCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, nullptr,
                                    &segment, imageWidthFor(width), static_cast<unsigned>(height));
    if (!image)
        return nullptr;
    segment.shmid =
        shmget(IPC_PRIVATE, static_cast<size_t>(image->bytes_per_line) * height, IPC_CREAT | 0600);
    if (segment.shmid < 0) {
        XDestroyImage(image);
        return nullptr;
    }
    segment.shmaddr = static_cast<char *>(shmat(segment.shmid, nullptr, 0));
    // shmat reports failure as (void *)-1, not null. The segment that could not be attached is
    // removed at once, so it does not outlive the process.
    if (segment.shmaddr == reinterpret_cast<char *>(-1)) {
        shmctl(segment.shmid, IPC_RMID, nullptr);
        XDestroyImage(image);
        return nullptr;
    }
    segment.readOnly = False;
    image->data = segment.shmaddr;
    bool attached;
    {
        X11ErrorTrap trap(display);
        attached = XShmAttach(display, &segment) && !trap.failed();
    }
    // Marked for removal now, so the segment goes with the last detach even after a crash.
    shmctl(segment.shmid, IPC_RMID, nullptr);
    // The data pointer is cleared first so XDestroyImage does not free() the shared address; the
    // client's own attachment is then dropped with shmdt.
    if (!attached) {
        image->data = nullptr;
        XDestroyImage(image);
        shmdt(segment.shmaddr);
        return nullptr;
    }
    // m_image is set only on success. A surface dropped on any earlier return still has a null
    // image, so its destructor does nothing.
    surface->m_image = image;
    *result = SurfaceResult::Ok;
    return surface;
}

std::unique_ptr<X11OffscreenSurface> X11OffscreenSurface::createPlain(Display *display,
                                                                      Visual *visual, int depth,
                                                                      int width, int height,
                                                                      SurfaceResult *result)
{
    *result = SurfaceResult::Failed;
    // A bytes_per_line of 0 lets Xlib compute the padded line length from the 32-bit pad; the
    // allocation below uses that length times the height.
    XImage *image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                                 imageWidthFor(width), static_cast<unsigned>(height), 32, 0);
    if (!image)
        return nullptr;
    // XDestroyImage frees the data with free().
    image->data =
        static_cast<char *>(std::malloc(static_cast<size_t>(image->bytes_per_line) * height));
    // Only here is the result OutOfMemory; a refused XCreateImage leaves it Failed.
    if (!image->data) {
        XDestroyImage(image);
        *result = SurfaceResult::OutOfMemory;
        return nullptr;
    }
    *result = SurfaceResult::Ok;
    return std::unique_ptr<X11OffscreenSurface>(
        new X11OffscreenSurface(display, image, false, width, height));
}

X11OffscreenSurface::~X11OffscreenSurface()
{
    if (!m_image)
        return;
    if (m_shared) {
        // The server must detach before the client does. XSync waits until XShmDetach is handled,
        // and the data pointer is cleared so XDestroyImage does not free() memory that shmdt
        // releases.
        XShmDetach(m_display, &m_segment);
        XSync(m_display, False);
        m_image->data = nullptr;
        XDestroyImage(m_image);
        shmdt(m_segment.shmaddr);
    } else {
        XDestroyImage(m_image);
    }
}

int X11OffscreenSurface::width() const
{
    return m_width;
}

int X11OffscreenSurface::height() const
{
    return m_height;
}

// Hands out the image memory itself, with nothing to map, so unlock and restore have nothing to
// do.
SurfaceResult X11OffscreenSurface::lock(uint8_t **pixels, int *pitch)
{
    *pixels = reinterpret_cast<uint8_t *>(m_image->data);
    *pitch = m_image->bytes_per_line;
    return SurfaceResult::Ok;
}

void X11OffscreenSurface::unlock() {}

SurfaceResult X11OffscreenSurface::restore()
{
    return SurfaceResult::Ok;
}

void X11OffscreenSurface::put(Drawable drawable, GC gc, int srcX, int srcY, int dstX, int dstY,
                              int width, int height)
{
    // False asks for no completion event; the wait happens in blit, through its trap's XSync.
    if (m_shared)
        XShmPutImage(m_display, drawable, gc, m_image, srcX, srcY, dstX, dstY,
                     static_cast<unsigned>(width), static_cast<unsigned>(height), False);
    else
        XPutImage(m_display, drawable, gc, m_image, srcX, srcY, dstX, dstY,
                  static_cast<unsigned>(width), static_cast<unsigned>(height));
}

int X11OffscreenSurface::bytesPerPixel() const
{
    // A bits_per_pixel of 32 gives 4, 24 gives 3 and 16 gives 2.
    return m_image->bits_per_pixel / 8;
}
