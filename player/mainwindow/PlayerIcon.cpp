/*
 * Builds the window icon bundle from three compiled-in XPM pictures, each converted to a bitmap
 * and then to an icon.
 */
#include "mainwindow/PlayerIcon.h"

#include <wx/bitmap.h>
#include <wx/icon.h>

#include "mainwindow/PlayerIcon.xpm"

wxIconBundle PlayerIcons()
{
    wxIconBundle icons;
    for (const char *const *picture : {kPlayerIcon16, kPlayerIcon32, kPlayerIcon48}) {
        wxIcon icon;
        icon.CopyFromBitmap(wxBitmap(picture));
        icons.AddIcon(icon);
    }
    return icons;
}
