#include "loops/MyLoopSpinCtrl.h"

#include <algorithm>

#include <wx/spinbutt.h>

#include "loops/LoopFrame.h"
#include "loops/MyNumericLoopTextCtrl.h"

MyLoopSpinCtrl::MyLoopSpinCtrl(LoopFrame *parent, int spinId, int textId, const wxPoint &position,
                               const wxSize &size)
{
    textField = new MyNumericLoopTextCtrl(parent, textId, "99", position, wxDefaultSize);
    spinButton = new wxSpinButton(parent, spinId, wxDefaultPosition, wxDefaultSize,
                                  wxSP_VERTICAL | wxSP_WRAP, "wxSpinButton");
    spinButton->SetRange(0, 100);
    spinButton->SetValue(kRestValue);
    // This toolkit's spin button (71 x 34) is taller than a text field and
    // cannot be made lower: the field takes its height.
    const wxSize spinSize = spinButton->GetBestSize();
    height = std::max(textField->GetBestSize().y, spinSize.y);
    textField->SetSize(position.x, position.y, size.x, height);
    spinButton->SetSize(position.x + size.x + 1, position.y, spinSize.x, height);
    width = size.x + 1 + spinSize.x;
}

MyLoopSpinCtrl::~MyLoopSpinCtrl()
{
    delete textField;
    delete spinButton;
}
