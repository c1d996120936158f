// The saved loops of a disc split into the list of the playing title (or
// chapter) and the rest, joined again after an edit, and the list's selection.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "loops/LoopLists.h"

namespace {

LoopRecord loop(const char *name, int title, int chapter)
{
    return LoopRecord(name, title, chapter, 10, 20, 600);
}

std::vector<std::string> namesOf(const std::vector<LoopRecord> &records)
{
    std::vector<std::string> names;
    for (const LoopRecord &r : records)
        names.push_back(r.Name.utf8_str().data());
    return names;
}

// A disc's file: loops of title 2 (index 1) in title mode and in chapters 5
// and 6, one of title 1, and a VOB file's loop.
const std::vector<LoopRecord> kDisc = {
    loop("t2", 1, -1),   loop("t2c5a", 1, 4), loop("t1", 0, -1),    loop("t2c6", 1, 5),
    loop("t2c5b", 1, 4), loop("vob", -1, -1), loop("t2bis", 1, -1),
};

TEST(LoopLists, SplitByTitleAndChapter)
{
    struct Case {
        const char *what;
        int title, chapter;
        bool seekInChapter;
        std::vector<std::string> current;
    };
    const Case cases[] = {
        {"chapter mode: only that chapter's loops", 1, 4, true, {"t2c5a", "t2c5b"}},
        {"title mode: only the title-mode loops", 1, 4, false, {"t2", "t2bis"}},
        {"another chapter", 1, 5, true, {"t2c6"}},
        {"a title without loops", 3, 0, true, {}},
        {"a VOB file", -1, -1, false, {"vob"}},
        {"a VOB file, seek style left at chapter", -1, -1, true, {"vob"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        LoopLists lists;
        lists.Split(kDisc, LoopKeyOf(c.title, c.chapter, c.seekInChapter));
        EXPECT_EQ(namesOf(lists.current), c.current);
        EXPECT_EQ(lists.current.size() + lists.other.size(), kDisc.size());
        for (const LoopRecord &r : lists.other)
            EXPECT_EQ(std::find(c.current.begin(), c.current.end(), r.Name.utf8_str().data()),
                      c.current.end());
    }
}

TEST(LoopLists, ListsLoopsOnlyInATitleOrAFile)
{
    EXPECT_TRUE(ListsLoopsAt(0, false));
    EXPECT_TRUE(ListsLoopsAt(-1, true));
    EXPECT_FALSE(ListsLoopsAt(-1, false));
}

TEST(LoopLists, OrderChangesOnlyAfterAnEdit)
{
    std::vector<LoopRecord> all = kDisc;
    LoopLists lists;
    lists.Split(all, LoopKeyOf(1, 4, true));
    lists.Merge(all);
    EXPECT_EQ(namesOf(all), namesOf(kDisc)) << "unchanged lists keep the file's order";

    lists.current.push_back(loop("new", 1, 4));
    lists.modified = true;
    lists.Merge(all);
    EXPECT_FALSE(lists.modified);
    EXPECT_EQ(namesOf(all), (std::vector<std::string>{"t2c5a", "t2c5b", "new", "t2", "t1", "t2c6",
                                                      "vob", "t2bis"}));
    // A second merge without an edit changes nothing, even after the lists were emptied.
    lists.Clear();
    lists.Merge(all);
    EXPECT_EQ(all.size(), 8u);
}

TEST(LoopLists, SelectionAfterARefill)
{
    struct Case {
        int selected;
        std::size_t count;
        bool keep;
        int after;
    };
    const Case cases[] = {
        {2, 3, true, 2},   {3, 3, true, 2},   {5, 0, true, -1},
        {-1, 3, true, -1}, {1, 3, false, -1}, {0, 1, true, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(LoopSelectionAfterFill(c.selected, c.count, c.keep), c.after)
            << c.selected << " of " << c.count << (c.keep ? " kept" : "");
}

} // namespace
