// The per-disc files when a plain file stands where their folder (Loops,
// Bookmarks) belongs: the save is told with its path and reason, and what it
// held is written by a later save once the folder can be made.
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../support/TempFolder.h"
#include "bookmarks/CBookMarks.h"
#include "data/DataFolder.h"
#include "data/XmlFile.h"
#include "loops/CLoops.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

struct Told {
    std::string path;
    std::string reason;
};

// One kind of per-disc file: its folder, and an owner that loads a key, takes
// one record named "kept" and saves.
struct OwnerCase {
    const char *folder;
    std::function<void(const std::string &key)> loadAddSave;
    std::function<void()> saveAgain;
};

TEST(SubFolderInTheWay, SaveIsToldAndItsDataWrittenOnceTheFolderCanBeMade)
{
    CLoops loops;
    CBookMarks bookmarks;
    const OwnerCase cases[] = {
        {"Loops",
         [&](const std::string &key) {
             loops.Load(key);
             loops.records.emplace_back("kept", 0, -1, 1, 2, 3);
             loops.Save();
         },
         [&] { loops.Save(); }},
        {"Bookmarks",
         [&](const std::string &key) {
             bookmarks.Load(key);
             BookmarkRecord record;
             record.Name = "kept";
             bookmarks.m_bookmarks.push_back(record);
             bookmarks.Save();
         },
         [&] { bookmarks.Save(); }},
    };
    std::vector<Told> told;
    SetSaveFailureHandler([&told](const std::string &path, const std::string &reason) {
        told.push_back(Told{path, reason});
    });
    InitDataFolder();
    ASSERT_FALSE(DataFolder().empty());
    for (const OwnerCase &c : cases) {
        SCOPED_TRACE(c.folder);
        told.clear();
        const std::string inTheWay = DataFolder() + c.folder;
        std::filesystem::remove_all(inTheWay);
        writeWholeFile(inTheWay, "in the way");

        CaptureStdout();
        c.loadAddSave("Disc");
        GetCapturedStdout();
        const std::string file = inTheWay + "/Disc.xml";
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].path, file);
        EXPECT_EQ(told[0].reason, "Not a directory");
        EXPECT_EQ(readWholeFile(inTheWay), "in the way");
        EXPECT_EQ(folderEntries(DataFolder()).count(std::string(c.folder) + ".bad"), 0u);

        std::filesystem::remove(inTheWay);
        c.saveAgain();
        EXPECT_NE(readWholeFile(file).find("Name=\"kept\""), std::string::npos);
        EXPECT_EQ(told.size(), 1u);
    }
    SetSaveFailureHandler(nullptr);
}

} // namespace
