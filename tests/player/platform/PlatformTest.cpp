// Start-up checks, the priority booster and the single-instance lock.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/PriorityBooster.h"
#include "platform/SingleInstance.h"
#include "platform/SystemChecks.h"

namespace fs = std::filesystem;

namespace {

struct VersionCase {
    PlatformVersion version;
    bool windows7;
    bool vista;
};

class VersionCases : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionCases, Checks)
{
    const VersionCase &c = GetParam();
    EXPECT_EQ(IsWindows7OrLater(c.version), c.windows7);
    EXPECT_EQ(IsVistaOrLater(c.version), c.vista);
}

INSTANTIATE_TEST_SUITE_P(Versions, VersionCases,
                         ::testing::Values(VersionCase{{true, 5, 1}, false, false},
                                           VersionCase{{true, 6, 0}, false, true},
                                           VersionCase{{true, 6, 1}, true, true},
                                           VersionCase{{true, 6, 2}, true, true},
                                           VersionCase{{true, 6, 3}, true, true},
                                           VersionCase{{true, 10, 0}, true, true},
                                           VersionCase{{false, 10, 0}, false, false}));

TEST(SystemChecks, ThisMachinePassesTheStartUpChecks)
{
    EXPECT_TRUE(HasSse2());
    EXPECT_TRUE(IsWindows7OrLater());
    EXPECT_TRUE(IsVistaOrLater());
}

TEST(PriorityBooster, RaisesAndRestoresExactlyThePreviousValue)
{
    const int before = getpriority(PRIO_PROCESS, 0);
    {
        PriorityBooster booster;
        EXPECT_EQ(booster.previous(), before);
        if (booster.raised())
            EXPECT_EQ(getpriority(PRIO_PROCESS, 0), PriorityBooster::kRaisedNice);
        else
            EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before); // no right to raise: silent
    }
    EXPECT_EQ(getpriority(PRIO_PROCESS, 0), before);
}

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = fs::temp_directory_path() /
                 ("lyr-lock-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
    }
    void TearDown() override
    {
        fs::remove_all(folder);
    }
    fs::path folder;
};

TEST_F(SingleInstance, TheSecondHolderIsNotFirst)
{
    SingleInstanceLock first("LyrTestLock");
    SingleInstanceLock second("LyrTestLock");
    EXPECT_TRUE(first.isFirstInstance());
    EXPECT_FALSE(second.isFirstInstance());
    SingleInstanceLock other("LyrOtherLock");
    EXPECT_TRUE(other.isFirstInstance());
}

TEST_F(SingleInstance, ALockFileThatMayNotBeOpenedMeansAnotherCopyRuns)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root opens any file, so access cannot be denied";
    const fs::path lock = folder / "LyrDenied.lock";
    std::fclose(std::fopen(lock.c_str(), "w"));
    chmod(lock.c_str(), 0);
    SingleInstanceLock denied("LyrDenied");
    EXPECT_FALSE(denied.isFirstInstance());
}

} // namespace
