// The data folder: where it is, how its levels are made, and the paths built
// inside it, on real folders under the test's own home.
#include <cstdlib>
#include <string>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../../support/RunInChild.h"
#include "../../support/TempFolder.h"
#include "data/DataFolder.h"

namespace {

struct FolderCase {
    const char *xdgDataHome;
    const char *home;
    const char *passwdHome;
    const char *expected;
};

// The cases show the rules by example. $XDG_DATA_HOME is taken only when absolute. Otherwise the
// base is HOME + "/.local/share", with a trailing slash on HOME dropped ("/home/u/" gives
// "/home/u/.local/share"). An unset, empty or relative HOME falls to the passwd home. A home of
// "/" gives "/.local/share", not "//.local/share". When nothing usable is left, the result is "".
TEST(DataFolder, ApplicationDataFolderFollowsTheEnvironment)
{
    const FolderCase cases[] = {
        {"/x/data", "/home/u", "/pw", "/x/data"},
        {"x/data", "/home/u", "/pw", "/home/u/.local/share"}, // relative: ignored
        {"", "/home/u", "/pw", "/home/u/.local/share"},
        {nullptr, "/home/u/", "/pw", "/home/u/.local/share"},
        {nullptr, nullptr, "/pw", "/pw/.local/share"},
        {nullptr, "", "/pw", "/pw/.local/share"},
        {nullptr, "home/u", "/pw", "/pw/.local/share"},
        {nullptr, "/", nullptr, "/.local/share"},
        {nullptr, nullptr, nullptr, ""},
        {nullptr, "home", "", ""},
    };
    for (const FolderCase &c : cases)
        EXPECT_EQ(ChooseApplicationDataFolder(c.xdgDataHome, c.home, c.passwdHome), c.expected)
            << (c.xdgDataHome ? c.xdgDataHome : "(unset)") << " / "
            << (c.home ? c.home : "(unset)");
}

// Keeps the setuid, setgid and sticky bits with the permissions. A path that cannot be stat'ed
// gives 0, which never equals an expected mode.
mode_t modeOf(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// Runs InitDataFolder with $XDG_DATA_HOME set, restoring the test's own
// environment and data folder afterwards.
class DataFolderInHome : public ::testing::Test {
protected:
    // An unset $XDG_DATA_HOME is saved as "", which TearDown sets back as empty. The first test's
    // table shows that empty counts as unset. The umask of 022 would leave a plain mkdir at 0755,
    // so a 0700 level shows the code set that mode itself.
    void SetUp() override
    {
        const char *saved = std::getenv("XDG_DATA_HOME");
        m_saved = saved ? saved : "";
        m_umask = umask(022);
    }
    // InitDataFolder runs last, so the data folder follows the restored environment for whatever
    // test comes next.
    void TearDown() override
    {
        umask(m_umask);
        setenv("XDG_DATA_HOME", m_saved.c_str(), 1);
        InitDataFolder();
    }
    void initWith(const std::string &xdgDataHome)
    {
        setenv("XDG_DATA_HOME", xdgDataHome.c_str(), 1);
        InitDataFolder();
    }

    TempFolder temp;

private:
    std::string m_saved;
    mode_t m_umask = 0;
};

TEST_F(DataFolderInHome, MissingLevelsAreMadePrivateAndExistingOnesLeftAlone)
{
    // With temp at 0755, the check below can show that a level which already existed keeps its
    // mode.
    ASSERT_EQ(chmod(temp.path().c_str(), 0755), 0);
    const std::string base = temp.path() + "/share/deeper";
    initWith(base);
    // The maker's and the product's levels go under the base, and the folder ends with '/'.
    const std::string folder = base + "/Quorvel/Lyrandel/";
    EXPECT_EQ(DataFolder(), folder);
    // All four levels were missing, so each one is made, and each is 0700.
    for (const std::string &level : {temp.path() + "/share", base, base + "/Quorvel", folder})
        EXPECT_EQ(modeOf(level), 0700u) << level;
    EXPECT_EQ(modeOf(temp.path()), 0755u);

    EXPECT_EQ(PreferencesFilePath(), folder + "Preferences.xml");
    // The preferences path is only named; no file is made for it.
    EXPECT_EQ(access(PreferencesFilePath().c_str(), F_OK), -1); // makes nothing
    // Unlike the preferences path, this call makes the Bookmarks subfolder as it names the file.
    EXPECT_EQ(BookmarksFilePath("Disc.xml"), folder + "Bookmarks/Disc.xml");
    EXPECT_EQ(modeOf(folder + "Bookmarks"), 0700u);
    // An empty name gives the subfolder itself, with a trailing '/', and makes it as well.
    EXPECT_EQ(LoopsFilePath(""), folder + "Loops/");
    EXPECT_EQ(modeOf(folder + "Loops"), 0700u);

    // A second start finds everything in place and leaves its modes alone.
    ASSERT_EQ(chmod((base + "/Quorvel").c_str(), 0750), 0);
    initWith(base);
    EXPECT_EQ(DataFolder(), folder);
    EXPECT_EQ(BookmarksFilePath(""), folder + "Bookmarks/");
    EXPECT_EQ(modeOf(base + "/Quorvel"), 0750u);
}

// The file at Quorvel stops the mkdir of the level under it with ENOTDIR. The problem names the
// data folder that was to be made, not the file in the way. Afterwards every path is "", and
// nothing else appears beside the file.
TEST_F(DataFolderInHome, AFileInPlaceOfALevelMeansNoPaths)
{
    writeWholeFile(temp.path() + "/Quorvel", "not a folder");
    initWith(temp.path());
    EXPECT_EQ(DataFolder(), "");
    EXPECT_EQ(DataFolderProblem().path, temp.path() + "/Quorvel/Lyrandel");
    EXPECT_EQ(DataFolderProblem().reason, "Not a directory");
    EXPECT_EQ(PreferencesFilePath(), "");
    EXPECT_EQ(BookmarksFilePath("Disc.xml"), "");
    EXPECT_EQ(LoopsFilePath("Disc.xml"), "");
    EXPECT_EQ(folderEntries(temp.path()), std::set<std::string>{"Quorvel"});
}

// Why there is no data folder, for the user to be told: the folder that was
// to be made and the system's reason. As a user, whom a mode holds back.
TEST(DataFolderProblem, NamesTheFolderAndTheReason)
{
    struct ProblemCase {
        const char *what;
        // prepare runs inside the child after $XDG_DATA_HOME is set and before InitDataFolder.
        void (*prepare)(const std::string &dataHome);
        const char *reason; // "": none, the data folder is there
    };
    const ProblemCase cases[] = {
        {"a folder made", [](const std::string &) {}, ""},
        {"a file in place of the maker's folder",
         [](const std::string &dataHome) { writeWholeFile(dataHome + "/Quorvel", ""); },
         "Not a directory"},
        {"a file in place of the product's folder",
         [](const std::string &dataHome) {
             mkdir((dataHome + "/Quorvel").c_str(), 0700);
             writeWholeFile(dataHome + "/Quorvel/Lyrandel", "");
         },
         "Not a directory"},
        {"a read-only data home",
         [](const std::string &dataHome) { chmod(dataHome.c_str(), 0500); }, "Permission denied"},
    };
    for (const ProblemCase &c : cases) {
        // Each case runs in a child with a home of its own. The returned text is empty when every
        // report.expect held.
        const std::string failed = runInChild([&c](ChildReport &report, const std::string &home) {
            const std::string dataHome = home + "/data";
            report.expect(mkdir(dataHome.c_str(), 0700) == 0, "no data home");
            setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
            c.prepare(dataHome);
            InitDataFolder();
            const std::string reason = DataFolderProblem().reason;
            report.expect(reason == c.reason, "reason \"" + reason + "\"");
            const std::string folder = dataHome + "/Quorvel/Lyrandel";
            // A path is reported only together with a reason. An empty reason means the folder was
            // made.
            report.expect(DataFolderProblem().path == (*c.reason ? folder : ""),
                          "path \"" + DataFolderProblem().path + "\"");
            report.expect(DataFolder() == (*c.reason ? "" : folder + "/"), "data folder");
            // Write permission is given back so that the child's home can be deleted.
            chmod(dataHome.c_str(), 0700); // so that it can be removed
        });
        EXPECT_EQ(failed, "") << c.what;
    }
}

// The save into it fails and says why, which an empty path would hide.
TEST_F(DataFolderInHome, SubFolderThatCannotBeMadeStillGivesThePath)
{
    // The subfolder cannot be made, yet the file's path is still returned. The file in the way is
    // left as it was.
    initWith(temp.path());
    writeWholeFile(DataFolder() + "Bookmarks", "in the way");
    EXPECT_EQ(BookmarksFilePath("Disc.xml"), DataFolder() + "Bookmarks/Disc.xml");
    EXPECT_EQ(readWholeFile(DataFolder() + "Bookmarks"), "in the way");
    EXPECT_EQ(LoopsFilePath("Disc.xml"), DataFolder() + "Loops/Disc.xml");
}

// Names pass through unchanged, even bytes that are not UTF-8. 255 bytes is the longest name
// accepted, and 256 gives "". A '/' or ".." anywhere gives "", so no name leaves the subfolder.
TEST_F(DataFolderInHome, NamesAreSingleFileNamesKeptByteForByte)
{
    initWith(temp.path());
    const std::string folder = DataFolder() + "Bookmarks/";
    const std::string nonAscii = "Caf\xC3\xA9_\xE7\xB7\xB4_\xFF.xml"; // not all of it UTF-8
    EXPECT_EQ(BookmarksFilePath(nonAscii), folder + nonAscii);
    EXPECT_EQ(BookmarksFilePath(std::string(255, 'k')), folder + std::string(255, 'k'));
    EXPECT_EQ(BookmarksFilePath(std::string(256, 'k')), "");
    EXPECT_EQ(BookmarksFilePath("../Preferences.xml"), "");
    EXPECT_EQ(BookmarksFilePath("a/b.xml"), "");
    EXPECT_EQ(BookmarksFilePath(".."), "");
}

TEST(ExeRelativePath, NamesFilesBesideTheExecutable)
{
    char real[PATH_MAX];
    // realpath resolves any links in the build folder, so the comparison is made against the same
    // resolved path. LYR_BUILD_DIR comes from the build.
    ASSERT_NE(realpath(LYR_BUILD_DIR "/tests/player", real), nullptr);
    const std::string folder = std::string(real) + "/";
    EXPECT_EQ(ExeRelativePath(""), folder);
    EXPECT_EQ(ExeRelativePath("Components"), folder + "Components");
    EXPECT_EQ(ExeRelativePath("?"), folder + "?");
    // A name of PATH_MAX bytes makes the whole path too long, and the result is "".
    EXPECT_EQ(ExeRelativePath(std::string(PATH_MAX, 'n')), "");
}

} // namespace
