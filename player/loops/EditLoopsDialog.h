// The loop editor: a list of its own copy of loops, with Delete and Rename
// (enabled while rows are selected) and OK / Cancel. The caller takes
// `records` after OK and drops it after Cancel. Made on the stack for one
// modal run.
#pragma once

#include <vector>

#include <wx/dialog.h>

#include "loops/LoopRecord.h"

class MyListCtrl2;

class EditLoopsDialog : public wxDialog {
public:
    EditLoopsDialog(wxWindow *parent, const std::vector<LoopRecord> &loops);

    std::vector<LoopRecord> records; // the copy being edited
    MyListCtrl2 *listCtrl;

private:
    void FillList();
};
