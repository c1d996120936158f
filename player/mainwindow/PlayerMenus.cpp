/*
 * Builds the main menu bar and returns it together with the submenus the frame fills or updates
 * later. The File and Edit menus are attached to the bar but not returned, since nothing changes
 * them after building. Text after "\t" in a label is the toolkit's accelerator, and "&" marks the
 * mnemonic letter.
 */
#include "mainwindow/PlayerMenus.h"

#include <wx/menu.h>

#include "mainwindow/MenuIds.h"

PlayerMenus BuildPlayerMenus(int deinterlaceMode)
{
    PlayerMenus m;

    wxMenu *file = new wxMenu;
    file->Append(ID_OpenDvd, "O&pen DVD...\tCtrl+Shift+O", "");
    file->Append(ID_OpenVob, "&Open VOB File...\tCtrl+O", "");
    file->AppendSeparator();
    file->Append(ID_Exit, "E&xit\tCtrl+Q", "Quit this program");

    wxMenu *edit = new wxMenu;
    edit->Append(ID_EditBookmarks, "&Bookmarks...\tCtrl+B", "");
    edit->Append(ID_Equalizer, "&EQ...\tCtrl+D", "");
    // Ctrl+comma is also mapped to Preferences by the keyboard map, for the windows that route
    // keys there.
    edit->Append(ID_Preferences, "&Preferences...\tCtrl+,", "");

    m.controlsMenu = new wxMenu;
    m.controlsMenu->Append(ID_Play, "&Play", "");
    m.controlsMenu->Append(ID_Stop, "&Stop", "");
    m.controlsMenu->AppendSeparator();
    m.controlsMenu->Append(ID_Eject, "&Eject\tCtrl+E", "");

    m.navigationMenu = new wxMenu;
    m.navigationMenu->Append(ID_NavResume, "Resume", "");
    m.navigationMenu->Append(ID_NavRoot, "Root", "");
    m.navigationMenu->Append(ID_NavTitle, "Title", "");
    m.navigationMenu->Append(ID_NavChapter, "Chapter", "");
    m.navigationMenu->Append(ID_NavSubtitle, "Subtitle", "");
    m.navigationMenu->Append(ID_NavAudio, "Audio", "");
    m.navigationMenu->Append(ID_NavAngle, "Angle", "");
    // These submenus start empty; the title, chapter, bookmark, angle, subtitle and audio-track
    // items are added by the frame once a medium is open.
    m.titleMenu = new wxMenu;
    m.chapterMenu = new wxMenu;
    m.bookmarksMenu = new wxMenu;
    m.goMenu = new wxMenu;
    // Each submenu item has its own id, so update-UI handlers can enable or disable the whole
    // submenu, as the frame does for ID_BookmarksMenu.
    m.goMenu->Append(ID_NavigationMenu, "Navigation", m.navigationMenu, "");
    m.goMenu->Append(ID_TitleMenu, "&Title", m.titleMenu, "");
    m.goMenu->Append(ID_ChapterMenu, "&Chapter", m.chapterMenu, "");
    m.goMenu->AppendSeparator();
    m.goMenu->Append(ID_AddBookmark, "&Add bookmark...", "");
    m.goMenu->Append(ID_BookmarksMenu, "&Bookmarks", m.bookmarksMenu, "");

    m.audioTracksMenu = new wxMenu;
    m.audioMenu = new wxMenu;
    m.audioMenu->Append(ID_AudioTracksMenu, "&Audio Tracks", m.audioTracksMenu, "");

    m.angleMenu = new wxMenu;
    m.subtitlesMenu = new wxMenu;
    // Consecutive radio items form one group, in which the toolkit checks the first item (Off) by
    // default.
    wxMenu *deinterlace = new wxMenu;
    deinterlace->AppendRadioItem(ID_DeinterlaceOff, "&Off", "");
    deinterlace->AppendRadioItem(ID_DeinterlaceGood, "&Good", "");
    deinterlace->AppendRadioItem(ID_DeinterlaceBest, "B&est", "");
    // Any mode outside 0 to 2 leaves that default in place.
    if (deinterlaceMode >= 0 && deinterlaceMode <= 2)
        deinterlace->Check(ID_DeinterlaceOff + deinterlaceMode, true);
    m.videoMenu = new wxMenu;
    m.videoMenu->Append(ID_AngleMenu, "&Angle", m.angleMenu, "");
    m.videoMenu->Append(ID_SubtitlesMenu, "&Subtitles", m.subtitlesMenu, "");
    m.videoMenu->AppendSeparator();
    m.videoMenu->Append(ID_DeinterlaceMenu, "&Deinterlace", deinterlace, "");
    m.videoMenu->AppendSeparator();
    m.videoMenu->Append(ID_FullScreen, "&Full Screen", "");

    m.helpMenu = new wxMenu;
    m.helpMenu->Append(ID_Help, "&Help...\tF1", "");
    m.helpMenu->Append(ID_WebSite, "&Quorvel Web Site...", "");
    m.helpMenu->Append(ID_VersionHistory, "&Version History...", "");
    m.helpMenu->Append(ID_CheckForUpdates, "&Check for Updates...", "");
    m.helpMenu->AppendSeparator();
    m.helpMenu->Append(ID_About, "&About...", "Show about dialog");

    // The order of the Append calls is the order the menus appear on the bar.
    m.menuBar = new wxMenuBar;
    m.menuBar->Append(file, "&File");
    m.menuBar->Append(edit, "&Edit");
    m.menuBar->Append(m.controlsMenu, "&Controls");
    m.menuBar->Append(m.goMenu, "&Go");
    m.menuBar->Append(m.audioMenu, "&Audio");
    m.menuBar->Append(m.videoMenu, "&Video");
    m.menuBar->Append(m.helpMenu, "&Help");
    return m;
}
