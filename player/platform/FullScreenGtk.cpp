/*
 * Checks through GDK whether the window manager on an X11 screen advertises the EWMH full-screen
 * state. A null window or handle uses the default screen, and a screen that is not X11 answers
 * true.
 */
#include "platform/FullScreen.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <wx/window.h>

bool WindowManagerHandlesFullScreen(wxWindow *window)
{
    GtkWidget *widget = window ? static_cast<GtkWidget *>(window->GetHandle()) : nullptr;
    GdkScreen *screen = widget ? gtk_widget_get_screen(widget) : gdk_screen_get_default();
    if (!screen || !GDK_IS_X11_SCREEN(screen))
        return true; // not X11: the toolkit's own call is all there is
    return gdk_x11_screen_supports_net_wm_hint(
               screen, gdk_atom_intern_static_string("_NET_WM_STATE_FULLSCREEN")) != FALSE;
}
