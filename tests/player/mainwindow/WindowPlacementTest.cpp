// Where the windows open.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "mainwindow/WindowPlacement.h"

namespace {

// One monitor of the given size; caption metrics of a usual theme.
std::function<bool(const WindowRect &)> singleMonitor(int w, int h)
{
    // The caption strip counts as on screen only where the monitor test accepts its points; pixels
    // 0 to w - 1 and 0 to h - 1 lie on the monitor.
    return [w, h](const WindowRect &r) {
        return CaptionStripOnScreen(
            r, 23, 1, 18, [w, h](int x, int y) { return x >= 0 && x < w && y >= 0 && y < h; });
    };
}

// Only the display size and a screen rectangle of the same size at the origin are set; every saved
// rectangle keeps its default.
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

// Each coordinate is compared on its own, so a failure names the one that differs along with the
// case.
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

// useLastWindowPos defaults to true, so the cases that pass no flag test whether the saved
// rectangles themselves are accepted.
PlacementInput with(PlacementInput in, WindowRect main, WindowRect control, bool useLast = true)
{
    in.mainSaved = main;
    in.controlSaved = control;
    in.useLastWindowPos = useLast;
    return in;
}

// The default main window is centred across 1920: x 288 is (1920 - 1344) / 2. The cases that
// reject their saved rectangles expect these same three values.
const WindowRect kDefault1080{288, 40, 1344, 756};
const WindowPoint kPanel1080{253, 905};
const WindowPoint kLoop1080{1171, 905};

INSTANTIATE_TEST_SUITE_P(
    Rules, PlacementCases,
    ::testing::Values(
        PlacementCase{"first start, 1920x1080", display(1920, 1080), kDefault1080, kPanel1080,
                      kLoop1080},
        // Side by side they would not fit: the loop window stands above the panel.
        PlacementCase{"first start, 1024x768",
                      display(1024, 768),
                      {154, 40, 716, 537},
                      {179, 593},
                      {264, 418}},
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

// The tool windows by the sizes the toolkit gave them (the panel 705 x 184 and the
// loop window 654 x 184 on this machine's theme), on one or two monitors.
struct RealSizeCase {
    // Each saved rectangle is left empty ({}) in the cases that give none.
    const char *what;
    std::vector<WindowRect> monitors; // the primary first
    WindowRect controlSaved;
    WindowRect loopSaved;
    WindowPoint control;
    WindowPoint loop;
};

TEST(WindowPlacement, ToolWindowsByTheirRealSizesStayWhollyOnTheirMonitor)
{
    const int cw = 705, lw = 654, h = 184;
    // Stacked on 1280x800, the panel x 287 is (1280 - 705) / 2 with the half dropped. Its y 606 is
    // 800 - 184 - 10, and the loop window's y 412 is 606 - 184 - 10. Saved across the right edge,
    // the panel moves to 1920 - 705 = 1215 and keeps y 300. The loop window goes to 1920 - 654 =
    // 1266 and 1080 - 184 = 896. On the seam, the panel's centre 1352 lies on the second monitor,
    // so its x becomes 1280.
    const RealSizeCase cases[] = {
        // Three gaps of (1920 - 1359) / 3 = 187, 10 pixels above the bottom.
        {"1920x1080, side by side", {{0, 0, 1920, 1080}}, {}, {}, {187, 886}, {1079, 886}},
        {"1280x800, stacked", {{0, 0, 1280, 800}}, {}, {}, {287, 606}, {313, 412}},
        {"the primary right of the other",
         {{1280, 0, 1280, 800}, {0, 0, 1280, 800}},
         {},
         {},
         {1567, 606},
         {1593, 412}},
        {"saved across the right edge",
         {{0, 0, 1920, 1080}},
         {1500, 300, cw, h},
         {1800, 900, lw, h},
         {1215, 300},
         {1266, 896}},
        {"saved across the second monitor's corner",
         {{0, 0, 1280, 800}, {1280, 0, 1280, 800}},
         {},
         {2000, 700, lw, h},
         {287, 606},
         {1906, 616}},
        {"saved across the seam stays on the monitor under its centre",
         {{0, 0, 1280, 800}, {1280, 0, 1280, 800}},
         {1000, 100, cw, h},
         {},
         {1280, 100},
         {313, 412}},
        {"a monitor narrower than the windows keeps their left edges",
         {{0, 0, 600, 1080}},
         {},
         {},
         {0, 886},
         {0, 692}},
    };
    for (const RealSizeCase &c : cases) {
        SCOPED_TRACE(c.what);
        PlacementInput in;
        in.monitors = c.monitors;
        in.displayWidth = c.monitors[0].w;
        in.displayHeight = c.monitors[0].h;
        // The screen starts as the primary monitor and widens to span every monitor's left and
        // right edges; its top and height stay the primary's. With the primary at 1280, the screen
        // becomes x 0, width 2560.
        in.screen = c.monitors[0];
        for (const WindowRect &m : c.monitors) {
            const int right = std::max(in.screen.x + in.screen.w, m.x + m.w);
            in.screen.x = std::min(in.screen.x, m.x);
            in.screen.w = right - in.screen.x;
        }
        in.controlSize = WindowRect{0, 0, cw, h};
        in.loopSize = WindowRect{0, 0, lw, h};
        in.controlSaved = c.controlSaved;
        in.loopSaved = c.loopSaved;
        // The caption predicate accepts everything, so only the monitor rectangles decide where
        // the tool windows go.
        const Placement p = PlaceWindows(in, [](const WindowRect &) { return true; });
        EXPECT_EQ(p.control.x, c.control.x);
        EXPECT_EQ(p.control.y, c.control.y);
        EXPECT_EQ(p.loop.x, c.loop.x);
        EXPECT_EQ(p.loop.y, c.loop.y);
        // Wholly on one monitor (or at its left and top edges when wider).
        for (const WindowRect r :
             {WindowRect{p.control.x, p.control.y, cw, h}, WindowRect{p.loop.x, p.loop.y, lw, h}}) {
            // A window wider than its monitor counts as inside when its left edge sits on the
            // monitor's left edge, as in the 600-pixel case.
            bool inside = false;
            for (const WindowRect &m : c.monitors)
                inside = inside || (r.x >= m.x && r.y >= m.y &&
                                    (r.x + r.w <= m.x + m.w || (r.x == m.x && r.w > m.w)) &&
                                    r.y + r.h <= m.y + m.h);
            EXPECT_TRUE(inside) << r.x << "," << r.y;
        }
    }
}

TEST(WindowPlacement, EqualiserPositionKeptOnlyOnScreen)
{
    // eqSaved is a point with no size, and an off-screen one becomes -1 in both coordinates.
    PlacementInput in = display(1920, 1080);
    in.eqSaved = WindowPoint{300, 400};
    auto always = [](const WindowRect &) { return true; };
    EXPECT_EQ(PlaceWindows(in, always).eq.x, 300);
    // x 1920 is the first column past a 1920-wide display, which covers 0 to 1919.
    in.eqSaved = WindowPoint{1920, 400};
    EXPECT_EQ(PlaceWindows(in, always).eq.x, -1);
    EXPECT_EQ(PlaceWindows(in, always).eq.y, -1);
}

TEST(WindowPlacement, VirtualScreenOfTwoMonitorsKeepsTheSecond)
{
    // The display stays 1920 wide while the screen spans 3840, so x 2000 is past the display but
    // inside the screen and is kept.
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
    // The monitor's columns end at 999, so a left edge at 1000 and everything to its right are off
    // it.
    EXPECT_FALSE(CaptionStripOnScreen({1000, 0, 300, 100}, 20, 1, 18, monitor));
}

TEST(WindowPlacement, CentrePositionTruncatesTowardZero)
{
    // 200 - 101 = 99 and 200 - 301 = -101. C++ integer division truncates toward zero, so -101 / 2
    // is -50, not -51.
    const WindowPoint p = CentrePosition({0, 0, 101, 51}, {10, 20, 200, 100});
    EXPECT_EQ(p.x, 10 + 99 / 2);
    EXPECT_EQ(p.y, 20 + 49 / 2);
    const WindowPoint q = CentrePosition({0, 0, 301, 201}, {0, 0, 200, 100});
    EXPECT_EQ(q.x, -50); // -101 / 2
    EXPECT_EQ(q.y, -50);
}

} // namespace
