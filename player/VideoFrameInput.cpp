// The main window's input side: the keyboard map's entry points, mouse over
// the picture, full screen, the popup menu, the drop target and closing.
#include "KeyboardMap.h"
#include "VideoFrame.h"

bool VideoFrame::HandleKeyDown(wxKeyEvent &)
{
    return false;
}

void VideoFrame::HandleKeyUp(wxKeyEvent &)
{
    s_heldKeyCount = 0;
}
