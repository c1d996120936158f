// The equaliser window: a small fixed-size window with an "On" switch, a
// "Reset" button, a preamp slider and the seven band sliders (+12 dB at the
// top to -12 dB at the bottom), each with its value in decibels above it.
// Every slider movement reaches the sound at once through the media
// controller, which keeps the gains; the window keeps none of its own and
// reads the controller's when it is built. It binds no keys, so keys typed in
// it never reach the main window's keyboard map. GUI thread only; at most one
// exists, created by the main window's equaliser command.
#pragma once

#include <wx/frame.h>

class MediaController;
class VideoFrame;
class wxCheckBox;
class wxCommandEvent;
class wxScrollEvent;
class wxSlider;
class wxStaticText;

// Ids of the window's controls.
enum EQWindowId {
    ID_EQEnableCheck = 100,
    ID_EQResetButton = 101,
    ID_EQBandSliderFirst = 102, // band 0 (60 Hz) .. 6 (15 kHz)
    ID_EQBandSliderLast = 108,
    ID_EQBandLabelFirst = 109,
    ID_EQBandLabelLast = 115,
    ID_EQPreampSlider = 116,
    ID_EQPreampLabel = 117,
};

class EQWindow : public wxFrame {
public:
    static constexpr int kBands = 7;

    // Records (x, y) as the main window's EQWindowPos and marks the window
    // open there; the caller shows it. (-1, -1) leaves the place to the
    // toolkit.
    EQWindow(VideoFrame *parent, MediaController *mediaController, int x, int y);

    // Value labels from the controller's gains.
    void UpdatePreampLabel();
    void UpdateBandLabel(int band);
    // The eight sliders and Reset; the "On" box stays enabled.
    void EnableSliders(bool enable);

    wxSlider *m_pPreampSlider;
    wxStaticText *m_pPreampLabel;
    wxSlider *m_pBandSlider[kBands];
    wxStaticText *m_pBandLabel[kBands];
    MediaController *m_pMediaController; // not owned
    VideoFrame *m_pVideoFrame;           // the parent

private:
    void CreateControls();
    // The position a scroll event sets: 50 while Ctrl is held, which also
    // puts the thumb there.
    int SliderPosition(wxScrollEvent &event, wxSlider *slider);
    void OnBandSlider(wxScrollEvent &event);
    void OnPreampSlider(wxScrollEvent &event);
    void OnEnableCheck(wxCommandEvent &event);
    void OnReset(wxCommandEvent &event);
    void OnClose(wxCloseEvent &event);

    wxDECLARE_EVENT_TABLE();
};
