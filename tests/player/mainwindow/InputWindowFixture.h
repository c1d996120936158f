// The main window put up for the input tests, and the sample disc open in its menu.
#pragma once

#include <functional>
#include <string>

#include <wx/uiaction.h>
#include <X11/Xlib.h>

#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "engine/Tarvex.h"
#include "mainwindow/KeyboardMap.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoCanvas.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "platform/NativeWindow.h"

// Gives the X input focus to the main window, as a window manager would.
inline void focusWindow(VideoFrame *frame)
{
    Display *d = XOpenDisplay(nullptr);
    XSetInputFocus(d, NativeWindowId(frame->Canvas()), RevertToParent, CurrentTime);
    XSync(d, False);
    XCloseDisplay(d);
    frame->Canvas()->SetFocus();
    pumpFor(100);
}

class InputWindow : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        s_heldKeyCount = 0;
    }
    VideoFrame *makeFrame()
    {
        frame = new VideoFrame("Lyrandel");
        if (!frameRect.IsEmpty())
            frame->SetSize(frameRect);
        frame->Show();
        // The pointer rests over the picture, away from the tool windows,
        // which it would otherwise bring to the front.
        const wxRect r = frame->GetScreenRect();
        wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + r.height / 2);
        pumpFor(200);
        return frame;
    }
    // Puts the main window up and opens the file or folder as the command line
    // does; true once it plays.
    bool openAndPlay(const char *path)
    {
        makeFrame();
        frame->OpenFromCommandLine(path);
        MediaController *c = frame->m_pMediaController;
        return pumpUntil([c] { return c->isOpen && c->GetStatus() == TarvexStatusPlaying; }, 8000);
    }
    // Where makeFrame puts the window; empty: where the placement puts it.
    wxRect frameRect;
};

// The sample disc open in its menu, with a picture on the screen. The disc's
// reader runs ahead of the picture and returns to the menu after each short
// title, so the title texts it announces tell what was chosen.
class DiscMenu : public InputWindow {
protected:
    void TearDown() override
    {
        if (queue)
            TarvexDestroyEventQueue(queue);
        InputWindow::TearDown();
    }
    bool openInMenu()
    {
        if (!openAndPlay(LYR_SAMPLE_DISC))
            return false;
        MediaController *c = frame->m_pMediaController;
        queue = TarvexCreateEventQueue(c->Instance());
        // The disc starts in title 1; its title menu holds the two buttons.
        wxCommandEvent title(wxEVT_MENU, ID_NavTitle);
        frame->ProcessWindowEvent(title);
        return pumpUntil(
            [this, c] {
                readTitles();
                const TarvexRect r = TarvexReadPicture(c->VideoWindowInfo());
                return frame->m_nCurTitle == -1 && r.right > r.left && r.bottom > r.top &&
                       lastTitle.rfind("DVD", 0) == 0;
            },
            8000);
    }
    void readTitles()
    {
        while (const TarvexEvent *event = TarvexGetEvent(queue)) {
            if (event->type == TarvexEventSetTitle && event->data) {
                lastTitle = static_cast<const TarvexTitleEventData *>(event->data)->str;
                if (lastTitle.rfind("Title 2,", 0) == 0)
                    sawTitle2 = true;
            }
            TarvexFreeEvent(event);
        }
    }
    // Repeats an action until title 2 is announced: the disc ignores the
    // pointer and the keys until its menu's buttons are loaded.
    bool untilTitle2(const std::function<void()> &action)
    {
        for (int attempt = 0; attempt < 10; ++attempt) {
            action();
            if (pumpUntil(
                    [this] {
                        readTitles();
                        return sawTitle2;
                    },
                    1000))
                return true;
        }
        return false;
    }
    TarvexEventQueue *queue = nullptr;
    std::string lastTitle;
    bool sawTitle2 = false;
};
