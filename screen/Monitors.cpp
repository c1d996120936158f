/*
 * Answers two geometric questions over a monitor list: which rectangle is closest to a point, by
 * squared distance to its nearest pixel, and what box bounds them all.
 */
#include "Monitors.h"

#include <algorithm>

namespace {

// Distance from a point to a rectangle along one axis: 0 inside.
long long axisDistance(int p, int start, int length)
{
    if (p < start)
        return static_cast<long long>(start) - p;
    // The last pixel inside is start + length - 1, so a point just past the edge is 1 away; e.g.
    // start 0, length 1920, p 1925 gives 6.
    if (p >= start + length)
        return static_cast<long long>(p) - (start + length - 1);
    return 0;
}

} // namespace

int nearestMonitor(const MonitorList &monitors, int x, int y)
{
    int best = -1;
    long long bestDistance = 0;
    for (size_t i = 0; i < monitors.size(); ++i) {
        const MonitorRect &m = monitors[i];
        const long long dx = axisDistance(x, m.x, m.width);
        const long long dy = axisDistance(y, m.y, m.height);
        // Squared in long long so large offsets cannot overflow int; squares keep the order of the
        // true distances.
        const long long d = dx * dx + dy * dy;
        // Strict less keeps the first of equal distances; a point inside a monitor gives 0, which
        // a later monitor can only tie.
        if (best < 0 || d < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = d;
        }
    }
    return best;
}

MonitorRect monitorsBox(const MonitorList &monitors)
{
    if (monitors.empty())
        return MonitorRect{};
    int left = monitors[0].x, top = monitors[0].y;
    int right = left + monitors[0].width, bottom = top + monitors[0].height;
    for (const MonitorRect &m : monitors) {
        left = std::min(left, m.x);
        top = std::min(top, m.y);
        right = std::max(right, m.x + m.width);
        bottom = std::max(bottom, m.y + m.height);
    }
    return MonitorRect{left, top, right - left, bottom - top};
}
