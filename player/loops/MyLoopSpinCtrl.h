// One hour, minute or second field of the loop window: a read-only number
// field with a vertical, wrapping spin button 1 px to its right. Not a window
// itself; it deletes its two controls when it goes.
#pragma once

#include <wx/gdicmn.h>

class LoopFrame;
class MyNumericLoopTextCtrl;
class wxSpinButton;

class MyLoopSpinCtrl {
public:
    // The field keeps `size`'s width; field and spin button share the
    // height of the taller.
    MyLoopSpinCtrl(LoopFrame *parent, int spinId, int textId, const wxPoint &position,
                   const wxSize &size);
    virtual ~MyLoopSpinCtrl();
    MyLoopSpinCtrl(const MyLoopSpinCtrl &) = delete;
    MyLoopSpinCtrl &operator=(const MyLoopSpinCtrl &) = delete;

    // Where the spin button rests: the window vetoes every step, so that a
    // step is one event whichever way it goes, never a wrap.
    static constexpr int kRestValue = 50;

    MyNumericLoopTextCtrl *textField;
    wxSpinButton *spinButton;
    int width;  // field + 1 + spin button
    int height; // the taller of the two
};
