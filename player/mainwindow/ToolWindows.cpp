/*
 * Shares the main window's keyboard shortcuts with the tool windows and sets labels without
 * needless redraws.
 */
#include "mainwindow/ToolWindows.h"

#include "mainwindow/MenuIds.h"

wxAcceleratorTable ToolWindowAccelerators()
{
    // These mirror the main menu's Ctrl shortcuts for bookmarks, EQ, eject and the two opens, and
    // add Alt+X and Alt+F4 for Exit.
    wxAcceleratorEntry keys[] = {
        wxAcceleratorEntry(wxACCEL_ALT, 'X', ID_Exit),
        wxAcceleratorEntry(wxACCEL_ALT, WXK_F4, ID_Exit),
        wxAcceleratorEntry(wxACCEL_CTRL, 'B', ID_EditBookmarks),
        wxAcceleratorEntry(wxACCEL_CTRL, 'D', ID_Equalizer),
        wxAcceleratorEntry(wxACCEL_CTRL, 'E', ID_Eject),
        wxAcceleratorEntry(wxACCEL_CTRL, 'O', ID_OpenVob),
        wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, 'O', ID_OpenDvd),
    };
    return wxAcceleratorTable(static_cast<int>(WXSIZEOF(keys)), keys);
}

void SetLabelIfChanged(wxWindow *control, const wxString &text)
{
    // The comparison skips SetLabel when the text is unchanged.
    if (control->GetLabel() != text)
        control->SetLabel(text);
}
