/*
 * Draws the speed-against-quality PNG. Every peer that stretches, is not a command, and has a
 * positive, finite CPU summary and a finite melody distance becomes a point: CPU on a logarithmic
 * x axis, log-spectral distance on a linear y axis. The axis ranges are rounded to tidy values,
 * and the grid and tick labels are drawn first. Dots come next, then name labels that try a fixed
 * list of positions to stay clear of the dots and of earlier labels. With no points, only the
 * titles are written.
 */
#include "SpeedQualityPlot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Canvas.h"

namespace {

const Rgb kWhite{255, 255, 255};
const Rgb kInk{30, 30, 30};
const Rgb kGrid{220, 220, 220};

// Red for ours, blue for libraries; commands and peers without a family fall to green.
Rgb colourOf(const std::string &family)
{
    if (family == "ours")
        return {200, 40, 40};
    if (family == "library")
        return {40, 80, 200};
    return {30, 140, 60};
}

std::string tickLabel(double v)
{
    char text[32];
    // Values of 1 and above print without decimals, smaller ones with %g, so a 0.5 tick reads
    // "0.5" rather than "0" or "1".
    std::snprintf(text, sizeof text, v >= 1 ? "%.0f" : "%g", v);
    return text;
}

struct Box {
    int x0, y0, x1, y1;
    bool overlaps(const Box &o) const
    {
        // Half-open test: boxes that only touch along an edge do not overlap.
        return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
};

} // namespace

bool writeSpeedQualityPlot(const BenchResults &r, const std::string &path)
{
    struct Point {
        std::string name;
        Rgb colour;
        double cpu, lsd;
    };
    std::vector<Point> points;
    for (const std::string &p : r.peers) {
        // The commands are a cross-check: their CPU holds start-up and file I/O.
        const auto family = r.families.find(p);
        if (r.passThrough.count(p) || (family != r.families.end() && family->second == "command"))
            continue;
        const Summary s = summarise(r, p);
        // A CPU figure of zero or less is left out because the log axis cannot place it.
        if (std::isfinite(s.cpuMsPerSecond) && s.cpuMsPerSecond > 0 && std::isfinite(s.melodyLsdDb))
            points.push_back({p, colourOf(r.families.count(p) ? r.families.at(p) : ""),
                              s.cpuMsPerSecond, s.melodyLsdDb});
    }
    const int width = 1000, height = 640;
    const int left = 80, right = 40, top = 90, bottom = 70;
    Canvas c(width, height, kWhite);
    c.text(left, 16, "SPEED AGAINST QUALITY", kInk, 3);
    c.text(left, 48, "ACROSS: CPU MS PER S OF OUTPUT, LOG (LEFT IS FASTER)", kInk, 2);
    c.text(left, 68, "DOWN: MELODY LOG-SPECTRAL DISTANCE, DB (LOWER IS BETTER)", kInk, 2);
    if (points.empty())
        return c.writePng(path);

    double lo = points[0].cpu, hi = points[0].cpu, top_ = 0;
    for (const Point &p : points) {
        lo = std::min(lo, p.cpu);
        hi = std::max(hi, p.cpu);
        top_ = std::max(top_, p.lsd);
    }
    // The power of ten at or below the cheapest point, e.g. a lowest CPU of 3.7 gives 1.
    const double xMin = std::pow(10.0, std::floor(std::log10(lo)));
    // The smallest of 1, 2, 5 times a power of ten with room right of the dearest point for
    // its label.
    double xMax = std::pow(10.0, std::floor(std::log10(hi)));
    // Steps run 1, 2, 5, 10, ... times the starting power of ten. For hi 37 the target is 59.2: 10
    // becomes 20, then 50, then 100, which stops.
    for (int i = 0; xMax < hi * 1.6; ++i)
        xMax *= i % 3 == 1 ? 2.5 : 2.0;
    // The y step is 2 dB above 10, 1 above 5, else 0.5. yMax is 10 % above the worst point,
    // rounded up to a step, e.g. a worst point of 7.3 becomes 8.03, which rounds to 9.
    const double yStep = top_ > 10 ? 2.0 : top_ > 5 ? 1.0 : 0.5;
    const double yMax = std::ceil(top_ * 1.1 / yStep) * yStep;
    const int plotW = width - left - right, plotH = height - top - bottom;
    auto px = [&](double cpu) {
        // Log mapping: xMin lands on the left edge and xMax on the right.
        return left + static_cast<int>(plotW * std::log(cpu / xMin) / std::log(xMax / xMin));
    };
    // Screen y grows downward, so 0 dB sits at the bottom of the plot and yMax at its top.
    auto py = [&](double lsd) { return top + plotH - static_cast<int>(plotH * lsd / yMax); };

    // The 1.001 margin keeps a tick that lands on xMax despite rounding in the repeated
    // multiplications.
    for (double decade = xMin; decade < xMax * 1.001; decade *= 10) {
        for (double m : {1.0, 2.0, 5.0}) {
            const double v = decade * m;
            if (v > xMax * 1.001)
                break;
            const int x = px(v);
            c.line(x, top, x, top + plotH, kGrid);
            const std::string label = tickLabel(v);
            c.text(x - Canvas::textWidth(label) / 2, top + plotH + 8, label, kInk);
        }
    }
    // The 1e-9 margin likewise keeps the top gridline at yMax.
    for (double v = 0; v <= yMax + 1e-9; v += yStep) {
        const int y = py(v);
        c.line(left, y, left + plotW, y, kGrid);
        char label[16];
        std::snprintf(label, sizeof label, "%g", v);
        c.text(left - 8 - Canvas::textWidth(label), y - 7, label, kInk);
    }
    c.line(left, top, left, top + plotH, kInk);
    c.line(left, top + plotH, left + plotW, top + plotH, kInk);

    // Dots first, then labels placed clear of the other labels where possible.
    std::vector<Box> taken;
    for (const Point &p : points) {
        c.disc(px(p.cpu), py(p.lsd), 5, p.colour);
        taken.push_back({px(p.cpu) - 5, py(p.lsd) - 5, px(p.cpu) + 5, py(p.lsd) + 5});
    }
    // Each label tries ten placements in order: right, left, above, below. It skips any that run
    // off the canvas sideways and takes the first that hits no dot or earlier label. If none is
    // clear, it keeps the first placement, right of the dot, even if it overlaps.
    for (const Point &p : points) {
        const int w = Canvas::textWidth(p.name), h = 14;
        const int x = px(p.cpu), y = py(p.lsd);
        const int offsets[][2] = {{9, -7},     {9, -22}, {9, 8},  {-9 - w, -7},  {-9 - w, -22},
                                  {-9 - w, 8}, {9, -37}, {9, 23}, {-w / 2, -26}, {-w / 2, 12}};
        Box chosen{x + 9, y - 7, x + 9 + w, y - 7 + h};
        for (const auto &o : offsets) {
            const Box b{x + o[0], y + o[1], x + o[0] + w, y + o[1] + h};
            if (b.x0 < 0 || b.x1 > width)
                continue;
            bool clear = true;
            for (const Box &t : taken)
                clear = clear && !b.overlaps(t);
            if (clear) {
                chosen = b;
                break;
            }
        }
        // Added to the taken boxes so later labels avoid this one.
        taken.push_back(chosen);
        c.text(chosen.x0, chosen.y0, p.name, p.colour);
    }

    // Legend, top right.
    const std::pair<const char *, const char *> legend[] = {{"ours", "OURS"},
                                                            {"library", "LIBRARIES"}};
    // The legend lists ours and libraries only; green points have no entry.
    int ly = 12;
    for (const auto &[family, label] : legend) {
        c.disc(width - right - 130, ly + 7, 5, colourOf(family));
        c.text(width - right - 118, ly, label, kInk);
        ly += 18;
    }
    // The result is the PNG write's success; an empty plot still writes its titles.
    return c.writePng(path);
}
