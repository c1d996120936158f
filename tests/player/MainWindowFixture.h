// A test that puts up the player's main window: the engine plays without a
// sound device on its usual video output, and the window the test made in
// `frame` goes when the test ends.
#pragma once

#include <cstdlib>

#include <gtest/gtest.h>

#include "GuiTestSupport.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "engine/Tarvex.h"

class MainWindowFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "none", 1);
        unsetenv(TARVEX_VIDEO_DRIVER_VARIABLE);
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            pumpFor(100);
        }
    }

    void openWindow()
    {
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        pumpFor(100);
    }
    // Opens `path` as the command line does; answers whether it plays.
    bool playFromCommandLine(const char *path)
    {
        frame->OpenFromCommandLine(path);
        MediaController *c = frame->m_pMediaController;
        return pumpUntil([c] { return c->isOpen && c->GetStatus() == TarvexStatusPlaying; }, 8000);
    }
    // settleMs: how long the window's leaving is given to finish.
    void closeWindow(int settleMs)
    {
        frame->Destroy();
        frame = nullptr;
        pumpFor(settleMs);
    }

    VideoFrame *frame = nullptr;
};
