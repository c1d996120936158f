// The icon every window of the player carries, drawn in the tree
// (PlayerIcon.xpm) and compiled in.
#pragma once

#include <wx/iconbndl.h>

// The icon at 16, 32 and 48 pixels, for the window manager to choose from.
wxIconBundle PlayerIcons();
