// The control panel: a floating tool window with the transport (Play/Pause,
// Stop, previous and next chapter, seek style, loop), the position slider with
// the playing time, and the speed, pitch, volume and audio-offset sliders. A
// 100 ms timer ramps the speed towards the slider, follows the position and
// enforces the loop window's A-B range. Keys it does not use itself go on to
// the main window as if typed there (DVD menu keys, the keyboard map, the
// menu shortcuts). GUI thread only; owned by the main window.
#pragma once

#include <memory>
#include <string>

#include <wx/frame.h>
#include <wx/timer.h>

#include "panel/ControlPanelRules.h"

class LoopRangeSource;
class MediaController;
class SliderScale;
class VideoFrame;
class wxButton;
class wxCheckBox;
class wxChoice;
class wxSlider;
class wxStaticText;
class wxTextCtrl;

// Ids of the panel's controls and timer.
enum ControlFrameId {
    ID_SpeedSlider = 123,
    ID_AudioOffsetSlider = 124,
    ID_PitchSlider = 125,
    ID_PositionSlider = 126,
    ID_VolumeSlider = 127,
    ID_LoopCheck = 128,
    ID_PlayButton = 129,
    ID_StopButton = 130,
    ID_NextButton = 131,
    ID_PrevButton = 132,
    ID_SeekChoice = 133,
    ID_PanelTimer = 1000,
};

class ControlFrame : public wxFrame {
public:
    // Builds the window and its controls and starts the timer; the controls
    // stay disabled until a medium is open.
    ControlFrame(VideoFrame *parent, const wxSize &size, MediaController *mediaController);
    ~ControlFrame() override;

    // After a disc's bookmarks set the controller's audio offset.
    void ResetAudioOffsetSlider();
    int SpeedPositionFromValue(double factor) const;
    // Arrow keys: step moves the position slider by one without seeking
    // (the seek follows at the key's release).
    void StepPosition(wxKeyEvent &event, bool step, bool forward);
    // The release of an arrow key: one seek by the steps of the press while
    // playing (ArrowStepSeek); while stopped the resume position follows the
    // slider.
    void SeekToSteppedPosition();
    // A press whose release the panel will not see.
    void ForgetArrowSteps();
    void ToggleSpeedChange();
    void TogglePitchChange();
    void OnLoopCheck(wxCommandEvent &event);
    void OnPlay(wxCommandEvent &event);
    void OnStop(wxCommandEvent &event);
    void OnPositionSlider(wxScrollEvent &event);
    void EnableControls(bool enable);
    // The focus goes to the focus sink, never to a control of the toolkit's
    // choosing, so that every key reaches the keyboard map.
    void SetFocus() override;

    void UpdateAudioOffsetLabel(int ms);
    void UpdateSpeedLabel(double factor);
    void UpdatePitchLabel(double semitones);
    void UpdatePositionLabel(int seconds);
    void UpdateVolumeLabel(double level);

    // The position slider (id 126), which the keyboard map reads.
    wxSlider *PositionSlider() const
    {
        return m_pPositionSlider;
    }

    double m_dSpeedMax;
    double m_dSpeedMin;
    std::unique_ptr<SliderScale> m_pSpeedScale;
    LoopRangeSource *m_pLoopFrame; // not owned; null until a loop window exists
    bool m_bNextAvailable;
    bool m_bPrevAvailable;
    bool m_bTakeFocus;
    VideoFrame *m_pVideoFrame;

private:
    void OnTimer(wxTimerEvent &event);
    void OnIdle(wxIdleEvent &event);
    void OnAudioOffsetSlider(wxScrollEvent &event);
    void OnSpeedSlider(wxScrollEvent &event);
    void OnPitchSlider(wxScrollEvent &event);
    void OnVolumeSlider(wxScrollEvent &event);
    void OnNext(wxCommandEvent &event);
    void OnPrev(wxCommandEvent &event);
    void OnSeekStyle(wxCommandEvent &event);
    void OnUpdatePlay(wxUpdateUIEvent &event);
    void OnClose(wxCloseEvent &event);
    void OnPaint(wxPaintEvent &event);
    void OnMotion(wxMouseEvent &event);
    void OnKeyDown(wxKeyEvent &event);
    void OnKeyUp(wxKeyEvent &event);
    // Size, move, left button and destroy events end here unhandled.
    void OnConsumed(wxSizeEvent &event);
    void OnConsumedMove(wxMoveEvent &event);
    void OnConsumedMouse(wxMouseEvent &event);
    void OnConsumedDestroy(wxWindowDestroyEvent &event);

    void CreateControls();
    // Button label and enabling from the engine state; the update-UI pass,
    // and the timer while the panel is hidden.
    void UpdateFromEngineState();
    void TakeFocus();
    bool IsMediaOpen() const;
    bool IsPlaying() const;
    bool IsStopped() const;
    bool IsVobFile() const;
    // The loop start in ms, 0 without a loop window.
    int LoopStartMs() const;
    // Shows a resume position on the position slider and the time label.
    void ShowResumePosition();
    void SendTimeStretch(double factor);

public:
    // Controls, owned by the window.
    wxSlider *m_pAudioOffsetSlider;
    wxStaticText *m_pAudioOffsetLabel;
    wxSlider *m_pSpeedSlider;
    wxStaticText *m_pSpeedLabel;
    wxSlider *m_pPitchSlider;
    wxStaticText *m_pPitchLabel;
    wxSlider *m_pPositionSlider;
    wxStaticText *m_pTimeLabel;
    wxSlider *m_pVolumeSlider;
    wxStaticText *m_pVolumeLabel;
    wxCheckBox *m_pLoopCheck;
    wxButton *m_pPrevButton;
    wxButton *m_pPlayButton;
    wxButton *m_pStopButton;
    wxButton *m_pNextButton;
    wxChoice *m_pSeekChoice;
    // Holds the keyboard focus: a frame hands its focus on to a child control.
    wxTextCtrl *m_pFocusSink;

    MediaController *m_pMediaController;
    wxTimer m_timer;
    bool m_bPositionDragging;
    std::string m_strTitle;
    int m_nResumePosition; // ms
    double m_dTargetSpeed; // time-stretch factor the timer ramps towards
    int m_nDuration;       // ms

private:
    ArrowStepSeek m_arrowSteps;
    // What the T and P keys switch back to.
    int m_nToggleSpeedPosition;
    double m_dTogglePitch;
    bool m_bTogglePitchSet;

    wxDECLARE_EVENT_TABLE();
};
