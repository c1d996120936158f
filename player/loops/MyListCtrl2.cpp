/*
 * Fills the loop editor's list from a vector of loop records held by the base list, one row at a
 * time.
 */
#include "loops/MyListCtrl2.h"

#include "loops/EditLoopsDialog.h"
#include "loops/LoopText.h"

MyListCtrl2::MyListCtrl2(EditLoopsDialog *dialog, wxWindowID id, std::vector<LoopRecord> *records)
    : RecordVectorListCtrl(dialog, id, records)
{
}

void MyListCtrl2::AddRow(long index)
{
    const LoopRecord &record = (*m_pRecords)[static_cast<std::size_t>(index)];
    const long row = InsertItem(index, record.Name);
    // The row keeps its record's index, so it still finds the record after the list is sorted.
    SetItemData(row, index);
    SetItem(row, 1, LoopPlaceText(record.Title, record.Chapter));
    SetItem(row, 2, LoopTimeText(record.StartTime));
    SetItem(row, 3, LoopTimeText(record.EndTime));
}
