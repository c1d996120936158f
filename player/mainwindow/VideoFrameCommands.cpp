// The main window's menu commands and menu enabling.
#include <sys/stat.h>

#include <algorithm>
#include <vector>

#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/dcscreen.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/utils.h>

#include "about/AboutDialog.h"
#include "about/HistoryDialog.h"
#include "about/ProductVersion.h"
#include "about/UpdateChecker.h"
#include "equaliser/EQWindow.h"
#include "panel/ControlFrame.h"
#include "media/MediaController.h"
#include "media/MediaMrl.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/PathLines.h"
#include "mainwindow/ReadErrorText.h"
#include "data/DataFolder.h"
#include "data/StringConvert.h"
#include "mainwindow/VideoFrame.h"
#include "opendvd/OpenDVDDialog.h"
#include "opendvd/VideoTsChoice.h"
#include "platform/DvdDrives.h"
#include "platform/ScreenMonitors.h"
#include "platform/WebBrowser.h"
#include "settings/SettingsDialog.h"

namespace {

// Marks a media command as running for as long as it runs, so that the idle
// passes the toolkit runs inside its dialogs open nothing.
class BusyScope {
public:
    explicit BusyScope(bool &flag) : m_flag(flag)
    {
        m_flag = true;
    }
    ~BusyScope()
    {
        m_flag = false;
    }
    BusyScope(const BusyScope &) = delete;
    BusyScope &operator=(const BusyScope &) = delete;

private:
    bool &m_flag;
};

// The index of a DVD drive by its device path, -1 when it is none.
int driveIndexOf(const std::string &device)
{
    const int count = CountDvdDrives();
    for (int i = 0; i < count; ++i)
        if (GetDvdDriveLetter(i) == device)
            return i;
    return -1;
}

} // namespace

void VideoFrame::SetPendingMedium(int type, const wxString &value)
{
    LastMediaType = type;
    LastMediaString = value;
    m_openRetry.reset(); // a new medium is tried at once
    m_bReadErrorTold = false;
}

std::string VideoFrame::PendingMediumPath() const
{
    if (LastMediaType == kMediaDisc) {
        const int index = DVDDevice < CountDvdDrives() ? DVDDevice : 0;
        return GetDvdDriveLetter(index);
    }
    return PathOfMediaString(LastMediaType, ToStdString(LastMediaString));
}

wxString VideoFrame::PathForBox(const wxString &path)
{
    // Half the monitor either way leaves room for the box's own margins.
    const wxRect window = GetScreenRect();
    const MonitorRect monitor =
        MonitorNearest(window.x + window.width / 2, window.y + window.height / 2);
    wxScreenDC dc;
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    wxArrayInt extents;
    dc.GetPartialTextExtents(path, extents);
    const int lineHeight = std::max(1, dc.GetCharHeight());
    return PathLines(path, std::vector<int>(extents.begin(), extents.end()), monitor.width / 2,
                     monitor.height / 2 / lineHeight);
}

void VideoFrame::TellReadError(int message, const std::string &text)
{
    // A drive without a readable disc waits for one, as its status says.
    if (m_bReadErrorTold || LastMediaType == kMediaDisc)
        return;
    m_bReadErrorTold = true;
    const std::string path = PendingMediumPath();
    // The file reader refuses a pipe, a socket or a device without a message.
    if (message == kReadErrorOpenFailed && LastMediaType == kMediaFile && IsSpecialFile(path))
        message = kReadErrorNotRegularFile;
    UpdateWindowUI();
    wxMessageBox(FromStdString(ReadErrorText(message, path, text)), "Lyrandel",
                 wxOK | wxICON_ERROR | wxCENTRE, this);
}

bool VideoFrame::FitsMrl(const wxString &mediaString, int mediaType)
{
    const std::size_t suffix = mediaType == kMediaFile ? 0 : kMaxMrlSuffixBytes;
    const std::string mrl = ToStdString(mediaString);
    if (mrl.size() + suffix <= kMaxMrlBytes)
        return true;
    // The user is told of the path, and of the bytes it may take beside the MRL's own.
    const std::string path = PathOfMediaString(mediaType, mrl);
    const std::size_t most = kMaxMrlBytes - suffix - (mrl.size() - path.size());
    wxMessageBox(wxString::Format("This path is too long to open (at most %d bytes):\n",
                                  static_cast<int>(most)) +
                     PathForBox(FromStdString(path)),
                 "Lyrandel", wxOK | wxCENTRE, this);
    return false;
}

void VideoFrame::OpenFromCommandLine(const wxString &path)
{
    BusyScope busy(m_bBusy);
    StopIfPlaying();
    // Saved now: the next disc's load would save what this one loaded with.
    SaveBookmarks();
    m_pMediaController->Close();

    const std::string narrow = ToStdString(path);
    struct stat info {};
    if (stat(narrow.c_str(), &info) == 0 && S_ISBLK(info.st_mode)) {
        const int drive = driveIndexOf(narrow);
        if (drive >= 0) {
            DVDDevice = drive;
            SetPendingMedium(kMediaDisc, LastMediaString);
            return;
        }
    }
    const PathMedium medium = MediumOfPath(narrow);
    const wxString value = FromStdString(medium.value);
    if (!FitsMrl(value, medium.type))
        return;
    if (medium.type == kMediaFolder)
        LastUsedVIDEO_TSPath = FromStdString(medium.value.substr(5)); // after "dvd:/"
    else
        LastUsedVOBPath = path;
    SetPendingMedium(medium.type, value);
}

void VideoFrame::OnOpenVob(wxCommandEvent &)
{
    BusyScope busy(m_bBusy);
    StopIfPlaying();
    // Saved now: the next disc's load would save what this one loaded with.
    SaveBookmarks();
    m_pMediaController->Close();
    const wxFileName last(LastUsedVOBPath);
    // File names are case-sensitive here: both spellings of the extension.
    wxFileDialog dialog(this, "Choose a VOB File", last.GetPath(wxPATH_GET_VOLUME),
                        last.GetFullName(), "VOB Files (*.VOB)|*.VOB;*.vob", wxFD_OPEN,
                        wxDefaultPosition, wxDefaultSize, "filedlg");
    if (dialog.ShowModal() != wxID_OK)
        return; // the medium open before opens again
    const wxString path = dialog.GetPath();
    if (!FitsMrl(path, kMediaFile))
        return;
    LastUsedVOBPath = path;
    SetPendingMedium(kMediaFile, path);
}

void VideoFrame::OnOpenDvd(wxCommandEvent &)
{
    BusyScope busy(m_bBusy);
    StopIfPlaying();
    // Saved now: the next disc's load would save what this one loaded with.
    SaveBookmarks();
    m_pMediaController->Close();

    OpenDVDDialog dialog(this);
    if (DVDDevice >= CountDvdDrives())
        DVDDevice = 0;
    dialog.useDevice = LastMediaType != kMediaFolder;
    dialog.driveIndex = DVDDevice;
    dialog.folderPath = LastUsedVIDEO_TSPath;
    if (dialog.ShowModal() != wxID_OK)
        return;

    const auto tell = [this](const wxString &text) {
        wxMessageBox(text, "Lyrandel", wxOK | wxCENTRE, this);
    };
    if (dialog.useDevice) {
        if (dialog.driveIndex < 0) {
            if (FindFirstDvdDrive() == -1)
                tell("This computer doesn't seem to have any physical DVD device.");
            return;
        }
        const bool changed = dialog.driveIndex != DVDDevice;
        DVDDevice = dialog.driveIndex;
        SetPendingMedium(kMediaDisc, LastMediaString);
        if (changed)
            m_pMediaController->CloseAndEject(false); // the next open rebuilds the player
        return;
    }
    wxString folder = dialog.folderPath;
    if (folder.empty()) {
        tell("You must select a VIDEO_TS folder.");
        return;
    }
    if (!EndsWithVideoTsFolder(ToStdString(folder))) {
        tell(folder + " is a not valid VIDEO_TS path.");
        return;
    }
    while (folder.length() > 1 && folder.EndsWith("/"))
        folder.RemoveLast();
    const wxString value = "dvd:/" + folder;
    if (!FitsMrl(value, kMediaFolder))
        return;
    LastUsedVIDEO_TSPath = folder;
    SetPendingMedium(kMediaFolder, value);
}

void VideoFrame::OnEject(wxCommandEvent &)
{
    if (LastMediaType != kMediaDisc)
        return;
    const int answer = wxMessageBox("\nEject the current DVD?", "Lyrandel",
                                    wxYES_NO | wxNO_DEFAULT | wxICON_QUESTION, this);
    if (answer == wxNO)
        return;
    SaveBookmarks();
    m_pMediaController->CloseAndEject(true);
}

void VideoFrame::OnNavigation(wxCommandEvent &event)
{
    static const int kEvents[] = {103, 105, 104, 109, 106, 107, 108};
    const int index = event.GetId() - ID_NavResume;
    if (index < 0 || index >= 7)
        return;
    m_pMediaController->PostEngineEvent(kEvents[index]);
    // In a DVD menu until an idle pass reads the stream information again.
    m_nCurTitle = m_nCurChapter = -1;
}

void VideoFrame::OnDeinterlace(wxCommandEvent &event)
{
    m_pMediaController->SetDeinterlace(event.GetId() - ID_DeinterlaceOff);
}

void VideoFrame::OnExit(wxCommandEvent &)
{
    Close(true);
}

void VideoFrame::OnFullScreen(wxCommandEvent &)
{
    ToggleFullScreen();
}

void VideoFrame::OnPreferences(wxCommandEvent &)
{
    SettingsDialog dialog(this);
    dialog.m_slowDownType = m_pMediaController->iPvocType;
    dialog.m_quality = m_pMediaController->iQualityFactor;
    dialog.m_openFullScreen = OpenInFullScreenMode;
    dialog.m_useLastWindowPos = UseLastWindowPos;
    dialog.m_startPlayingFrom = StartPlayingDiscsFrom;
    dialog.m_rewindSeconds = RewindOnPause / 1000;

    m_bDialogOpen = true;
    RestoreMouseCursor();
    const int answer = dialog.ShowModal();
    m_bDialogOpen = false;
    if (answer != wxID_OK)
        return;

    m_pMediaController->SetPvocType(dialog.m_slowDownType);
    m_pMediaController->SetQualityFactor(dialog.m_quality);
    OpenInFullScreenMode = dialog.m_openFullScreen;
    UseLastWindowPos = dialog.m_useLastWindowPos;
    StartPlayingDiscsFrom = dialog.m_startPlayingFrom;
    // Seconds the choice lacks were left as read from the file: keep its milliseconds.
    if (dialog.m_rewindSeconds >= 0 && dialog.m_rewindSeconds <= 10)
        RewindOnPause = dialog.m_rewindSeconds * 1000;
    // What the user confirmed is kept even when the program never gets to
    // its close (killed, a crash, the power gone).
    SavePreferences();
}

void VideoFrame::OnHelp(wxCommandEvent &)
{
    OpenHelpPage();
}

void VideoFrame::OnWebSite(wxCommandEvent &)
{
    OpenWebPage(LYR_HOME_PAGE_URL);
}

void VideoFrame::OnVersionHistory(wxCommandEvent &)
{
    g_versionHistoryFile = "History.rtf";
    const std::string name = ToStdString(g_versionHistoryFile);
    HistoryDialog dialog(this, name, ExeRelativePath(name));
    dialog.ShowModal();
}

void VideoFrame::OnCheckForUpdates(wxCommandEvent &)
{
    UpdateChecker checker;
    checker.Check(this, LYR_UPDATE_HOST, "/download/versioninfo/lyran_win.txt", kProductVersion);
}

void VideoFrame::OnAbout(wxCommandEvent &)
{
    m_bDialogOpen = true;
    RestoreMouseCursor();
    {
        AboutDialog dialog(this);
        dialog.ShowModal();
    }
    m_bDialogOpen = false;
}

void VideoFrame::OnEqualizer(wxCommandEvent &)
{
    if (!m_bEQWindowOpen) {
        m_pEQWindow = new EQWindow(this, m_pMediaController, EQWindowPos.x, EQWindowPos.y);
        m_pEQWindow->Show();
    } else if (m_pEQWindow) {
        m_pEQWindow->Show();
        m_pEQWindow->Raise();
    }
    RestoreMouseCursor();
    // The release of the shortcut's key goes to the new window.
    ForgetHeldKey();
}

void VideoFrame::OnPlay(wxCommandEvent &event)
{
    if (m_pControlFrame)
        m_pControlFrame->OnPlay(event);
}

void VideoFrame::OnStop(wxCommandEvent &event)
{
    if (m_pControlFrame)
        m_pControlFrame->OnStop(event);
}

void VideoFrame::OnUpdateUI(wxUpdateUIEvent &event)
{
    m_pMenuBar->Enable(ID_NavigationMenu, LastMediaType != kMediaFile);
    m_pMenuBar->Enable(ID_Eject, LastMediaType == kMediaDisc);

    MediaController *mc = m_pMediaController;
    // A medium that could not be read is as good as none while it does not play.
    const bool unreadable = m_bReadErrorTold && !mc->IsPlaying();
    if (!mc->isOpen || !mc->HasInstance() || unreadable) {
        m_pMenuBar->Enable(ID_Play, false);
        m_pMenuBar->Enable(ID_Stop, false);
        return;
    }
    // One rule with the keyboard map: a disc is in its menu while its title
    // or its chapter is unknown; a VOB file never is.
    const bool inMenu = InDvdMenu();
    const bool titleKnown = !inMenu;
    switch (event.GetId()) {
    case ID_NavResume:
        event.SetText(inMenu ? "Resume" : "Root");
        break;
    case ID_NavSubtitle:
        event.Enable(mc->GetSubtitleLanguageName(0) != nullptr);
        break;
    case ID_NavAudio:
        event.Enable(mc->GetAudioLanguageName(1) != nullptr);
        break;
    case ID_NavAngle:
        event.Enable(mc->AngleCount() != 0);
        break;
    case ID_AddBookmark:
        event.Enable(titleKnown);
        break;
    case ID_BookmarksMenu:
        event.Enable(!m_discBookmarks.m_bookmarks.empty());
        break;
    case ID_Play: {
        event.Enable(titleKnown);
        const int status = mc->GetStatus();
        if (status == kStatusPlaying)
            event.SetText("Pause");
        else if (status == kStatusStopped)
            event.SetText("Play");
        break;
    }
    case ID_Stop:
        event.Enable(titleKnown);
        break;
    default:
        break;
    }
}
