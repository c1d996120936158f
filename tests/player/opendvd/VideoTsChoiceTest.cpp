// What a folder picked in the Open DVD dialog stands for, on real folders.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../../support/TempFolder.h"
#include "opendvd/VideoTsChoice.h"

namespace {

TEST(VideoTsChoice, DiscFolderVideoTsAndAudioTsStoreTheSameValue)
{
    TempFolder home;
    const std::string disc = home.path() + "/disc";
    std::filesystem::create_directories(disc + "/VIDEO_TS");
    std::filesystem::create_directories(disc + "/AUDIO_TS");
    const std::string expected = disc + "/VIDEO_TS";
    for (const std::string &chosen : {disc, disc + "/", disc + "/VIDEO_TS", disc + "/AUDIO_TS"})
        EXPECT_EQ(VideoTsPathOfChoice(chosen), expected) << chosen;
}

TEST(VideoTsChoice, NamesCountOnlyAsWholeComponentsInExactCase)
{
    TempFolder home;
    // A folder whose name merely ends in VIDEO_TS is a disc folder of its own.
    const std::string mine = home.path() + "/MY_VIDEO_TS";
    std::filesystem::create_directories(mine + "/VIDEO_TS");
    EXPECT_EQ(VideoTsPathOfChoice(mine), mine + "/VIDEO_TS");
    // video_ts is not cut; without a VIDEO_TS inside it is refused.
    const std::string lower = home.path() + "/other/video_ts";
    std::filesystem::create_directories(lower);
    EXPECT_EQ(VideoTsPathOfChoice(lower), "");
    EXPECT_EQ(VideoTsPathOfChoice(home.path() + "/nothing"), "");

    struct {
        const char *path;
        const char *disc;
        bool videoTs;
    } cases[] = {
        {"/x/VIDEO_TS", "/x", true},           {"/x/VIDEO_TS/", "/x", true},
        {"/x/AUDIO_TS", "/x", false},          {"/x/MY_VIDEO_TS", "/x/MY_VIDEO_TS", false},
        {"/x/video_ts", "/x/video_ts", false}, {"/VIDEO_TS", "", true},
        {"/x/AUDIO_TS/VIDEO_TS", "/x", true},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(DiscFolderOfChoice(c.path), c.disc) << c.path;
        EXPECT_EQ(EndsWithVideoTsFolder(c.path), c.videoTs) << c.path;
    }
}

} // namespace
