/*
 * Turns a window point into video pixels and sends it to the engine as a pointer event. The
 * picture rectangle is copied from the window record, the point is mapped through it, and the
 * result is posted to the playback instance.
 */
#include "media/VideoPointer.h"

#include <cstdint>

bool MapPointToVideo(int x, int y, const TarvexRect &picture, unsigned videoWidth,
                     unsigned videoHeight, VideoPoint *out)
{
    const int width = picture.right - picture.left;
    const int height = picture.bottom - picture.top;
    if (width <= 0 || height <= 0 || videoWidth == 0 || videoHeight == 0)
        return false;
    if (x < picture.left || x >= picture.right || y < picture.top || y >= picture.bottom)
        return false;
    // Example: a 400-pixel-wide picture at left 100 and x 300 gives fx 0.5, so a 720-pixel-wide
    // video maps it to x 360.
    const float fx = static_cast<float>(x - picture.left) / static_cast<float>(width);
    const float fy = static_cast<float>(y - picture.top) / static_cast<float>(height);
    out->x = static_cast<int>(static_cast<float>(videoWidth) * fx);
    out->y = static_cast<int>(static_cast<float>(videoHeight) * fy);
    return true;
}

TarvexRect ReadPictureRect(const TarvexVideoWindowInfo &window)
{
    return TarvexReadPicture(window);
}

void PostPointerEvent(TarvexInstance *instance, int type, int button, const VideoPoint &point)
{
    // Without an instance the point is dropped and nothing is posted.
    if (!instance)
        return;
    TarvexInputEventData data{};
    data.button = static_cast<uint8_t>(button);
    data.x = static_cast<uint16_t>(point.x);
    data.y = static_cast<uint16_t>(point.y);
    TarvexEvent event{};
    event.type = type;
    event.stream = instance;
    event.data = &data; // the engine copies data_length bytes
    event.data_length = sizeof data;
    TarvexPostEvent(instance, &event);
}
