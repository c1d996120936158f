// The file reader through the plug-in file: a plain VOB plays to its end and
// is named like a disc; files that cannot be read say why.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../support/HeadlessEngine.h"
#include "../support/RunInChild.h"
#include "EngineEvents.h"

using namespace std::chrono_literals;

namespace {

const std::string kVob = LYR_SAMPLE_VOB;

// The expected disc serial is the file's size in lowercase hex, for example 4096 bytes gives
// "1000". stat's result is not checked, so the file must exist.
std::string hexSize(const std::string &path)
{
    struct stat status;
    stat(path.c_str(), &status);
    char text[16];
    std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(status.st_size));
    return text;
}

// The expected disc name is the MRL with each ':', '/' and '\\' turned into '_', for example
// "file:/a.vob" becomes "file__a.vob".
std::string pathName(std::string path)
{
    for (char &c : path)
        if (c == ':' || c == '/' || c == '\\')
            c = '_';
    return path;
}

// False when no input plugin was chosen. Otherwise it compares the chosen plugin class's
// identifier with "File Reader".
bool servedByFileReader(TarvexInstance *instance)
{
    return instance->input_plugin &&
           std::string(instance->input_plugin->input_class->identifier) == "File Reader";
}

class FileEngine : public ::testing::TestWithParam<const char *> {};

// The name is derived from the MRL as given, prefix included, while the serial comes from the file
// itself, so both parameter values expect the same serial.
TEST_P(FileEngine, PlainVobPlaysToItsEnd)
{
    const std::string mrl = GetParam() + kVob;
    HeadlessEngine e;
    EngineEvents events(e.instance);
    ASSERT_NE(TarvexOpenInstance(e.instance, mrl.c_str()), 0);
    EXPECT_TRUE(servedByFileReader(e.instance));
    EXPECT_EQ(std::string(TarvexPGetMetaDescription(e.instance, TarvexMetaDiscName)),
              pathName(mrl));
    EXPECT_EQ(std::string(TarvexPGetMetaDescription(e.instance, TarvexMetaDiscSerial)),
              hexSize(kVob));
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    EXPECT_TRUE(events.waitFinished(20s));
}

// Runs once with the bare path and once with "file:" in front.
INSTANTIATE_TEST_SUITE_P(Names, FileEngine, ::testing::Values("", "file:"));

// Rescans every message collected so far, under the events lock, until one has both this type and
// exactly this parameter text, or 5 s pass.
bool messageSeen(EngineEvents &events, int type, const std::string &text)
{
    return events.waitFor(
        [&] {
            for (const EngineEvents::Message &m : events.messages)
                if (m.type == type && m.parameter == text)
                    return true;
            return false;
        },
        5s);
}

TEST(FileEngineMessages, MissingFileGivesMessage6)
{
    const std::string path = testing::TempDir() + "missing.vob";
    HeadlessEngine e;
    EngineEvents events(e.instance);
    EXPECT_EQ(TarvexOpenInstance(e.instance, path.c_str()), 0);
    EXPECT_TRUE(messageSeen(events, TarvexMessageFileNotFound, path));
}

TEST(FileEngineMessages, EmptyFileGivesMessage13)
{
    // Creates the file, or truncates an existing one, to zero bytes.
    const std::string path = testing::TempDir() + "empty.vob";
    ::close(::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644));
    HeadlessEngine e;
    EngineEvents events(e.instance);
    EXPECT_EQ(TarvexOpenInstance(e.instance, path.c_str()), 0);
    EXPECT_TRUE(messageSeen(events, TarvexMessageFileEmpty, path));
}

// As an ordinary user: permissions do not bind root.
TEST(FileEngineMessages, UnreadableFileGivesMessage12)
{
    // The body runs through runInChild, and the test expects an empty string back from it.
    const auto body = [](ChildReport &report, const std::string &home) {
        const std::string path = home + "/locked.vob";
        const int fd = ::open(path.c_str(), O_CREAT | O_TRUNC | O_WRONLY, 0644);
        report.expect(fd >= 0 && ::write(fd, "xxxx", 4) == 4, "cannot write " + path);
        ::close(fd);
        // Mode 0 clears every permission bit. The file then exists and is not empty, yet an
        // ordinary user cannot read it, which separates this case from the missing and empty ones.
        chmod(path.c_str(), 0);
        HeadlessEngine e;
        EngineEvents events(e.instance);
        report.expect(TarvexOpenInstance(e.instance, path.c_str()) == 0, "opened");
        report.expect(messageSeen(events, TarvexMessagePermissionError, path), "no message 12");
    };
    EXPECT_EQ(runInChild(body), "");
}

} // namespace
