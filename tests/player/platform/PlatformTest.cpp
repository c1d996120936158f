// Start-up checks, the priority booster and the single-instance lock.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../../support/RunInChild.h"
#include "platform/PriorityBooster.h"
#include "platform/SingleInstance.h"
#include "platform/SystemChecks.h"

namespace fs = std::filesystem;

namespace {

// Pairs a version with the expected answers of the two checks. With the first field false, both
// checks fail even for 10.0.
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

// Scans /proc/cpuinfo for the first line starting with "flags" and looks for the flag as a whole
// word. The appended space lets the last flag match, and the spaces on both sides keep "sse" from
// matching inside "sse2". It returns false if the file cannot be read or has no flags line.
bool cpuFlag(const std::string &flag)
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line))
        if (line.rfind("flags", 0) == 0)
            return (line + " ").find(" " + flag + " ") != std::string::npos;
    return false;
}

TEST(SystemChecks, ThisMachinePassesTheStartUpChecks)
{
    // The processor check answers what the kernel reports, not a constant.
    EXPECT_EQ(HasSse2(), cpuFlag("sse2"));
    // This and the two checks below rely on the test machine itself passing the start-up checks.
    EXPECT_TRUE(HasSse2());
    EXPECT_TRUE(IsWindows7OrLater());
    EXPECT_TRUE(IsVistaOrLater());
}

// `rights` is how the child runs, `startNice` the nice value set before the booster, `raised`
// whether it should raise, and `niceWhileHeld` the value expected while it lives.
struct BoostCase {
    const char *what;
    ChildRights rights;
    int startNice;
    bool raised;
    int niceWhileHeld;
};

void PrintTo(const BoostCase &c, std::ostream *out)
{
    *out << c.what;
}

class PriorityBoosterCases : public ::testing::TestWithParam<BoostCase> {};

// Each case runs in a child of its own, so the test process keeps its
// priority. An ordinary user may not raise it (the nice limit is set to 0).
TEST_P(PriorityBoosterCases, RaisesWhereAllowedAndRestoresThePreviousValue)
{
    const BoostCase c = GetParam();
    // Setting a negative start value or raising the priority both need privilege, so such cases
    // are skipped for an ordinary user.
    if (geteuid() != 0 && (c.raised || c.startNice < 0))
        GTEST_SKIP() << "only root may raise the priority";
    // `prepare` sets the starting nice value and the limit. It returns the errno text on failure
    // and an empty string on success.
    const auto prepare = [&]() -> std::string {
        const rlimit none{0, 0};
        if (setpriority(PRIO_PROCESS, 0, c.startNice) != 0 || setrlimit(RLIMIT_NICE, &none) != 0)
            return std::strerror(errno);
        return "";
    };
    // The inner block ends the booster's life before `after` is read, so the last check sees the
    // value its destructor leaves.
    const auto body = [&](ChildReport &report, const std::string &) {
        const int before = getpriority(PRIO_PROCESS, 0);
        report.expect(before == c.startNice, "start " + std::to_string(before));
        {
            PriorityBooster booster;
            report.expect(booster.raised() == c.raised,
                          "raised " + std::to_string(booster.raised()));
            // previous() must equal the value before construction, the same value the test then
            // expects back after the block.
            report.expect(booster.previous() == before,
                          "previous " + std::to_string(booster.previous()));
            const int held = getpriority(PRIO_PROCESS, 0);
            report.expect(held == c.niceWhileHeld, "while held " + std::to_string(held));
        }
        const int after = getpriority(PRIO_PROCESS, 0);
        report.expect(after == before, "after " + std::to_string(after));
    };
    // An empty string means every report.expect in the child held; the case's label is attached to
    // any failure.
    EXPECT_EQ(runInChild(body, prepare, c.rights), "") << c.what;
}

// Root at 0 is raised to kRaisedNice, and an ordinary user at 0 stays at 0. A process already at
// -10 is not raised and keeps -10, so the booster never moves it back toward kRaisedNice.
INSTANTIATE_TEST_SUITE_P(Rights, PriorityBoosterCases,
                         ::testing::Values(BoostCase{"root", ChildRights::TheTests, 0, true,
                                                     PriorityBooster::kRaisedNice},
                                           BoostCase{"ordinary user", ChildRights::Unprivileged, 0,
                                                     false, 0},
                                           BoostCase{"already above the raised level",
                                                     ChildRights::Unprivileged, -10, false, -10}));

class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder name includes the pid and the test name, so separate runs and separate tests
        // never share lock files.
        folder = fs::temp_directory_path() /
                 ("lyr-lock-" + std::to_string(getpid()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(folder);
        // Pointing XDG_RUNTIME_DIR at the folder puts every lock of these tests inside it, and
        // TearDown removes them all.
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
    // All three locks live until the end of the test, so the second is checked while the first
    // still holds the name; a different name is not affected.
    SingleInstanceLock first("LyrTestLock");
    SingleInstanceLock second("LyrTestLock");
    EXPECT_TRUE(first.isFirstInstance());
    EXPECT_FALSE(second.isFirstInstance());
    SingleInstanceLock other("LyrOtherLock");
    EXPECT_TRUE(other.isFirstInstance());
}

// As an ordinary user: root opens any file.
TEST_F(SingleInstance, ALockFileThatMayNotBeOpenedMeansAnotherCopyRuns)
{
    const auto body = [](ChildReport &report, const std::string &home) {
        setenv("XDG_RUNTIME_DIR", home.c_str(), 1);
        const fs::path lock = fs::path(home) / "LyrDenied.lock";
        // Creates the lock file empty, then closes it; chmod 0 then leaves an ordinary user unable
        // to open it.
        std::fclose(std::fopen(lock.c_str(), "w"));
        chmod(lock.c_str(), 0);
        // A lock file that cannot be opened is expected to count as another copy running, while an
        // untouched name still yields the first instance.
        report.expect(!SingleInstanceLock("LyrDenied").isFirstInstance(), "denied lock: first");
        report.expect(SingleInstanceLock("LyrOpen").isFirstInstance(), "free lock: not first");
    };
    EXPECT_EQ(runInChild(body), "");
}

// The lock file lies in $XDG_RUNTIME_DIR when it names a folder, else in
// $HOME/.cache; as an ordinary user, who may not write "/".
TEST_F(SingleInstance, TheLockLiesInTheRuntimeFolderElseInTheCache)
{
    struct Case {
        const char *what;
        bool set;
        bool inRuntime;
    };
    // Only a set, non-empty XDG_RUNTIME_DIR puts the lock in the runtime folder; empty or unset
    // falls back to home/.cache.
    const Case cases[] = {
        {"set", true, true}, {"set but empty", true, false}, {"unset", false, false}};
    for (const Case &c : cases) {
        // Each case runs in its own child, so its environment changes do not reach the parent or
        // the next case.
        const auto body = [&c](ChildReport &report, const std::string &home) {
            const fs::path runtime = fs::path(home) / "run";
            fs::create_directories(runtime);
            if (!c.set)
                unsetenv("XDG_RUNTIME_DIR");
            else
                setenv("XDG_RUNTIME_DIR", c.inRuntime ? runtime.c_str() : "", 1);
            const SingleInstanceLock lock("LyrPlace");
            report.expect(lock.isFirstInstance(), "not first");
            const fs::path place = c.inRuntime ? runtime : fs::path(home) / ".cache";
            report.expect(fs::exists(place / "LyrPlace.lock"), "no lock in " + place.string());
        };
        EXPECT_EQ(runInChild(body), "") << c.what;
    }
}

} // namespace
