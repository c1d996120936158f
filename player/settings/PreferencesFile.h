// The player's settings from one run to the next: Preferences.xml in the data
// folder, read once when the main window is built, written when the
// Preferences dialog ends with OK and when the window closes. The file holds
// a snapshot; the values live where the program uses them: the main window's
// in MainWindowSettings (copied to and from its fields), the playback values
// in the media controller, which gets them through its setters. Values out of
// what the program can hold are limited or left at their defaults while
// reading. GUI thread only.
#pragma once

#include <string>

#include <wx/string.h>

#include "mainwindow/WindowPlacement.h"

class MediaController;

// The main window's values the file keeps, with their defaults before loading.
struct MainWindowSettings {
    wxString LastUsedVOBPath;
    wxString LastUsedVIDEO_TSPath;
    wxString LastMediaString;
    int LastMediaType = 0;         // MediaType
    int RewindOnPause = 0;         // ms
    int StartPlayingDiscsFrom = 1; // StartFrom
    bool OpenInFullScreenMode = false;
    bool UseLastWindowPos = true;
    int DVDDevice = 0;
    WindowPoint EQWindowPos; // (-1, -1): the toolkit's default position
    WindowRect MainWindowPos;
    WindowRect ControlWindowPos;
    WindowRect LoopWindowPos;
};

class PreferencesFile {
public:
    // `path` is the file's; "" (no data folder) reads and writes nothing.
    explicit PreferencesFile(std::string path);

    // Reads the file and applies every value found, in the file's order: a
    // "SlowDownType" of 4 therefore overrides the time and pitch change read
    // before it. No file, a damaged file (kept aside as .bad) or another root
    // element leaves every value alone, silently.
    void Load(MainWindowSettings &window, MediaController &controller);
    // Writes every value, replacing the file whole (through a symbolic link
    // to the file it leads to); a failure is told by the file helper. Writes
    // nothing over a damaged file that could not be kept aside.
    void Save(const MainWindowSettings &window, const MediaController &controller);

private:
    std::string m_path;
    bool m_writable = true;
};
