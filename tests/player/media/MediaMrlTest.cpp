// How the pending medium becomes an MRL, and what a path names.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "media/MediaMrl.h"

namespace fs = std::filesystem;

namespace {

// One table row: the medium type, the drive device, the stored string, a zero-based title and
// chapter (-1 for none), and the MRL that BuildMediaMrl must return for them.
struct MrlCase {
    int type;
    const char *drive;
    const char *stored;
    int title;
    int chapter;
    const char *mrl;
};

class MrlCases : public ::testing::TestWithParam<MrlCase> {};

TEST_P(MrlCases, Builds)
{
    const MrlCase &c = GetParam();
    EXPECT_EQ(BuildMediaMrl(c.type, c.drive, c.stored, c.title, c.chapter), c.mrl);
}

// A disc MRL is built from the drive and a folder MRL from the stored string. Both add
// "/title+1.chapter+1" only when title and chapter are both at least 0: title 0, chapter 2 gives
// "/1.3", while title -1 or chapter -1 gives no suffix. A file returns its stored string
// unchanged, whatever the title and chapter. An empty stored string gives an empty MRL.
INSTANTIATE_TEST_SUITE_P(
    Media, MrlCases,
    ::testing::Values(MrlCase{kMediaDisc, "/dev/sr0", "", 0, 2, "dvd://dev/sr0/1.3"},
                      MrlCase{kMediaDisc, "/dev/sr1", "", -1, -1, "dvd://dev/sr1"},
                      MrlCase{kMediaDisc, "/dev/sr0", "", 0, -1, "dvd://dev/sr0"},
                      MrlCase{kMediaFolder, "", "dvd://m/VIDEO_TS", 0, 0, "dvd://m/VIDEO_TS/1.1"},
                      MrlCase{kMediaFolder, "", "dvd://m/VIDEO_TS", -1, 4, "dvd://m/VIDEO_TS"},
                      MrlCase{kMediaFolder, "", "", 0, 0, ""},
                      MrlCase{kMediaFile, "", "/m/a b.vob", 3, 1, "/m/a b.vob"},
                      MrlCase{kMediaFile, "", "", 0, 0, ""}));

// Only a final "/n.m" segment is removed, so "v1.2" in the middle stays. The "dvd:/" prefix goes
// but the path keeps its leading slash. A string without that prefix gives an empty device.
TEST(MediaMrl, DeviceOfAnMrlDropsOnlyTheTitleSuffix)
{
    EXPECT_EQ(DvdDeviceFromMrl("dvd://dev/sr0/1.3"), "/dev/sr0");
    EXPECT_EQ(DvdDeviceFromMrl("dvd://dev/sr0"), "/dev/sr0");
    EXPECT_EQ(DvdDeviceFromMrl("dvd://m/VIDEO_TS/12.7"), "/m/VIDEO_TS");
    EXPECT_EQ(DvdDeviceFromMrl("dvd://m/v1.2/VIDEO_TS"), "/m/v1.2/VIDEO_TS");
    EXPECT_EQ(DvdDeviceFromMrl("/m/a.vob"), "");
}

// A folder loses its "dvd:/" prefix. A file comes back as stored, even when it begins with "dvd:"
// or holds "dvd:" inside its path.
TEST(MediaMrl, PathOfAStoredStringIsTheOneTheUserGave)
{
    EXPECT_EQ(PathOfMediaString(kMediaFolder, "dvd://tmp/d/VIDEO_TS"), "/tmp/d/VIDEO_TS");
    EXPECT_EQ(PathOfMediaString(kMediaFile, "/tmp/dvd:/a.vob"), "/tmp/dvd:/a.vob");
    EXPECT_EQ(PathOfMediaString(kMediaFile, "dvd://a.vob"), "dvd://a.vob");
}

// The last path component alone must be VIDEO_TS, in any case, with at most one trailing slash. A
// longer name or a deeper path does not match, and neither does an empty string.
TEST(MediaMrl, VideoTsFolderInAnyCaseWithOptionalSlash)
{
    EXPECT_TRUE(IsVideoTsFolder("/a/VIDEO_TS"));
    EXPECT_TRUE(IsVideoTsFolder("/a/video_ts/"));
    EXPECT_TRUE(IsVideoTsFolder("VIDEO_TS"));
    EXPECT_FALSE(IsVideoTsFolder("/a/VIDEO_TSX"));
    EXPECT_FALSE(IsVideoTsFolder("/a/VIDEO_TS/x"));
    EXPECT_FALSE(IsVideoTsFolder(""));
}

TEST(MediaMrl, PathsNameFoldersAndFiles)
{
    // The process id keeps concurrent runs from sharing one directory.
    const fs::path root = fs::temp_directory_path() / ("lyr-mrl-" + std::to_string(getpid()));
    fs::create_directories(root / "disc" / "video_ts");
    fs::create_directories(root / "empty");
    std::ofstream(root / "a.vob") << "x";

    // A folder holding a video_ts subfolder becomes a folder medium whose value is "dvd:/"
    // followed by the subfolder's path with its case as found on disk.
    const PathMedium disc = MediumOfPath((root / "disc").string());
    EXPECT_EQ(disc.type, kMediaFolder);
    EXPECT_EQ(disc.value, "dvd:/" + (root / "disc" / "video_ts").string());

    // The trailing slash is dropped, so the value matches the one found from the parent folder.
    const PathMedium folder = MediumOfPath((root / "disc" / "video_ts").string() + "/");
    EXPECT_EQ(folder.type, kMediaFolder);
    EXPECT_EQ(folder.value, "dvd:/" + (root / "disc" / "video_ts").string());

    EXPECT_EQ(MediumOfPath((root / "a.vob").string()).type, kMediaFile);
    // A folder without VIDEO_TS counts as a file. A path that does not exist comes back unchanged
    // as a file value.
    EXPECT_EQ(MediumOfPath((root / "empty").string()).type, kMediaFile);
    EXPECT_EQ(MediumOfPath((root / "missing.vob").string()).value, (root / "missing.vob").string());
    fs::remove_all(root);
}

} // namespace
