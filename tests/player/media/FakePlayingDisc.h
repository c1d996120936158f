// A media controller over the stand-in engine with a disc open and playing,
// for the window tests that drive the controller through the fake engine.
#pragma once

#include <memory>
#include <stdexcept>

#include <gtest/gtest.h>

#include "FakeTarvex.h"
#include "media/MediaController.h"

// Fatal errors end the test with an exception instead of the process.
inline void throwingFatal(const char *text)
{
    throw std::runtime_error(text);
}

// Resets the stand-in engine and opens its disc in mc: playing, 600 s long.
inline void openFakePlayingDisc(std::unique_ptr<MediaController> &mc)
{
    fake::reset();
    MediaController::SetFatalErrorHandler(throwingFatal);
    mc = std::make_unique<MediaController>(VideoSurface{});
    ASSERT_TRUE(mc->Open("dvd://m/VIDEO_TS", true));
    fake::engine().duration = 600000;
    fake::engine().status = TarvexStatusPlaying;
}
