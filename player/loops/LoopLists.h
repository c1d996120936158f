// The saved loops of a disc as the loop window shows them: those of the
// playing title (and chapter, when seeking by chapter) in the list, all
// others kept aside, and both joined again into the disc's list after an
// edit. Plain records, no window. GUI thread only.
#pragma once

#include <cstddef>
#include <vector>

#include "loops/LoopRecord.h"

// Which saved loops belong in the list: a loop saved while seeking by
// chapter carries its chapter, one saved in title mode chapter -1, a VOB
// file's loops title and chapter -1.
struct LoopListKey {
    int title = -1;
    int chapter = -1;
};

LoopListKey LoopKeyOf(int title, int chapter, bool seekInChapter);

// Outside a title of a disc (a DVD menu) no loop is listed.
bool ListsLoopsAt(int title, bool vobFile);

struct LoopLists {
    std::vector<LoopRecord> current; // the list's loops, in list order
    std::vector<LoopRecord> other;   // every other loop of the disc
    bool modified = false;           // `current` changed since the last split

    // Takes the loops of `key` from `all` into `current`, the rest into
    // `other`, both in their order.
    void Split(const std::vector<LoopRecord> &all, const LoopListKey &key);
    // After an edit only: `all` becomes `current` followed by `other`, so the
    // file's order changes only when something was edited.
    void Merge(std::vector<LoopRecord> &all);
    void Clear();
};

// The list's selection after a refill: kept, but at most the last loop,
// when `keep`; else none (-1).
int LoopSelectionAfterFill(int selected, std::size_t count, bool keep);
