// The loop editor's list: one row per loop of the editor's copy (name,
// title / chapter, start, end). What it does with keys and the mouse is the
// record list's.
#pragma once

#include "bookmarks/RecordListCtrl.h"
#include "loops/LoopRecord.h"

class EditLoopsDialog;

class MyListCtrl2 : public RecordVectorListCtrl<LoopRecord> {
public:
    MyListCtrl2(EditLoopsDialog *dialog, wxWindowID id, std::vector<LoopRecord> *records);

    // Adds the row of the copy's record `index` at row `index`.
    void AddRow(long index);
};
