// Fitting the picture into the window, as pure arithmetic. Both video outputs use it
// (the plug-in's own and the engine layer's X11 one), so they write the same rectangle
// into the window record. Plain types only: no engine or platform header.
//
// 1. The picture takes the window's full height and ratio x height as width, or,
//    when that is too wide, the full width and width / ratio as height (truncated).
// 2. It is centred in the window (screen coordinates).
// 3. Where it sticks out of the screen bounds it is cut, and the source rectangle
//    in the surface shrinks by the same fraction of the picture.
#pragma once

// Pixel rectangle: left, top, right, bottom; right and bottom are one past the edge.
struct PixelRect {
    int left;
    int top;
    int right;
    int bottom;

    int width() const
    {
        return right - left;
    }
    int height() const
    {
        return bottom - top;
    }
    bool operator==(const PixelRect &o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};

struct PictureFit {
    int pictureWidth;
    int pictureHeight;
    PixelRect picture;     // centred in the window, screen coordinates
    PixelRect destination; // the picture cut to the screen bounds
    PixelRect source;      // the part of the surface that fills destination
    bool valid;            // something of the picture is on screen
};

// window and bounds in screen coordinates (bounds: the screen's or all monitors'
// box); ratio = picture width / height. Answers false and leaves *fit alone when
// ratio is 0: there is no picture to fit.
bool fitPicture(const PixelRect &window, double ratio, const PixelRect &bounds, int surfaceWidth,
                int surfaceHeight, PictureFit *fit);
