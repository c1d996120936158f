// The loop window's controls: created in their fixed order and laid out in
// the window's arrangement (two rows of hour, minute and second fields, each
// with its point button and a slider under it; the saved loops to the right
// of a line) from the sizes the toolkit gives them. The window's size follows.
#include <algorithm>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/slider.h>
#include <wx/statline.h>
#include <wx/stattext.h>

#include "loops/LoopFrame.h"
#include "loops/MyLoopSpinCtrl.h"
#include "loops/MyNumericLoopTextCtrl.h"
#include "platform/ListChoice.h"

namespace {

constexpr int kLabelId = 5105;
constexpr int kMargin = 10;
constexpr int kFieldWidth = 32; // at least; wider when the theme's font needs it
constexpr int kCursorRoom = 4;
constexpr int kColumnGap = 6; // between a spin button and the next field
constexpr int kLabelTop = 6;
constexpr int kGap = 5; // between rows

} // namespace

void LoopFrame::CreateControls(int height)
{
    const wxFont small(8, wxFONTFAMILY_DEFAULT, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    auto label = [&](const wxString &text) {
        wxStaticText *t = new wxStaticText(this, kLabelId, text);
        t->SetFont(small);
        return t;
    };

    // The focus sink: out of sight, and first, so that focusing the frame
    // itself lands on it.
    focusSink = new MyNumericLoopTextCtrl(this, ID_LoopFocusSink, "99", wxPoint(-100, -100),
                                          wxSize(kFieldWidth, -1));

    // A time field holds two digits (hours, minutes or seconds): wide enough for the
    // widest pair in this font with the field's frame and padding around it, and room
    // for the text cursor, without which the field scrolls its text.
    int digits = 0;
    for (char d = '0'; d <= '9'; ++d)
        digits = std::max(digits, focusSink->GetTextExtent(wxString(2, d)).x);
    const int fieldWidth =
        std::max(kFieldWidth, focusSink->GetSizeFromTextSize(digits).x + kCursorRoom);

    // Row 1: captions, the start fields and "Start Pt.".
    wxStaticText *hourLabel = label("Hour");
    const int labelHeight = hourLabel->GetBestSize().y;
    const int row1 = kLabelTop + labelHeight + 2;
    int columnX[3];
    int x = kMargin;
    for (int i = 0; i < 3; ++i) {
        columnX[i] = x;
        timeFields[i] =
            new MyLoopSpinCtrl(this, ID_LoopStartHourSpin + i, ID_LoopStartHourField + i,
                               wxPoint(x, row1), wxSize(fieldWidth, -1));
        x += timeFields[i]->width + kColumnGap;
    }
    const int fieldHeight = timeFields[0]->height;
    hourLabel->Move(columnX[0] + 5, kLabelTop);
    label("Min")->Move(columnX[1] + 5, kLabelTop);
    label("Sec")->Move(columnX[2] + 5, kLabelTop);

    wxButton *startPoint = new wxButton(this, ID_LoopStartPoint, "Start Pt.");
    wxButton *endPoint = new wxButton(this, ID_LoopEndPoint, "End Pt.");
    const wxSize pointSize(std::max(startPoint->GetBestSize().x, endPoint->GetBestSize().x),
                           fieldHeight);
    const int pointX = x - kColumnGap + 10;
    startPoint->SetSize(wxRect(wxPoint(pointX, row1), pointSize));
    label("Mark")->Move(pointX + 25, kLabelTop);
    const int rowRight = pointX + pointSize.x;

    // The start slider, row 2 and the end slider.
    m_pStartSlider = new wxSlider(this, ID_LoopStartSlider, 0, 0, 1000);
    const int sliderHeight = m_pStartSlider->GetBestSize().y;
    const int slider1 = row1 + fieldHeight + kGap;
    m_pStartSlider->SetSize(kMargin, slider1, rowRight - kMargin, sliderHeight);
    const int row2 = slider1 + sliderHeight + kGap;
    for (int i = 0; i < 3; ++i)
        timeFields[3 + i] =
            new MyLoopSpinCtrl(this, ID_LoopStartHourSpin + 3 + i, ID_LoopStartHourField + 3 + i,
                               wxPoint(columnX[i], row2), wxSize(fieldWidth, -1));
    endPoint->SetSize(wxRect(wxPoint(pointX, row2), pointSize));
    m_pEndSlider = new wxSlider(this, ID_LoopEndSlider, 1000, 0, 1000);
    const int slider2 = row2 + fieldHeight + kGap;
    m_pEndSlider->SetSize(kMargin, slider2, rowRight - kMargin, sliderHeight);

    // The saved loops, right of a vertical line.
    const int clientHeight =
        std::max(height - (GetSize().y - GetClientSize().y), slider2 + sliderHeight + kGap + 3);
    const int c = rowRight + 10;
    new wxStaticLine(this, kLabelId, wxPoint(c, 9), wxSize(-1, clientHeight - 18), wxLI_VERTICAL);
    m_pSaveButton = new wxButton(this, ID_LoopSave, "Save");
    m_pSaveAsButton = new wxButton(this, ID_LoopSaveAs, "Save as...");
    applyButton = new wxButton(this, ID_LoopApply, "Apply");
    m_pEditButton = new wxButton(this, ID_LoopEdit, "Edit...");
    const int buttonHeight = m_pSaveButton->GetBestSize().y;
    // The two button columns, each as wide as its wider label.
    const int leftWidth = std::max({m_pSaveButton->GetBestSize().x, applyButton->GetBestSize().x,
                                    wxButton::GetDefaultSize().x});
    const int rightWidth =
        std::max(m_pSaveAsButton->GetBestSize().x, m_pEditButton->GetBestSize().x);
    const int leftX = c + 10;
    const int rightX = leftX + leftWidth + 7;
    m_pSaveButton->SetSize(leftX, row1, leftWidth, buttonHeight);
    m_pSaveAsButton->SetSize(rightX, row1, rightWidth, buttonHeight);

    loopChoice = new wxChoice(this, ID_LoopChoice);
    ShowChoiceAsList(loopChoice);
    SendEveryPick(loopChoice);
    loopChoice->SetFont(small);
    const int choiceHeight = loopChoice->GetBestSize().y;
    const int choiceY = slider2 + (sliderHeight - choiceHeight) / 2;
    loopChoice->SetSize(leftX, choiceY, rightX + rightWidth - leftX, choiceHeight);
    // Apply and Edit... halfway between the Save row and the choice.
    const int applyY = (row1 + buttonHeight + choiceY - buttonHeight) / 2;
    applyButton->SetSize(leftX, applyY, leftWidth, buttonHeight);
    m_pEditButton->SetSize(rightX, applyY, rightWidth, buttonHeight);

    SetClientSize(rightX + rightWidth + 15, clientHeight);
}
