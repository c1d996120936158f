/*
 * Implements the loop window's behaviour. Spin buttons, sliders and the start and end point
 * buttons each build a new LoopSpan through the range rules and pass it to TakeEditedSpan, which
 * marks the edit as pending and unsaved until Apply plays from the loop start. Saved loops live in
 * loops, the disc's file, and in loopLists, the loops of the current place; each save merges the
 * lists into loops before writing, and SplitLoops picks the loops of the playing title and
 * chapter. A 100 ms timer and update-UI events follow the engine's title, chapter and length, and
 * the controls are enabled only while a VOB file or a title is playing.
 */
#include "loops/LoopFrame.h"

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/utils.h>

#include "loops/AddLoopDialog.h"
#include "loops/EditLoopsDialog.h"
#include "loops/MyLoopSpinCtrl.h"
#include "loops/MyNumericLoopTextCtrl.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/ToolWindows.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "media/MediaMrl.h"
#include "platform/SteadyClock.h"

namespace {

constexpr int kTimerMs = 100;
constexpr int kStartMinLoopLength = 10; // until open media was seen
constexpr int kOpenMinLoopLength = 2;

// Spin ids run from 100 to 105 with the three start spins first, so any id below 103 is a start
// spin; for example, 104 (end minutes) gives false.
bool isStartSpin(int id)
{
    return id < ID_LoopStartHourSpin + 3;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(LoopFrame, wxFrame)
    EVT_SPIN_UP(100, LoopFrame::OnSpinUp)
    EVT_SPIN_UP(101, LoopFrame::OnSpinUp)
    EVT_SPIN_UP(102, LoopFrame::OnSpinUp)
    EVT_SPIN_UP(103, LoopFrame::OnSpinUp)
    EVT_SPIN_UP(104, LoopFrame::OnSpinUp)
    EVT_SPIN_UP(105, LoopFrame::OnSpinUp)
    EVT_SPIN_DOWN(100, LoopFrame::OnSpinDown)
    EVT_SPIN_DOWN(101, LoopFrame::OnSpinDown)
    EVT_SPIN_DOWN(102, LoopFrame::OnSpinDown)
    EVT_SPIN_DOWN(103, LoopFrame::OnSpinDown)
    EVT_SPIN_DOWN(104, LoopFrame::OnSpinDown)
    EVT_SPIN_DOWN(105, LoopFrame::OnSpinDown)
    EVT_COMMAND_SCROLL(ID_LoopStartSlider, LoopFrame::OnSliderScroll)
    EVT_COMMAND_SCROLL(ID_LoopEndSlider, LoopFrame::OnSliderScroll)
    EVT_BUTTON(ID_LoopStartPoint, LoopFrame::OnStartPoint)
    EVT_BUTTON(ID_LoopEndPoint, LoopFrame::OnEndPoint)
    EVT_BUTTON(ID_LoopApply, LoopFrame::OnApply)
    EVT_BUTTON(ID_LoopSave, LoopFrame::OnSave)
    EVT_BUTTON(ID_LoopSaveAs, LoopFrame::OnSaveAs)
    EVT_BUTTON(ID_LoopEdit, LoopFrame::OnEditLoops)
    EVT_CHOICE(ID_LoopChoice, LoopFrame::OnLoopChoice)
    EVT_ENTER_WINDOW(LoopFrame::OnMouseEnterLeave)
    EVT_LEAVE_WINDOW(LoopFrame::OnMouseEnterLeave)
    EVT_UPDATE_UI(ID_LoopStartHourSpin, LoopFrame::OnUpdateUI)
    EVT_TIMER(ID_LoopTimer, LoopFrame::OnTimer)
    EVT_IDLE(LoopFrame::OnIdle)
    EVT_MOTION(LoopFrame::OnMotion)
    EVT_KEY_DOWN(LoopFrame::OnKeyDown)
    EVT_KEY_UP(LoopFrame::OnKeyUp)
    EVT_CLOSE(LoopFrame::OnClose)
    EVT_WINDOW_DESTROY(LoopFrame::OnConsumedDestroy)
    EVT_SIZE(LoopFrame::OnConsumed)
    EVT_MOVE(LoopFrame::OnConsumedMove)
    EVT_LEFT_DOWN(LoopFrame::OnConsumedMouse)
    EVT_PAINT(LoopFrame::OnPaint)
wxEND_EVENT_TABLE()
    // clang-format on

    LoopFrame::LoopFrame(VideoFrame *mainWindow, const wxSize &size,
                         MediaController *mediaController)
    : wxFrame(mainWindow, wxID_ANY, "Loop control", wxPoint(200, 100), size,
              wxCLIP_CHILDREN | wxCAPTION | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT, "frame"),
      refocus(true), mainWindow(mainWindow), m_pMediaController(mediaController),
      loopChoice(nullptr), applyButton(nullptr), timer(this, ID_LoopTimer), loopStart(0),
      loopEnd(36000), duration(36000), title(-1), chapter(-1), selectedLoop(-1), editPending(false),
      rangeSaved(true), minLoopLength(kStartMinLoopLength), mouseOverChoice(false), timeFields{},
      focusSink(nullptr), wasUnusable(true), placeKnown(false), m_pStartSlider(nullptr),
      m_pEndSlider(nullptr), m_pSaveButton(nullptr), m_pSaveAsButton(nullptr),
      m_pEditButton(nullptr)
{
    SetAcceleratorTable(ToolWindowAccelerators());
    timer.Start(kTimerMs);
    if (mainWindow && mainWindow->GetIcons().IsOk())
        SetIcons(mainWindow->GetIcons());
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    SetMinSize(wxSize(200, 100));

    // CreateControls must run first: SetLoopRange and the slider calls below use the sliders and
    // time fields it makes.
    CreateControls(size.y);
    // A placeholder range of 0 to 36000 s (ten hours) stays until the engine gives a real length.
    SetLoopRange(0, 36000);
    title = chapter = -1;
    duration = 36000;
    m_pStartSlider->SetValue(0);
    m_pEndSlider->SetValue(1000);
    // The controls start disabled; UpdateFromEngineState enables them once media is open and
    // usable.
    EnableControls(false);
}

LoopFrame::~LoopFrame()
{
    // The timer is stopped first so that no tick arrives during teardown. The current place's
    // lists are then merged back into loops, so that the CLoops destructor writes them.
    timer.Stop();
    MergeLoops();
    for (MyLoopSpinCtrl *&field : timeFields) {
        delete field;
        field = nullptr;
    }
    // `loops` writes the disc's loop file once more as it goes; the main
    // window saved it before and no longer tells failures by then.
}

bool LoopFrame::Show(bool show)
{
    return wxFrame::Show(show);
}

void LoopFrame::SetFocus()
{
    // While focusSink is still null, the frame takes the focus itself.
    if (focusSink)
        focusSink->SetFocus();
    else
        wxFrame::SetFocus();
}

LoopRange LoopFrame::GetLoopRange() const
{
    LoopRange range;
    range.loopStart = loopStart;
    range.loopEnd = loopEnd;
    range.duration = duration;
    range.title = title;
    range.chapter = chapter;
    range.minLoopLength = minLoopLength;
    range.editPending = editPending;
    return range;
}

int LoopFrame::GetLoopStart() const
{
    // It is derived from the same snapshot the panel reads, so it follows the panel's rules for a
    // pending edit.
    return LoopStartSeconds(GetLoopRange());
}

void LoopFrame::ShowLoopWindow(bool show)
{
    Show(show);
}

bool LoopFrame::IsMediaOpen() const
{
    // All three must hold: a controller, its open flag and a live instance. The engine queries
    // below are made only after this check.
    return m_pMediaController && m_pMediaController->isOpen && m_pMediaController->HasInstance();
}

bool LoopFrame::IsVobFile() const
{
    // Such media count as usable without a title and chapter from the engine; see FollowEngine.
    return mainWindow && mainWindow->LastMediaType == kMediaFile;
}

bool LoopFrame::SeekInChapter() const
{
    // With SeekMode set, the loop is measured within the current chapter and chapter is kept;
    // otherwise chapter is -1 and the whole title counts.
    return m_pMediaController && m_pMediaController->SeekMode;
}

LoopLimits LoopFrame::Limits() const
{
    return LoopLimits{duration, minLoopLength};
}

// When refocus is set, focusSink must already exist, since it is used without a check.
void LoopFrame::TakeFocus()
{
    if (refocus)
        focusSink->SetFocus();
}

// LoopClockOf splits the seconds into hours, minutes and seconds. Fields 0 to 2 are the start and
// 3 to 5 the end. ChangeValue sends no text event, so nothing reacts to this display update.
void LoopFrame::SetTimeFields(bool isStart, int seconds)
{
    const LoopClock clock = LoopClockOf(seconds);
    const int values[3] = {clock.hours, clock.minutes, clock.seconds};
    for (int i = 0; i < 3; ++i)
        timeFields[(isStart ? 0 : 3) + i]->textField->ChangeValue(
            wxString::Format("%d", values[i]));
}

// LoopSliderValue maps the seconds to a slider position against duration; a negative result leaves
// the slider where it is.
void LoopFrame::PlaceSlider(bool isStart, int seconds)
{
    const int value = LoopSliderValue(seconds, duration);
    if (value >= 0)
        (isStart ? m_pStartSlider : m_pEndSlider)->SetValue(value);
}

// Sets both points as given, with no clamping and no change to the edit state; callers clamp first
// and set editPending themselves.
void LoopFrame::SetLoopRange(int start, int end)
{
    loopStart = start;
    loopEnd = end;
    PlaceSlider(true, start);
    PlaceSlider(false, end);
    SetTimeFields(true, start);
    SetTimeFields(false, end);
}

// ShowSelectedLoop comes last because it reads editPending: with an edit pending, the list shows
// no loop.
void LoopFrame::TakeEditedSpan(const LoopSpan &span)
{
    SetLoopRange(span.start, span.end);
    TakeFocus();
    editPending = true;
    rangeSaved = false;
    ShowSelectedLoop();
}

void LoopFrame::OnSpinUp(wxSpinEvent &event)
{
    const int id = event.GetId();
    // isStartSpin picks the point, LoopSpinStep gives the step that the id stands for, and the
    // rules keep the result within Limits().
    TakeEditedSpan(SpinLoopSpan(LoopSpan{loopStart, loopEnd}, isStartSpin(id), true,
                                LoopSpinStep(id), Limits()));
    // The button only counts steps: vetoed, it stays mid-range and never wraps.
    event.Veto();
}

void LoopFrame::OnSpinDown(wxSpinEvent &event)
{
    const int id = event.GetId();
    TakeEditedSpan(SpinLoopSpan(LoopSpan{loopStart, loopEnd}, isStartSpin(id), false,
                                LoopSpinStep(id), Limits()));
    event.Veto();
}

void LoopFrame::OnSliderScroll(wxScrollEvent &event)
{
    // Thumb release and the closing change event are skipped; every other scroll event moves the
    // point to the event's position.
    const wxEventType kind = event.GetEventType();
    if (kind == wxEVT_SCROLL_THUMBRELEASE || kind == wxEVT_SCROLL_CHANGED)
        return;
    const bool isStart = event.GetId() == ID_LoopStartSlider;
    TakeEditedSpan(
        SlideLoopSpan(LoopSpan{loopStart, loopEnd}, isStart, event.GetPosition(), Limits()));
}

void LoopFrame::OnStartPoint(wxCommandEvent &)
{
    int ms = 0;
    // This needs playing media and a position from the engine. ms is the play position in
    // milliseconds, which StartPointSpan fits within Limits().
    if (IsMediaOpen() && m_pMediaController->IsPlaying() && m_pMediaController->GetPosition(&ms)) {
        TakeEditedSpan(StartPointSpan(LoopSpan{loopStart, loopEnd}, ms, Limits()));
        return;
    }
    // No position: the range stays, but counts as edited.
    TakeEditedSpan(LoopSpan{loopStart, loopEnd});
}

void LoopFrame::OnEndPoint(wxCommandEvent &)
{
    int ms = 0;
    if (IsMediaOpen() && m_pMediaController->IsPlaying() && m_pMediaController->GetPosition(&ms)) {
        TakeEditedSpan(EndPointSpan(LoopSpan{loopStart, loopEnd}, ms, Limits()));
        return;
    }
    TakeEditedSpan(LoopSpan{loopStart, loopEnd});
}

// editPending is cleared even without a controller. loopStart is in seconds and the controller
// takes milliseconds, so 95 s becomes 95000.
void LoopFrame::ApplyRange()
{
    editPending = false;
    if (!m_pMediaController)
        return;
    m_pMediaController->loopStart = loopStart * 1000;
    m_pMediaController->PlayFromTime(loopStart * 1000, true);
}

void LoopFrame::OnApply(wxCommandEvent &)
{
    // With an edit waiting, the button applies it. Otherwise the button reads Reset and re-reads
    // the whole title from the engine, keeping the list selection.
    if (editPending) {
        ApplyRange();
        ShowSelectedLoop();
    } else {
        RefreshFromEngine(true);
    }
    TakeFocus();
}

void LoopFrame::BeginDialog()
{
    if (!mainWindow)
        return;
    // m_bDialogOpen tells the main window that a modal run is on. EndDialog clears it, so each
    // BeginDialog needs its EndDialog on every path.
    mainWindow->m_bDialogOpen = true;
    if (mainWindow->m_bCursorHidden)
        mainWindow->RestoreMouseCursor();
}

void LoopFrame::EndDialog()
{
    if (mainWindow)
        mainWindow->m_bDialogOpen = false;
}

void LoopFrame::OnSave(wxCommandEvent &event)
{
    // With nothing unsaved, Save does nothing, even if an edit is pending.
    if (rangeSaved)
        return;
    // With no loop chosen, Save behaves as Save as..., which asks for a name.
    if (selectedLoop == -1) {
        OnSaveAs(event);
    } else {
        // Overwrites the chosen loop in place with the current points and duration. The chapter is
        // stored only when seeking by chapter.
        LoopRecord &record = loopLists.current[static_cast<size_t>(selectedLoop)];
        record.StartTime = loopStart;
        record.EndTime = loopEnd;
        record.TotalTime = duration;
        record.Title = title;
        record.Chapter = SeekInChapter() ? chapter : -1;
        loopLists.modified = true;
        SaveLoops(); // what the user saves is on disk at once
    }
    // Also after "Save as..." was cancelled.
    if (editPending)
        OnApply(event);
    // rangeSaved is set even when Save as... was cancelled, so Save stays off until the next edit.
    rangeSaved = true;
    ShowSelectedLoop();
    TakeFocus();
}

void LoopFrame::OnSaveAs(wxCommandEvent &)
{
    BeginDialog();
    // n is the number the new loop would get, for example 3 when two loops are listed; it goes
    // into the proposed name.
    const int n = static_cast<int>(loopLists.current.size()) + 1;
    AddLoopDialog dialog(this);
    dialog.nameCtrl->ChangeValue(DefaultLoopName(n, IsVobFile(), SeekInChapter(), title, chapter));
    dialog.nameCtrl->SelectAll();
    if (dialog.ShowModal() == wxID_OK) {
        // The name is taken as typed. The chapter is stored only when seeking by chapter, else -1.
        loopLists.current.emplace_back(dialog.nameCtrl->GetValue(), title,
                                       SeekInChapter() ? chapter : -1, loopStart, loopEnd,
                                       duration);
        loopLists.modified = true;
        SaveLoops(); // what the user saves is on disk at once
        // The new loop is last in current, so it becomes the selection, which is passed on with
        // keepSelection set.
        selectedLoop = static_cast<int>(loopLists.current.size()) - 1;
        FillLoopChoice(true);
        if (editPending) {
            ApplyRange();
            TakeFocus();
        }
        rangeSaved = true;
        ShowSelectedLoop();
        TakeFocus();
    }
    EndDialog();
}

void LoopFrame::OnEditLoops(wxCommandEvent &)
{
    BeginDialog();
    // The editor works on a copy, and Cancel drops it. On OK, the copy replaces current, and
    // SaveLoops folds it into loops before SplitLoops rebuilds current for the playing title and
    // chapter.
    EditLoopsDialog dialog(this, loopLists.current);
    if (dialog.ShowModal() == wxID_OK) {
        loopLists.current = dialog.records;
        loopLists.modified = true;
        SaveLoops(); // what the user saves is on disk at once
        SplitLoops();
        FillLoopChoice(true);
    }
    TakeFocus();
    EndDialog();
}

void LoopFrame::OnLoopChoice(wxCommandEvent &event)
{
    // Choosing from the drop-down ends the pointer's stay over it, so the auto-hide no longer
    // waits.
    mouseOverChoice = false;
    const int index = event.GetSelection();
    // This guards against the placeholder item: with no loops, index 0 is not below a size of 0.
    if (index < 0 || index >= static_cast<int>(loopLists.current.size()))
        return;
    selectedLoop = index;
    const LoopRecord record = loopLists.current[static_cast<size_t>(index)];
    // The stored duration first, so that the sliders and the clamp measure
    // against the loop's own title.
    title = record.Title;
    chapter = record.Chapter;
    duration = record.TotalTime;
    const LoopSpan span = ClampLoopSpan(LoopSpan{record.StartTime, record.EndTime}, Limits());
    SetLoopRange(span.start, span.end);
    // A chosen loop takes effect at once: it plays from its start and counts as saved.
    ApplyRange();
    editPending = false;
    rangeSaved = true;
    ShowSelectedLoop();
    TakeFocus();
}

void LoopFrame::MergeLoops()
{
    loopLists.Merge(loops.records);
}

void LoopFrame::SplitLoops()
{
    // Where ListsLoopsAt says this place lists no loops, the lists are folded back and emptied, so
    // the drop-down offers none.
    if (!ListsLoopsAt(title, IsVobFile())) {
        MergeLoops();
        loopLists.Clear();
        return;
    }
    // Otherwise current takes the loops under the key built from title, chapter and the seek mode.
    loopLists.Split(loops.records, LoopKeyOf(title, chapter, SeekInChapter()));
}

void LoopFrame::FillLoopChoice(bool keepSelection)
{
    const std::vector<LoopRecord> &current = loopLists.current;
    // One append of all names: the toolkit counts its items on every append.
    wxArrayString names;
    names.reserve(current.size());
    for (const LoopRecord &record : current)
        names.Add(record.Name);
    loopChoice->Clear();
    loopChoice->Append(names);
    // With no loops, a disabled placeholder is listed and selected at index 0; OnLoopChoice's
    // range check keeps it from ever being read as a loop.
    if (current.empty()) {
        loopChoice->Append("No loops available");
        loopChoice->Disable();
    } else {
        loopChoice->Enable();
    }
    selectedLoop = LoopSelectionAfterFill(selectedLoop, current.size(), keepSelection);
    if (current.empty())
        loopChoice->SetSelection(0);
    else
        ShowSelectedLoop();
}

void LoopFrame::ShowSelectedLoop()
{
    const std::vector<LoopRecord> &current = loopLists.current;
    if (current.empty())
        return; // "No loops available" stays
    // Re-picking the item shown sends no event: a loop whose range is not the
    // one in force must not be shown, or it could not be chosen again.
    int shown = wxNOT_FOUND;
    if (selectedLoop >= 0 && selectedLoop < static_cast<int>(current.size()) && !editPending) {
        const LoopRecord &record = current[static_cast<size_t>(selectedLoop)];
        if (ClampLoopSpan(LoopSpan{record.StartTime, record.EndTime}, Limits()) ==
            LoopSpan{loopStart, loopEnd})
            shown = selectedLoop;
    }
    if (loopChoice->GetSelection() != shown)
        loopChoice->SetSelection(shown);
}

void LoopFrame::LoadLoops(const std::string &discKey)
{
    // MergeLoops runs first so that edits reach loops before Load saves them to the previous
    // disc's file.
    MergeLoops();
    loops.Load(discKey);
    // The previous medium's lists go now: the next refresh may be far off
    // when the new medium has the same length.
    loopLists.Clear();
    loopLists.modified = false;
    selectedLoop = -1;
    FillLoopChoice(false);
    // Both flags are reset so that the next usable update-UI pass re-reads title and chapter for
    // the new disc through FollowEngine.
    wasUnusable = true;
    placeKnown = false;
}

void LoopFrame::SaveLoops()
{
    MergeLoops();
    loops.Save();
}

void LoopFrame::RefreshFromEngine(bool keepSelection)
{
    if (!IsMediaOpen())
        return;
    MediaController *mc = m_pMediaController;
    int ms = 0;
    if (mc->GetDuration(&ms)) {
        title = mc->CurrentTitle();
        chapter = SeekInChapter() ? mc->CurrentChapter() : -1;
        // ms is truncated to whole seconds, so 5432100 ms gives 5432 s, and the range becomes the
        // whole title from 0 to that.
        duration = ms / 1000;
        placeKnown = true;
        SetLoopRange(0, duration);
        // MergeLoops comes before SplitLoops so that edits to the previous place's list reach
        // loops before current is rebuilt.
        MergeLoops();
        SplitLoops();
        FillLoopChoice(keepSelection);
    }
    editPending = false;
    rangeSaved = true;
    ShowSelectedLoop();
}

void LoopFrame::FollowEngine()
{
    if (!IsMediaOpen())
        return;
    MediaController *mc = m_pMediaController;
    // Nothing to follow in a menu, or with a length the engine does not know (yet, or
    // while it jumps): a length of 0 is one.
    int ms = 0;
    // inTitle needs both a title and a chapter from the engine; -1 in either counts as not in a
    // title.
    const bool inTitle = mc->CurrentTitle() != -1 && mc->CurrentChapter() != -1;
    if (!(IsVobFile() || inTitle) || !mc->GetDuration(&ms) || ms <= 0)
        return;
    const int nowChapter = SeekInChapter() ? mc->CurrentChapter() : -1;
    // A new medium, title or chapter starts over with the whole title as the range.
    if (!placeKnown || mc->CurrentTitle() != title || nowChapter != chapter) {
        RefreshFromEngine(false);
        return;
    }
    // The same place with the same whole-second length needs nothing.
    if (ms / 1000 == duration)
        return;
    const int before = duration;
    duration = ms / 1000;
    // before is the old length; duration is already the new one, which Limits() now reports.
    const LoopSpan span = RelengthLoopSpan(LoopSpan{loopStart, loopEnd}, before, Limits());
    SetLoopRange(span.start, span.end);
    ShowSelectedLoop();
}

void LoopFrame::OnTimer(wxTimerEvent &event)
{
    if (IsMediaOpen()) {
        // Once media is open, the minimum loop length drops from 10 to 2 seconds.
        minLoopLength = kOpenMinLoopLength;
        int ms = 0;
        // FollowEngine runs only when the whole-second length differs from duration.
        if (m_pMediaController->GetDuration(&ms) && ms / 1000 != duration)
            FollowEngine();
    }
    // The toolkit updates no hidden window: follow the engine from here.
    if (!IsShown())
        UpdateFromEngineState();
    event.Skip();
}

void LoopFrame::OnUpdateUI(wxUpdateUIEvent &)
{
    UpdateFromEngineState();
}

void LoopFrame::UpdateFromEngineState()
{
    if (!IsMediaOpen()) {
        EnableControls(false);
        return;
    }
    const bool inTitle =
        m_pMediaController->CurrentTitle() != -1 && m_pMediaController->CurrentChapter() != -1;
    const bool usable = IsVobFile() || inTitle;
    // FollowEngine runs only on the first usable pass after an unusable one; wasUnusable records
    // this pass for the next.
    if (usable && wasUnusable)
        FollowEngine();
    EnableControls(usable);
    wasUnusable = !usable;
}

void LoopFrame::EnableControls(bool enable)
{
    // Nothing is enabled without open media, whatever the caller asks.
    enable = enable && IsMediaOpen();
    // This relies on ids 100 to 115 being consecutive: the spins, fields, point buttons and
    // sliders. An id with no window is skipped.
    for (int id = ID_LoopStartHourSpin; id <= ID_LoopEndSlider; ++id) {
        if (wxWindow *control = FindWindow(id))
            control->Enable(enable);
    }
    UpdateApplyButton(enable);
    m_pSaveAsButton->Enable(enable);
    // The loop list and Edit also need at least one loop.
    const bool listed = enable && !loopLists.current.empty();
    loopChoice->Enable(listed);
    m_pEditButton->Enable(listed);
}

void LoopFrame::UpdateApplyButton(bool enable)
{
    enable = enable && IsMediaOpen();
    // The button reads Apply while an edit is pending and Reset otherwise, matching the branch in
    // OnApply.
    SetLabelIfChanged(applyButton, enable && editPending ? "Apply" : "Reset");
    m_pSaveButton->Enable(enable && !rangeSaved);
}

void LoopFrame::OnMouseEnterLeave(wxMouseEvent &event)
{
    if (event.Entering())
        mouseOverChoice = false;
    else if (event.Leaving())
        mouseOverChoice = loopChoice->GetScreenRect().Contains(wxGetMousePosition());
    event.Skip();
}

void LoopFrame::OnIdle(wxIdleEvent &event)
{
    event.Skip();
    if (!IsMediaOpen())
        return;
    // A time field that got the focus hands it on to focusSink at the next idle, since the fields
    // only display and keys must reach the keyboard map.
    const wxWindow *focus = wxWindow::FindFocus();
    for (const MyLoopSpinCtrl *field : timeFields) {
        if (focus == field->textField) {
            focusSink->SetFocus();
            return;
        }
    }
}

void LoopFrame::OnKeyDown(wxKeyEvent &event)
{
    if (mainWindow)
        mainWindow->ToolWindowKeyDown(event);
    else
        event.Skip();
}

void LoopFrame::OnKeyUp(wxKeyEvent &event)
{
    if (mainWindow)
        mainWindow->ToolWindowKeyUp(event);
    else
        event.Skip();
}

void LoopFrame::OnMotion(wxMouseEvent &event)
{
    if (mainWindow)
        mainWindow->m_nLastActivity = SteadyMilliseconds();
    event.Skip();
}

void LoopFrame::OnPaint(wxPaintEvent &)
{
    // A paint handler must create a wxPaintDC even when it draws nothing, or the window stays
    // marked for repainting.
    wxPaintDC dc(this); // nothing to draw; the controls paint themselves
}

void LoopFrame::OnClose(wxCloseEvent &event)
{
    // Shown and hidden by the main window only; it goes with the main window.
    if (event.CanVeto())
        event.Veto();
}

// Size, move, left-click and destroy events are handled here without Skip, so they go no further.
void LoopFrame::OnConsumed(wxSizeEvent &) {}

void LoopFrame::OnConsumedMove(wxMoveEvent &) {}

void LoopFrame::OnConsumedMouse(wxMouseEvent &) {}

void LoopFrame::OnConsumedDestroy(wxWindowDestroyEvent &) {}
