// The display driver on the X11 surface layer against a real X server (the test
// command's Xvfb): frames converted straight into the shared image land right in the
// window, and the window's place and size are taken up on a notification.
#include <gtest/gtest.h>

#include <memory>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "../OpenDisplay.h"
#include "../TestFrames.h"
#include "ScaleviewDriver.h"

namespace {

class X11DriverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = openDisplay();
        ASSERT_NE(display, nullptr) << "no X display; the test command provides one";
        frame.paintRightHalf(kBlue.y, kBlue.u, kBlue.v);
    }
    void TearDown() override
    {
        driver.reset();
        if (display) {
            if (window)
                XDestroyWindow(display, window);
            XCloseDisplay(display);
        }
    }
    void openWindow(int x, int y, int width, int height)
    {
        window = XCreateSimpleWindow(display, DefaultRootWindow(display), x, y,
                                     static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                                     0, 0xFFFFFF);
        XMapWindow(display, window);
        XSync(display, False);
        recordWindow = window;
        SurfaceResult opened = SurfaceResult::Failed;
        driver = ScaleviewDriver::create(
            SurfaceDevice::open(&opened), opened,
            WindowRecordAccess{&recordWindow, &fullScreen, picture, &pictureSequence});
    }
    // Moves or sizes the window and tells the driver, as the player does.
    void changeWindow(int x, int y, int width, int height)
    {
        XMoveResizeWindow(display, window, x, y, static_cast<unsigned>(width),
                          static_cast<unsigned>(height));
        XSync(display, False);
        driver->guiDataExchange(ScaleviewDriver::GuiWindowMoved, nullptr);
    }
    SurfaceRect pictureRect() const
    {
        return SurfaceRect{picture[0], picture[1], picture[2], picture[3]};
    }
    // Red or blue: "r", "b"; anything else: "?".
    std::string colourAt(int x, int y)
    {
        XImage *image = XGetImage(display, window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return "no image";
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r > 220 && g < 35 && b < 35)
            return "r";
        if (b > 220 && g < 35 && r < 35)
            return "b";
        return "?";
    }
    // The colours along the middle line at the picture's edges and either side of its middle.
    std::string acrossThePicture(int left, int width, int y)
    {
        return colourAt(left, y) + colourAt(left + width / 2 - 6, y) +
               colourAt(left + width / 2 + 6, y) + colourAt(left + width - 1, y);
    }

    Display *display = nullptr;
    Window window = 0;
    std::unique_ptr<ScaleviewDriver> driver;
    unsigned long recordWindow = 0;
    int32_t fullScreen = 0;
    int32_t picture[4] = {};
    uint32_t pictureSequence = 0;
    // 4:3, red on the left, blue on the right.
    TestFrame frame{kFourccYv12, 720, 576, 4.0 / 3.0, kRed.y, kRed.u, kRed.v};
};

TEST_F(X11DriverTest, FramesLandWholeAtEvenAndOddSizes)
{
    struct Case {
        const char *name;
        int width, height;   // the window
        SurfaceRect picture; // client coordinates
        int drawnWidth;
    };
    const Case cases[] = {
        {"exact, even", 768, 576, {0, 0, 768, 576}, 768},
        {"larger, even", 1000, 600, {100, 0, 900, 600}, 800},
        {"smaller, even", 640, 480, {0, 0, 640, 480}, 640},
        {"smaller, odd", 641, 481, {0, 0, 641, 480}, 641},
        // The surface's width is even: the last column of the picture is left out.
        {"larger, odd", 1001, 751, {0, 0, 1001, 750}, 1000},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        openWindow(10, 20, c.width, c.height);
        ASSERT_NE(driver, nullptr);
        ASSERT_TRUE(driver->displayFrame(frame.data));
        EXPECT_EQ(pictureRect(), c.picture);
        const SurfaceRect &p = c.picture;
        for (int y : {p.top, (p.top + p.bottom) / 2, p.bottom - 1})
            EXPECT_EQ(acrossThePicture(p.left, c.drawnWidth, y), "rrbb") << "line " << y;
        driver.reset();
        XDestroyWindow(display, window);
        window = 0;
    }
}

TEST_F(X11DriverTest, AMovedOrSizedWindowIsDrawnAfterItsNotification)
{
    openWindow(100, 100, 640, 480);
    ASSERT_NE(driver, nullptr);
    ASSERT_TRUE(driver->displayFrame(frame.data));
    EXPECT_EQ(acrossThePicture(0, 640, 240), "rrbb");

    // Larger: the next frame fills the new size.
    changeWindow(100, 100, 800, 600);
    ASSERT_TRUE(driver->displayFrame(frame.data));
    EXPECT_EQ(pictureRect(), (SurfaceRect{0, 0, 800, 600}));
    EXPECT_EQ(acrossThePicture(0, 800, 300), "rrbb");
    EXPECT_EQ(acrossThePicture(0, 800, 599), "rrbb");

    // Moved 200 pixels past the screen's left edge: the visible part of the picture stays
    // where it is in the window. Only that part can be read back.
    changeWindow(-200, 100, 800, 600);
    ASSERT_TRUE(driver->displayFrame(frame.data));
    EXPECT_EQ(pictureRect(), (SurfaceRect{0, 0, 800, 600}));
    const std::string visible =
        colourAt(210, 300) + colourAt(394, 300) + colourAt(406, 300) + colourAt(799, 300);
    EXPECT_EQ(visible, "rrbb");
}

} // namespace
