// What the navigator takes for "still the disc it opened": a folder's IFO, BUP
// and VOB files, or an image file, each the same file with the same size and
// times as at the open.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "../support/TempFolder.h"
#include "DiscFiles.h"

namespace fs = std::filesystem;

namespace {

// The temporary stream is closed at the end of this statement, so the file is complete on disk
// before the function returns; an existing file is truncated first.
void write(const std::string &path, const std::string &text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// A disc folder as dvdauthor writes it, with a stray file that is no disc file.
std::string makeFolder(const std::string &base)
{
    // Each of the five disc files is 4096 bytes of 'x', and notes.txt sits beside VIDEO_TS so the
    // OtherFileWritten case can change a file that is no disc file.
    const std::string disc = base + "/disc";
    fs::create_directories(disc + "/VIDEO_TS");
    for (const char *name :
         {"VIDEO_TS.IFO", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_0.BUP", "VTS_01_1.VOB"})
        write(disc + "/VIDEO_TS/" + name, std::string(4096, 'x'));
    write(disc + "/notes.txt", "not a disc file");
    return disc;
}

// File times come from a coarse clock: a change within the tick in which the
// fixture was written would leave them as they were. Waits for the next tick.
void waitForTheClock(const std::string &file)
{
    struct stat before {};
    ASSERT_EQ(stat(file.c_str(), &before), 0);
    // For a file at disc/VIDEO_TS/name, three parents up is the test's temp folder, so creating
    // and removing the probe leaves the disc folder's own times alone.
    const std::string probe =
        fs::path(file).parent_path().parent_path().parent_path().string() + "/clock-probe";
    for (;;) {
        write(probe, "");
        struct stat now {};
        ASSERT_EQ(stat(probe.c_str(), &now), 0);
        fs::remove(probe);
        // The probe's change time must be strictly later than the file's, down to nanoseconds; an
        // equal time means the clock has not ticked yet.
        if (now.st_ctim.tv_sec > before.st_ctim.tv_sec ||
            (now.st_ctim.tv_sec == before.st_ctim.tv_sec &&
             now.st_ctim.tv_nsec > before.st_ctim.tv_nsec))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One way of touching the disc: name becomes the test name's suffix, apply changes the folder, and
// unchanged is the answer the snapshot must then give.
struct Change {
    const char *name;
    void (*apply)(const std::string &disc);
    bool unchanged;
};

class DiscFilesChange : public ::testing::TestWithParam<Change> {};

TEST_P(DiscFilesChange, IsSeenOnlyWhenItTouchesADiscFile)
{
    TempFolder temp;
    const std::string disc = makeFolder(temp.path());
    // The snapshot is taken before any change, so it must report unchanged at once, before the
    // clock wait.
    const DiscFiles files = DiscFiles::take(disc);
    ASSERT_EQ(files.kind(), DiscFiles::Kind::Folder);
    ASSERT_TRUE(files.unchanged());
    // Without this wait, a same-size rewrite could land in the same clock tick and leave size and
    // times as they were at the snapshot.
    waitForTheClock(disc + "/VIDEO_TS/VTS_01_1.VOB");
    GetParam().apply(disc);
    EXPECT_EQ(files.unchanged(), GetParam().unchanged);
}

// The name generator returns each Change's name, so every name must be unique and usable as a test
// name.
INSTANTIATE_TEST_SUITE_P(
    Changes, DiscFilesChange,
    ::testing::Values(
        Change{"Nothing", [](const std::string &) {}, true},
        Change{"ReadAgain",
               [](const std::string &disc) {
                   // Only reads the IFO, so a read alone must not count as a change.
                   std::ifstream in(disc + "/VIDEO_TS/VTS_01_0.IFO");
                   std::string text((std::istreambuf_iterator<char>(in)), {});
               },
               true},
        Change{"OtherFileWritten",
               [](const std::string &disc) { write(disc + "/notes.txt", "changed"); }, true},
        Change{"FolderMoved", [](const std::string &disc) { fs::rename(disc, disc + "-moved"); },
               false},
        Change{"FolderDeleted", [](const std::string &disc) { fs::remove_all(disc); }, false},
        Change{
            "IfoCut",
            [](const std::string &disc) { fs::resize_file(disc + "/VIDEO_TS/VTS_01_0.IFO", 2048); },
            false},
        Change{"VobRewrittenSameSize",
               [](const std::string &disc) {
                   // Same size as before, so only the file times can show the rewrite.
                   write(disc + "/VIDEO_TS/VTS_01_1.VOB", std::string(4096, 'y'));
               },
               false},
        Change{"ReadRightsTaken",
               [](const std::string &disc) { chmod((disc + "/VIDEO_TS/VTS_01_0.BUP").c_str(), 0); },
               false},
        Change{"AnotherDiscUnderThePath",
               [](const std::string &disc) {
                   // The new folder has the same names and sizes as the old one, yet the snapshot
                   // must still see a different disc.
                   fs::rename(disc, disc + "-moved");
                   makeFolder(fs::path(disc).parent_path().string());
               },
               false}),
    [](const ::testing::TestParamInfo<Change> &info) { return info.param.name; });

TEST(DiscFiles, APathEndingInVideoTsListsItsOwnFiles)
{
    TempFolder temp;
    // Taken at VIDEO_TS itself, so the files are listed from that folder and not from a VIDEO_TS
    // below it.
    const std::string folder = makeFolder(temp.path()) + "/VIDEO_TS";
    const DiscFiles files = DiscFiles::take(folder);
    ASSERT_EQ(files.kind(), DiscFiles::Kind::Folder);
    fs::resize_file(folder + "/VIDEO_TS.IFO", 10);
    EXPECT_FALSE(files.unchanged());
}

TEST(DiscFiles, APipeAmongTheDiscFilesMakesTheFolderSpecial)
{
    TempFolder temp;
    const std::string disc = makeFolder(temp.path());
    fs::remove(disc + "/VIDEO_TS/VTS_01_1.VOB");
    // A named pipe takes the place of the VOB, and one such file is enough to make the kind
    // Special.
    ASSERT_EQ(mkfifo((disc + "/VIDEO_TS/VTS_01_1.VOB").c_str(), 0600), 0);
    EXPECT_EQ(DiscFiles::take(disc).kind(), DiscFiles::Kind::Special);
}

TEST(DiscFiles, AnImageFileIsWatchedAndAMissingPathIsNothing)
{
    TempFolder temp;
    const std::string image = temp.path() + "/disc.iso";
    write(image, std::string(8192, 'i'));
    const DiscFiles files = DiscFiles::take(image);
    ASSERT_EQ(files.kind(), DiscFiles::Kind::Image);
    EXPECT_TRUE(files.unchanged());
    fs::remove(image);
    // Once the image is removed, it reports changed.
    EXPECT_FALSE(files.unchanged());
    EXPECT_EQ(DiscFiles::take(temp.path() + "/none").kind(), DiscFiles::Kind::Nothing);
    // A default-made DiscFiles never reports unchanged.
    EXPECT_FALSE(DiscFiles().unchanged());
}

} // namespace
