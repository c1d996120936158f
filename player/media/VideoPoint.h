// A point of the picture in video pixels.
#pragma once

struct VideoPoint {
    int x = 0;
    int y = 0;
};
