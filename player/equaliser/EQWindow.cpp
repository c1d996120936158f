/*
 * Builds the equaliser frame's controls from the media controller's current gains, places them by
 * hand from the controls' best sizes, and routes each slider, checkbox and button event back to
 * the controller. A slider handler turns the position into a gain through the scale functions,
 * hands it to the controller, then rewrites the value label from the controller's stored gain, so
 * the label shows what the controller kept. The window shares state with its parent VideoFrame:
 * the constructor records its position and open flag there, and OnClose writes the position back
 * and clears the parent's pointer and flag.
 */
#include "equaliser/EQWindow.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/settings.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/translation.h>
#include <wx/utils.h>

#include "equaliser/EqualiserScale.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"

namespace {

constexpr int kMargin = 6;
constexpr int kGap = 6;
// Fixed slider height in pixels; it also sets where the captions under the sliders go.
constexpr int kSliderHeight = 105;

// Captions by band index, in the same order as the slider ids from ID_EQBandSliderFirst.
const char *const kBandNames[EQWindow::kBands] = {"60", "150", "400", "1K", "3K", "6K", "15K"};

} // namespace

// clang-format off
wxBEGIN_EVENT_TABLE(EQWindow, wxFrame)
    EVT_COMMAND_SCROLL(ID_EQBandSliderFirst, EQWindow::OnBandSlider)
    EVT_COMMAND_SCROLL(ID_EQBandSliderFirst + 1, EQWindow::OnBandSlider)
    EVT_COMMAND_SCROLL(ID_EQBandSliderFirst + 2, EQWindow::OnBandSlider)
    EVT_COMMAND_SCROLL(ID_EQBandSliderFirst + 3, EQWindow::OnBandSlider)
    EVT_COMMAND_SCROLL(ID_EQBandSliderFirst + 4, EQWindow::OnBandSlider)
    EVT_COMMAND_SCROLL(ID_EQBandSliderFirst + 5, EQWindow::OnBandSlider)
    EVT_COMMAND_SCROLL(ID_EQBandSliderLast, EQWindow::OnBandSlider)
    EVT_COMMAND_SCROLL(ID_EQPreampSlider, EQWindow::OnPreampSlider)
    EVT_CHECKBOX(ID_EQEnableCheck, EQWindow::OnEnableCheck)
    EVT_BUTTON(ID_EQResetButton, EQWindow::OnReset)
    EVT_CLOSE(EQWindow::OnClose)
wxEND_EVENT_TABLE()
    // clang-format on

    // Floats above the main window, its owner.
    EQWindow::EQWindow(VideoFrame *parent, MediaController *mediaController, int x, int y)
    : wxFrame(parent, wxID_ANY, "Equalizer", wxPoint(x, y), wxDefaultSize,
              wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxCLIP_CHILDREN | wxFRAME_FLOAT_ON_PARENT),
      m_pPreampSlider(nullptr), m_pPreampLabel(nullptr), m_pBandSlider(), m_pBandLabel(),
      m_pMediaController(mediaController), m_pVideoFrame(parent)
{
    // The parent's icons are copied only when it has valid ones.
    if (parent->GetIcons().IsOk())
        SetIcons(parent->GetIcons());
    SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    // The parent learns the place and the open flag before any control exists.
    parent->EQWindowPos = WindowPoint{x, y};
    parent->m_bEQWindowOpen = true;
    CreateControls();
}

void EQWindow::CreateControls()
{
    MediaController *mc = m_pMediaController;
    const wxFont small(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    auto text = [&](int id, const wxString &label, long style) {
        wxStaticText *t =
            new wxStaticText(this, id, label, wxDefaultPosition, wxDefaultSize, style);
        t->SetFont(small);
        return t;
    };
    // Sliders run 0 to kEqSliderMax; being vertical, position 0 is the top, which the scale treats
    // as +12 dB.
    auto slider = [&](int id, double gain) {
        return new wxSlider(this, id, EqSliderFromGain(gain), 0, kEqSliderMax, wxDefaultPosition,
                            wxSize(-1, kSliderHeight), wxSL_VERTICAL);
    };
    const long fixedCentred = wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE;

    wxCheckBox *enable = new wxCheckBox(this, ID_EQEnableCheck, _("On"));
    enable->SetFont(small);
    enable->SetValue(mc->iEnableEQ);
    wxButton *reset = new wxButton(this, ID_EQResetButton, "Reset");

    m_pPreampSlider = slider(ID_EQPreampSlider, mc->dEQPreamp);
    wxStaticText *preampCaption = text(wxID_STATIC, "Preamp", wxALIGN_CENTRE_HORIZONTAL);
    // Placeholder text only; UpdatePreampLabel replaces it once layout is done.
    m_pPreampLabel = text(ID_EQPreampLabel, "-12.0", fixedCentred);
    wxStaticText *unit = text(wxID_STATIC, "dB", fixedCentred);
    wxStaticText *bandCaption[kBands];
    for (int i = 0; i < kBands; ++i) {
        m_pBandSlider[i] = slider(ID_EQBandSliderFirst + i, mc->dEQValue[i]);
        bandCaption[i] = text(wxID_STATIC, kBandNames[i], 0);
        m_pBandLabel[i] = text(ID_EQBandLabelFirst + i, "-12.0", fixedCentred);
    }

    // Layout: the fixed arrangement (the switch and Reset above, the preamp
    // column, a column holding "dB", then the seven bands), spaced by the
    // controls' own sizes, which on this toolkit are wider than fixed pixel
    // places allow.
    auto best = [](wxWindow *w) { return w->GetBestSize(); };
    const int sliderWidth = best(m_pPreampSlider).x;
    const int textHeight = best(preampCaption).y;
    // The widest value a label shows is that of a gain of 0.
    const int valueWidth = m_pPreampLabel->GetTextExtent("-400.0").x + 4;
    // Each band column is as wide as the wider of slider and value text; the preamp and unit
    // columns widen further when their own text needs it.
    const int column = std::max(sliderWidth, valueWidth);
    const int preampColumn = std::max(column, best(preampCaption).x);
    const int unitColumn = std::max(column, best(unit).x);
    const int topRow = std::max(best(enable).y, best(reset).y);
    // Rows stack downwards: with topRow 25 and textHeight 15, labelY = 6 + 25 + 6 = 37, sliderY =
    // 52 and captionY = 157.
    const int labelY = kMargin + topRow + kGap;
    const int sliderY = labelY + textHeight;
    const int captionY = sliderY + kSliderHeight;

    auto placeColumn = [&](int x, int width, wxSlider *s, wxStaticText *value,
                           wxStaticText *caption) {
        value->SetSize(x, labelY, width, textHeight);
        // Centres the slider in its column: a 40-pixel column with a 20-pixel slider puts it 10
        // pixels in.
        s->SetSize(x + (width - sliderWidth) / 2, sliderY, sliderWidth, kSliderHeight);
        caption->Move(x + (width - best(caption).x) / 2, captionY);
    };
    int x = kMargin;
    placeColumn(x, preampColumn, m_pPreampSlider, m_pPreampLabel, preampCaption);
    x += preampColumn + kGap;
    unit->SetSize(x, labelY, unitColumn, textHeight);
    x += unitColumn + kGap;
    for (int i = 0; i < kBands; ++i) {
        placeColumn(x, column, m_pBandSlider[i], m_pBandLabel[i], bandCaption[i]);
        x += column + kGap;
    }
    // The right edge is the wider of the column row and the top row (switch, gap, Reset), so Reset
    // never overlaps the switch.
    const int right = std::max(x - kGap, kMargin + best(enable).x + kGap + best(reset).x);
    enable->SetSize(kMargin, kMargin + (topRow - best(enable).y) / 2, best(enable).x,
                    best(enable).y);
    reset->SetSize(right - best(reset).x, kMargin, best(reset).x, topRow);
    // Client size adds the margin on the right and below the captions.
    SetClientSize(right + kMargin, captionY + textHeight + kMargin);

    // Labels and enabled state are set from the controller after layout, so the window opens
    // showing its saved gains.
    UpdatePreampLabel();
    for (int i = 0; i < kBands; ++i)
        UpdateBandLabel(i);
    EnableSliders(mc->iEnableEQ);
}

void EQWindow::UpdatePreampLabel()
{
    m_pPreampLabel->SetLabel(EqLabelText(m_pMediaController->dEQPreamp));
}

void EQWindow::UpdateBandLabel(int band)
{
    m_pBandLabel[band]->SetLabel(EqLabelText(m_pMediaController->dEQValue[band]));
}

void EQWindow::EnableSliders(bool enable)
{
    for (wxSlider *s : m_pBandSlider)
        s->Enable(enable);
    m_pPreampSlider->Enable(enable);
    // Reset is not kept in a member, so it is found by its id.
    FindWindow(ID_EQResetButton)->Enable(enable);
}

int EQWindow::SliderPosition(wxScrollEvent &event, wxSlider *slider)
{
    if (wxGetKeyState(WXK_CONTROL)) {
        slider->SetValue(kEqSliderCentre);
        return kEqSliderCentre;
    }
    return event.GetPosition();
}

void EQWindow::OnBandSlider(wxScrollEvent &event)
{
    // The band comes from the event id, which needs the band ids to be consecutive: id 105 gives
    // band 3, the "1K" slider.
    const int band = event.GetId() - ID_EQBandSliderFirst;
    const int position = SliderPosition(event, m_pBandSlider[band]);
    // SetEQBands takes all seven gains, so the current set is copied and only the moved band
    // changes.
    double gains[kBands];
    std::copy(m_pMediaController->dEQValue, m_pMediaController->dEQValue + kBands, gains);
    gains[band] = EqGainFromSlider(position);
    m_pMediaController->SetEQBands(gains);
    UpdateBandLabel(band);
}

void EQWindow::OnPreampSlider(wxScrollEvent &event)
{
    const int position = SliderPosition(event, m_pPreampSlider);
    m_pMediaController->SetEQPreamp(EqGainFromSlider(position));
    UpdatePreampLabel();
}

void EQWindow::OnEnableCheck(wxCommandEvent &)
{
    // Toggles the controller's flag rather than reading the checkbox; the sliders then follow
    // whatever the controller now holds.
    m_pMediaController->SetEQEnabled(!m_pMediaController->iEnableEQ);
    EnableSliders(m_pMediaController->iEnableEQ);
}

void EQWindow::OnReset(wxCommandEvent &)
{
    // A gain of 1.0 is 0 dB, which matches slider position kEqSliderCentre.
    const double flat[kBands] = {1.0, 1.0, 1.0, 1.0, 1.0, 1.0, 1.0};
    m_pMediaController->SetEQBands(flat);
    for (int i = 0; i < kBands; ++i) {
        m_pBandSlider[i]->SetValue(kEqSliderCentre);
        UpdateBandLabel(i);
    }
    m_pMediaController->SetEQPreamp(1.0);
    m_pPreampSlider->SetValue(kEqSliderCentre);
    UpdatePreampLabel();
}

void EQWindow::OnClose(wxCloseEvent &)
{
    // Where the window stands now is where it opens next.
    const wxPoint at = GetScreenPosition();
    // The position is read before Destroy, and the parent's pointer is cleared so the parent no
    // longer reaches this window.
    m_pVideoFrame->EQWindowPos = WindowPoint{at.x, at.y};
    m_pVideoFrame->m_pEQWindow = nullptr;
    Destroy();
    m_pVideoFrame->m_bEQWindowOpen = false;
}
