#include "loops/MyLoopSpinCtrl.h"

#include <algorithm>

#include <wx/spinbutt.h>

#include "loops/LoopFrame.h"
#include "loops/MyNumericLoopTextCtrl.h"

MyLoopSpinCtrl::MyLoopSpinCtrl(LoopFrame *parent, int spinId, int textId, const wxPoint &position,
                               const wxSize &size)
{
    textField = new MyNumericLoopTextCtrl(parent, textId, "99", position, wxDefaultSize);
    const int fieldHeight = textField->GetBestSize().y;
    textField->SetSize(position.x, position.y, size.x, fieldHeight);

    spinButton = new wxSpinButton(parent, spinId, wxDefaultPosition, wxDefaultSize,
                                  wxSP_VERTICAL | wxSP_WRAP, "wxSpinButton");
    spinButton->SetRange(0, 100);
    spinButton->SetValue(kRestValue);
    const int spinWidth = spinButton->GetBestSize().x;
    spinButton->SetSize(position.x + size.x + 1, position.y, spinWidth, fieldHeight);

    width = size.x + 1 + spinWidth;
    height = std::max(fieldHeight, spinButton->GetSize().y);
}

MyLoopSpinCtrl::~MyLoopSpinCtrl()
{
    delete textField;
    delete spinButton;
}
