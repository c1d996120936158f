// The main window's menu bar: "&File", "&Edit", "&Controls", "&Go", "&Audio",
// "&Video" and "&Help", with the submenus that the disc fills in later.
#pragma once

class wxMenu;
class wxMenuBar;

struct PlayerMenus {
    wxMenuBar *menuBar = nullptr;
    wxMenu *goMenu = nullptr;
    wxMenu *videoMenu = nullptr;
    wxMenu *audioMenu = nullptr;
    wxMenu *controlsMenu = nullptr;
    wxMenu *helpMenu = nullptr;
    wxMenu *angleMenu = nullptr;
    wxMenu *navigationMenu = nullptr;
    wxMenu *titleMenu = nullptr;
    wxMenu *chapterMenu = nullptr;
    wxMenu *bookmarksMenu = nullptr;
    wxMenu *subtitlesMenu = nullptr;
    wxMenu *audioTracksMenu = nullptr;
};

// Builds the menus; the Deinterlace item of `deinterlaceMode` (0 off, 1 good,
// 2 best) is checked. The caller owns the bar (a frame takes it over).
PlayerMenus BuildPlayerMenus(int deinterlaceMode);
