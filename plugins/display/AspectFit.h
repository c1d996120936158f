// Fitting the picture into the window, as pure arithmetic.
//
// 1. The picture takes the window's full height and ratio x height as width, or,
//    when that is too wide, the full width and width / ratio as height (truncated).
// 2. It is centred in the window (screen coordinates).
// 3. Where it sticks out of the screen bounds it is cut, and the source rectangle
//    in the surface shrinks by the same fraction of the picture.
#pragma once

#include "SurfaceTypes.h"

struct PictureFit {
    int pictureWidth;
    int pictureHeight;
    SurfaceRect picture;     // centred in the window, screen coordinates
    SurfaceRect destination; // the picture cut to the screen bounds
    SurfaceRect source;      // the part of the surface that fills destination
    bool valid;              // something of the picture is on screen
};

// window and bounds in screen coordinates (bounds: the screen's or all monitors'
// box); ratio = picture width / height. Answers false and leaves *fit alone when
// ratio is 0: there is no picture to fit.
bool fitPicture(const SurfaceRect &window, double ratio, const SurfaceRect &bounds,
                int surfaceWidth, int surfaceHeight, PictureFit *fit);

// Size of the off-screen surface for a source frame and its fitted picture: the
// larger of the two in each direction (16 for 0), the width made even. Up-scaling is
// done into the surface; down-scaling is left to the blit.
void surfaceSizeFor(int pictureWidth, int pictureHeight, int sourceWidth, int sourceHeight,
                    int *surfaceWidth, int *surfaceHeight);
