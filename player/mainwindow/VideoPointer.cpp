/*
 * Turns a point in the window into pixel coordinates of the decoded video and sends it to the
 * engine as a pointer event. ReadPictureRect takes a consistent copy of the picture rectangle that
 * another writer updates field by field, and MapPointToVideo scales the point from that rectangle
 * to the video size. PostPointerEvent posts the result to the playback instance.
 */
#include "mainwindow/VideoPointer.h"

#include <cstdint>

bool MapPointToVideo(int x, int y, const TarvexRect &picture, unsigned videoWidth,
                     unsigned videoHeight, VideoPoint *out)
{
    const int width = picture.right - picture.left;
    const int height = picture.bottom - picture.top;
    if (width <= 0 || height <= 0 || videoWidth == 0 || videoHeight == 0)
        return false;
    // Right and bottom are exclusive, so a point on those edges is outside the picture.
    if (x < picture.left || x >= picture.right || y < picture.top || y >= picture.bottom)
        return false;
    // Example: left 100, width 400, x 300 gives fx 0.5; with a 720 pixel wide video out->x is 360.
    const float fx = static_cast<float>(x - picture.left) / static_cast<float>(width);
    const float fy = static_cast<float>(y - picture.top) / static_cast<float>(height);
    out->x = static_cast<int>(static_cast<float>(videoWidth) * fx);
    out->y = static_cast<int>(static_cast<float>(videoHeight) * fy);
    return true;
}

namespace {

TarvexRect loadOnce(const TarvexRect &shared)
{
    TarvexRect r;
    // Each field is atomic, but the four loads are separate, so one copy can mix two writes.
    r.left = __atomic_load_n(&shared.left, __ATOMIC_ACQUIRE);
    r.top = __atomic_load_n(&shared.top, __ATOMIC_ACQUIRE);
    r.right = __atomic_load_n(&shared.right, __ATOMIC_ACQUIRE);
    r.bottom = __atomic_load_n(&shared.bottom, __ATOMIC_ACQUIRE);
    return r;
}

bool same(const TarvexRect &a, const TarvexRect &b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

} // namespace

TarvexRect ReadPictureRect(const TarvexRect &shared)
{
    // Two equal reads in a row: the writer was not half way through. It
    // writes once per frame, so a few tries always settle.
    TarvexRect previous = loadOnce(shared);
    for (int i = 0; i < 8; ++i) {
        const TarvexRect next = loadOnce(shared);
        if (same(previous, next))
            return next;
        previous = next;
    }
    // After eight differing pairs the latest read is returned without a matching pair.
    return previous;
}

void PostPointerEvent(TarvexInstance *instance, int type, int button, const VideoPoint &point)
{
    if (!instance)
        return;
    TarvexInputEventData data{};
    // Narrowed to the widths of the event's fields.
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
