// The Open DVD dialog and the main window's Open DVD command on an X display,
// with the drive probe pointed at fake kernel trees.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

#include "../../support/FakeDriveTree.h"
#include "../../support/TempFolder.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../ModalScript.h"
#include "mainwindow/MenuIds.h"
#include "media/MediaController.h"
#include "media/MediaMrl.h"
#include "opendvd/OpenDVDDialog.h"
#include "platform/DvdDrives.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_opendvd_gui");

template <typename T> T *child(wxWindow *parent, int id)
{
    return dynamic_cast<T *>(parent->FindWindow(id));
}

TEST(OpenDvdDialog, ListsTheDrivesAndEnablesOneSideAtATime)
{
    DriveTree drives(true);
    OpenDVDDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "Open DVD");
    EXPECT_EQ(dialog.GetName(), "dialog");
    wxChoice *choice = child<wxChoice>(&dialog, ID_OpenDvdDriveChoice);
    ASSERT_TRUE(choice);
    ASSERT_EQ(choice->GetCount(), 2u);
    EXPECT_EQ(choice->GetString(0), drives.dev("sr0") + "  ACME     Writer sr0");
    EXPECT_EQ(choice->GetString(1), drives.dev("sr1") + "  ACME     Writer sr1");
    wxRadioButton *device = child<wxRadioButton>(&dialog, ID_OpenDvdDeviceRadio);
    wxButton *browse = child<wxButton>(&dialog, ID_OpenDvdBrowse);
    ASSERT_TRUE(device && browse);
    // Both labels whole on GTK.
    EXPECT_GE(device->GetSize().x, device->GetBestSize().x);
    EXPECT_GE(dialog.folderRadio->GetSize().x, dialog.folderRadio->GetBestSize().x);

    // Fields set before the modal run are what the dialog shows on opening: drive 1 selected, the
    // folder text filled and, with useDevice true, the device side enabled.
    dialog.useDevice = true;
    dialog.driveIndex = 1;
    dialog.folderPath = "/somewhere/VIDEO_TS";
    // Four steps, each an action paired with a condition on the dialog that its click should bring
    // about; the clicks go folder, device, folder, then OK, so each side is checked both enabling
    // and disabling.
    ModalScript script(dialog, {{[&] {
                                     EXPECT_EQ(choice->GetSelection(), 1);
                                     EXPECT_EQ(dialog.folderText->GetValue(),
                                               "/somewhere/VIDEO_TS");
                                     EXPECT_TRUE(choice->IsEnabled());
                                     EXPECT_FALSE(dialog.folderText->IsEnabled());
                                     EXPECT_FALSE(browse->IsEnabled());
                                     clickButton(dialog.folderRadio);
                                 },
                                 [&] { return dialog.folderText->IsEnabled(); }},
                                {[&] {
                                     EXPECT_FALSE(choice->IsEnabled());
                                     EXPECT_TRUE(browse->IsEnabled());
                                     clickButton(device);
                                 },
                                 [&] { return choice->IsEnabled(); }},
                                {[&] {
                                     EXPECT_FALSE(dialog.folderText->IsEnabled());
                                     EXPECT_FALSE(browse->IsEnabled());
                                     clickButton(dialog.folderRadio);
                                 },
                                 [&] { return dialog.folderText->IsEnabled(); }},
                                {[&] { clickButton(dialog.FindWindow(wxID_OK)); }, nullptr}});
    // OK carries the controls back into the fields: the folder radio was the last one chosen, so
    // useDevice ends false, while the untouched drive index and folder path keep their values.
    EXPECT_EQ(script.run(), wxID_OK);
    EXPECT_FALSE(dialog.useDevice);
    EXPECT_EQ(dialog.driveIndex, 1);
    EXPECT_EQ(dialog.folderPath, "/somewhere/VIDEO_TS");
}

TEST(OpenDvdDialog, BrowseStoresTheVideoTsFolderOrRefusesTheChoice)
{
    // Built with false, the tree has no drive; the test uses its root as a scratch place for disc
    // folders.
    DriveTree drives(false);
    const std::string disc = drives.root() + "/MY_VIDEO_TS";
    std::filesystem::create_directories(disc + "/VIDEO_TS");
    // Picking the VIDEO_TS folder stores it as it is, picking the disc folder above it stores its
    // VIDEO_TS child, and a folder with no VIDEO_TS inside is refused.
    struct {
        std::string chosen;
        std::string stored; // "" when refused
    } cases[] = {
        {disc + "/VIDEO_TS", disc + "/VIDEO_TS"},
        {disc, disc + "/VIDEO_TS"},
        {drives.root() + "/sys", ""},
    };
    for (const auto &c : cases) {
        OpenDVDDialog dialog(nullptr);
        // A known earlier value, sent to the controls, so a refusal can be seen leaving both the
        // field and the text alone.
        dialog.folderPath = "/before/VIDEO_TS";
        dialog.TransferDataToWindow();
        ModalDialogCatcher catcher([&](wxDialog *shown) {
            if (auto *folders = dynamic_cast<wxDirDialog *>(shown)) {
                EXPECT_EQ(folders->GetMessage(), "Choose a VIDEO_TS Folder");
                // The qualified call runs the base class's SetPath and not any platform override,
                // so it only sets the path the base class holds.
                folders->wxDirDialogBase::SetPath(c.chosen);
                return static_cast<int>(wxID_OK);
            }
            // Any other dialog, the error box included, is answered with OK.
            return static_cast<int>(wxID_OK);
        });
        // Processed synchronously, so the browse handler runs, and its nested dialogs are caught,
        // before ProcessWindowEvent returns.
        wxCommandEvent click(wxEVT_BUTTON, ID_OpenDvdBrowse);
        dialog.ProcessWindowEvent(click);
        if (c.stored.empty()) {
            ASSERT_EQ(catcher.messageBoxes().size(), 1u) << c.chosen;
            EXPECT_EQ(catcher.messageBoxes()[0].caption, "Error");
            EXPECT_EQ(catcher.messageBoxes()[0].message,
                      c.chosen + " is a NOT valid VIDEO_TS path.");
            EXPECT_EQ(dialog.folderPath, "/before/VIDEO_TS");
        } else {
            EXPECT_TRUE(catcher.messageBoxes().empty()) << c.chosen;
            EXPECT_EQ(dialog.folderPath, c.stored);
            EXPECT_EQ(dialog.folderText->GetValue(), c.stored);
        }
    }
}

class OpenDvdCommand : public MainWindowFixture {
protected:
    void openWindow()
    {
        // Shown and pumped for 100 ms so the window is on screen before the command is sent.
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        pumpFor(100);
    }
    void runOpenDvd()
    {
        // The menu command is processed synchronously; the Open DVD dialog and any message box it
        // leads to are caught inside this call.
        wxCommandEvent open(wxEVT_MENU, ID_OpenDvd);
        frame->ProcessWindowEvent(open);
    }
};

TEST_F(OpenDvdCommand, WithoutADriveTheListIsEmptyAndOkSaysSo)
{
    // No drive in the fake tree, so the dialog's list is expected to be empty.
    DriveTree drives(false);
    openWindow();
    int choices = -1;
    ModalDialogCatcher catcher([&](wxDialog *shown) {
        if (auto *dialog = dynamic_cast<OpenDVDDialog *>(shown)) {
            // Runs for real; OK pressed with the keyboard.
            dialog->CallAfter([dialog, &choices] {
                choices =
                    static_cast<int>(child<wxChoice>(dialog, ID_OpenDvdDriveChoice)->GetCount());
                const wxRect r = dialog->GetScreenRect();
                wxUIActionSimulator().MouseMove(r.x + r.width / 2, r.y + 10);
                dialog->CallAfter([] { pressKey(WXK_RETURN); });
            });
            // wxID_NONE leaves the dialog to its own modal loop instead of answering it; the
            // queued calls then read the list, move the pointer into the dialog and press Return
            // one idle pass later.
            return static_cast<int>(wxID_NONE);
        }
        return static_cast<int>(wxID_OK);
    });
    runOpenDvd();
    // 0 shows the queued call ran and found the list empty; the starting -1 would mean it never
    // ran.
    EXPECT_EQ(choices, 0);
    ASSERT_EQ(catcher.messageBoxes().size(), 1u);
    EXPECT_EQ(catcher.messageBoxes()[0].caption, "Lyrandel");
    EXPECT_EQ(catcher.messageBoxes()[0].message,
              "This computer doesn't seem to have any physical DVD device.");
}

TEST_F(OpenDvdCommand, RefusedChoicesSayWhyAndChangeNothing)
{
    DriveTree drives(false);
    openWindow();
    // A file as the last media: each refused case must leave this pair as it was.
    frame->LastMediaType = kMediaFile;
    frame->LastMediaString = "/some/file.vob";
    // A driveIndex of -1 on the device side stands for no drive; the folder cases cover an empty
    // path, a name that only ends in VIDEO_TS, and the name in lower case, all refused.
    struct {
        bool useDevice;
        int drive;
        const char *folder;
        const char *message;
    } cases[] = {
        {true, -1, "", "This computer doesn't seem to have any physical DVD device."},
        {false, 0, "", "You must select a VIDEO_TS folder."},
        {false, 0, "/x/MY_VIDEO_TS", "/x/MY_VIDEO_TS is a not valid VIDEO_TS path."},
        {false, 0, "/x/video_ts", "/x/video_ts is a not valid VIDEO_TS path."},
    };
    for (const auto &c : cases) {
        ModalDialogCatcher catcher([&](wxDialog *shown) {
            if (auto *dialog = dynamic_cast<OpenDVDDialog *>(shown)) {
                EXPECT_TRUE(dialog->useDevice); // a file is no folder
                dialog->useDevice = c.useDevice;
                dialog->driveIndex = c.drive;
                dialog->folderPath = c.folder;
            }
            return static_cast<int>(wxID_OK);
        });
        runOpenDvd();
        // ASSERT, so a case without exactly one message box stops before its text is read.
        ASSERT_EQ(catcher.messageBoxes().size(), 1u) << c.message;
        EXPECT_EQ(catcher.messageBoxes()[0].caption, "Lyrandel");
        EXPECT_EQ(catcher.messageBoxes()[0].message, c.message);
        EXPECT_EQ(frame->LastMediaType, kMediaFile);
        EXPECT_EQ(frame->LastMediaString, "/some/file.vob");
    }
}

TEST_F(OpenDvdCommand, AFolderChosenInTheDialogPlaysAndADriveBecomesPending)
{
    DriveTree drives(true);
    openWindow();
    const std::string videoTs = std::string(LYR_SAMPLE_DISC) + "/VIDEO_TS";
    ModalDialogCatcher catcher([&](wxDialog *shown) {
        if (auto *dialog = dynamic_cast<OpenDVDDialog *>(shown)) {
            dialog->useDevice = false;
            dialog->folderPath = videoTs;
        }
        return static_cast<int>(wxID_OK);
    });
    runOpenDvd();
    EXPECT_TRUE(catcher.messageBoxes().empty());
    EXPECT_EQ(frame->LastMediaType, kMediaFolder);
    // The stored string is the dvd:/ prefix followed by the chosen folder path.
    EXPECT_EQ(frame->LastMediaString, "dvd:/" + videoTs);
    MediaController *mc = frame->m_pMediaController;
    // Waits up to 8 s for the controller to be open and playing.
    EXPECT_TRUE(pumpUntil([mc] { return mc->isOpen && mc->GetStatus() == kStatusPlaying; }, 8000));

    // The second drive: pending, tried (its fake node holds no disc).
    ModalDialogCatcher second([&](wxDialog *shown) {
        if (auto *dialog = dynamic_cast<OpenDVDDialog *>(shown)) {
            // The dialog now opens on the folder side, since the last media was a folder.
            EXPECT_FALSE(dialog->useDevice);
            dialog->useDevice = true;
            dialog->driveIndex = 1;
        }
        return static_cast<int>(wxID_OK);
    });
    runOpenDvd();
    EXPECT_EQ(frame->LastMediaType, kMediaDisc);
    // The chosen drive index, 1, is kept as the window's device.
    EXPECT_EQ(frame->DVDDevice, 1);
    pumpFor(300);
    EXPECT_FALSE(mc->isOpen);
}

} // namespace
