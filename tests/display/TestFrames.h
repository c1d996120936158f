// Frames of one flat colour (or two halves) for the display tests, in the engine's YV12
// and YUY2 layouts (FrameLayout).
#pragma once

#include <cstdint>
#include <vector>

#include "FrameLayout.h"
#include "ScaleviewDriver.h"

struct TestFrame {
    std::vector<uint8_t> planes[3];
    DisplayFrameData data{};

    TestFrame(uint32_t fourcc, int width, int height, double ratio, uint8_t y, uint8_t u, uint8_t v)
    {
        const FramePlaneLayout layout = framePlaneLayout(fourcc, width, height);
        data.format = fourcc;
        data.width = width;
        data.height = height;
        data.ratio = ratio;
        for (int i = 0; i < 3; ++i) {
            planes[i].assign(layout.planeBytes[i], 0);
            data.pitches[i] = layout.pitches[i];
        }
        if (fourcc == kFourccYuy2) {
            for (size_t i = 0; i + 3 < planes[0].size(); i += 4) {
                planes[0][i] = y;
                planes[0][i + 1] = u;
                planes[0][i + 2] = y;
                planes[0][i + 3] = v;
            }
        } else {
            planes[0].assign(planes[0].size(), y);
            planes[1].assign(planes[1].size(), u);
            planes[2].assign(planes[2].size(), v);
        }
        for (int i = 0; i < 3; ++i)
            data.planes[i] = planes[i].empty() ? nullptr : planes[i].data();
    }

    // Paints the right half of a YV12 frame (from column width / 2) another colour.
    void paintRightHalf(uint8_t y, uint8_t u, uint8_t v)
    {
        const int w = data.width, h = data.height;
        for (int row = 0; row < h; ++row)
            for (int x = w / 2; x < w; ++x)
                planes[0][static_cast<size_t>(row) * data.pitches[0] + x] = y;
        for (int row = 0; row < (h + 1) / 2; ++row)
            for (int x = w / 4; x < (w + 1) / 2; ++x) {
                planes[1][static_cast<size_t>(row) * data.pitches[1] + x] = u;
                planes[2][static_cast<size_t>(row) * data.pitches[2] + x] = v;
            }
    }
};

// Studio-range YUV of the 75 % bars and of full red (BT.601).
struct YuvColour {
    uint8_t y, u, v;
};
constexpr YuvColour kRed{81, 90, 240};
constexpr YuvColour kBlue{41, 240, 110};
