// The monitor list's rules: the monitor nearest a point and the box around them all.
#include <gtest/gtest.h>

#include "Monitors.h"

namespace {

// Two 1280x800 monitors side by side and a 1920x1080 one below the right one.
const MonitorList kThree{{0, 0, 1280, 800}, {1280, 0, 1280, 800}, {1280, 800, 1920, 1080}};

struct NearCase {
    const char *where;
    int x, y;
    int monitor;
};

TEST(Monitors, NearestToAPoint)
{
    const NearCase cases[] = {
        {"inside the first", 640, 400, 0},
        {"the first's last column", 1279, 0, 0},
        {"the second's first column", 1280, 0, 1},
        {"inside the third", 2000, 1500, 2},
        {"left of everything", -500, 400, 0},
        {"above the second", 1500, -30, 1},
        {"below the first, nearer the third", 1200, 1000, 2},
        {"below the first, nearer it", 100, 820, 0},
        {"far right of the third", 9000, 1200, 2},
    };
    for (const NearCase &c : cases) {
        SCOPED_TRACE(c.where);
        EXPECT_EQ(nearestMonitor(kThree, c.x, c.y), c.monitor);
    }
}

TEST(Monitors, EqualDistancesGoToTheFirst)
{
    // Column 150 is 51 pixels from the first's last column and from the second's first.
    const MonitorList twins{{0, 0, 100, 100}, {201, 0, 100, 100}};
    EXPECT_EQ(nearestMonitor(twins, 150, 50), 0);
    EXPECT_EQ(nearestMonitor(twins, 151, 50), 1);
}

TEST(Monitors, BoxAroundAllAndEmptyList)
{
    EXPECT_EQ(monitorsBox(kThree), (MonitorRect{0, 0, 3200, 1880}));
    EXPECT_EQ(monitorsBox(MonitorList{{-1280, 100, 1280, 800}, {0, 0, 1920, 1080}}),
              (MonitorRect{-1280, 0, 3200, 1080}));
    EXPECT_EQ(monitorsBox(MonitorList{}), MonitorRect{});
    EXPECT_EQ(nearestMonitor(MonitorList{}, 0, 0), -1);
}

} // namespace
