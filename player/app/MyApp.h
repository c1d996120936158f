// The application object: start-up checks, the single-instance rule, the
// raised priority, the main window, the path named on the command line, and
// the signals and the lost display that end the session.
#pragma once

#include <memory>

#include <wx/app.h>

class PriorityBooster;
class VideoFrame;

class MyApp : public wxApp {
public:
    MyApp();
    ~MyApp() override;
    bool OnInit() override;
    int OnExit() override;

private:
    VideoFrame *m_pVideoFrame = nullptr; // owned by the toolkit's window list
    std::unique_ptr<PriorityBooster> m_pBooster;
};
