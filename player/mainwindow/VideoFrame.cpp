#include "mainwindow/VideoFrame.h"

#include <cstdio>
#include <functional>

#include <unistd.h>

#include <wx/app.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include "data/DataFolder.h"
#include "mainwindow/ColourKey.h"
#include "equaliser/EQWindow.h"
#include "loops/LoopFrame.h"
#include "panel/ControlFrame.h"
#include "media/MediaController.h"
#include "media/MediaMrl.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/PlayerIcon.h"
#include "mainwindow/PlayerMenus.h"
#include "mainwindow/ScreenGeometry.h"
#include "media/StartPosition.h"
#include "data/StringConvert.h"
#include "data/XmlFile.h"
#include "mainwindow/VideoCanvas.h"
#include "platform/DvdDrives.h"
#include "platform/NativeWindow.h"
#include "platform/SteadyClock.h"

wxString g_versionHistoryFile;

namespace {

// The main window whose session a lost display writes, until its close has.
std::atomic<VideoFrame *> s_openSession{nullptr};

constexpr int kRetryTimerId = 1001;

MainWindowSettings settingsOf(const VideoFrame &f)
{
    MainWindowSettings s;
    s.LastUsedVOBPath = f.LastUsedVOBPath;
    s.LastUsedVIDEO_TSPath = f.LastUsedVIDEO_TSPath;
    s.LastMediaString = f.LastMediaString;
    s.LastMediaType = f.LastMediaType;
    s.RewindOnPause = f.RewindOnPause;
    s.StartPlayingDiscsFrom = f.StartPlayingDiscsFrom;
    s.OpenInFullScreenMode = f.OpenInFullScreenMode;
    s.UseLastWindowPos = f.UseLastWindowPos;
    s.DVDDevice = f.DVDDevice;
    s.EQWindowPos = f.EQWindowPos;
    s.MainWindowPos = f.MainWindowPos;
    s.ControlWindowPos = f.ControlWindowPos;
    s.LoopWindowPos = f.LoopWindowPos;
    return s;
}

void takeSettings(const MainWindowSettings &s, VideoFrame &f)
{
    f.LastUsedVOBPath = s.LastUsedVOBPath;
    f.LastUsedVIDEO_TSPath = s.LastUsedVIDEO_TSPath;
    f.LastMediaString = s.LastMediaString;
    f.LastMediaType = s.LastMediaType;
    f.RewindOnPause = s.RewindOnPause;
    f.StartPlayingDiscsFrom = s.StartPlayingDiscsFrom;
    f.OpenInFullScreenMode = s.OpenInFullScreenMode;
    f.UseLastWindowPos = s.UseLastWindowPos;
    f.DVDDevice = s.DVDDevice;
    f.EQWindowPos = s.EQWindowPos;
    f.MainWindowPos = s.MainWindowPos;
    f.ControlWindowPos = s.ControlWindowPos;
    f.LoopWindowPos = s.LoopWindowPos;
}

// What could not be written, where, and the system's reason.
void tellWriteFailure(const wxString &what, const std::string &path, const wxString &reason)
{
    wxMessageBox(what + "\n" + FromStdString(path) + "\n\n" + reason, "Lyrandel",
                 wxOK | wxICON_ERROR | wxCENTRE, nullptr);
}

// A file the player could not write, told once per file and run.
void tellSaveFailure(const std::string &path, const std::string &reason)
{
    tellWriteFailure("Could not write the file", path, wxString::FromUTF8(reason.c_str()));
}

// The same, when a signal ends the program and no one may answer a box.
void printSaveFailure(const std::string &path, const std::string &reason)
{
    std::fprintf(stderr, "Lyrandel: could not write the file %s: %s\n", path.c_str(),
                 reason.c_str());
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(VideoFrame, wxFrame)
    EVT_IDLE(VideoFrame::OnIdle)
    EVT_TIMER(kRetryTimerId, VideoFrame::OnRetryTimer)
    EVT_MOVE(VideoFrame::OnMove)
    EVT_MENU(ID_OpenDvd, VideoFrame::OnOpenDvd)
    EVT_MENU(ID_OpenVob, VideoFrame::OnOpenVob)
    EVT_MENU(ID_Exit, VideoFrame::OnExit)
    EVT_MENU(ID_EditBookmarks, VideoFrame::OnEditBookmarks)
    EVT_MENU(ID_Equalizer, VideoFrame::OnEqualizer)
    EVT_MENU(ID_Preferences, VideoFrame::OnPreferences)
    EVT_MENU(ID_Play, VideoFrame::OnPlay)
    EVT_MENU(ID_Stop, VideoFrame::OnStop)
    EVT_MENU(ID_Eject, VideoFrame::OnEject)
    EVT_MENU_RANGE(ID_NavResume, ID_NavAngle, VideoFrame::OnNavigation)
    EVT_MENU_RANGE(ID_TitleFirst, ID_TitleLast, VideoFrame::OnTitleItem)
    EVT_MENU_RANGE(ID_ChapterFirst, ID_ChapterLast, VideoFrame::OnChapterItem)
    EVT_MENU(ID_AddBookmark, VideoFrame::OnAddBookmark)
    EVT_MENU_RANGE(ID_BookmarkFirst, ID_BookmarkLast, VideoFrame::OnBookmarkItem)
    EVT_MENU_RANGE(ID_AudioTrackFirst, ID_AudioTrackLast, VideoFrame::OnAudioTrack)
    EVT_MENU_RANGE(ID_AngleFirst, ID_AngleLast, VideoFrame::OnAngleItem)
    EVT_MENU_RANGE(ID_SubtitleFirst, ID_SubtitleLast, VideoFrame::OnSubtitleItem)
    EVT_MENU_RANGE(ID_DeinterlaceOff, ID_DeinterlaceBest, VideoFrame::OnDeinterlace)
    EVT_MENU(ID_FullScreen, VideoFrame::OnFullScreen)
    EVT_MENU(ID_Help, VideoFrame::OnHelp)
    EVT_MENU(ID_WebSite, VideoFrame::OnWebSite)
    EVT_MENU(ID_VersionHistory, VideoFrame::OnVersionHistory)
    EVT_MENU(ID_CheckForUpdates, VideoFrame::OnCheckForUpdates)
    EVT_MENU(ID_About, VideoFrame::OnAbout)
    EVT_UPDATE_UI(ID_NavResume, VideoFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_NavSubtitle, VideoFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_NavAudio, VideoFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_NavAngle, VideoFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_AddBookmark, VideoFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_BookmarksMenu, VideoFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_Play, VideoFrame::OnUpdateUI)
    EVT_UPDATE_UI(ID_Stop, VideoFrame::OnUpdateUI)
wxEND_EVENT_TABLE()
    // clang-format on

    VideoFrame::VideoFrame(const wxString &title)
    : wxFrame(nullptr, wxID_ANY, title, wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE,
              "frame"),
      m_bCursorHidden(false), m_pMediaController(nullptr), m_pMenuBar(nullptr), m_pGoMenu(nullptr),
      m_pVideoMenu(nullptr), m_pAudioMenu(nullptr), m_pControlsMenu(nullptr), m_pHelpMenu(nullptr),
      m_pAngleMenu(nullptr), m_pNavigationMenu(nullptr), m_pTitleMenu(nullptr),
      m_pChapterMenu(nullptr), m_pBookmarksMenu(nullptr), m_pSubtitlesMenu(nullptr),
      m_pAudioTracksMenu(nullptr), m_nCurTitle(-1), m_nCurChapter(-1), m_nLastPosition(-1),
      m_pControlFrame(nullptr), m_pLoopFrame(nullptr), m_pEQWindow(nullptr), m_bFullScreen(false),
      m_nLastActivity(SteadyMilliseconds()), LastMediaType(kMediaDisc), m_bEQWindowOpen(false),
      m_bDialogOpen(false), m_bBusy(false), StartPlayingDiscsFrom(kStartFromLastPosition),
      OpenInFullScreenMode(false), DVDDevice(0), UseLastWindowPos(true), RewindOnPause(0),
      m_pCanvas(nullptr), m_retryTimer(this, kRetryTimerId), m_preferences(PreferencesFilePath())
{
    SetIcons(PlayerIcons()); // before the tool windows, which take it from here
    SetSaveFailureHandler(tellSaveFailure);
    // The video surface fills the client area; it needs its native window
    // before the video output can be opened on it.
    m_pCanvas = new VideoCanvas(this);
    wxBoxSizer *sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_pCanvas, 1, wxEXPAND);
    SetSizer(sizer);
    m_pCanvas->Bind(wxEVT_SIZE, &VideoFrame::OnCanvasSize, this);

    m_pMediaController = new MediaController(InitVideoSurface());
    m_pMediaController->SetMainThreadDispatcher(
        [this](std::function<void()> job) { CallAfter(job); });
    m_pMediaController->SetReadErrorHandler(
        [this](int message, const std::string &text) { TellReadError(message, text); });
    m_pCanvas->SetExposeHandler([this](const wxRect &area) {
        if (m_pMediaController)
            m_pMediaController->RedrawVideo(area.x, area.y, area.width, area.height);
    });

    // The player runs once per user and this window is made only by the
    // one that runs: no save of ours is under way, so a temporary file of
    // ours is one that a killed save left.
    RemoveCutSaveLeftovers();
    if (wxGetKeyState(WXK_CONTROL) && wxGetKeyState(WXK_SHIFT))
        wxMessageBox("Not loading preferences", "Lyrandel", wxOK | wxCENTRE, nullptr);
    else
        LoadPreferences();

    CreateMenuBar();
    SetMinSize(wxSize(200, 200));
    m_pControlFrame =
        new ControlFrame(this, wxSize(kControlPanelWidth, kControlPanelHeight), m_pMediaController);
    m_pControlFrame->m_dTargetSpeed = m_pMediaController->dTCValue;
    m_pLoopFrame =
        new LoopFrame(this, wxSize(kLoopWindowWidth, kLoopWindowHeight), m_pMediaController);
    m_pControlFrame->m_pLoopFrame = m_pLoopFrame;
    PlaceWindows();
    InitInput();
    s_openSession = this;
}

VideoFrame::~VideoFrame()
{
    // Jobs the engine's listener hands over from now on have nowhere to run.
    if (m_pMediaController)
        m_pMediaController->SetMainThreadDispatcher([](std::function<void()>) {});
    m_retryTimer.Stop();
    StopIfPlaying();
    SaveSession();
    VideoFrame *self = this;
    s_openSession.compare_exchange_strong(self, nullptr);
    // The windows go from here. A box run now would deliver events to half
    // destroyed windows: a save their destructors make is kept, not told.
    SetSaveFailureHandler(nullptr);
    // An open equaliser window goes before the controller it points at; the
    // position saved above stays the one it opened at.
    delete m_pEQWindow;
    m_pEQWindow = nullptr;
    // The tool windows poll the controller from their timers: they go first.
    delete m_pControlFrame;
    m_pControlFrame = nullptr;
    delete m_pLoopFrame;
    m_pLoopFrame = nullptr;
    delete m_pMediaController;
    m_pMediaController = nullptr;
}

void VideoFrame::SaveSession()
{
    m_bSaving = true;
    if (!m_bFullScreen) {
        const wxRect r = GetRect();
        MainWindowPos = WindowRect{r.x, r.y, r.width, r.height};
    }
    if (m_pControlFrame) {
        const wxRect r = m_pControlFrame->GetRect();
        ControlWindowPos = WindowRect{r.x, r.y, r.width, r.height};
    }
    if (m_pLoopFrame) {
        const wxRect r = m_pLoopFrame->GetRect();
        LoopWindowPos = WindowRect{r.x, r.y, r.width, r.height};
    }
    SaveBookmarks();
    if (m_pLoopFrame)
        m_pLoopFrame->SaveLoops();
    SavePreferences();
    m_bSaving = false;
}

void VideoFrame::SaveOpenSessionWithoutDisplay()
{
    VideoFrame *frame = s_openSession.load();
    if (!frame || (!wxThread::IsMain() && frame->m_bSaving))
        return;
    SetSaveFailureHandler(printSaveFailure);
    frame->SaveSession();
}

void VideoFrame::QuitOnSignal(bool nestedLoop)
{
    if (m_bClosing) {
        // A close of the user's waits in a box for a save that failed.
        if (nestedLoop) {
            std::fflush(nullptr);
            _exit(0);
        }
        return;
    }
    SetSaveFailureHandler(printSaveFailure);
    // Saved before the engine is stopped: a stop that hangs (a dead network
    // folder, a stuck sound device) then loses nothing when a second signal
    // ends the process.
    SaveSession();
    if (nestedLoop) {
        m_bClosing = true;
        std::fflush(nullptr);
        _exit(0); // the engine's threads still run: no clean-up
    }
    Close(true); // what Ctrl+Q does; the close saves again after the stop
}

VideoSurface VideoFrame::InitVideoSurface()
{
    const int red = ColourKeyRed(RedPrecision(m_pCanvas));
    const wxColour key(static_cast<unsigned char>(red), 0, 0);
    VideoSurface surface;
    surface.window = NativeWindowId(m_pCanvas);
    surface.background = PixelOfColour(m_pCanvas, key.Red(), 0, 0);
    surface.colourKey = static_cast<uint32_t>(red); // 0x00BBGGRR
    SetBackgroundColour(key);
    m_pCanvas->SetBackgroundColour(key);
    return surface;
}

void VideoFrame::CreateMenuBar()
{
    const PlayerMenus menus = BuildPlayerMenus(m_pMediaController->deinterlaceMode);
    m_pMenuBar = menus.menuBar;
    m_pGoMenu = menus.goMenu;
    m_pVideoMenu = menus.videoMenu;
    m_pAudioMenu = menus.audioMenu;
    m_pControlsMenu = menus.controlsMenu;
    m_pHelpMenu = menus.helpMenu;
    m_pAngleMenu = menus.angleMenu;
    m_pNavigationMenu = menus.navigationMenu;
    m_pTitleMenu = menus.titleMenu;
    m_pChapterMenu = menus.chapterMenu;
    m_pBookmarksMenu = menus.bookmarksMenu;
    m_pSubtitlesMenu = menus.subtitlesMenu;
    m_pAudioTracksMenu = menus.audioTracksMenu;
    SetMenuBar(m_pMenuBar);
}

void VideoFrame::PlaceWindows()
{
    PlacementInput in = DisplayForPlacement();
    in.mainSaved = MainWindowPos;
    in.controlSaved = ControlWindowPos;
    in.loopSaved = LoopWindowPos;
    in.eqSaved = EQWindowPos;
    in.useLastWindowPos = UseLastWindowPos;
    // The tool windows are placed by the sizes their controls gave them.
    if (m_pControlFrame)
        in.controlSize =
            WindowRect{0, 0, m_pControlFrame->GetSize().x, m_pControlFrame->GetSize().y};
    if (m_pLoopFrame)
        in.loopSize = WindowRect{0, 0, m_pLoopFrame->GetSize().x, m_pLoopFrame->GetSize().y};
    const Placement p =
        ::PlaceWindows(in, [this](const WindowRect &r) { return IsWindowRectOnScreen(r, this); });
    EQWindowPos = p.eq;
    SetSize(p.main.w, p.main.h);
    Move(p.main.x, p.main.y);

    // The tool windows are placed where the rule puts them once they exist.
    if (m_pControlFrame) {
        m_pControlFrame->Move(p.control.x, p.control.y);
        if (!OpenInFullScreenMode) {
            m_pControlFrame->Show();
            m_pControlFrame->SetFocus();
        }
    }
    if (m_pLoopFrame) {
        m_pLoopFrame->Move(p.loop.x, p.loop.y);
        if (!OpenInFullScreenMode) {
            m_pLoopFrame->Show(m_pMediaController->loopMode);
            m_pLoopFrame->SetFocus();
        }
    }
}

void VideoFrame::ShowStartupStatus()
{
    if (OpenInFullScreenMode)
        ToggleFullScreen();
    ShowStatusText(LastMediaType == kMediaDisc ? "Waiting for a DVD" : "Please open a file");
    // Once the main loop runs, so that a signal's quit finds the box counted
    // and goes on without it; not at all once the window is closing.
    if (!DataFolderProblem().reason.empty())
        CallAfter([this] {
            if (m_bClosing)
                return;
            const DataFolderFailure &failure = DataFolderProblem();
            tellWriteFailure("Could not make the data folder", failure.path,
                             wxString::FromUTF8(failure.reason.c_str()) +
                                 "\n\nNothing you save will be kept.");
        });
}

void VideoFrame::ShowStatusText(const wxString &text)
{
    m_pCanvas->ShowStatusText(text);
    if (wxUpdateUIEvent::CanUpdate(this))
        UpdateWindowUI();
}

void VideoFrame::StopIfPlaying()
{
    if (m_pMediaController && m_pMediaController->IsPlaying())
        m_pMediaController->StopPlayback();
}

void VideoFrame::OnIdle(wxIdleEvent &event)
{
    event.Skip();
    MediaController *mc = m_pMediaController;
    if (!mc)
        return;

    if (!m_bBusy && !mc->isOpen) {
        // A drive is tried again about once a second until a disc is in it,
        // not on every pass: each try blocks the GUI thread. A file or folder
        // that does not open waits for the user to open something.
        const uint32_t now = SteadyMilliseconds();
        if (!m_openRetry.mayTry(now)) {
            if (!m_openRetry.givenUp() && !m_retryTimer.IsRunning())
                m_retryTimer.StartOnce(static_cast<int>(m_openRetry.waitMs(now)));
            return;
        }
        ShowStatusText(LastMediaType == kMediaDisc ? "Waiting for a DVD"
                                                   : "Please open a file or DVD");
        m_nCurTitle = m_nCurChapter = 0;
        if (!OpenMedia(0, 0)) {
            if (LastMediaType != kMediaDisc) {
                m_openRetry.giveUp();
                return;
            }
            m_openRetry.failed(SteadyMilliseconds());
            m_retryTimer.StartOnce(static_cast<int>(OpenRetryGate::kPauseMs));
            return;
        }
        m_openRetry.reset();
        ShowStatusText(LastMediaType == kMediaDisc     ? "Loading DVD"
                       : LastMediaType == kMediaFolder ? "Opening a VIDEO_TS folder"
                                                       : "Opening a file");
        CBookMarks &marks = m_discBookmarks;
        marks.Load(mc->GetDiscName());
        mc->SetAudioOffset(-marks.m_audioOffset);
        m_pControlFrame->ResetAudioOffsetSlider();
        RebuildBookmarkMenu();
        m_pLoopFrame->LoadLoops(mc->GetDiscName());
        const BookmarkRecord *selected =
            marks.m_lastSelected >= 0 ? &marks.m_bookmarks[marks.m_lastSelected] : nullptr;
        if (!StartPlaybackAtChosenPosition(*this, m_titleMenuCheck, StartPlayingDiscsFrom,
                                           marks.m_lastLocation, selected,
                                           LastMediaType == kMediaFile))
            return;
        m_pCanvas->Clear();
        Refresh(true);
        Update();
    }

    if (!mc->HasInstance())
        return;
    mc->FollowStart();
    m_titleMenuCheck.Follow(*this);
    if (mc->IsPlaying()) {
        int ms = 0;
        m_nLastPosition = mc->GetPosition(&ms) ? ms : 0;
    }
    if (mc->channelsChanged.exchange(false, std::memory_order_acquire)) {
        BuildAudioMenu();
        BuildSubtitleMenu();
        BuildAngleMenu();
    }
    const int title = mc->CurrentTitle();
    const int chapter = mc->CurrentChapter();
    if (title != m_nCurTitle || chapter != m_nCurChapter)
        BuildTitleMenus();
    AutoHideStep();
}

void VideoFrame::OnRetryTimer(wxTimerEvent &)
{
    wxWakeUpIdle();
}

void VideoFrame::OnCanvasSize(wxSizeEvent &event)
{
    event.Skip();
    // After the toolkit has resized the native window.
    CallAfter([this]() { NotifyVideoWindow(0); });
}

void VideoFrame::OnMove(wxMoveEvent &event)
{
    event.Skip();
    NotifyVideoWindow(1);
}

void VideoFrame::NotifyVideoWindow(int change)
{
    if (!m_pMediaController)
        return;
    FlushWindowSystem();
    m_pMediaController->NotifyVideoWindow(change);
}

bool VideoFrame::OpenMedia(int title, int chapter)
{
    std::string drive;
    if (LastMediaType == kMediaDisc) {
        const int index = DVDDevice < CountDvdDrives() ? DVDDevice : 0;
        drive = GetDvdDriveLetter(index);
        // The reader's blocking open would pull an open tray in.
        if (!DriveMayHoldDisc(drive))
            return false;
    }
    const std::string mrl =
        BuildMediaMrl(LastMediaType, drive, ToStdString(LastMediaString), title, chapter);
    if (mrl.empty())
        return false;
    if (!m_pMediaController->Open(mrl.c_str(), LastMediaType != kMediaFile))
        return false;
    ReadTitles();
    BuildTitleMenus();
    return true;
}

bool VideoFrame::ReopenAndPlay()
{
    StopIfPlaying();
    if (!OpenMedia(m_nCurTitle, m_nCurChapter))
        return false;
    m_pMediaController->Play();
    return true;
}

void VideoFrame::SetCurrentTitle(int title, int chapter)
{
    m_nCurTitle = title;
    m_nCurChapter = chapter;
}

void VideoFrame::SetSeekStyle(int choice)
{
    m_pMediaController->SetSeekStyle(choice);
}

void VideoFrame::SetSubtitleStream(int channel)
{
    m_pMediaController->SetSubtitleStream(channel);
}

void VideoFrame::SetAudioStream(int channel)
{
    m_pMediaController->SetAudioStream(channel);
}

bool VideoFrame::StartAtTime(int ms)
{
    return m_pMediaController->StartAtTime(ms);
}

void VideoFrame::Play()
{
    m_pMediaController->Play();
}

int VideoFrame::Duration()
{
    int ms = 0;
    return m_pMediaController->GetDuration(&ms) ? ms : 0;
}

int VideoFrame::PlayingTitle()
{
    return m_pMediaController->isDvd ? m_pMediaController->CurrentTitle() : 0;
}

unsigned VideoFrame::OpenedMedium()
{
    return m_pMediaController->OpenCount();
}

void VideoFrame::PostEngineEvent(int type)
{
    m_pMediaController->PostEngineEvent(type);
}

void VideoFrame::StoreLastLocation()
{
    const MediaController *mc = m_pMediaController;
    BookmarkRecord &last = m_discBookmarks.m_lastLocation;
    last = BookmarkRecord{};
    last.Name = "LL";
    last.TitleNumber = m_nCurTitle;
    last.ChapterNumber = m_nCurChapter;
    last.StartTime = m_nLastPosition;
    last.SeekMode = mc->SeekMode ? 1 : 0;
    last.SPUChannel = mc->subtitleChannel;
    last.AudioChannel = mc->audioChannel;
    m_discBookmarks.m_audioOffset = -mc->audioOffset;
}

void VideoFrame::SaveBookmarks()
{
    StoreLastLocation();
    m_discBookmarks.Save();
}

void VideoFrame::SaveBookmarksNow()
{
    // Without an open medium the location kept is the better one.
    if (m_pMediaController->isOpen)
        StoreLastLocation();
    m_discBookmarks.SaveNow();
}

void VideoFrame::LoadPreferences()
{
    MainWindowSettings settings = settingsOf(*this);
    m_preferences.Load(settings, *m_pMediaController);
    takeSettings(settings, *this);
}

void VideoFrame::SavePreferences()
{
    if (m_pMediaController)
        m_preferences.Save(settingsOf(*this), *m_pMediaController);
}

void VideoFrame::ShowToolWindows(bool show)
{
    if (m_pLoopFrame && m_pMediaController && m_pMediaController->loopMode)
        m_pLoopFrame->Show(show);
    if (m_pControlFrame)
        m_pControlFrame->Show(show);
}
