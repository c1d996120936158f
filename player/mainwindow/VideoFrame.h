// The player's main window. Its client area is the video surface; it owns the
// media controller, the tool windows and the menu bar. Its idle pass is the
// player's heartbeat: it opens the pending medium, chooses where playback
// starts and follows the engine's title and track changes. GUI thread only.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include <wx/frame.h>
#include <wx/timer.h>

#include "bookmarks/CBookMarks.h"
#include "mainwindow/DiscMenuRules.h"
#include "mainwindow/KeyboardMap.h"
#include "mainwindow/OpenRetryGate.h"
#include "media/PlaybackStarter.h"
#include "media/ShortFirstTitleCheck.h"
#include "mainwindow/WindowPlacement.h"
#include "settings/PreferencesFile.h"

class ControlFrame;
class EQWindow;
class LoopFrame;
class MediaController;
class VideoCanvas;
struct VideoPoint;
struct VideoSurface;
class wxMenu;
class wxMenuBar;

// The version history file the history window shows; set by the Help menu.
extern wxString g_versionHistoryFile;

class VideoFrame : public wxFrame, private PlaybackStarter, private KeyboardTarget {
public:
    explicit VideoFrame(const wxString &title);
    ~VideoFrame() override;

    // What the window shows at start: the status line, and once the main loop
    // runs, a box when there is no data folder (nothing saved will be kept).
    void ShowStartupStatus();
    // Makes a path (a VOB file, a VIDEO_TS folder or a folder holding one, or
    // a DVD drive's device) the pending medium.
    void OpenFromCommandLine(const wxString &path);
    void SaveBookmarks();
    // Writes the bookmarks now for a change the user made to the list; the
    // save at the next disc or at the end stays due for the last location.
    void SaveBookmarksNow();
    // What the program keeps, in the order a close writes it: the window
    // positions, the bookmarks with the last location, the loops, then the
    // preferences.
    void SaveSession();
    // A signal asks the program to end: everything is saved at once, a save
    // that fails is told on standard error (nobody may be there to answer a
    // box), and the window closes as Ctrl+Q closes it. Inside a nested loop
    // (a modal dialog, a popup menu), whose starter waits below for it to
    // end, the process ends there with status 0 instead. Once the window is
    // closing only such a loop is ended, with no more saves: the close's own
    // box telling a failed save.
    void QuitOnSignal(bool nestedLoop);
    // The display went away: what the open main window's close writes that
    // needs no display (the window places as last known) is written now, a
    // failed save told on standard error. Nothing once that close has written
    // it all, as the windows then go. On the GUI thread; on another only while
    // the GUI thread is held up, and then nothing while a save of the GUI
    // thread's runs (it hangs).
    static void SaveOpenSessionWithoutDisplay();
    void ShowToolWindows(bool show);
    void ToggleFullScreen();
    // The keyboard map shared by all player windows: answers whether the key
    // was used; key-up ends a held key (and seeks after arrow steps).
    bool HandleKeyDown(wxKeyEvent &event);
    void HandleKeyUp(wxKeyEvent &event);
    // A key typed in a tool window that the tool window does not use itself
    // (its own shortcuts act before this) goes on as if typed in the main
    // window: a DVD menu's keys, the keyboard map, then the menu shortcuts.
    // Skips the event when none of them uses the key.
    void ToolWindowKeyDown(wxKeyEvent &event);
    void ToolWindowKeyUp(wxKeyEvent &event);
    // The mouse cursor over the main window: hidden in full screen, shown
    // again for dialogs and by motion. At most one hide is outstanding
    // (m_bCursorHidden).
    void HideMouseCursor();
    void RestoreMouseCursor();
    // The right-click popup: a copy of the Go menu with a "&Full Screen"
    // check item. The caller owns it.
    wxMenu *CreatePopupMenu();
    void LoadPreferences();
    void SavePreferences();

    VideoCanvas *Canvas() const
    {
        return m_pCanvas;
    }

    bool m_bCursorHidden;
    CBookMarks m_discBookmarks; // the open disc's bookmarks, last location and offset
    MediaController *m_pMediaController;
    wxMenuBar *m_pMenuBar;
    wxMenu *m_pGoMenu;
    wxMenu *m_pVideoMenu;
    wxMenu *m_pAudioMenu;
    wxMenu *m_pControlsMenu;
    wxMenu *m_pHelpMenu;
    wxMenu *m_pAngleMenu;
    wxMenu *m_pNavigationMenu;
    wxMenu *m_pTitleMenu;
    wxMenu *m_pChapterMenu;
    wxMenu *m_pBookmarksMenu;
    wxMenu *m_pSubtitlesMenu;
    wxMenu *m_pAudioTracksMenu;
    int m_nCurTitle;     // from 0; -1 in a DVD menu
    int m_nCurChapter;   // from 0; -1 in a DVD menu
    int m_nLastPosition; // ms
    // The tool windows (control panel and loop window) once they exist.
    ControlFrame *m_pControlFrame;
    LoopFrame *m_pLoopFrame;
    EQWindow *m_pEQWindow; // the equaliser window while it is open
    bool m_bFullScreen;
    uint32_t m_nLastActivity; // SteadyMilliseconds of the last mouse activity
    int LastMediaType;        // MediaType of the pending or open medium
    wxString LastMediaString; // folder: "dvd:/" + path; file: the path
    wxString LastUsedVIDEO_TSPath;
    wxString LastUsedVOBPath;
    WindowPoint EQWindowPos;
    bool m_bEQWindowOpen;
    bool m_bDialogOpen;
    bool m_bBusy;            // a media command runs; the idle pass opens nothing
    bool m_bClosing = false; // the close has begun: saves are under way
    int StartPlayingDiscsFrom;
    bool OpenInFullScreenMode;
    int DVDDevice;
    bool UseLastWindowPos;
    WindowRect MainWindowPos;
    WindowRect ControlWindowPos;
    WindowRect LoopWindowPos;
    int RewindOnPause; // ms

private:
    // The current title, chapter, position, tracks and audio offset into the
    // bookmarks' last location.
    void StoreLastLocation();
    // The video area for the video output, and the colour key painted on it.
    VideoSurface InitVideoSurface();
    void CreateMenuBar();
    void PlaceWindows();
    void OnUpdateUI(wxUpdateUIEvent &event);
    void OnIdle(wxIdleEvent &event);
    void OnRetryTimer(wxTimerEvent &event);
    void OnCanvasSize(wxSizeEvent &event);
    void OnMove(wxMoveEvent &event);
    // Tells the video output that its window was sized (0) or moved (1).
    void NotifyVideoWindow(int change);

    // Input: keys, the mouse over the picture, closing, and the auto-hide of
    // cursor and tool windows in full screen (the idle pass's last step).
    void InitInput();
    void OnKeyDown(wxKeyEvent &event);
    void OnKeyUp(wxKeyEvent &event);
    void OnMotion(wxMouseEvent &event);
    void OnLeftDown(wxMouseEvent &event);
    void OnRightDown(wxMouseEvent &event);
    void OnClose(wxCloseEvent &event);
    void OnActivate(wxActivateEvent &event);
    void OnAppActivate(wxActivateEvent &event);
    void ForgetHeldKey();
    void AutoHideStep();
    bool InDvdMenu() const;
    // The pointer in video pixels; false when it is over no picture.
    bool MapToVideo(const wxMouseEvent &event, VideoPoint *point);
    ControlFrame *Panel() const;

    // KeyboardTarget, over the tool windows.
    KeyContext Context() override;
    void Perform(KeyAction action) override;
    void SeekToSteppedPosition() override;
    bool SendNavigationKey(int keyCode) override;
    // Runs the menu command whose shortcut the key is; false when none is.
    bool RunMenuShortcut(const wxKeyEvent &event);
    bool ReopenAndPlay();
    void ShowStatusText(const wxString &text);
    void StopIfPlaying();
    // Refuses a medium whose MRL would be too long for the engine, saying so.
    bool FitsMrl(const wxString &mediaString, int mediaType);
    void SetPendingMedium(int type, const wxString &value);
    // The medium cannot be read (the controller's ReadErrorHandler): told
    // once per pending medium.
    void TellReadError(int message, const std::string &text);
    // The pending medium's path as the user gave it.
    std::string PendingMediumPath() const;
    // A path in lines that fit a message box on the window's monitor.
    wxString PathForBox(const wxString &path);

    // Titles, chapters, tracks and bookmarks of the open disc.
    void ReadTitles();
    void BuildTitleMenus();
    void BuildAudioMenu();
    void BuildSubtitleMenu();
    void BuildAngleMenu();
    void RebuildBookmarkMenu();
    void RefreshLoopWindow();

    // PlaybackStarter, over the media controller.
    bool HasTitleChapter(int title, int chapter) override;
    void SetCurrentTitle(int title, int chapter) override;
    bool OpenMedia(int title, int chapter) override;
    void SetSeekStyle(int choice) override;
    void SetSubtitleStream(int channel) override;
    void SetAudioStream(int channel) override;
    bool StartAtTime(int ms) override;
    void Play() override;
    int Duration() override;
    int PlayingTitle() override;
    unsigned OpenedMedium() override;
    void PostEngineEvent(int type) override;

    // Menu commands.
    void OnOpenDvd(wxCommandEvent &event);
    void OnOpenVob(wxCommandEvent &event);
    void OnExit(wxCommandEvent &event);
    void OnEditBookmarks(wxCommandEvent &event);
    void OnEqualizer(wxCommandEvent &event);
    void OnPreferences(wxCommandEvent &event);
    void OnPlay(wxCommandEvent &event);
    void OnStop(wxCommandEvent &event);
    void OnEject(wxCommandEvent &event);
    void OnNavigation(wxCommandEvent &event);
    void OnTitleItem(wxCommandEvent &event);
    void OnChapterItem(wxCommandEvent &event);
    void OnAddBookmark(wxCommandEvent &event);
    void OnBookmarkItem(wxCommandEvent &event);
    void OnAudioTrack(wxCommandEvent &event);
    void OnAngleItem(wxCommandEvent &event);
    void OnSubtitleItem(wxCommandEvent &event);
    void OnDeinterlace(wxCommandEvent &event);
    void OnFullScreen(wxCommandEvent &event);
    void OnHelp(wxCommandEvent &event);
    void OnWebSite(wxCommandEvent &event);
    void OnVersionHistory(wxCommandEvent &event);
    void OnCheckForUpdates(wxCommandEvent &event);
    void OnAbout(wxCommandEvent &event);

    VideoCanvas *m_pCanvas;
    TitleList m_titleList; // the open disc's titles, read after every open
    // Calls the title menu for a first title shorter than a second.
    ShortFirstTitleCheck m_titleMenuCheck;
    // The track menus' items in menu order, with the channel each selects.
    std::vector<TrackItem> m_audioItems;
    std::vector<TrackItem> m_subtitleItems;
    // A failed open is tried again after a pause; the timer wakes the idle
    // pass when the pause is over.
    OpenRetryGate m_openRetry;
    wxTimer m_retryTimer;
    // The key event the map is acting on, for the calls that take it.
    wxKeyEvent *m_pKeyEvent = nullptr;
    PreferencesFile m_preferences;
    // The pending medium's read error was told; Play and Stop stay off.
    bool m_bReadErrorTold = false;
    std::atomic<bool> m_bSaving{false}; // SaveSession runs; read on any thread

    wxDECLARE_EVENT_TABLE();
};
