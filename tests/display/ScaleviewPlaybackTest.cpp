// Scaleview in a real engine drawing the sample disc into a plain X11 window (the
// test command's Xvfb): the picture rectangle, black borders, colours, window
// changes, subtitles, menu highlights and the audio offset of the window record.
//
// The engine's component folder holds Scaleview alone, so the pictures come through
// xine's own inputs: the disc's VOB file read directly, or xine's DVD input for the
// menu.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "../support/HeadlessEngine.h"
#include "../support/WaitUntil.h"
#include "OpenDisplay.h"

namespace {

const std::string kTitlesVob = std::string(LYR_SAMPLE_DISC) + "/VIDEO_TS/VTS_01_1.VOB";
// Title 2, the 75 % colour bars, lies in the last third of the titles' file.
const int kBarsPosition = 55000;

struct Rgb {
    int r, g, b;
};

// Waits for a condition, up to a limit, so a broken output cannot hang the test.
bool waitFor(const std::function<bool()> &condition, int limitMs = 8000)
{
    return waitUntil(condition, std::chrono::milliseconds(limitMs));
}

bool isBlack(Rgb c)
{
    return c.r < 24 && c.g < 24 && c.b < 24;
}

bool isYellow(Rgb c)
{
    return c.r > 150 && c.g > 150 && c.b < 90;
}

bool isWhite(Rgb c)
{
    return c.r > 240 && c.g > 240 && c.b > 240;
}

class ScaleviewPlayback : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = openDisplay();
        ASSERT_NE(display, nullptr) << "no X display; the test command provides one";
        window = makeWindow(1280, 720);
        record.audioOffset = &audioOffset;
        record.window = window;
        engine = std::make_unique<HeadlessEngine>(DISPLAY_COMPONENTS_DIR, "none",
                                                  "WindowsVistaScaleview", TarvexWindowKindDirectX,
                                                  &record);
        ASSERT_NE(engine->video, nullptr) << "Scaleview did not open";
        ASSERT_NE(engine->instance, nullptr);
    }
    void TearDown() override
    {
        engine.reset();
        if (display)
            XCloseDisplay(display);
    }

    // A plain white window at the screen's origin.
    Window makeWindow(int width, int height)
    {
        const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width,
                                             height, 0, 0, 0xFFFFFF);
        XMapWindow(display, w);
        XSync(display, False);
        return w;
    }
    Rgb pixel(int x, int y, Window w = 0)
    {
        XImage *image = XGetImage(display, w ? w : window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return Rgb{-1, -1, -1};
        const unsigned long p = XGetPixel(image, 0, 0);
        XDestroyImage(image);
        return Rgb{static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF),
                   static_cast<int>(p & 0xFF)};
    }
    TarvexRect rect() const
    {
        return TarvexReadPicture(record);
    }
    bool rectIs(int left, int top, int right, int bottom) const
    {
        const TarvexRect r = rect();
        return r.left == left && r.top == top && r.right == right && r.bottom == bottom;
    }
    int positionMs()
    {
        int ms = 0;
        TarvexGetPosition(engine->instance, &ms);
        return ms;
    }
    // Plays title 2's colour bars until a frame is on screen.
    void playBars()
    {
        ASSERT_NE(TarvexOpenInstance(engine->instance, kTitlesVob.c_str()), 0);
        ASSERT_NE(TarvexStartPlayback(engine->instance, kBarsPosition, 0), 0);
        ASSERT_TRUE(waitFor([&] { return rect().right != 0; }));
        ASSERT_TRUE(waitFor([&] { return !isWhite(pixel(640, 360)); }));
    }

    Display *display = nullptr;
    Window window = 0;
    int32_t audioOffset = 0;
    TarvexVideoWindowInfo record{};
    std::unique_ptr<HeadlessEngine> engine;
};

TEST_F(ScaleviewPlayback, BarsFillTheFittedPictureBetweenBlackBorders)
{
    playBars();
    TarvexSendWindowData(engine->video, TarvexGuiWindowMoved, nullptr);
    EXPECT_TRUE(rectIs(160, 0, 1120, 720))
        << rect().left << "," << rect().top << "," << rect().right << "," << rect().bottom;
    // 720 pixels of eight bars, 90 each, widened by 4/3 from x = 160.
    const auto barCentre = [](int bar) { return 160 + (90 * bar + 45) * 4 / 3; };
    EXPECT_TRUE(waitFor([&] { return isYellow(pixel(barCentre(1), 360)); }));
    const Rgb yellow = pixel(barCentre(1), 360);
    EXPECT_TRUE(isYellow(yellow)) << yellow.r << " " << yellow.g << " " << yellow.b;
    const Rgb red = pixel(barCentre(5), 360);
    EXPECT_GT(red.r, 150);
    EXPECT_LT(red.g, 60);
    EXPECT_LT(red.b, 60);
    const Rgb blue = pixel(barCentre(6), 360);
    EXPECT_LT(blue.r, 60);
    EXPECT_LT(blue.g, 60);
    EXPECT_GT(blue.b, 150);
    for (int x : {0, 80, 157, 1123, 1200, 1279})
        EXPECT_TRUE(isBlack(pixel(x, 360))) << "border at x " << x;
}

TEST_F(ScaleviewPlayback, ResizeAndWindowChangeMoveTheRectangle)
{
    playBars();
    XResizeWindow(display, window, 1000, 720);
    XSync(display, False);
    TarvexSendWindowData(engine->video, TarvexGuiWindowMoved, nullptr);
    EXPECT_TRUE(rectIs(20, 0, 980, 720))
        << rect().left << "," << rect().top << "," << rect().right << "," << rect().bottom;
    EXPECT_TRUE(waitFor([&] { return isYellow(pixel(20 + 135 * 4 / 3, 360)); }));
    // Where the wider picture was, the window is black now.
    for (int x : {5, 985, 995})
        EXPECT_TRUE(isBlack(pixel(x, 360))) << "border at x " << x;
}

TEST_F(ScaleviewPlayback, DrawableChangeMovesThePictureToTheNewWindow)
{
    playBars();
    testing::internal::CaptureStderr();
    TarvexSendWindowData(engine->video, TarvexGuiDrawableChanged,
                         reinterpret_cast<void *>(uintptr_t{0x7FFFFFF}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Direct X SetCooperativeLevel() failed"),
              std::string::npos);
    EXPECT_EQ(record.window, window);

    const Window second = makeWindow(640, 480);
    TarvexSendWindowData(engine->video, TarvexGuiDrawableChanged,
                         reinterpret_cast<void *>(uintptr_t{second}));
    EXPECT_EQ(record.window, second);
    EXPECT_TRUE(waitFor([&] { return rectIs(0, 0, 640, 480); }));
    EXPECT_TRUE(waitFor([&] { return isYellow(pixel(135 * 8 / 9, 240, second)); }));
    XDestroyWindow(display, second);
}

// The first word of title 1's subtitle (0.5 s to 3.5 s) spans a blue and a yellow bar
// of the picture; shown, the subtitle covers both with its one colour. (The stream's
// own clock runs slow on a bare VOB, so the wait is by the wall clock.)
TEST_F(ScaleviewPlayback, SubtitleShowsWhenItsChannelIsOn)
{
    const auto distance = [](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
    };
    const auto covered = [&] { return distance(pixel(580, 645), pixel(700, 645)) < 30; };
    const auto start = [&](int channel) {
        TarvexStopPlayback(engine->instance);
        TarvexSetValueForKey(engine->instance, TarvexKeySubpictureChannel, channel);
        ASSERT_NE(TarvexStartPlayback(engine->instance, 0, 0), 0);
        ASSERT_TRUE(waitFor([&] { return rect().right != 0; }));
    };
    ASSERT_NE(TarvexOpenInstance(engine->instance, kTitlesVob.c_str()), 0);
    start(-2);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_GT(distance(pixel(580, 645), pixel(700, 645)), 200) << "two bars without it";
    start(0);
    EXPECT_TRUE(waitFor(covered, 4000)) << "the subtitle covers both bars";
}

TEST_F(ScaleviewPlayback, MenuHighlightMovesWithoutATrace)
{
    const std::string mrl = std::string("dvd:") + LYR_SAMPLE_DISC + "/";
    ASSERT_NE(TarvexOpenInstance(engine->instance, mrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(engine->instance, 0, 0), 0);
    // The left edges of the two buttons' highlight frames.
    const int y = 400 * 5 / 4, first = 160 + 122 * 4 / 3, second = 160 + 402 * 4 / 3;
    ASSERT_TRUE(waitFor([&] { return isYellow(pixel(first, y)); }));
    EXPECT_FALSE(isYellow(pixel(second, y)));
    TarvexEvent right{};
    right.type = XINE_EVENT_INPUT_RIGHT;
    right.stream = engine->instance;
    TarvexPostEvent(engine->instance, &right);
    EXPECT_TRUE(waitFor([&] { return isYellow(pixel(second, y)); }));
    const Rgb old = pixel(first, y);
    EXPECT_FALSE(isYellow(old)) << old.r << " " << old.g << " " << old.b;
    EXPECT_GT(old.g, old.r) << "the green of the button";
}

TEST_F(ScaleviewPlayback, AudioOffsetOfTheWindowRecordReachesTheInstance)
{
    audioOffset = 120;
    ASSERT_NE(TarvexOpenInstance(engine->instance, LYR_SAMPLE_VOB), 0);
    EXPECT_EQ(TarvexGetValueForKey(engine->instance, TarvexKeyAvOffset), 120 * 90);
    audioOffset = -500;
    TarvexApplyAudioOffset(engine->instance);
    EXPECT_EQ(TarvexGetValueForKey(engine->instance, TarvexKeyAvOffset), -500 * 90);
}

// The engine's own X11 output on the window record fits the picture as ours does: the
// player maps the pointer through whichever output wrote the rectangle.
TEST(PictureRectangle, BothOutputsFitThePictureAlike)
{
    Display *display = openDisplay();
    ASSERT_NE(display, nullptr);
    struct Size {
        int width, height;
        TarvexRect picture;
    };
    const Size sizes[] = {
        {1280, 720, {160, 0, 1120, 720}},
        {1000, 720, {20, 0, 980, 720}},
        {800, 720, {0, 60, 800, 660}},
    };
    for (const char *output : {"WindowsVistaScaleview", "WindowsRegularBlitview"}) {
        for (const Size &size : sizes) {
            SCOPED_TRACE(testing::Message() << output << " " << size.width << "x" << size.height);
            const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                                      size.width, size.height, 0, 0, 0xFFFFFF);
            XMapWindow(display, window);
            XSync(display, False);
            int32_t audioOffset = 0;
            TarvexVideoWindowInfo record{};
            record.audioOffset = &audioOffset;
            record.window = window;
            TarvexRect r{};
            {
                HeadlessEngine engine(DISPLAY_COMPONENTS_DIR, "none", output,
                                      TarvexWindowKindDirectX, &record);
                ASSERT_NE(engine.instance, nullptr);
                ASSERT_NE(TarvexOpenInstance(engine.instance, kTitlesVob.c_str()), 0);
                ASSERT_NE(TarvexStartPlayback(engine.instance, kBarsPosition, 0), 0);
                EXPECT_TRUE(waitFor([&] {
                    r = TarvexReadPicture(record);
                    return r.right != 0;
                }));
            }
            EXPECT_EQ(r.left, size.picture.left);
            EXPECT_EQ(r.top, size.picture.top);
            EXPECT_EQ(r.right, size.picture.right);
            EXPECT_EQ(r.bottom, size.picture.bottom);
            XDestroyWindow(display, window);
        }
    }
    XCloseDisplay(display);
}

} // namespace
