/*
 * Maps the primary surface's bits per pixel and red mask to a ScreenMode, then maps an RGB
 * ScreenMode to the libswscale format whose byte order matches it. Only the 24- and 32-bit modes
 * get a format.
 */
#include "ScreenFormat.h"

ScreenMode screenModeFor(int bitsPerPixel, uint32_t redMask)
{
    switch (bitsPerPixel) {
    case 15:
        // Each depth has exactly one red mask that counts as the Rgb mode; any other mask, 0
        // included, gives that depth's Other mode.
        return redMask == 0x7C00 ? ScreenMode15Rgb : ScreenMode15Other;
    case 16:
        return redMask == 0xF800 ? ScreenMode16Rgb : ScreenMode16Other;
    case 24:
        return redMask == 0xFF0000 ? ScreenMode24Rgb : ScreenMode24Other;
    case 32:
        return redMask == 0xFF0000 ? ScreenMode32Rgb : ScreenMode32Other;
    default:
        return ScreenModeOther;
    }
}

AVPixelFormat rgbSurfaceFormat(ScreenMode mode)
{
    switch (mode) {
    case ScreenMode24Rgb:
        return AV_PIX_FMT_BGR24;
    case ScreenMode24Other:
        return AV_PIX_FMT_RGB24;
    case ScreenMode32Rgb:
        return AV_PIX_FMT_BGR0;
    case ScreenMode32Other:
        return AV_PIX_FMT_RGB0;
    default:
        return AV_PIX_FMT_NONE;
    }
}
