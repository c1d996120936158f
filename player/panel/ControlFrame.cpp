/*
 * Runs the floating control panel of the video window. Sliders, transport buttons, the loop box
 * and the seek style all act on the shared media controller, while a 100 ms timer and the
 * update-UI pass read the engine state back into the controls. The timer ramps the playing speed
 * toward m_dTargetSpeed, moves the position slider and asks the loop rules whether to restart.
 * Pause is a stop that keeps m_nResumePosition, which the next Play starts from.
 */
#include "panel/ControlFrame.h"

#include <cstdio>

#include <wx/accel.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcclient.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "panel/ControlPanelRules.h"
#include "mainwindow/KeyboardMap.h"
#include "panel/LoopRangeSource.h"
#include "media/MediaController.h"
#include "media/MediaMrl.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/ToolWindows.h"
#include "panel/SliderScale.h"
#include "mainwindow/VideoFrame.h"
#include "platform/SteadyClock.h"

namespace {

// Period of the panel timer, which drives the speed ramp, the position slider and looping.
constexpr int kTimerMs = 100;
// The caption while no medium is open.
const char kNoTitle[] = "Unknown disc";

// Reads the live Control key state, since scroll events carry no key state of their own.
bool ctrlDown()
{
    return wxGetKeyState(WXK_CONTROL);
}

bool anyModifier(const wxKeyEvent &event)
{
    return event.ControlDown() || event.ShiftDown() || event.AltDown() || event.MetaDown();
}

bool isKind(const wxScrollEvent &event, wxEventType type)
{
    return event.GetEventType() == type;
}

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(ControlFrame, wxFrame)
    EVT_COMMAND_SCROLL(ID_AudioOffsetSlider, ControlFrame::OnAudioOffsetSlider)
    EVT_COMMAND_SCROLL(ID_SpeedSlider, ControlFrame::OnSpeedSlider)
    EVT_COMMAND_SCROLL(ID_PitchSlider, ControlFrame::OnPitchSlider)
    EVT_COMMAND_SCROLL(ID_PositionSlider, ControlFrame::OnPositionSlider)
    EVT_COMMAND_SCROLL(ID_VolumeSlider, ControlFrame::OnVolumeSlider)
    EVT_TIMER(ID_PanelTimer, ControlFrame::OnTimer)
    EVT_IDLE(ControlFrame::OnIdle)
    EVT_CHECKBOX(ID_LoopCheck, ControlFrame::OnLoopCheck)
    EVT_BUTTON(ID_PlayButton, ControlFrame::OnPlay)
    EVT_BUTTON(ID_StopButton, ControlFrame::OnStop)
    EVT_BUTTON(ID_NextButton, ControlFrame::OnNext)
    EVT_BUTTON(ID_PrevButton, ControlFrame::OnPrev)
    EVT_CHOICE(ID_SeekChoice, ControlFrame::OnSeekStyle)
    EVT_UPDATE_UI(ID_PlayButton, ControlFrame::OnUpdatePlay)
    EVT_UPDATE_UI(ID_StopButton, ControlFrame::OnUpdatePlay)
    EVT_UPDATE_UI(ID_SeekChoice, ControlFrame::OnUpdatePlay)
    EVT_CLOSE(ControlFrame::OnClose)
    EVT_PAINT(ControlFrame::OnPaint)
    EVT_MOTION(ControlFrame::OnMotion)
    EVT_KEY_DOWN(ControlFrame::OnKeyDown)
    EVT_KEY_UP(ControlFrame::OnKeyUp)
    EVT_SIZE(ControlFrame::OnConsumed)
    EVT_MOVE(ControlFrame::OnConsumedMove)
    EVT_LEFT_DOWN(ControlFrame::OnConsumedMouse)
    EVT_WINDOW_DESTROY(ControlFrame::OnConsumedDestroy)
wxEND_EVENT_TABLE()
    // clang-format on

    ControlFrame::ControlFrame(VideoFrame *parent, const wxSize &size,
                               MediaController *mediaController)
    : wxFrame(parent, wxID_ANY, kNoTitle, wxPoint(200, 100), size,
              wxCAPTION | wxFRAME_TOOL_WINDOW | wxFRAME_FLOAT_ON_PARENT | wxCLIP_CHILDREN),
      m_dSpeedMax(4.0), m_dSpeedMin(0.5), m_pSpeedScale(std::make_unique<SliderScale>(
                                              1500, m_dSpeedMin, m_dSpeedMax, SplitLogarithmic, 2)),
      m_pLoopFrame(nullptr), m_bNextAvailable(false), m_bPrevAvailable(false), m_bTakeFocus(true),
      m_pVideoFrame(parent), m_pAudioOffsetSlider(nullptr), m_pAudioOffsetLabel(nullptr),
      m_pSpeedSlider(nullptr), m_pSpeedLabel(nullptr), m_pPitchSlider(nullptr),
      m_pPitchLabel(nullptr), m_pPositionSlider(nullptr), m_pTimeLabel(nullptr),
      m_pVolumeSlider(nullptr), m_pVolumeLabel(nullptr), m_pLoopCheck(nullptr),
      m_pPrevButton(nullptr), m_pPlayButton(nullptr), m_pStopButton(nullptr),
      m_pNextButton(nullptr), m_pSeekChoice(nullptr), m_pFocusSink(nullptr),
      m_pMediaController(mediaController), m_timer(this, ID_PanelTimer), m_bPositionDragging(false),
      m_nResumePosition(0), m_dTargetSpeed(1.0), m_nDuration(0),
      m_nToggleSpeedPosition(m_pSpeedScale->CentrePosition()), m_dTogglePitch(0.0),
      m_bTogglePitchSet(false)
{
    SetMinSize(wxSize(200, 100));
    if (parent && parent->GetIcons().IsOk())
        SetIcons(parent->GetIcons());
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));

    // EnableControls below uses the controls, so they must exist first; the panel starts fully
    // disabled until a medium opens.
    CreateControls();

    SetAcceleratorTable(ToolWindowAccelerators());

    // The timer runs from the start; OnTimer returns early while no medium is open.
    m_timer.Start(kTimerMs);
    EnableControls(false);
}

ControlFrame::~ControlFrame()
{
    m_timer.Stop();
}

int ControlFrame::SpeedPositionFromValue(double factor) const
{
    return m_pSpeedScale->PositionFromValue(factor);
}

void ControlFrame::ResetAudioOffsetSlider()
{
    // The offset is passed to the label with its sign reversed, e.g. an offset of 40 ms is passed
    // as -40.
    const int offset = m_pMediaController->audioOffset;
    m_pAudioOffsetSlider->SetValue(AudioOffsetSliderFromOffset(offset));
    UpdateAudioOffsetLabel(-offset);
}

bool ControlFrame::IsMediaOpen() const
{
    // Open needs all three: a controller, its open flag and a live engine instance.
    return m_pMediaController && m_pMediaController->isOpen && m_pMediaController->HasInstance();
}

bool ControlFrame::IsPlaying() const
{
    return m_pMediaController->IsPlaying();
}

bool ControlFrame::IsStopped() const
{
    return m_pMediaController->IsStopped();
}

bool ControlFrame::IsVobFile() const
{
    return m_pVideoFrame && m_pVideoFrame->LastMediaType == kMediaFile;
}

int ControlFrame::LoopStartMs() const
{
    // The loop start comes from the loop window in seconds, e.g. 12 s gives 12000 ms; without the
    // window it is 0.
    return m_pLoopFrame ? LoopStartSeconds(m_pLoopFrame->GetLoopRange()) * 1000 : 0;
}

void ControlFrame::SetFocus()
{
    if (m_pFocusSink)
        m_pFocusSink->SetFocus();
    else
        wxFrame::SetFocus();
}

void ControlFrame::TakeFocus()
{
    // Called after each control action; with m_bTakeFocus set, focus moves to the sink, away from
    // the control just used.
    if (m_bTakeFocus)
        m_pFocusSink->SetFocus();
}

void ControlFrame::SendTimeStretch(double factor)
{
    m_pMediaController->SetTimeStretch(factor, false);
}

void ControlFrame::ShowResumePosition()
{
    // Puts the stopped resume point on the slider and its whole seconds on the label, e.g. 90500
    // ms shows 90.
    m_pPositionSlider->SetValue(ResumeSliderValue(m_nResumePosition, m_nDuration));
    UpdatePositionLabel(m_nResumePosition / 1000);
}

void ControlFrame::OnTimer(wxTimerEvent &)
{
    if (!IsMediaOpen())
        return;
    MediaController *mc = m_pMediaController;
    // The toolkit updates no hidden window: keep the controls and the speed
    // target following the engine state from here meanwhile.
    if (!IsShown())
        UpdateFromEngineState();
    // The bypass engine runs at 100 %: no stale target may reach it between
    // the choice of the engine and the next update pass.
    if (mc->iPvocType == 4)
        m_dTargetSpeed = 1.0;

    const bool playing = IsPlaying();
    // While playing, each tick sends one ramp step from the current factor toward the target, and
    // nothing when the step leaves it unchanged; otherwise the target is sent at once.
    if (playing) {
        const double next = SpeedRampStep(mc->dTCValue, m_dTargetSpeed);
        if (next != mc->dTCValue)
            SendTimeStretch(next);
    } else if (m_dTargetSpeed != mc->dTCValue) {
        SendTimeStretch(m_dTargetSpeed);
    }
    if (!playing)
        return;

    int pos = 0;
    int dur = 0;
    // A failed read of either value skips the slider and loop work for this tick.
    if (!mc->GetPosition(&pos) || !mc->GetDuration(&dur))
        return;
    // A duration the engine does not know yet gives no slider position.
    if (dur > 0) {
        // While the thumb is being dragged, the slider is left alone so the tick does not pull it
        // back.
        if (!m_bPositionDragging) {
            m_pPositionSlider->SetValue(PositionSliderValue(pos, dur));
            UpdatePositionLabel(pos / 1000);
        }
        // The last known duration is kept for drag labels and the stopped resume point.
        m_nDuration = dur;
    }

    // Everything the loop rule needs is gathered in one record; the range is read only while the
    // loop window exists.
    LoopTick tick;
    tick.title = mc->CurrentTitle();
    tick.chapter = mc->CurrentChapter();
    tick.vobFile = IsVobFile();
    tick.loopMode = mc->loopMode;
    tick.seekInChapter = mc->SeekMode;
    tick.haveRange = m_pLoopFrame != nullptr;
    if (m_pLoopFrame)
        tick.range = m_pLoopFrame->GetLoopRange();
    tick.positionMs = pos;
    tick.durationMs = dur;
    const LoopDecision loop = DecideLoop(tick);
    if (loop.tooShort) {
        std::printf("length < 1000 ms\n bLoopNow %d\n", 0);
        std::fflush(stdout);
    }
    if (!loop.restart)
        return;
    mc->loopStart = loop.startMs;
    // A failed restart of a VOB file is retried with the second argument true, the form Play uses
    // from a stop.
    if (!mc->PlayFromTime(loop.startMs, false)) {
        std::printf("m_pMediaController->PlayFromTime() failed \n");
        std::fflush(stdout);
        if (tick.vobFile)
            mc->PlayFromTime(loop.startMs, true);
    }
}

void ControlFrame::OnSpeedSlider(wxScrollEvent &event)
{
    // Holding Ctrl snaps the thumb to the scale centre, and the event position is rewritten so the
    // factor below comes from it.
    if (ctrlDown()) {
        m_pSpeedSlider->SetValue(m_pSpeedScale->CentrePosition());
        event.SetPosition(m_pSpeedScale->CentrePosition());
    }
    const double factor = m_pSpeedScale->ValueFromPosition(event.GetPosition());
    UpdateSpeedLabel(factor);
    // While playing only the target changes and OnTimer ramps toward it; when not playing the
    // factor is sent at once.
    m_dTargetSpeed = factor;
    if (!IsPlaying())
        SendTimeStretch(factor);
    TakeFocus();
}

void ControlFrame::OnPitchSlider(wxScrollEvent &event)
{
    if (ctrlDown()) {
        m_pPitchSlider->SetValue(200);
        event.SetPosition(200);
    }
    const double semitones = PitchFromSlider(event.GetPosition());
    UpdatePitchLabel(semitones);
    // Pitch reaches the engine only on thumb tracking and release; other scroll kinds change just
    // the label.
    if (isKind(event, wxEVT_SCROLL_THUMBTRACK) || isKind(event, wxEVT_SCROLL_CHANGED))
        m_pMediaController->SetPitch(semitones);
    TakeFocus();
}

void ControlFrame::OnAudioOffsetSlider(wxScrollEvent &event)
{
    if (ctrlDown()) {
        m_pAudioOffsetSlider->SetValue(0);
        event.SetPosition(0);
    }
    m_pMediaController->SetAudioOffset(AudioOffsetFromSlider(event.GetPosition()));
    UpdateAudioOffsetLabel(AudioOffsetLabelValue(event.GetPosition()));
    TakeFocus();
}

void ControlFrame::OnVolumeSlider(wxScrollEvent &event)
{
    // Volume reacts only to thumb tracking and release; line and page steps change nothing, not
    // even the label.
    if (!isKind(event, wxEVT_SCROLL_THUMBTRACK) && !isKind(event, wxEVT_SCROLL_CHANGED))
        return;
    const double level = VolumeFromSlider(event.GetPosition());
    m_pMediaController->SetVolume(level);
    UpdateVolumeLabel(level);
    TakeFocus();
}

void ControlFrame::OnPositionSlider(wxScrollEvent &event)
{
    MediaController *mc = m_pMediaController;
    const int position = event.GetPosition();
    // Any scroll marks a drag, so OnTimer leaves the slider alone until the drag is ended below.
    m_bPositionDragging = true;
    const float f = static_cast<float>(position) * 0.001f;
    // The slider counts thousandths of the duration, e.g. position 500 of a 120000 ms medium
    // labels 60 s.
    UpdatePositionLabel(static_cast<int>(static_cast<float>(m_nDuration) * f * 0.001f));
    if (IsPlaying()) {
        int duration = 0;
        if (!mc->GetDuration(&duration))
            duration = 0;
        // While playing, only the release seeks and ends the drag; tracking moves just the label.
        if (isKind(event, wxEVT_SCROLL_CHANGED)) {
            m_bPositionDragging = false;
            mc->PlayFromTime(DragSeekTarget(position, duration), false);
        }
    } else if (IsStopped()) {
        // When stopped, the slider position becomes the start of the next Play.
        m_nResumePosition = StoppedResumePosition(position, m_nDuration);
        m_bPositionDragging = false;
    }
    TakeFocus();
}

// Handles an arrow key: with step true the slider moves one unit and the step is recorded; with
// step false a release is sent at the current value.
void ControlFrame::StepPosition(wxKeyEvent &event, bool step, bool forward)
{
    if (step) {
        int now = -1; // stays when the engine does not tell
        // The position is read only while no steps are pending, so only the first step of a run
        // supplies one.
        if (!m_arrowSteps.Pending() && IsPlaying())
            m_pMediaController->GetPosition(&now);
        m_arrowSteps.Step(forward, now);
    }
    int p = m_pPositionSlider->GetValue();
    if (step)
        p += forward ? 1 : -1;
    const wxEventType kind = !step     ? wxEVT_SCROLL_CHANGED
                             : forward ? wxEVT_SCROLL_LINEUP
                                       : wxEVT_SCROLL_LINEDOWN;
    wxScrollEvent scroll(kind, ID_PositionSlider, p, wxHORIZONTAL);
    scroll.SetEventObject(m_pPositionSlider);
    OnPositionSlider(scroll);
    // The handler never moves the slider itself, so the new value is set after it.
    m_pPositionSlider->SetValue(p);
    if (step) {
        // The key-down handler counted this key; taking the count back lets a
        // held arrow keep stepping.
        if (!anyModifier(event))
            --s_heldKeyCount;
    } else {
        m_bPositionDragging = false;
    }
}

void ControlFrame::SeekToSteppedPosition()
{
    // With a recorded origin while playing, one seek goes to the stepped target; otherwise the
    // slider's own value is released as if dragged.
    if (IsPlaying() && m_arrowSteps.HasOrigin()) {
        int duration = 0;
        if (!m_pMediaController->GetDuration(&duration))
            duration = 0;
        m_pMediaController->PlayFromTime(m_arrowSteps.Target(duration), false);
    } else {
        const int p = m_pPositionSlider->GetValue();
        wxScrollEvent changed(wxEVT_SCROLL_CHANGED, ID_PositionSlider, p, wxHORIZONTAL);
        changed.SetEventObject(m_pPositionSlider);
        OnPositionSlider(changed);
        m_pPositionSlider->SetValue(p);
    }
    m_bPositionDragging = false;
    m_arrowSteps.Reset();
}

void ControlFrame::ForgetArrowSteps()
{
    m_arrowSteps.Reset();
}

void ControlFrame::OnPlay(wxCommandEvent &event)
{
    MediaController *mc = m_pMediaController;
    const int status = mc->GetStatus();
    // From a stop, Play first hands the loop start to the controller, then starts at the resume
    // point.
    if (status == kStatusStopped) {
        mc->loopStart = LoopStartMs();
        mc->PlayFromTime(m_nResumePosition, true);
    } else if (status == kStatusPlaying) {
        // A pause is a stop that remembers where to go on.
        int position = 0;
        if (!mc->GetPosition(&position))
            position = 0;
        const int rewind = m_pVideoFrame ? m_pVideoFrame->RewindOnPause : 0;
        // The resume point depends on the video window's RewindOnPause, the loop mode and the loop
        // start; the slider is moved to it only when a rewind is set.
        m_nResumePosition = PauseResumePosition(position, rewind, mc->loopMode, LoopStartMs());
        if (rewind > 0)
            ShowResumePosition();
        mc->StopPlayback();
    }
    // Focus is taken back only when the event is a button click.
    if (event.GetEventType() == wxEVT_BUTTON)
        TakeFocus();
}

void ControlFrame::OnStop(wxCommandEvent &event)
{
    MediaController *mc = m_pMediaController;
    mc->StopPlayback();
    // In loop mode Stop rewinds to the loop start, otherwise to 0.
    if (mc->loopMode) {
        m_nResumePosition = LoopStartMs();
        m_pPositionSlider->SetValue(ResumeSliderValue(m_nResumePosition, m_nDuration));
    } else {
        m_nResumePosition = 0;
        m_pPositionSlider->SetValue(0);
    }
    UpdatePositionLabel(m_nResumePosition / 1000);
    if (event.GetEventType() == wxEVT_BUTTON)
        TakeFocus();
}

void ControlFrame::OnNext(wxCommandEvent &)
{
    m_pMediaController->SkipChapter(kEventNextChapter);
    TakeFocus();
}

void ControlFrame::OnPrev(wxCommandEvent &)
{
    m_pMediaController->SkipChapter(kEventPreviousChapter);
    TakeFocus();
}

void ControlFrame::OnLoopCheck(wxCommandEvent &)
{
    MediaController *mc = m_pMediaController;
    if (m_pLoopFrame)
        m_pLoopFrame->RefreshFromEngine(false);
    mc->loopMode = !mc->loopMode;
    m_pLoopCheck->SetValue(mc->loopMode);
    if (m_pLoopFrame)
        m_pLoopFrame->ShowLoopWindow(mc->loopMode);
    TakeFocus();
}

void ControlFrame::OnSeekStyle(wxCommandEvent &)
{
    // The choice index is the seek style sent to the controller.
    m_pMediaController->SetSeekStyle(m_pSeekChoice->GetSelection());
    if (m_pLoopFrame)
        m_pLoopFrame->RefreshFromEngine(false);
    TakeFocus();
}

// Swaps between the scale centre and the last off-centre position, e.g. from 900 it remembers 900
// and goes to centre, and from centre it goes back to 900.
void ControlFrame::ToggleSpeedChange()
{
    if (!m_pSpeedSlider->IsEnabled())
        return;
    const int centre = m_pSpeedScale->CentrePosition();
    const int current = m_pSpeedSlider->GetValue();
    int next;
    if (current == centre) {
        next = m_nToggleSpeedPosition;
    } else {
        m_nToggleSpeedPosition = current;
        next = centre;
    }
    const double factor = m_pSpeedScale->ValueFromPosition(next);
    if (factor == m_pMediaController->dTCValue)
        return;
    // The target is set too, so the timer's ramp does not pull the speed back; the toggle sends
    // with true as the second argument.
    m_dTargetSpeed = factor;
    UpdateSpeedLabel(factor);
    m_pSpeedSlider->SetValue(next);
    m_pMediaController->SetTimeStretch(factor, true);
}

void ControlFrame::TogglePitchChange()
{
    if (!m_pPitchSlider->IsEnabled())
        return;
    MediaController *mc = m_pMediaController;
    // The first toggle seeds the remembered pitch from the current one.
    if (!m_bTogglePitchSet) {
        m_dTogglePitch = mc->dPCValue;
        m_bTogglePitchSet = true;
    }
    double next;
    // Pitch 0 goes back to the remembered value, and any other pitch is remembered and set to 0;
    // with 0 remembered, nothing is sent.
    if (mc->dPCValue == 0.0) {
        next = m_dTogglePitch;
    } else {
        m_dTogglePitch = mc->dPCValue;
        next = 0.0;
    }
    if (next == mc->dPCValue)
        return;
    UpdatePitchLabel(next);
    m_pPitchSlider->SetValue(PitchSliderFromSemitones(next));
    mc->SetPitch(next);
}

void ControlFrame::EnableControls(bool enable)
{
    MediaController *mc = m_pMediaController;
    // Nothing is enabled without an open medium, whatever enable says.
    const bool e = enable && IsMediaOpen();
    m_pNextButton->Enable(e && m_bNextAvailable);
    m_pPrevButton->Enable(e && m_bPrevAvailable);
    m_pAudioOffsetSlider->Enable(e);
    m_pSpeedSlider->Enable(e);
    m_pVolumeSlider->Enable(e);
    m_pPitchSlider->Enable(e);
    m_pLoopCheck->Enable(e);
    // The seek style is never offered for a VOB file.
    m_pSeekChoice->Enable(IsVobFile() ? false : e);

    // A VOB file has no title or chapter, but only an open one plays.
    bool transport = e;
    if (e && mc->HasInstance()) {
        const int title = mc->CurrentTitle();
        const int chapter = mc->CurrentChapter();
        // A disc with title and chapter both -1 leaves the transport disabled.
        if (title == -1 && chapter == -1)
            transport = false;
        if (IsVobFile())
            transport = true;
    }
    m_pPositionSlider->Enable(transport);
    m_pPlayButton->Enable(transport);
    m_pStopButton->Enable(transport);
}

void ControlFrame::OnUpdatePlay(wxUpdateUIEvent &)
{
    UpdateFromEngineState();
}

void ControlFrame::UpdateFromEngineState()
{
    MediaController *mc = m_pMediaController;
    if (!IsMediaOpen()) {
        // What played before is gone (a medium that failed to open after it).
        SetLabelIfChanged(m_pPlayButton, "Play");
        EnableControls(false);
        return;
    }
    // Playing and stopped enable the controls with the matching Pause or Play label; status 0
    // disables them; any other status leaves them as they were.
    const int status = mc->GetStatus();
    if (status == kStatusPlaying) {
        SetLabelIfChanged(m_pPlayButton, "Pause");
        EnableControls(true);
    } else if (status == kStatusStopped) {
        SetLabelIfChanged(m_pPlayButton, "Play");
        EnableControls(true);
        m_pSeekChoice->Enable(false); // the seek style changes only while playing
    } else if (status == 0) {
        EnableControls(false);
    }

    // Type 4 is the bypass engine: speed and pitch are locked, and their sliders show the engine's
    // current values.
    const bool bypass = mc->iPvocType == 4;
    m_pSpeedSlider->Enable(!bypass);
    m_pPitchSlider->Enable(!bypass);
    if (bypass) {
        m_dTargetSpeed = 1.0;
        m_pPitchSlider->SetValue(PitchSliderFromSemitones(mc->dPCValue));
        UpdatePitchLabel(mc->dPCValue);
        m_pSpeedSlider->SetValue(SpeedPositionFromValue(mc->dTCValue));
        UpdateSpeedLabel(mc->dTCValue);
    }
    // A nonzero SeekMode shows as choice 1.
    const int seekStyle = mc->SeekMode ? 1 : 0;
    if (m_pSeekChoice->GetSelection() != seekStyle)
        m_pSeekChoice->SetSelection(seekStyle);
}

void ControlFrame::UpdateAudioOffsetLabel(int ms)
{
    SetLabelIfChanged(m_pAudioOffsetLabel, AudioOffsetLabelText(ms));
}

void ControlFrame::UpdateSpeedLabel(double factor)
{
    SetLabelIfChanged(m_pSpeedLabel, SpeedLabelText(factor));
}

void ControlFrame::UpdatePitchLabel(double semitones)
{
    // Pitch and volume labels are set on every call; the other labels change only when their text
    // differs.
    m_pPitchLabel->SetLabel(PitchLabelText(semitones));
}

void ControlFrame::UpdatePositionLabel(int seconds)
{
    SetLabelIfChanged(m_pTimeLabel, PositionLabelText(seconds));
}

void ControlFrame::UpdateVolumeLabel(double level)
{
    if (!m_pMediaController)
        return;
    m_pVolumeLabel->SetLabel(VolumeLabelText(level, m_pMediaController->volumeExponent));
}

void ControlFrame::OnIdle(wxIdleEvent &event)
{
    event.Skip();
    // The caption follows the controller's title text, checked on each idle pass and set only when
    // it changes.
    const std::string title = IsMediaOpen() ? m_pMediaController->GetTitleText() : kNoTitle;
    if (title == m_strTitle)
        return;
    m_strTitle = title;
    // The title is decoded from UTF-8 and cut to 256 characters.
    SetTitle(wxString::FromUTF8(title.c_str()).Left(256));
}

void ControlFrame::OnKeyDown(wxKeyEvent &event)
{
    // Keys are handled by the video window; without one they pass on.
    if (m_pVideoFrame)
        m_pVideoFrame->ToolWindowKeyDown(event);
    else
        event.Skip();
}

void ControlFrame::OnKeyUp(wxKeyEvent &event)
{
    if (m_pVideoFrame)
        m_pVideoFrame->ToolWindowKeyUp(event);
    else
        event.Skip();
}

void ControlFrame::OnMotion(wxMouseEvent &event)
{
    // Mouse motion over the panel counts as activity for the video window.
    if (m_pVideoFrame)
        m_pVideoFrame->m_nLastActivity = SteadyMilliseconds();
    event.Skip();
}

void ControlFrame::OnPaint(wxPaintEvent &)
{
    // A paint handler must create a wxPaintDC even when it draws nothing.
    wxPaintDC dc(this); // nothing to draw; the controls paint themselves
}

void ControlFrame::OnClose(wxCloseEvent &event)
{
    // The panel lives as long as the main window, which deletes it.
    if (event.CanVeto())
        event.Veto();
}

// These handlers swallow size, move, left-click and destroy events, so none goes on past the
// panel.
void ControlFrame::OnConsumed(wxSizeEvent &) {}

void ControlFrame::OnConsumedMove(wxMoveEvent &) {}

void ControlFrame::OnConsumedMouse(wxMouseEvent &) {}

void ControlFrame::OnConsumedDestroy(wxWindowDestroyEvent &) {}
