// The native side of the player's windows: what must happen before the
// toolkit starts, and the X11 window the video output draws into.
#pragma once

class wxWindow;

// Lets several threads use Xlib (the video output draws from the engine's
// threads), puts the toolkit on its X11 backend and keeps its idle worker
// threads until exit. Call first in main.
void PrepareWindowSystem();

// The X11 window id of a child window, which is given a native window of its
// own (and realised now if it was not yet); 0 when there is none.
unsigned long NativeWindowId(wxWindow *window);

// Sends what the toolkit asked of the window system so far (moves, resizes)
// to the server, where other connections see it.
void FlushWindowSystem();

// Bits of red the window's visual holds (8 when unknown).
int RedPrecision(wxWindow *window);

// The pixel value of an RGB colour on the window's visual.
unsigned long PixelOfColour(wxWindow *window, unsigned char red, unsigned char green,
                            unsigned char blue);
