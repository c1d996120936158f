// A small RGB raster with lines, dots and a 5x7 pixel font, written out as a PNG (a
// run-length deflate: no image library needed).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Rgb {
    uint8_t r, g, b;
};

class Canvas {
public:
    Canvas(int width, int height, Rgb background);

    int width() const
    {
        return m_width;
    }
    int height() const
    {
        return m_height;
    }
    void set(int x, int y, Rgb c);
    void line(int x0, int y0, int x1, int y1, Rgb c);
    void disc(int cx, int cy, int radius, Rgb c);
    // Text at scale (pixels per font dot); letters print as capitals. Answers its width.
    int text(int x, int y, const std::string &s, Rgb c, int scale = 2);
    static int textWidth(const std::string &s, int scale = 2);

    bool writePng(const std::string &path) const;

private:
    int m_width, m_height;
    std::vector<uint8_t> m_pixels; // RGB rows
};
