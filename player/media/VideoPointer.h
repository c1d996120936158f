// The pointer over the picture, in video pixels, and the mouse events that
// carry it to the DVD input (which highlights and activates menu buttons).
#pragma once

#include "engine/Tarvex.h"
#include "media/VideoPoint.h"

// Maps a point in the video window's client coordinates through the picture
// rectangle onto a video of `videoWidth` x `videoHeight` pixels (single
// precision, truncated). Answers false, leaving `out` alone, while the
// rectangle is empty (no frame shown yet), when the video size is unknown, or
// when the point lies outside the picture: such a point names no button.
bool MapPointToVideo(int x, int y, const TarvexRect &picture, unsigned videoWidth,
                     unsigned videoHeight, VideoPoint *out);

// A whole copy of the window record's picture rectangle, which the video output
// rewrites on its own thread at every frame, without a lock.
TarvexRect ReadPictureRect(const TarvexVideoWindowInfo &window);

// Posts a mouse event (kEventMouseButton with button 1, kEventMouseMove with
// button 0) carrying the point, with the engine's input-event record at its
// full size.
void PostPointerEvent(TarvexInstance *instance, int type, int button, const VideoPoint &point);
