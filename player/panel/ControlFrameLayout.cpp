// The control panel's controls: created in their fixed order and laid out
// in the panel's arrangement from the sizes the toolkit gives them.
#include <algorithm>
#include <initializer_list>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "panel/ControlFrame.h"
#include "panel/ControlPanelRules.h"
#include "media/MediaController.h"

namespace {

constexpr int kSliderWidth = 400;
constexpr int kMargin = 6;
constexpr int kGap = 6;        // between rows and columns
constexpr int kMarkLength = 6; // the scale marks beside and under sliders

} // namespace

// Sets each control's starting value from the media controller's current settings, then places
// every control by hand from the toolkit's best sizes and fits the client area to the result; a
// new control needs both its creation and a place below.
void ControlFrame::CreateControls()
{
    MediaController *mc = m_pMediaController;
    // One 8-point font for the captions, value labels, loop check box and seek choice.
    const wxFont small(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    auto text = [&](const wxString &label, long style = 0) {
        wxStaticText *t =
            new wxStaticText(this, wxID_STATIC, label, wxDefaultPosition, wxDefaultSize, style);
        t->SetFont(small);
        return t;
    };
    // Short horizontal rules mark the vertical pitch slider; the vertical ones go under the middle
    // of the horizontal sliders.
    auto hline = [&]() {
        return new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxSize(kMarkLength, -1),
                                wxLI_HORIZONTAL);
    };
    auto vline = [&]() {
        return new wxStaticLine(this, wxID_STATIC, wxDefaultPosition, wxSize(-1, kMarkLength),
                                wxLI_VERTICAL);
    };

    // The focus sink: out of sight, and first, so that focusing the frame
    // itself lands on it.
    m_pFocusSink = new wxTextCtrl(this, wxID_ANY, "", wxPoint(-100, -100), wxSize(1, 1),
                                  wxTE_READONLY | wxBORDER_NONE);
    // The sink holds the focus, so its key events must reach the panel's own key handlers.
    m_pFocusSink->Bind(wxEVT_KEY_DOWN, &ControlFrame::OnKeyDown, this);
    m_pFocusSink->Bind(wxEVT_KEY_UP, &ControlFrame::OnKeyUp, this);

    // Range -1000 to 1000; an offset of 0 maps to 1000 - rint(500 * 2) = 0, the centre.
    m_pAudioOffsetSlider =
        new wxSlider(this, ID_AudioOffsetSlider, AudioOffsetSliderFromOffset(mc->audioOffset),
                     -1000, 1000, wxDefaultPosition, wxSize(kSliderWidth, -1), wxSL_HORIZONTAL);
    wxStaticLine *offsetMark = vline();
    wxStaticText *offsetCaption = text("Audio Offset");
    m_pAudioOffsetLabel = text("100 ms");
    // The label shows the offset negated, so a stored -100 reads 100 ms.
    UpdateAudioOffsetLabel(-mc->audioOffset);

    m_pSpeedSlider =
        new wxSlider(this, ID_SpeedSlider, SpeedPositionFromValue(mc->dTCValue), 0, 1500,
                     wxDefaultPosition, wxSize(kSliderWidth, -1), wxSL_HORIZONTAL);
    wxStaticLine *speedMark = vline();
    wxStaticText *speedCaption = text("Speed");
    m_pSpeedLabel = text("100 %");
    UpdateSpeedLabel(mc->dTCValue);

    // 0 semitones maps to rint(-2 * -100) = 200, the middle of 0 to 400.
    m_pPitchSlider = new wxSlider(this, ID_PitchSlider, PitchSliderFromSemitones(mc->dPCValue), 0,
                                  400, wxDefaultPosition, wxDefaultSize, wxSL_VERTICAL);
    wxStaticLine *pitchMarks[5];
    for (wxStaticLine *&mark : pitchMarks)
        mark = hline();
    // No auto-resize keeps the label at the size the layout gives it when its text changes.
    m_pPitchLabel = text("0.00", wxALIGN_RIGHT | wxST_NO_AUTORESIZE);
    UpdatePitchLabel(mc->dPCValue);
    wxStaticText *pitchCaption = text("Pitch");

    m_pPositionSlider = new wxSlider(this, ID_PositionSlider, 0, 0, 1000, wxDefaultPosition,
                                     wxSize(kSliderWidth, -1), wxSL_HORIZONTAL);
    wxStaticText *positionCaption = text("Position");
    m_pTimeLabel = text("00:00:00");

    // A level of 1.0 maps to position 0, so full volume sits at the slider's minimum end.
    m_pVolumeSlider = new wxSlider(this, ID_VolumeSlider, VolumeSliderFromLevel(mc->volume), 0, 100,
                                   wxDefaultPosition, wxDefaultSize, wxSL_VERTICAL);
    m_pVolumeLabel = text("0.00 dB", wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    UpdateVolumeLabel(mc->volume);
    wxStaticText *volumeCaption = text("Volume");

    m_pLoopCheck = new wxCheckBox(this, ID_LoopCheck, "Loop");
    m_pLoopCheck->SetFont(small);
    m_pLoopCheck->SetValue(mc->loopMode);
    m_pPrevButton = new wxButton(this, ID_PrevButton, "Prev");
    m_pPlayButton = new wxButton(this, ID_PlayButton, "Play");
    m_pStopButton = new wxButton(this, ID_StopButton, "Stop");
    m_pNextButton = new wxButton(this, ID_NextButton, "Next");
    const wxString seekStyles[] = {"Seek in title", "Seek in chapter"};
    m_pSeekChoice =
        new wxChoice(this, ID_SeekChoice, wxDefaultPosition, wxDefaultSize, 2, seekStyles);
    m_pSeekChoice->SetFont(small);
    m_pSeekChoice->SetSelection(mc->SeekMode ? 1 : 0);

    // Layout: the fixed arrangement of a pitch column, four rows (audio
    // offset, speed, position, transport) of caption, slider and value, and a
    // volume column, spaced by the controls' own sizes, which on this toolkit
    // are larger than fixed pixel places allow.
    auto best = [](wxWindow *w) { return w->GetBestSize(); };
    auto widest = [&](std::initializer_list<wxWindow *> windows, int least) {
        int w = least;
        for (wxWindow *window : windows)
            w = std::max(w, best(window).x);
        return w;
    };
    // The samples are the widest values each label is expected to show; 4 pixels of slack guard
    // against clipping.
    auto textWidth = [&](wxWindow *w, const wxString &sample) {
        return w->GetTextExtent(sample).x + 4;
    };

    // One height for all four rows: the tallest best height of slider, button, choice and check
    // box.
    int rowHeight = 0;
    for (wxWindow *w : std::initializer_list<wxWindow *>{m_pSpeedSlider, m_pPlayButton,
                                                         m_pSeekChoice, m_pLoopCheck})
        rowHeight = std::max(rowHeight, best(w).y);
    const int textHeight = best(pitchCaption).y;
    // Rows 30 px high give 12 + 120 + 18 = 150 px.
    const int height = 2 * kMargin + 4 * rowHeight + 3 * kGap;

    // The pitch column.
    const int pitchSliderWidth = best(m_pPitchSlider).x;
    // Wide enough for the slider with its 2 px gap and marks, the widest label sample and the
    // caption.
    const int pitchColumn = std::max({pitchSliderWidth + 2 + kMarkLength,
                                      textWidth(m_pPitchLabel, "-2.00"), best(pitchCaption).x});
    // The vertical sliders run between the label row at the top and the caption row at the bottom;
    // with text 14 px high and a height of 150 they start at 22 and are 106 high.
    const int verticalTop = kMargin + textHeight + 2;
    const int verticalHeight = height - 2 * (kMargin + textHeight + 2);
    int x = kMargin;
    m_pPitchLabel->SetSize(x, kMargin, pitchColumn, textHeight);
    m_pPitchSlider->SetSize(x, verticalTop, pitchSliderWidth, verticalHeight);
    // Marks at 0, 100, ..., 400 along the trough, inset by about half a thumb.
    const int inset = pitchSliderWidth / 2;
    // Integer spacing over the inset trough: with a height of 106 and an inset of 10 the marks
    // fall at 10, 31, 53, 74 and 96 below its top.
    for (int i = 0; i < 5; ++i)
        pitchMarks[i]->SetSize(x + pitchSliderWidth + 2,
                               verticalTop + inset + i * (verticalHeight - 2 * inset) / 4,
                               kMarkLength, -1);
    pitchCaption->Move(x, height - kMargin - textHeight);
    x += pitchColumn + 2 * kGap;

    // Captions and sliders, row by row; the transport row below them holds the
    // seek style and four buttons that end under the sliders' right end, or
    // later when the buttons need more room.
    const int captionX = x;
    const int captionWidth = widest({offsetCaption, speedCaption, positionCaption}, 0);
    const int sliderX = captionX + captionWidth + kGap;
    // The choice is at least 100 px wide, and the buttons start 10 px after it.
    const int choiceWidth = std::max(100, best(m_pSeekChoice).x);
    const int buttonsX = captionX + choiceWidth + 10;
    // Measured with the wider label so the button cannot clip when it switches to Pause;
    // InvalidateBestSize makes the toolkit measure the new label, and Play is restored afterwards.
    m_pPlayButton->SetLabel("Pause"); // the wider of its two labels
    m_pPlayButton->InvalidateBestSize();
    // Four equal buttons with three 10 px gaps (the 30) fill the span to 12 px short of the
    // sliders' right end unless the widest button needs more; sliderX 100 and buttonsX 200 give
    // (100 + 400 - 12 - 200 - 30) / 4 = 64.
    const int buttonWidth =
        std::max((sliderX + kSliderWidth - 12 - buttonsX - 30) / 4,
                 widest({m_pPrevButton, m_pPlayButton, m_pStopButton, m_pNextButton}, 0));
    m_pPlayButton->SetLabel("Play");
    const int buttonsRight = buttonsX + 4 * buttonWidth + 30;
    // Values start after whichever ends later, the sliders or the button row.
    const int valueX = std::max(sliderX + kSliderWidth, buttonsRight) + kGap;
    const int valueWidth = std::max({50, textWidth(m_pAudioOffsetLabel, "-500 ms"),
                                     textWidth(m_pSpeedLabel, "200.00 %"),
                                     textWidth(m_pTimeLabel, "10:00:00"), best(m_pLoopCheck).x});
    auto rowY = [&](int row) { return kMargin + row * (rowHeight + kGap); };
    auto placeRow = [&](int row, wxStaticText *caption, wxSlider *slider, wxStaticText *value) {
        const int y = rowY(row);
        // Caption and value are centred vertically within the row height.
        caption->Move(captionX, y + (rowHeight - textHeight) / 2);
        slider->SetSize(sliderX, y, kSliderWidth, rowHeight);
        value->SetSize(valueX, y + (rowHeight - textHeight) / 2, valueWidth, textHeight);
    };
    placeRow(0, offsetCaption, m_pAudioOffsetSlider, m_pAudioOffsetLabel);
    // The mark sits under the slider's midpoint, just below its row.
    offsetMark->SetSize(sliderX + kSliderWidth / 2, rowY(0) + rowHeight, -1, kMarkLength);
    placeRow(1, speedCaption, m_pSpeedSlider, m_pSpeedLabel);
    speedMark->SetSize(sliderX + kSliderWidth / 2, rowY(1) + rowHeight, -1, kMarkLength);
    placeRow(2, positionCaption, m_pPositionSlider, m_pTimeLabel);

    const int transportY = rowY(3);
    m_pSeekChoice->SetSize(captionX, transportY, choiceWidth, rowHeight);
    wxButton *buttons[] = {m_pPrevButton, m_pPlayButton, m_pStopButton, m_pNextButton};
    for (int i = 0; i < 4; ++i)
        buttons[i]->SetSize(buttonsX + i * (buttonWidth + 10), transportY, buttonWidth, rowHeight);
    // The loop check box takes the value column of the transport row.
    m_pLoopCheck->SetSize(valueX, transportY, valueWidth, rowHeight);

    // The volume column.
    x = valueX + valueWidth + 2 * kGap;
    const int volumeSliderWidth = best(m_pVolumeSlider).x;
    const int volumeColumn = std::max(
        {volumeSliderWidth, textWidth(m_pVolumeLabel, "-80.00 dB"), best(volumeCaption).x});
    m_pVolumeLabel->SetSize(x, kMargin, volumeColumn, textHeight);
    // Centred in its column, which the label or caption may make wider than the slider.
    m_pVolumeSlider->SetSize(x + (volumeColumn - volumeSliderWidth) / 2, verticalTop,
                             volumeSliderWidth, verticalHeight);
    volumeCaption->Move(x + (volumeColumn - best(volumeCaption).x) / 2,
                        height - kMargin - textHeight);

    // The client size follows from the volume column's right edge, so the window grows with the
    // controls' best sizes.
    SetClientSize(x + volumeColumn + kMargin, height);
}
