// The drive probe on fake kernel trees made of real files.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../support/TempFolder.h"
#include "platform/DvdDrives.h"

namespace {

// A sys, proc and dev tree in a temporary folder; the probe looks there.
class FakeDrives {
public:
    // The constructor creates the three roots under a fresh temporary folder, then points the
    // probe at them. block/ goes under the sys root and sys/dev/cdrom/ under the proc root, where
    // drive() and table() write.
    FakeDrives()
    {
        std::filesystem::create_directories(m_home.path() + "/sys/block");
        std::filesystem::create_directories(m_home.path() + "/proc/sys/dev/cdrom");
        std::filesystem::create_directories(m_home.path() + "/dev");
        // The roots are set only after the folders exist, in the order sys, proc, dev, so every
        // probe call in the test reads this tree.
        SetDriveProbeRoots(
            {m_home.path() + "/sys", m_home.path() + "/proc", m_home.path() + "/dev"});
    }
    // The destructor body runs before m_home is destroyed, so the probe roots are reset to an
    // empty DriveProbeRoots while the folder still exists, and later tests do not probe a deleted
    // tree.
    ~FakeDrives()
    {
        SetDriveProbeRoots(DriveProbeRoots{});
    }

    // A drive known to sysfs, with its device node unless told otherwise.
    void drive(const std::string &name, const std::string &vendor, const std::string &model,
               bool node = true)
    {
        // Each drive gets block/<name>/device/ with vendor, model and rev files; no case here
        // checks rev, so it is fixed.
        const std::string device = m_home.path() + "/sys/block/" + name + "/device";
        std::filesystem::create_directories(device);
        writeWholeFile(device + "/vendor", vendor);
        writeWholeFile(device + "/model", model);
        writeWholeFile(device + "/rev", "1.00\n");
        // With node false the sysfs entry has no /dev/<name>; the "node missing" case expects such
        // a drive to be left out of every list.
        if (node)
            writeWholeFile(m_home.path() + "/dev/" + name, "");
    }
    // The kernel's table; columns newest drive first.
    void table(const std::string &names, const std::string &dvd)
    {
        // The text copies the layout of the kernel's cdrom info: tab-separated columns, one per
        // drive in `names`, with `dvd` giving each column's "Can read DVD" flag in the same order.
        // For example, table("sr1\tsr0", "0\t1") marks sr0 as able to read DVDs and sr1 as not.
        writeWholeFile(m_home.path() + "/proc/sys/dev/cdrom/info",
                       "CD-ROM information, Id: cdrom.c 3.20 2003/12/17\n\ndrive name:\t\t" +
                           names + "\ndrive speed:\t\t24\t24\nCan read DVD:\t\t" + dvd +
                           "\nCan write DVD-R:\t\t0\t0\n\n");
    }
    // Gives the full node path the probe is expected to report, because cases list bare names
    // without the dev root.
    std::string dev(const std::string &name) const
    {
        return m_home.path() + "/dev/" + name;
    }

private:
    TempFolder m_home;
};

// `names` and `descriptions` are the expected results, paired index by index; `build` fills the
// fake tree before the probe runs.
struct DriveCase {
    const char *what;
    std::function<void(FakeDrives &)> build;
    std::vector<std::string> names; // without the dev root
    std::vector<std::string> descriptions;
};

// Lets gtest print the case's label instead of a byte dump when a parameterised case fails.
void PrintTo(const DriveCase &c, std::ostream *out)
{
    *out << c.what;
}

class DriveCases : public ::testing::TestWithParam<DriveCase> {};

TEST_P(DriveCases, ListsTheDvdDrivesInOrder)
{
    const DriveCase &c = GetParam();
    FakeDrives fake;
    // The tree is built before any probe call, so every query below sees the same drives.
    c.build(fake);
    std::vector<std::string> expected;
    for (const std::string &n : c.names)
        expected.push_back(fake.dev(n));

    std::vector<std::string> names, descriptions;
    // The returned list holds full node paths, and `descriptions` is filled in the same order; the
    // other query functions are then checked against this list.
    EXPECT_EQ(ListDvdDrives(names, descriptions), expected);
    EXPECT_EQ(descriptions, c.descriptions);
    EXPECT_EQ(CountDvdDrives(), static_cast<int>(expected.size()));
    // With no drives the first index is -1; otherwise it is 0, the first entry of the sorted list.
    EXPECT_EQ(FindFirstDvdDrive(), expected.empty() ? -1 : 0);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(GetDvdDriveLetter(static_cast<int>(i)), expected[i]);
        EXPECT_EQ(GetDvdDriveDescription(static_cast<int>(i)), c.descriptions[i]);
    }
    const int past = static_cast<int>(expected.size());
    EXPECT_EQ(GetDvdDriveLetter(past), "???");
    EXPECT_EQ(GetDvdDriveDescription(past), "???");
    EXPECT_EQ(GetDvdDriveLetter(-1), "???");
}

// The "odd identity files" case expects only the first 64 of these 10240 characters in the
// description.
const std::string kTenKilobytes(10240, 'V');

// Taken together, the cases list a drive only when sysfs has it, its node exists, the kernel table
// names it and its DVD column is 1. Names sort by number, so sr2 comes before sr10. A description
// is the vendor and model joined by a space, each without its trailing newline.
INSTANTIATE_TEST_SUITE_P(
    Trees, DriveCases,
    ::testing::Values(DriveCase{"none", [](FakeDrives &) {}, {}, {}},
                      DriveCase{"dvd and cd only, newest first",
                                [](FakeDrives &f) {
                                    f.drive("sr0", "HL-DT-ST\n", "DVDRAM GH24NSD1 \n");
                                    f.drive("sr1", "TEAC    \n", "CD-224E         \n");
                                    // sr1's column is 0, so only sr0 is listed, and its model
                                    // keeps its inner trailing space.
                                    f.table("sr1\tsr0", "0\t1");
                                },
                                {"sr0"},
                                {"HL-DT-ST DVDRAM GH24NSD1 "}},
                      DriveCase{"numeric order",
                                [](FakeDrives &f) {
                                    f.drive("sr10", "B\n", "ten\n");
                                    f.drive("sr2", "A\n", "two\n");
                                    // The kernel table lists sr10 first, but the expected order is
                                    // numeric, not the table's or the alphabet's.
                                    f.table("sr10\tsr2", "1\t1");
                                },
                                {"sr2", "sr10"},
                                {"A two", "B ten"}},
                      DriveCase{"node missing",
                                [](FakeDrives &f) {
                                    // sr0 is in sysfs and in the table but has no node, so only
                                    // sr1 remains.
                                    f.drive("sr0", "A\n", "gone\n", false);
                                    f.drive("sr1", "B\n", "here\n");
                                    f.table("sr1\tsr0", "1\t1");
                                },
                                {"sr1"},
                                {"B here"}},
                      DriveCase{"not in the kernel's table",
                                [](FakeDrives &f) {
                                    f.drive("sr0", "A\n", "x\n");
                                    // The table names only sr1, which sysfs lacks, and sr0 is
                                    // absent from the table, so nothing is listed.
                                    f.table("sr1", "1");
                                },
                                {},
                                {}},
                      DriveCase{"odd identity files",
                                [](FakeDrives &f) {
                                    f.drive("sr0", "", "empty vendor\n");
                                    f.drive("sr1", kTenKilobytes, "long vendor\n");
                                    f.drive("sr2", "NoNewline", "M");
                                    // The expected descriptions show the rules: an empty vendor
                                    // adds no leading space, the vendor is cut to 64 characters, a
                                    // missing newline is accepted, a NUL ends the vendor at "AB",
                                    // and a tab becomes '?'.
                                    f.drive("sr3", std::string("AB\0CD\n", 6),
                                            std::string("tab\there\n"));
                                    f.table("sr3\tsr2\tsr1\tsr0", "1\t1\t1\t1");
                                },
                                {"sr0", "sr1", "sr2", "sr3"},
                                {"empty vendor", std::string(64, 'V') + " long vendor",
                                 "NoNewline M", "AB tab?here"}}),
    [](const ::testing::TestParamInfo<DriveCase> &info) {
        // Test names may hold only letters, digits and underscores; "dvd and cd only, newest
        // first" becomes "dvd_and_cd_only__newest_first".
        std::string name = info.param.what;
        for (char &c : name)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return name;
    });

TEST(DvdDrives, MediaTypeComesFromTheDrivesColumn)
{
    FakeDrives fake;
    // The columns put sr1 first, so the answer must follow each drive's own column, not its
    // position in the table.
    fake.table("sr1\tsr0", "0\t1");
    // Eight bytes exactly fit the longest expected name, "Unknown" (seven characters and the
    // terminator).
    char name[8];
    EXPECT_EQ(QueryMediaType(DriveHandle{"sr0", "", -1}, name), 51);
    EXPECT_STREQ(name, "DVD");
    EXPECT_EQ(QueryMediaType(DriveHandle{"sr1", "", -1}, name), 2);
    EXPECT_STREQ(name, "CD-ROM");
    // A drive missing from the table is expected to give 0 and "Unknown".
    EXPECT_EQ(QueryMediaType(DriveHandle{"sr7", "", -1}, name), 0);
    EXPECT_STREQ(name, "Unknown");
}

TEST(DvdDrives, EjectAndDiscStatusOnWhatIsNoDrive)
{
    TempFolder home;
    const std::string file = home.path() + "/plain";
    writeWholeFile(file, "x");
    // Ejecting a regular file and ejecting a missing path are both expected to fail.
    EXPECT_FALSE(EjectDrive(file));
    EXPECT_FALSE(EjectDrive(home.path() + "/missing"));
    // A device that cannot say is tried; one that cannot be opened is not.
    EXPECT_TRUE(DriveMayHoldDisc(file));
    EXPECT_FALSE(DriveMayHoldDisc(home.path() + "/missing"));
}

TEST(DvdDrives, DebugPrintfCutsAt131CharactersAndIsSilentAboveLevelZero)
{
    const std::string text(200, 'x');
    testing::internal::CaptureStdout();
    // At level 0 the 200-character text is printed cut to its first 131 characters; at level 1
    // nothing is printed. In both calls the expected return is the level passed.
    EXPECT_EQ(DebugPrintf(0, "%s", text.c_str()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), std::string(131, 'x'));
    testing::internal::CaptureStdout();
    EXPECT_EQ(DebugPrintf(1, "%s", text.c_str()), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

} // namespace
