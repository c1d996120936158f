// An off-screen surface of the surface layer: memory of a given size and kind into
// which a frame is written between lock and unlock, then blitted to the window by its
// SurfaceDevice. Made by SurfaceDevice::createSurface; the caller owns it and must
// destroy it before the device. Not thread-safe: the display driver calls it under its
// own lock.
#pragma once

#include <cstdint>

#include "SurfaceTypes.h"

class OffscreenSurface {
public:
    virtual ~OffscreenSurface() = default;

    virtual int width() const = 0;
    virtual int height() const = 0;

    // On Ok, *pixels is the first byte of the top line and *pitch the bytes from one
    // line to the next; both stay valid until unlock. Lost: restore, then lock again.
    virtual SurfaceResult lock(uint8_t **pixels, int *pitch) = 0;
    virtual void unlock() = 0;

    // Gives a lost surface its memory back (its content is undefined afterwards).
    virtual SurfaceResult restore() = 0;
};
