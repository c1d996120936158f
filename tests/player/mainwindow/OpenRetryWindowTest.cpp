// The main window's attempts to open a pending medium that does not open, on
// an X display over the stand-in engine, which counts the opens: a drive is
// tried until a disc is in it, a file or a folder once until the user opens
// something.
#include <algorithm>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "../../support/FakeDriveTree.h"
#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../media/FakePlayingDisc.h"
#include "../media/FakeTarvex.h"
#include "data/DataFolder.h"
#include "mainwindow/VideoFrame.h"
#include "media/MediaController.h"
#include "media/MediaMrl.h"

namespace fs = std::filesystem;

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_openretry_gui");

class OpenRetry : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake::reset();
        MediaController::SetFatalErrorHandler(throwingFatal);
        InitDataFolder();
        // Each test starts from the default medium, a disc in the first drive.
        std::error_code ignored;
        fs::remove(PreferencesFilePath(), ignored);
        fake::engine().openSucceeds = false;
    }
    void TearDown() override
    {
        if (frame) {
            frame->Destroy();
            pumpFor(100);
        }
        MediaController::SetFatalErrorHandler(nullptr);
    }
    void openWindow()
    {
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        pumpFor(100);
    }
    // How often the engine was asked to open anything.
    static long opens()
    {
        const std::vector<std::string> &log = fake::engine().log;
        return std::count_if(log.begin(), log.end(),
                             [](const std::string &entry) { return entry.rfind("Open ", 0) == 0; });
    }

    VideoFrame *frame = nullptr;
};

struct FailingMedium {
    const char *name;
    // Makes the medium in the folder; answers the path to open.
    std::string (*make)(const std::string &folder);
    int type;
};

const FailingMedium kFailingMedia[] = {
    {"a file", [](const std::string &folder) { return folder + "/random.vob"; }, kMediaFile},
    {"a VIDEO_TS folder",
     [](const std::string &folder) {
         fs::create_directories(folder + "/disc/VIDEO_TS");
         return folder + "/disc";
     },
     kMediaFolder},
};

TEST_F(OpenRetry, AFileOrFolderThatFailsIsTriedOnceUntilTheUserOpensSomething)
{
    openWindow();
    for (const FailingMedium &medium : kFailingMedia) {
        SCOPED_TRACE(medium.name);
        TempFolder temp;
        const std::string path = medium.make(temp.path());
        const long before = opens();
        frame->OpenFromCommandLine(wxString::FromUTF8(path.c_str()));
        EXPECT_EQ(frame->LastMediaType, medium.type);
        ASSERT_TRUE(pumpUntil([&] { return opens() > before; }, 5000)) << "never tried";
        // A try about once a second would have come twice by now.
        pumpFor(2500);
        EXPECT_EQ(opens(), before + 1);
        EXPECT_FALSE(frame->m_pMediaController->isOpen);

        // The user opens it again: it is tried at once, and once.
        frame->OpenFromCommandLine(wxString::FromUTF8(path.c_str()));
        ASSERT_TRUE(pumpUntil([&] { return opens() > before + 1; }, 5000)) << "not tried again";
        pumpFor(1500);
        EXPECT_EQ(opens(), before + 2);
    }
}

TEST_F(OpenRetry, ADriveIsTriedUntilADiscIsIn)
{
    DriveTree drives(true);
    openWindow();
    ASSERT_EQ(frame->LastMediaType, kMediaDisc);
    ASSERT_TRUE(pumpUntil([&] { return opens() >= 3; }, 15000)) << opens() << " tries";
    const std::string mrl = "Open dvd:/" + drives.dev("sr0") + "/1.1";
    EXPECT_TRUE(fake::engine().logged(mrl)) << mrl;
    fake::engine().openSucceeds = true;
    EXPECT_TRUE(pumpUntil([&] { return frame->m_pMediaController->isOpen; }, 5000));
}

} // namespace
