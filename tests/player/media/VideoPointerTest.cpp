// The pointer over the picture in video pixels, the mouse event's payload as
// the engine delivers it, and the auto-hide decisions.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "../../support/HeadlessEngine.h"
#include "mainwindow/AutoHide.h"
#include "mainwindow/KeyboardMap.h"
#include "media/VideoPointer.h"

namespace {

// Pointer position in window pixels, the picture rectangle in the same pixels, the video size,
// whether a mapping is expected, and the expected video pixel.
struct MapCase {
    int x;
    int y;
    TarvexRect picture;
    unsigned width;
    unsigned height;
    bool mapped;
    int videoX;
    int videoY;
};

TEST(MapPointToVideo, Table)
{
    // Read as left, top, right and bottom, the picture is 960 by 720 at x 160. Scaling truncates:
    // (400, 500) gives ((400-160)*720/960, 500*576/720) = (180, 400), and (1119, 719) gives
    // (719.25, 575.2), which becomes (719, 575).
    const TarvexRect wide{160, 0, 1120, 720};
    const MapCase cases[] = {
        {640, 360, wide, 720, 576, true, 360, 288},
        {160, 0, wide, 720, 576, true, 0, 0},
        {1119, 719, wide, 720, 576, true, 719, 575},
        {400, 500, wide, 720, 576, true, 180, 400},
        // Beside, above and below the picture: no button is there.
        {100, 360, wide, 720, 576, false, 0, 0},
        {1120, 360, wide, 720, 576, false, 0, 0},
        {640, -1, wide, 720, 576, false, 0, 0},
        {640, 720, wide, 720, 576, false, 0, 0},
        // No frame shown yet, or a rectangle turned inside out.
        {0, 0, TarvexRect{0, 0, 0, 0}, 720, 576, false, 0, 0},
        {640, 360, TarvexRect{1120, 0, 160, 720}, 720, 576, false, 0, 0},
        {640, 360, TarvexRect{160, 360, 1120, 360}, 720, 576, false, 0, 0},
        // The video size is not known yet.
        {640, 360, wide, 0, 0, false, 0, 0},
    };
    for (const MapCase &c : cases) {
        // The -7 values show whether a failed mapping left the output untouched.
        VideoPoint p{-7, -7};
        SCOPED_TRACE(testing::Message() << "(" << c.x << ", " << c.y << ")");
        EXPECT_EQ(MapPointToVideo(c.x, c.y, c.picture, c.width, c.height, &p), c.mapped);
        if (c.mapped) {
            EXPECT_EQ(p.x, c.videoX);
            EXPECT_EQ(p.y, c.videoY);
        } else {
            EXPECT_EQ(p.x, -7); // left alone
        }
    }
}

TEST(PostPointerEvent, TheEngineDeliversTheWholeRecord)
{
    HeadlessEngine e;
    ASSERT_NE(e.instance, nullptr);
    // The queue is read back in posting order: the click first, then the move.
    TarvexEventQueue *queue = TarvexCreateEventQueue(e.instance);
    ASSERT_NE(queue, nullptr);

    PostPointerEvent(e.instance, kEventMouseButton, 1, VideoPoint{360, 288});
    PostPointerEvent(e.instance, kEventMouseMove, 0, VideoPoint{719, 575});

    const TarvexEvent *click = TarvexGetEvent(queue);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->type, 101);
    EXPECT_EQ(click->stream, e.instance);
    // The payload size is the engine's own record size, so this check guards the raw offsets read
    // below.
    ASSERT_EQ(click->data_length, 48); // the engine's record on this machine
    // Where the DVD input reads them: button at 40, x at 42, y at 44.
    const auto *bytes = static_cast<const uint8_t *>(click->data);
    uint16_t x = 0, y = 0;
    // memcpy reads the 16-bit fields without assuming the bytes are aligned.
    std::memcpy(&x, bytes + 42, 2);
    std::memcpy(&y, bytes + 44, 2);
    EXPECT_EQ(bytes[40], 1);
    EXPECT_EQ(x, 360);
    EXPECT_EQ(y, 288);
    TarvexFreeEvent(click);

    const TarvexEvent *move = TarvexGetEvent(queue);
    ASSERT_NE(move, nullptr);
    EXPECT_EQ(move->type, 102);
    // Reading the move event through TarvexInputEventData checks that the struct's layout agrees
    // with the raw offsets used for the click.
    const auto *data = static_cast<const TarvexInputEventData *>(move->data);
    EXPECT_EQ(data->button, 0);
    EXPECT_EQ(data->x, 719);
    EXPECT_EQ(data->y, 575);
    TarvexFreeEvent(move);
    TarvexDestroyEventQueue(queue);
}

// The elapsed time is the unsigned difference, and the delay passes from 200 ms on: 1200 - 1000
// passes and 1199 does not. Across the wrap, 50 - 0xFFFFFFF0 is 66, which does not pass, and 250
// gives 266, which does.
TEST(AutoHide, DelayAcrossTheClockWrap)
{
    EXPECT_FALSE(AutoHideDelayPassed(1199, 1000));
    EXPECT_TRUE(AutoHideDelayPassed(1200, 1000));
    EXPECT_TRUE(AutoHideDelayPassed(100000, kActivityLongAgo));
    EXPECT_FALSE(AutoHideDelayPassed(50, 0xFFFFFFF0u));
    EXPECT_TRUE(AutoHideDelayPassed(250, 0xFFFFFFF0u));
}

struct SceneCase {
    const char *what;
    int x;
    int y;
    bool loopMode;
    bool panelShown;
    AutoHideAction action;
};

TEST(AutoHide, WhatThePointerDecides)
{
    // A 1920x1080 screen in full screen; panel and loop window at the bottom.
    const SceneCase cases[] = {
        {"middle of the screen", 960, 540, false, true, AutoHideAction::Hide},
        {"on the panel", 300, 950, false, true, AutoHideAction::RaisePanel},
        {"on the loop window, loop on", 1300, 950, true, true, AutoHideAction::RaiseLoop},
        {"on the loop window, loop off", 1300, 950, false, true, AutoHideAction::Hide},
        {"where both overlap", 950, 950, true, true, AutoHideAction::Nothing},
        {"on the bottom strip", 1600, 1070, false, true, AutoHideAction::Nothing},
        {"just above the strip", 1600, 1068, false, true, AutoHideAction::Hide},
        {"where the hidden panel was", 300, 950, false, false, AutoHideAction::Hide},
    };
    for (const SceneCase &c : cases) {
        AutoHideScene s;
        s.main = WindowRect{0, 0, 1920, 1080};
        // As x, y, width and height, the panel spans x 253..973 and the loop window spans x
        // 940..1435, so x 950 lies in both.
        s.panel = WindowRect{253, 905, 720, 165}; // wider than usual: overlaps the loop window
        s.panelShown = c.panelShown;
        s.loop = WindowRect{940, 905, 495, 165};
        s.loopShown = c.loopMode;
        s.loopMode = c.loopMode;
        s.pointerX = c.x;
        s.pointerY = c.y;
        EXPECT_EQ(DecideAutoHide(s), c.action) << c.what;
    }
}

TEST(AutoHide, MonitorLookupPointIsTheWindowCentre)
{
    // The centre adds half of each size with integer division: 1920 + 1281/2 = 2560 and 0 + 721/2
    // = 360.
    const WindowPoint p = WindowCentre(WindowRect{1920, 0, 1281, 721});
    EXPECT_EQ(p.x, 2560);
    EXPECT_EQ(p.y, 360);
}

} // namespace
