// Meta 12 and 13 of discs and files.
#include <gtest/gtest.h>

#include "DiscIdentity.h"

namespace {

TEST(DiscIdentity, PathBecomesName)
{
    // Each ':', '\\' and '/' becomes '_', one for one, so "C:\\" gives "C__"; dots and other
    // characters stay.
    EXPECT_EQ(DiscIdentity::pathAsName("C:\\Movies\\VIDEO_TS"), "C__Movies_VIDEO_TS");
    EXPECT_EQ(DiscIdentity::pathAsName("D:\\Video\\VTS_01_1.VOB"), "D__Video_VTS_01_1.VOB");
    EXPECT_EQ(DiscIdentity::pathAsName("/media/disc"), "_media_disc");
    EXPECT_EQ(DiscIdentity::pathAsName("file:/a/b.vob"), "file__a_b.vob");
}

TEST(DiscIdentity, VobFileOfAFolderDisc)
{
    struct {
        const char *disc;
        const char *file;
        bool withTime;
    } cases[] = {
        {"/media/disc", "/media/disc/VIDEO_TS/VIDEO_TS.VOB", false},
        {"/media/disc/", "/media/disc/VIDEO_TS/VIDEO_TS.VOB", false},
        {"/media/disc/VIDEO_TS", "/media/disc/VIDEO_TS/VIDEO_TS.VOB", true},
        {"/media/disc/VIDEO_TS/", "/media/disc/VIDEO_TS/VIDEO_TS.VOB", true},
        {"D:", "D:/VIDEO_TS/VIDEO_TS.VOB", false},
    };
    for (const auto &c : cases) {
        const DiscIdentity::VobFile vob = DiscIdentity::vobFileFor(c.disc);
        EXPECT_EQ(vob.path, c.file) << c.disc;
        EXPECT_EQ(vob.withTime, c.withTime) << c.disc;
    }
}

TEST(DiscIdentity, IdentityInLowerCaseHex)
{
    // The size is written in hex without padding: 1073739776 is 0x3ffff800. With withTime set, '_'
    // and the time in hex follow.
    EXPECT_EQ(DiscIdentity::identity(1073739776, 0, false), "3ffff800");
    EXPECT_EQ(DiscIdentity::identity(0x6000, 0x5f5e1000, true), "6000_5f5e1000");
    EXPECT_EQ(DiscIdentity::identity(1, 2, false), "1");
    // Sizes and times are taken as 32-bit values.
    EXPECT_EQ(DiscIdentity::identity(0x1234567890LL, 0, false), "34567890");
}

} // namespace
