/*
 * Splits a disc's saved loops into those of the list's place and all others, and joins them again,
 * current ones first, only after an edit.
 */
#include "loops/LoopLists.h"

// In title mode every loop of a title carries chapter -1, so the chapter is dropped: LoopKeyOf(2,
// 5, false) gives {2, -1}.
LoopListKey LoopKeyOf(int title, int chapter, bool seekInChapter)
{
    return LoopListKey{title, seekInChapter ? chapter : -1};
}

bool ListsLoopsAt(int title, bool vobFile)
{
    return title != -1 || vobFile;
}

void LoopLists::Split(const std::vector<LoopRecord> &all, const LoopListKey &key)
{
    current.clear();
    other.clear();
    for (const LoopRecord &record : all) {
        if (record.Title == key.title && record.Chapter == key.chapter)
            current.push_back(record);
        else
            other.push_back(record);
    }
}

void LoopLists::Merge(std::vector<LoopRecord> &all)
{
    if (!modified)
        return;
    // The flag is cleared first, so a second Merge without a new edit leaves `all` as it is.
    modified = false;
    all = current;
    all.insert(all.end(), other.begin(), other.end());
}

void LoopLists::Clear()
{
    current.clear();
    other.clear();
}

int LoopSelectionAfterFill(int selected, std::size_t count, bool keep)
{
    if (!keep)
        return -1;
    const int last = static_cast<int>(count) - 1;
    // With no loops `last` is -1, so even a kept selection becomes none; selected 4 with 3 loops
    // becomes 2.
    return selected > last ? last : selected;
}
