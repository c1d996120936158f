// The main window's disc menus: titles, chapters, audio tracks, subtitles and
// angles of the open disc, and the bookmark commands. GUI thread only.
#include <wx/menu.h>

#include "bookmarks/AddBookmarkDialog.h"
#include "bookmarks/EdBmDialog.h"
#include "data/StringConvert.h"
#include "mainwindow/MenuIds.h"
#include "loops/LoopFrame.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "media/StartPosition.h"
#include "panel/ControlFrame.h"

namespace {

// Removes every item of a menu, submenus included, by destroying the item at position 0 until the
// count reaches zero; an empty menu is left as it is.
void emptyMenu(wxMenu *menu)
{
    // Each pass destroys the first item, so the next one moves to position 0; stepping an index
    // forward instead would skip every second item.
    while (menu->GetMenuItemCount() > 0)
        menu->Destroy(menu->FindItemByPosition(0));
}

// Fills a track submenu with check items from firstId on, the current
// channel's item checked.
void fillTrackMenu(wxMenu *menu, int firstId, const std::vector<TrackItem> &items, int channel)
{
    emptyMenu(menu);
    // Ids follow the items' order: with firstId 500 and three items the ids are 500, 501 and 502,
    // so a handler gets the index back as id minus firstId.
    for (std::size_t i = 0; i < items.size(); ++i)
        menu->AppendCheckItem(firstId + static_cast<int>(i), wxString(items[i].label), "");
    // A negative result means no item matches the channel, and then the submenu shows no check at
    // all.
    const int checked = CheckedTrackItem(items, channel);
    if (checked >= 0)
        menu->Check(firstId + checked, true);
}

// Checks the chosen item of a submenu, unchecking the others.
void checkOnly(wxMenu *menu, int id)
{
    for (wxMenuItem *item : menu->GetMenuItems())
        if (item->IsCheckable())
            item->Check(item->GetId() == id);
}

} // namespace

// Replaces the cached title list from the controller's title MRLs; HasTitleChapter and
// BuildTitleMenus see only what the last call read.
void VideoFrame::ReadTitles()
{
    m_titleList = ParseTitleList(m_pMediaController->ReadTitleMrls());
}

// Answers from the list cached by ReadTitles, without asking the controller.
bool VideoFrame::HasTitleChapter(int title, int chapter)
{
    return TitleListHas(m_titleList, title, chapter);
}

// Rebuilds the title and chapter submenus from the cached list and the controller's current title
// and chapter, and tells the panel whether next and previous can be used.
void VideoFrame::BuildTitleMenus()
{
    MediaController *mc = m_pMediaController;
    m_nCurTitle = mc->CurrentTitle();
    m_nCurChapter = mc->CurrentChapter();

    emptyMenu(m_pTitleMenu);
    emptyMenu(m_pChapterMenu);
    // At most kMaxTitleItems ids are used from ID_TitleFirst on; further titles get no menu item.
    const int titles = std::min(static_cast<int>(m_titleList.size()), kMaxTitleItems);
    for (int t = 0; t < titles; ++t) {
        m_pTitleMenu->AppendCheckItem(ID_TitleFirst + t, wxString::Format("%d", t + 1), "");
        m_pTitleMenu->Check(ID_TitleFirst + t, t == m_nCurTitle);
        // Only the current title's chapters are listed; with current title -1 no title matches and
        // the chapter submenu stays empty.
        if (t != m_nCurTitle)
            continue;
        const int chapters = std::min(static_cast<int>(m_titleList[t].size()), kMaxChapterItems);
        for (int c = 0; c < chapters; ++c) {
            m_pChapterMenu->AppendCheckItem(ID_ChapterFirst + c, wxString::Format("%d", c + 1), "");
            m_pChapterMenu->Check(ID_ChapterFirst + c, c == m_nCurChapter);
        }
    }
    // A title or chapter of -1 counts as unknown, and its submenu is disabled.
    m_pMenuBar->Enable(ID_TitleMenu, m_nCurTitle != -1);
    m_pMenuBar->Enable(ID_ChapterMenu, m_nCurChapter != -1);

    if (m_pControlFrame) {
        const bool known = m_nCurTitle != -1 && m_nCurChapter != -1;
        m_pControlFrame->m_bNextAvailable = known;
        // Previous is offered only past the first chapter, since chapter 0 has none before it.
        m_pControlFrame->m_bPrevAvailable = known && m_nCurChapter != 0;
    }
}

void VideoFrame::BuildAudioMenu()
{
    // One name per channel index, so names[c] belongs to channel c.
    std::vector<const wchar_t *> names(kAudioChannelCount);
    for (int c = 0; c < kAudioChannelCount; ++c)
        names[c] = m_pMediaController->GetAudioLanguageName(c);
    m_audioItems = BuildTrackItems(names, false, kMaxAudioItems);
    fillTrackMenu(m_pAudioTracksMenu, ID_AudioTrackFirst, m_audioItems,
                  m_pMediaController->audioChannel);
    // With no items the whole submenu is disabled.
    m_pMenuBar->Enable(ID_AudioTracksMenu, !m_audioItems.empty());
}

void VideoFrame::BuildSubtitleMenu()
{
    std::vector<const wchar_t *> names(kSubtitleChannelCount);
    for (int c = 0; c < kSubtitleChannelCount; ++c)
        names[c] = m_pMediaController->GetSubtitleLanguageName(c);
    m_subtitleItems = BuildTrackItems(names, true, kMaxSubtitleItems);
    fillTrackMenu(m_pSubtitlesMenu, ID_SubtitleFirst, m_subtitleItems,
                  m_pMediaController->subtitleChannel);
    m_pMenuBar->Enable(ID_SubtitlesMenu, !m_subtitleItems.empty());
}

void VideoFrame::BuildAngleMenu()
{
    emptyMenu(m_pAngleMenu);
    // Angles count from 1: with three angles the items read 1, 2 and 3, with ids from ID_AngleMenu
    // + 1 on.
    const int angles = std::min(static_cast<int>(m_pMediaController->AngleCount()), kMaxAngleItems);
    for (int i = 1; i <= angles; ++i)
        m_pAngleMenu->AppendCheckItem(ID_AngleMenu + i, wxString::Format("%d", i), "");
    m_pMenuBar->Enable(ID_AngleMenu, angles != 0);
}

// Shows at most kMaxBookmarkItems bookmarks in stored order, so item i is bookmark i and
// OnBookmarkItem finds the record as id minus ID_BookmarkFirst.
void VideoFrame::RebuildBookmarkMenu()
{
    emptyMenu(m_pBookmarksMenu);
    const std::vector<BookmarkRecord> &marks = m_discBookmarks.m_bookmarks;
    const int count = std::min(static_cast<int>(marks.size()), kMaxBookmarkItems);
    for (int i = 0; i < count; ++i)
        m_pBookmarksMenu->Append(ID_BookmarkFirst + i,
                                 FromStdString(MenuLabelOfName(ToStdString(marks[i].Name))), "");
}

// The loop window is optional; without it nothing happens.
void VideoFrame::RefreshLoopWindow()
{
    if (m_pLoopFrame)
        m_pLoopFrame->RefreshFromEngine(false);
}

void VideoFrame::OnTitleItem(wxCommandEvent &event)
{
    const int title = event.GetId() - ID_TitleFirst;
    // A newly chosen title starts at its first chapter; choosing the current title again keeps the
    // chapter.
    if (title != m_nCurTitle)
        m_nCurChapter = 0;
    m_nCurTitle = title;
    // The loop window is refreshed only when ReopenAndPlay reports success.
    if (ReopenAndPlay())
        RefreshLoopWindow();
}

void VideoFrame::OnChapterItem(wxCommandEvent &event)
{
    m_nCurChapter = event.GetId() - ID_ChapterFirst;
    ReopenAndPlay();
}

void VideoFrame::OnAudioTrack(wxCommandEvent &event)
{
    // An id below the first one wraps to a huge size_t, so the single size check also rejects it.
    const std::size_t index = static_cast<std::size_t>(event.GetId() - ID_AudioTrackFirst);
    if (index >= m_audioItems.size())
        return;
    // Check items are independent of each other, so the others are unchecked here to keep exactly
    // one checked.
    checkOnly(m_pAudioTracksMenu, event.GetId());
    m_pMediaController->SetAudioStream(m_audioItems[index].channel());
}

void VideoFrame::OnSubtitleItem(wxCommandEvent &event)
{
    const std::size_t index = static_cast<std::size_t>(event.GetId() - ID_SubtitleFirst);
    if (index >= m_subtitleItems.size())
        return;
    checkOnly(m_pSubtitlesMenu, event.GetId());
    m_pMediaController->SetSubtitleStream(m_subtitleItems[index].channel());
}

void VideoFrame::OnAngleItem(wxCommandEvent &event)
{
    checkOnly(m_pAngleMenu, event.GetId());
    m_pMediaController->SelectAngle(event.GetId() - ID_AngleFirst);
}

void VideoFrame::OnAddBookmark(wxCommandEvent &)
{
    MediaController *mc = m_pMediaController;
    AddBookmarkDialog dialog(this);
    // When stopped the panel's resume position is stored, otherwise the controller's position; 0
    // when neither can be had.
    int time = 0;
    if (mc->GetStatus() == kStatusStopped)
        time = m_pControlFrame ? m_pControlFrame->m_nResumePosition : 0;
    else if (!mc->GetPosition(&time))
        time = 0;

    BookmarkRecord record;
    record.Name =
        wxString::Format("Bookmark %d", static_cast<int>(m_discBookmarks.m_bookmarks.size()) + 1);
    record.TitleNumber = m_nCurTitle;
    record.ChapterNumber = m_nCurChapter;
    record.StartTime = time;
    record.SeekMode = mc->SeekMode ? 1 : 0;
    record.SPUChannel = mc->subtitleChannel;
    record.AudioChannel = mc->audioChannel;
    dialog.SetFields(record);

    // While set, AutoHideStep hides nothing; the cursor is brought back so the dialog can be used.
    m_bDialogOpen = true;
    RestoreMouseCursor();
    if (dialog.ShowModal() == wxID_OK) {
        record.Name = dialog.GetName();
        m_discBookmarks.m_bookmarks.push_back(record);
        // Saving and the menu rebuild happen only on OK; cancelling leaves the list, the file and
        // the menu untouched.
        SaveBookmarksNow();
        RebuildBookmarkMenu();
    }
    m_bDialogOpen = false;
}

void VideoFrame::OnBookmarkItem(wxCommandEvent &event)
{
    const int index = event.GetId() - ID_BookmarkFirst;
    // Ids outside the stored list are ignored.
    if (index < 0 || index >= static_cast<int>(m_discBookmarks.m_bookmarks.size()))
        return;
    StopIfPlaying();
    // Playback is stopped and the media closed before the bookmark's place is opened.
    m_pMediaController->Close();
    m_discBookmarks.m_lastSelected = index;
    const BookmarkRecord mark = m_discBookmarks.m_bookmarks[index];
    StartAtStoredPlace(*this, mark);
    RefreshLoopWindow();
}

void VideoFrame::OnEditBookmarks(wxCommandEvent &)
{
    EdBmDialog dialog(this, m_discBookmarks.m_bookmarks);
    m_bDialogOpen = true;
    RestoreMouseCursor();
    if (dialog.ShowModal() == wxID_OK) {
        // The dialog's edited list replaces the stored one whole; on cancel the old list stays.
        m_discBookmarks.Clear();
        for (const BookmarkRecord &record : dialog.m_bookmarks)
            m_discBookmarks.m_bookmarks.push_back(record);
        SaveBookmarksNow();
        RebuildBookmarkMenu();
    }
    // Keys released while the modal dialog had the focus never reached the map, so held keys are
    // forgotten whether or not the edit was accepted.
    ForgetHeldKey();
    m_bDialogOpen = false;
}
