// Where the windows open.
#include <gtest/gtest.h>

#include "mainwindow/WindowPlacement.h"

namespace {

// One monitor of the given size; caption metrics of a usual theme.
std::function<bool(const WindowRect &)> singleMonitor(int w, int h)
{
    return [w, h](const WindowRect &r) {
        return CaptionStripOnScreen(
            r, 23, 1, 18, [w, h](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h; });
    };
}

PlacementInput display(int w, int h)
{
    PlacementInput in;
    in.displayWidth = w;
    in.displayHeight = h;
    in.screen = WindowRect{0, 0, w, h};
    return in;
}

struct PlacementCase {
    const char *what;
    PlacementInput in;
    WindowRect main;
    WindowPoint control;
    WindowPoint loop;
};

class PlacementCases : public ::testing::TestWithParam<PlacementCase> {};

TEST_P(PlacementCases, Places)
{
    const PlacementCase &c = GetParam();
    const Placement p = PlaceWindows(c.in, singleMonitor(c.in.displayWidth, c.in.displayHeight));
    EXPECT_EQ(p.main.x, c.main.x) << c.what;
    EXPECT_EQ(p.main.y, c.main.y) << c.what;
    EXPECT_EQ(p.main.w, c.main.w) << c.what;
    EXPECT_EQ(p.main.h, c.main.h) << c.what;
    EXPECT_EQ(p.control.x, c.control.x) << c.what;
    EXPECT_EQ(p.control.y, c.control.y) << c.what;
    EXPECT_EQ(p.loop.x, c.loop.x) << c.what;
    EXPECT_EQ(p.loop.y, c.loop.y) << c.what;
}

PlacementInput with(PlacementInput in, WindowRect main, WindowRect control, bool useLast = true)
{
    in.mainSaved = main;
    in.controlSaved = control;
    in.useLastWindowPos = useLast;
    return in;
}

const WindowRect kDefault1080{288, 40, 1344, 756};
const WindowPoint kPanel1080{253, 905};
const WindowPoint kLoop1080{1171, 905};

INSTANTIATE_TEST_SUITE_P(
    Rules, PlacementCases,
    ::testing::Values(
        PlacementCase{"first start, 1920x1080", display(1920, 1080), kDefault1080, kPanel1080,
                      kLoop1080},
        PlacementCase{"first start, 1024x768",
                      display(1024, 768),
                      {154, 40, 716, 537},
                      {-45, 593},
                      {575, 593}},
        PlacementCase{"saved rectangles used",
                      with(display(1920, 1080), {10, 20, 800, 600}, {100, 200, 665, 165}),
                      {10, 20, 800, 600},
                      {100, 200},
                      kLoop1080},
        PlacementCase{"saved main of width 0", with(display(1920, 1080), {10, 20, 0, 600}, {}),
                      kDefault1080, kPanel1080, kLoop1080},
        PlacementCase{"saved rectangles off every screen",
                      with(display(1920, 1080), {5000, 5000, 800, 600}, {-3000, 10, 665, 165}),
                      kDefault1080, kPanel1080, kLoop1080},
        PlacementCase{"last positions not wanted",
                      with(display(1920, 1080), {10, 20, 800, 600}, {100, 200, 665, 165}, false),
                      kDefault1080, kPanel1080, kLoop1080},
        PlacementCase{"panel caption below the screen edge",
                      with(display(1920, 1080), {}, {100, 1070, 665, 165}), kDefault1080,
                      kPanel1080, kLoop1080}));

TEST(WindowPlacement, EqualiserPositionKeptOnlyOnScreen)
{
    PlacementInput in = display(1920, 1080);
    in.eqSaved = WindowPoint{300, 400};
    auto always = [](const WindowRect &) { return true; };
    EXPECT_EQ(PlaceWindows(in, always).eq.x, 300);
    in.eqSaved = WindowPoint{1920, 400};
    EXPECT_EQ(PlaceWindows(in, always).eq.x, -1);
    EXPECT_EQ(PlaceWindows(in, always).eq.y, -1);
}

TEST(WindowPlacement, VirtualScreenOfTwoMonitorsKeepsTheSecond)
{
    PlacementInput in = display(1920, 1080);
    in.screen = WindowRect{0, 0, 3840, 1080};
    in.mainSaved = WindowRect{2000, 100, 800, 600};
    const Placement p = PlaceWindows(in, [](const WindowRect &) { return true; });
    EXPECT_EQ(p.main.x, 2000);
    EXPECT_EQ(p.main.w, 800);
}

TEST(WindowPlacement, CaptionStripNeedsBothEndsOfOneEdge)
{
    auto monitor = [](int x, int y) { return x >= 0 && x < 1000 && y >= 0 && y < 800; };
    // Left edge on screen.
    EXPECT_TRUE(CaptionStripOnScreen({-10, 0, 200, 100}, 20, 1, 18, monitor));
    // Right edge on screen, left edge off.
    EXPECT_TRUE(CaptionStripOnScreen({-100, 10, 300, 100}, 20, 1, 18, monitor));
    // Only the top corners on screen: the strip's bottom is below the monitor.
    EXPECT_FALSE(CaptionStripOnScreen({100, 790, 300, 100}, 20, 1, 18, monitor));
    EXPECT_FALSE(CaptionStripOnScreen({1000, 0, 300, 100}, 20, 1, 18, monitor));
}

TEST(WindowPlacement, CentrePositionTruncatesTowardZero)
{
    const WindowPoint p = CentrePosition({0, 0, 101, 51}, {10, 20, 200, 100});
    EXPECT_EQ(p.x, 10 + 99 / 2);
    EXPECT_EQ(p.y, 20 + 49 / 2);
    const WindowPoint q = CentrePosition({0, 0, 301, 201}, {0, 0, 200, 100});
    EXPECT_EQ(q.x, -50); // -101 / 2
    EXPECT_EQ(q.y, -50);
}

} // namespace
