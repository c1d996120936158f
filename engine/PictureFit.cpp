/*
 * Centres the largest rectangle of the given aspect ratio inside the window, then clips it to
 * bounds. For each clipped edge, the matching edge of the surface's source rectangle moves in
 * proportion. valid reports whether a visible, non-empty part remains.
 */
#include "engine/PictureFit.h"

bool fitPicture(const PixelRect &window, double ratio, const PixelRect &bounds, int surfaceWidth,
                int surfaceHeight, PictureFit *fit)
{
    // The negated test also rejects NaN.
    if (!(ratio > 0.0))
        return false;
    const int w = window.width();
    const int h = window.height();
    int pw, ph;
    // For a 1001x751 window at 4/3, w / ratio is 750.75 and 751 exceeds it, so the picture is 1001
    // wide and int(750.75) = 750 high.
    if (h <= w / ratio) {
        pw = static_cast<int>(h * ratio);
        ph = h;
    } else {
        pw = w;
        ph = static_cast<int>(w / ratio);
    }
    fit->pictureWidth = pw;
    fit->pictureHeight = ph;
    // Integer halving puts any odd spare pixel to the right or below.
    const int left = window.left + (w - pw) / 2;
    const int top = window.top + (h - ph) / 2;
    fit->picture = PixelRect{left, top, left + pw, top + ph};
    fit->destination = fit->picture;
    fit->source = PixelRect{0, 0, surfaceWidth, surfaceHeight};
    fit->valid = false;
    // Empty sizes return true with valid false, after the picture fields have been filled.
    if (w <= 0 || h <= 0 || pw <= 0 || ph <= 0)
        return true;

    // The cut-off fraction is of the picture, whose edges are the ones that cross.
    PixelRect &d = fit->destination;
    PixelRect &s = fit->source;
    if (d.left < bounds.left) {
        // For pw 800, a surface 720 wide, a picture left edge of -100 and bounds.left 0, the
        // visible part is 700 / 800 * 720 = 630, so s.left = 90.
        s.left = surfaceWidth -
                 static_cast<int>(static_cast<double>(d.right - bounds.left) / pw * surfaceWidth);
        d.left = bounds.left;
    }
    if (d.top < bounds.top) {
        s.top = surfaceHeight -
                static_cast<int>(static_cast<double>(d.bottom - bounds.top) / ph * surfaceHeight);
        d.top = bounds.top;
    }
    if (d.right > bounds.right) {
        // The distance is measured from the unclipped left edge.
        s.right = static_cast<int>(static_cast<double>(bounds.right - left) / pw * surfaceWidth);
        d.right = bounds.right;
    }
    if (d.bottom > bounds.bottom) {
        s.bottom = static_cast<int>(static_cast<double>(bounds.bottom - top) / ph * surfaceHeight);
        d.bottom = bounds.bottom;
    }
    // Requires the clipped picture to overlap bounds and the source to be non-empty.
    fit->valid = d.left <= bounds.right && d.top <= bounds.bottom && bounds.left <= d.right &&
                 bounds.top <= d.bottom && s.left < s.right && s.top < s.bottom;
    return true;
}
