// The application object: start-up checks, the single-instance rule, the
// raised priority, the main window and the path named on the command line.
#pragma once

#include <wx/app.h>

class PriorityBooster;
class VideoFrame;

class MyApp : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;

private:
    VideoFrame *m_pVideoFrame = nullptr; // owned by the toolkit's window list
    PriorityBooster *m_pBooster = nullptr;
};
