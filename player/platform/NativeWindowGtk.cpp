#include "platform/NativeWindow.h"

#include <cstdlib>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>
#include <X11/Xlib.h>

#include "platform/WorkerThreads.h"

namespace {

GdkWindow *drawingWindow(wxWindow *window)
{
    GtkWidget *widget = static_cast<GtkWidget *>(window->GetHandle());
    if (!widget)
        return nullptr;
    if (!gtk_widget_get_realized(widget))
        gtk_widget_realize(widget); // realises the parents too
    GdkWindow *gdk = window->GTKGetDrawingWindow();
    return gdk ? gdk : gtk_widget_get_window(widget);
}

unsigned long channel(unsigned char value, guint32 mask, int shift, int precision)
{
    if (precision <= 0)
        return 0;
    const unsigned long scaled = precision >= 8 ? value : value >> (8 - precision);
    return (scaled << shift) & mask;
}

} // namespace

void PrepareWindowSystem()
{
    XInitThreads();
    setenv("GDK_BACKEND", "x11", 1);
    // A worker ending on its own while the process exits races whatever runs
    // then (the sanitizers' leak check stops every thread to scan it).
    KeepWorkerThreadsUntilExit();
}

unsigned long NativeWindowId(wxWindow *window)
{
    GdkWindow *gdk = drawingWindow(window);
    if (!gdk || !GDK_IS_X11_WINDOW(gdk) || !gdk_window_ensure_native(gdk))
        return 0;
    // The video output opens the window on a connection of its own: the
    // window must exist on the server by then.
    gdk_display_sync(gdk_window_get_display(gdk));
    return GDK_WINDOW_XID(gdk);
}

void FlushWindowSystem()
{
    if (GdkDisplay *display = gdk_display_get_default())
        gdk_display_sync(display);
}

int RedPrecision(wxWindow *window)
{
    GdkWindow *gdk = drawingWindow(window);
    GdkVisual *visual = gdk ? gdk_window_get_visual(gdk) : nullptr;
    if (!visual)
        return 8;
    int precision = 8;
    gdk_visual_get_red_pixel_details(visual, nullptr, nullptr, &precision);
    return precision;
}

unsigned long PixelOfColour(wxWindow *window, unsigned char red, unsigned char green,
                            unsigned char blue)
{
    GdkWindow *gdk = drawingWindow(window);
    GdkVisual *visual = gdk ? gdk_window_get_visual(gdk) : nullptr;
    if (!visual)
        return (static_cast<unsigned long>(red) << 16) | (green << 8) | blue;
    guint32 mask[3];
    int shift[3], precision[3];
    gdk_visual_get_red_pixel_details(visual, &mask[0], &shift[0], &precision[0]);
    gdk_visual_get_green_pixel_details(visual, &mask[1], &shift[1], &precision[1]);
    gdk_visual_get_blue_pixel_details(visual, &mask[2], &shift[2], &precision[2]);
    return channel(red, mask[0], shift[0], precision[0]) |
           channel(green, mask[1], shift[1], precision[1]) |
           channel(blue, mask[2], shift[2], precision[2]);
}
