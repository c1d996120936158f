// The X11 surface layer against a real X server (the test command's Xvfb).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "../OpenDisplay.h"
#include "SurfaceDevice.h"

namespace {

// Both values use the 0xRRGGBB layout of the 32-bit format checked below. pixelAt masks its
// reading to 24 bits, so they compare directly with it.
const uint32_t kRedPixel = 0xFF0000;
const uint32_t kBluePixel = 0x0000FF;

// Each test gets a mapped 320x240 white window at screen position (30, 40) and an opened device
// that has checked that window and been aimed at it. A failed assertion here skips the test body.
class X11SurfaceDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = openDisplay();
        ASSERT_NE(display, nullptr) << "no X display; the test command provides one";
        // The white background is what pixelAt reads wherever nothing has been drawn, so 0xFFFFFF
        // marks the edge of a blit or fill.
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), 30, 40, 320, 240, 0, 0,
                                     0xFFFFFF);
        XMapWindow(display, window);
        XSync(display, False);
        SurfaceResult opened = SurfaceResult::Failed;
        device = SurfaceDevice::open(&opened);
        ASSERT_EQ(opened, SurfaceResult::Ok);
        ASSERT_EQ(device->checkWindow(window), SurfaceResult::Ok);
        ASSERT_EQ(device->setTargetWindow(window), SurfaceResult::Ok);
    }
    void TearDown() override
    {
        // The device goes first, before the window it targets is destroyed and the connection is
        // closed.
        device.reset();
        if (display) {
            // AVanishedWindowIsReportedNotFatal replaces window with a fresh one, so this always
            // destroys whichever window the test left.
            XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    uint32_t pixelAt(int x, int y)
    {
        // The 24-bit mask drops the pixel's top byte, keeping only the colour bits.
        XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        const uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    }
    // A surface whose left half is red and right half blue (32-bit pixels).
    std::unique_ptr<OffscreenSurface> halfAndHalf(int width, int height)
    {
        SurfaceResult r;
        auto surface = device->createSurface(width, height, SurfaceKind::RgbAnyMemory, 0, &r);
        uint8_t *pixels = nullptr;
        int pitch = 0;
        // Returns nullptr when creation or locking fails; callers assert on that.
        if (!surface || surface->lock(&pixels, &pitch) != SurfaceResult::Ok)
            return nullptr;
        // Rows are stepped by pitch, which may be wider than width * 4. For width 100, columns 0
        // to 49 are red and 50 to 99 are blue.
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const uint32_t p = x < width / 2 ? kRedPixel : kBluePixel;
                std::memcpy(pixels + y * pitch + x * 4, &p, 4);
            }
        // Unlocked before returning, because the surface is then used as a blit source.
        surface->unlock();
        return surface;
    }
    // Shifts a client-area rectangle by the window's screen origin, since blit destinations are in
    // screen coordinates. With the window at (30, 40), onScreen(10, 20, 100, 50) gives {40, 60,
    // 140, 110}.
    SurfaceRect onScreen(int x, int y, int w, int h)
    {
        SurfaceRect client{};
        device->clientRectOnScreen(&client);
        return SurfaceRect{client.left + x, client.top + y, client.left + x + w,
                           client.top + y + h};
    }

    Display *display = nullptr;
    Window window = 0;
    std::unique_ptr<SurfaceDevice> device;
};

TEST_F(X11SurfaceDeviceTest, ReportsTheWindowsFormatAndGeometry)
{
    PixelFormat format{};
    ASSERT_EQ(device->pixelFormat(&format), SurfaceResult::Ok);
    EXPECT_EQ(format.bitsPerPixel, 32);
    EXPECT_EQ(format.redMask, 0xFF0000u);
    EXPECT_EQ(format.greenMask, 0x00FF00u);
    EXPECT_EQ(format.blueMask, 0x0000FFu);
    EXPECT_FALSE(format.palette);

    SurfaceRect client{};
    ASSERT_EQ(device->clientRectOnScreen(&client), SurfaceResult::Ok);
    // Right and bottom are exclusive: 30 + 320 = 350 and 40 + 240 = 280. So screen (35, 50) maps
    // to client (5, 10).
    EXPECT_EQ(client, (SurfaceRect{30, 40, 350, 280}));
    int x = 35, y = 50;
    ASSERT_EQ(device->screenToClient(&x, &y), SurfaceResult::Ok);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 10);

    const ScreenMetrics m = device->screenMetrics();
    EXPECT_EQ(m.monitorCount, 1);
    EXPECT_EQ(m.screenWidth, DisplayWidth(display, DefaultScreen(display)));
    SurfaceRect monitor{};
    ASSERT_EQ(device->monitorRectAt(100, 100, &monitor), SurfaceResult::Ok);
    EXPECT_EQ(monitor, (SurfaceRect{0, 0, m.screenWidth, m.screenHeight}));
}

// Translations use the place read with the client area, without a round trip of their
// own; after a move the client area is read again and the blits follow the window.
TEST_F(X11SurfaceDeviceTest, TheWindowsPlaceIsReadWithItsClientArea)
{
    // The move alone does not update the cached origin: 235 - 30 = 205 and 150 - 40 = 110. Reading
    // the client area again gives 235 - 200 = 35 and 150 - 100 = 50.
    XMoveWindow(display, window, 200, 100);
    XSync(display, False);
    int x = 235, y = 150;
    ASSERT_EQ(device->screenToClient(&x, &y), SurfaceResult::Ok);
    EXPECT_EQ(x, 205) << "the place read before the move";
    EXPECT_EQ(y, 110);

    SurfaceRect client{};
    ASSERT_EQ(device->clientRectOnScreen(&client), SurfaceResult::Ok);
    EXPECT_EQ(client, (SurfaceRect{200, 100, 520, 340}));
    x = 235, y = 150;
    ASSERT_EQ(device->screenToClient(&x, &y), SurfaceResult::Ok);
    EXPECT_EQ(x, 35);
    EXPECT_EQ(y, 50);
    auto surface = halfAndHalf(20, 10);
    ASSERT_NE(surface, nullptr);
    // Screen {205, 103, 225, 113} is client {5, 3, 25, 13} at the new place. The red half ends at
    // column 14, the blue half at 24, and column 25 stays white.
    ASSERT_EQ(device->blit(*surface, SurfaceRect{0, 0, 20, 10}, SurfaceRect{205, 103, 225, 113}),
              SurfaceResult::Ok);
    EXPECT_EQ(pixelAt(5, 3), kRedPixel);
    EXPECT_EQ(pixelAt(24, 12), kBluePixel);
    EXPECT_EQ(pixelAt(25, 12), 0xFFFFFFu);
}

TEST_F(X11SurfaceDeviceTest, OffersRgbSurfacesButNoOverlay)
{
    SurfaceResult r;
    // The overlay kind is refused with NotAvailable. Both RGB kinds lock to a buffer whose rows
    // hold at least 4 bytes per pixel, and they restore with Ok.
    EXPECT_EQ(device->createSurface(64, 32, SurfaceKind::YuvOverlay, 0x32315659, &r), nullptr);
    EXPECT_EQ(r, SurfaceResult::NotAvailable);
    for (SurfaceKind kind : {SurfaceKind::RgbVideoMemory, SurfaceKind::RgbAnyMemory}) {
        auto surface = device->createSurface(64, 32, kind, 0, &r);
        ASSERT_NE(surface, nullptr);
        EXPECT_EQ(r, SurfaceResult::Ok);
        uint8_t *pixels = nullptr;
        int pitch = 0;
        ASSERT_EQ(surface->lock(&pixels, &pitch), SurfaceResult::Ok);
        EXPECT_NE(pixels, nullptr);
        EXPECT_GE(pitch, 64 * 4);
        surface->unlock();
        EXPECT_EQ(surface->restore(), SurfaceResult::Ok);
    }
}

TEST_F(X11SurfaceDeviceTest, BlitsUnscaledAndScaled)
{
    auto surface = halfAndHalf(100, 50);
    ASSERT_NE(surface, nullptr);
    // Unscaled, each 50-column half lands at client x 10 to 59 and 60 to 109, with white from 110.
    ASSERT_EQ(device->blit(*surface, SurfaceRect{0, 0, 100, 50}, onScreen(10, 20, 100, 50)),
              SurfaceResult::Ok);
    EXPECT_EQ(pixelAt(10, 20), kRedPixel);
    EXPECT_EQ(pixelAt(59, 69), kRedPixel);
    EXPECT_EQ(pixelAt(60, 20), kBluePixel);
    EXPECT_EQ(pixelAt(109, 69), kBluePixel);
    EXPECT_EQ(pixelAt(110, 20), 0xFFFFFFu);

    // Twice the size: the halves double.
    ASSERT_EQ(device->blit(*surface, SurfaceRect{0, 0, 100, 50}, onScreen(100, 120, 200, 100)),
              SurfaceResult::Ok);
    EXPECT_EQ(pixelAt(100, 120), kRedPixel);
    EXPECT_EQ(pixelAt(199, 219), kRedPixel);
    EXPECT_EQ(pixelAt(200, 120), kBluePixel);
    EXPECT_EQ(pixelAt(299, 219), kBluePixel);
    // Half the size, from the blue half only.
    ASSERT_EQ(device->blit(*surface, SurfaceRect{50, 0, 100, 50}, onScreen(0, 0, 25, 25)),
              SurfaceResult::Ok);
    EXPECT_EQ(pixelAt(0, 0), kBluePixel);
    EXPECT_EQ(pixelAt(24, 24), kBluePixel);

    // A source one column wider than the 100-wide surface makes the blit fail instead of drawing
    // anything.
    EXPECT_EQ(device->blit(*surface, SurfaceRect{0, 0, 101, 50}, onScreen(0, 0, 101, 50)),
              SurfaceResult::Failed);
}

TEST_F(X11SurfaceDeviceTest, FillsBlack)
{
    // Unlike blit destinations, fill rectangles are client coordinates with exclusive right and
    // bottom. Pixels (5, 6) to (14, 15) turn black, and (15, 16) stays white.
    ASSERT_EQ(device->fillBlack(SurfaceRect{5, 6, 15, 16}), SurfaceResult::Ok);
    EXPECT_EQ(pixelAt(5, 6), 0u);
    EXPECT_EQ(pixelAt(14, 15), 0u);
    EXPECT_EQ(pixelAt(15, 16), 0xFFFFFFu);
    // Empty and inverted rectangles paint nothing.
    EXPECT_EQ(device->fillBlack(SurfaceRect{50, 50, 40, 60}), SurfaceResult::Ok);
    EXPECT_EQ(pixelAt(45, 55), 0xFFFFFFu);
}

TEST_F(X11SurfaceDeviceTest, AVanishedWindowIsReportedNotFatal)
{
    auto surface = halfAndHalf(16, 16);
    ASSERT_NE(surface, nullptr);
    // Once the window is gone, each call below returns NoWindow, and the process keeps running. A
    // zero window is reported the same way.
    XDestroyWindow(display, window);
    XSync(display, False);
    EXPECT_EQ(device->checkWindow(window), SurfaceResult::NoWindow);
    EXPECT_EQ(device->blit(*surface, SurfaceRect{0, 0, 16, 16}, SurfaceRect{0, 0, 16, 16}),
              SurfaceResult::NoWindow);
    EXPECT_EQ(device->fillBlack(SurfaceRect{0, 0, 4, 4}), SurfaceResult::NoWindow);
    SurfaceRect client{};
    EXPECT_EQ(device->clientRectOnScreen(&client), SurfaceResult::NoWindow);
    EXPECT_EQ(device->checkWindow(0), SurfaceResult::NoWindow);

    // Another window takes its place.
    window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 50, 50, 0, 0, 0);
    // Retargeting with setTargetWindow makes the device usable again for the new window.
    XMapWindow(display, window);
    XSync(display, False);
    EXPECT_EQ(device->setTargetWindow(window), SurfaceResult::Ok);
    EXPECT_EQ(device->fillBlack(SurfaceRect{0, 0, 4, 4}), SurfaceResult::Ok);
}

} // namespace
