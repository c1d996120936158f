// The About box, the version-history window and the update check's messages
// on an X display, and the main window's Help commands that run them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <wx/button.h>
#include <wx/frame.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "ScriptedServer.h"
#include "about/AboutDialog.h"
#include "about/HistoryDialog.h"
#include "about/ProductVersion.h"
#include "about/UpdateChecker.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoFrame.h"

namespace fs = std::filesystem;

namespace {

// Registering at namespace scope starts the toolkit before any test in this program runs; the
// constant only forces the call.
const bool toolkitAdded = AddToolkitEnvironment("player_about_gui");

const std::string kPath = "/download/versioninfo/lyran_win.txt";

// A plain frame to own the dialogs.
class OwnerWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(100, 80), wxSize(900, 700));
        owner->Show();
        pumpFor(50);
        // The process id in the name keeps test programs that run side by side out of each other's
        // folders; TearDown removes the folder and everything in it.
        folder = fs::temp_directory_path() / ("lyr-about-" + std::to_string(getpid()));
        fs::create_directories(folder);
    }
    void TearDown() override
    {
        owner->Destroy();
        pumpFor(50);
        fs::remove_all(folder);
    }
    std::string write(const std::string &name, const std::string &bytes)
    {
        // Binary mode writes the bytes unchanged, with no line-end translation.
        std::ofstream(folder / name, std::ios::binary) << bytes;
        return (folder / name).string();
    }
    wxFrame *owner = nullptr;
    fs::path folder;
};

using AboutBox = OwnerWindow;

TEST_F(AboutBox, ShowsNameAndVersionAndEndsWithOk)
{
    wxString title, product;
    bool bold = false;
    int points = 0;
    // Answering wxID_NONE lets the dialog really run. CallAfter defers the checks until the modal
    // loop is dispatching, so the dialog is shown and its controls exist when they are read.
    ModalDialogCatcher catcher([&](wxDialog *dialog) {
        dialog->CallAfter([&, dialog] {
            title = dialog->GetTitle();
            if (auto *text =
                    dynamic_cast<wxStaticText *>(dialog->FindWindow(AboutDialog::kProductTextId))) {
                product = text->GetLabel();
                bold = text->GetFont().GetWeight() == wxFONTWEIGHT_BOLD;
                points = text->GetFont().GetPointSize();
            }
            // Return presses the default button.
            wxUIActionSimulator().Char(WXK_RETURN);
        });
        return wxID_NONE;
    });
    AboutDialog dialog(owner);
    EXPECT_EQ(dialog.ShowModal(), AboutDialog::kOkId);
    EXPECT_EQ(title, "About Lyrandel");
    // The expected label has two spaces between the name and the version.
    EXPECT_EQ(product, wxString("Lyrandel  ") + kProductVersion);
    EXPECT_TRUE(bold);
    EXPECT_EQ(points, 12);
}

struct HistoryCase {
    const char *name;    // the file's name
    bool present;        // whether it is written
    std::string bytes;   // its contents
    const char *caption; // expected caption
    std::string text;    // expected text
};

// gtest uses this to name each parameter in its output instead of dumping the struct's bytes.
void PrintTo(const HistoryCase &c, std::ostream *os)
{
    *os << c.name;
}

class HistoryFiles : public OwnerWindow, public ::testing::WithParamInterface<HistoryCase> {};

TEST_P(HistoryFiles, FillTheWindow)
{
    const HistoryCase &c = GetParam();
    // For an absent file, the path names a file that is never written, so the dialog meets a
    // missing file.
    const std::string path = c.present ? write(c.name, c.bytes) : (folder / c.name).string();
    HistoryDialog dialog(owner, c.name, path);
    EXPECT_EQ(dialog.GetTitle(), c.caption);
    EXPECT_EQ(dialog.text()->GetValue().utf8_string(), c.text);
    EXPECT_EQ(dialog.text()->GetId(), HistoryDialog::kTextId);
    EXPECT_FALSE(dialog.text()->IsEditable());
}

// The cases expect the caption to be the name without its extension. RTF is converted with its
// control words dropped. An RTF body in a .doc file counts as missing. An upper-case .TXT loads as
// plain text, with its braces kept.
INSTANTIATE_TEST_SUITE_P(
    Files, HistoryFiles,
    ::testing::Values(HistoryCase{"History.rtf", true,
                                  "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b 1.5.1\\b0\\par Caf\\'e9}",
                                  "History", "1.5.1\nCaf\xC3\xA9"},
                      HistoryCase{"History.rtf", false, "", "History", "File is missing."},
                      HistoryCase{"x.doc", true, "{\\rtf1 words}", "x", "File is missing."},
                      HistoryCase{"notes.TXT", true, "plain {\\b x}\n", "notes",
                                  "plain {\\b x}\n"}));

TEST_F(OwnerWindow, HistoryShowsBoldRunsAndNoPathMeansMissing)
{
    // The text comes out as "a bold c": index 0 is the plain 'a', and index 3 is the 'o' inside
    // the bold word.
    const std::string path = write("History.rtf", "{\\rtf1 a \\b bold\\b0  c}");
    HistoryDialog dialog(owner, "History.rtf", path);
    wxTextAttr style;
    ASSERT_TRUE(dialog.text()->GetStyle(3, style));
    EXPECT_EQ(style.GetFontWeight(), wxFONTWEIGHT_BOLD);
    ASSERT_TRUE(dialog.text()->GetStyle(0, style));
    EXPECT_NE(style.GetFontWeight(), wxFONTWEIGHT_BOLD);

    // An empty path is treated as a missing file.
    HistoryDialog unusable(owner, "History.rtf", "");
    EXPECT_EQ(unusable.GetTitle(), "History");
    EXPECT_EQ(unusable.text()->GetValue(), "File is missing.");
}

enum class Ending { OkButton, Escape, CloseBox };

class HistoryEndings : public OwnerWindow, public ::testing::WithParamInterface<Ending> {};

TEST_P(HistoryEndings, EndWithOkCentredOverTheOwner)
{
    const std::string path = write("History.rtf", "{\\rtf1 notes}");
    bool textHadFocus = false;
    ModalDialogCatcher catcher([&](wxDialog *dialog) {
        // Focus is recorded first, before any ending moves it. The test expects each of the three
        // endings to make ShowModal answer wxID_OK.
        dialog->CallAfter([&, dialog] {
            auto *history = static_cast<HistoryDialog *>(dialog);
            textHadFocus = wxWindow::FindFocus() == history->text();
            switch (GetParam()) {
            case Ending::OkButton: {
                // The button event goes straight to the button's handler rather than through a
                // pointer click.
                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                click.SetEventObject(dialog->FindWindow(wxID_OK));
                dialog->FindWindow(wxID_OK)->GetEventHandler()->ProcessEvent(click);
                break;
            }
            case Ending::Escape:
                wxUIActionSimulator().Char(WXK_ESCAPE);
                break;
            case Ending::CloseBox:
                dialog->Close();
                break;
            }
        });
        return wxID_NONE;
    });
    HistoryDialog dialog(owner, "History.rtf", path);
    const wxRect o = owner->GetRect();
    const wxRect d = dialog.GetRect();
    // The dialog is placed before ShowModal. For an owner at (100, 80) that is 900 wide and a
    // dialog 400 wide, the expected x is 100 + (900 − 400) / 2 = 350.
    EXPECT_EQ(d.x, o.x + (o.width - d.width) / 2);
    EXPECT_EQ(d.y, o.y + (o.height - d.height) / 2);
    EXPECT_EQ(dialog.GetClientSize(), dialog.ConvertDialogToPixels(wxSize(414, 238)));
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(textHadFocus);
    // Exactly one dialog ran, so ending the history window opened no other dialog.
    EXPECT_EQ(catcher.dialogCount(), 1);
}

std::string endingName(const ::testing::TestParamInfo<Ending> &info)
{
    const char *names[] = {"OkButton", "Escape", "CloseBox"};
    // The table is indexed by the enumerator's value, so its order must follow Ending's.
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Ways, HistoryEndings,
                         ::testing::Values(Ending::OkButton, Ending::Escape, Ending::CloseBox),
                         endingName);

struct CheckCase {
    const char *name;
    std::vector<ServerStep> script; // empty: nothing listens
    int reply;                      // the user's button in the box
    const char *message;
    long buttons;
    int pagesOpened;
};

void PrintTo(const CheckCase &c, std::ostream *os)
{
    *os << c.name;
}

class UpdateMessages : public OwnerWindow, public ::testing::WithParamInterface<CheckCase> {};

const char kNewVersion[] = "New version available.\nMake sure you quit this application before "
                           "installing the update.\nGo to download page?";

TEST_P(UpdateMessages, OneBoxPerCheck)
{
    const CheckCase &c = GetParam();
    int port = 0;
    std::unique_ptr<ScriptedServer> server;
    if (!c.script.empty()) {
        server = std::make_unique<ScriptedServer>(c.script);
        port = server->port();
    } else {
        // Closing the listening socket at once leaves a loopback port number that nothing answers
        // on.
        const int fd = listenOnLoopback(1, port);
        close(fd);
    }
    std::vector<wxString> opened;
    UpdateChecker checker;
    checker.SetPort(port);
    // Small timeouts keep the Silent case short, where the server reads the request and never
    // replies.
    checker.SetTimeouts(300, 300, 300);
    // The page opener is replaced, so no browser starts; it records each address instead.
    checker.SetPageOpener([&](const wxString &address) {
        opened.push_back(address);
        return true;
    });
    // Every dialog gets the case's reply without being shown.
    ModalDialogCatcher catcher([&](wxDialog *) { return c.reply; });
    checker.Check(owner, "127.0.0.1", kPath, kProductVersion);

    // The assertions run right after Check, so the test expects Check to have shown and answered
    // its box before it returns.
    ASSERT_EQ(catcher.messageBoxes().size(), 1u);
    const auto &box = catcher.messageBoxes()[0];
    EXPECT_EQ(box.caption, "Update check");
    EXPECT_EQ(box.message, c.message);
    // Only the button flags are compared; any other style bits are masked off.
    EXPECT_EQ(box.style & (wxYES_NO | wxOK), c.buttons);
    ASSERT_EQ(static_cast<int>(opened.size()), c.pagesOpened);
    if (c.pagesOpened) {
        EXPECT_EQ(opened[0], LYR_DOWNLOAD_PAGE_URL);
    }
}

// The "Same" case requires kProductVersion to equal "1.5.1"; newer answers ask Yes/No. A malformed
// or short answer gets the same failure message as silence or no listener. Only "NewerYes" opens
// the page.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, UpdateMessages,
    ::testing::Values(
        CheckCase{"NewerYes",
                  {readRequest(), sendBytes("1.5.2"), closeNow()},
                  wxID_YES,
                  kNewVersion,
                  wxYES_NO,
                  1},
        CheckCase{"NewerNo",
                  {readRequest(), sendBytes("2.0.0"), closeNow()},
                  wxID_NO,
                  kNewVersion,
                  wxYES_NO,
                  0},
        CheckCase{"Same",
                  {readRequest(), sendBytes("1.5.1"), closeNow()},
                  wxID_OK,
                  "No new updates available at this time.",
                  wxOK,
                  0},
        CheckCase{"Malformed",
                  {readRequest(), sendBytes("Error"), closeNow()},
                  wxID_OK,
                  "Failed to connect to 127.0.0.1",
                  wxOK,
                  0},
        CheckCase{"Short",
                  {readRequest(), sendBytes("1.5"), closeNow()},
                  wxID_OK,
                  "Failed to connect to 127.0.0.1",
                  wxOK,
                  0},
        CheckCase{"Silent", {readRequest()}, wxID_OK, "Failed to connect to 127.0.0.1", wxOK, 0},
        CheckCase{"NothingListens", {}, wxID_OK, "Failed to connect to 127.0.0.1", wxOK, 0}),
    [](const auto &info) { return std::string(info.param.name); });

// The Help commands of the main window. The update check is not run here: its
// host is the build's, which no test may ask.
class HelpCommands : public MainWindowFixture {};

TEST_F(HelpCommands, AboutRunsModallyWithTheDialogFlagSet)
{
    frame = new VideoFrame("Lyrandel");
    frame->Show();
    pumpFor(100);
    wxString title;
    // The frame's dialog flag is read while the dialog runs; the test expects it set then and
    // cleared after.
    bool flagDuring = false;
    ModalDialogCatcher catcher([&](wxDialog *dialog) {
        title = dialog->GetTitle();
        flagDuring = frame->m_bDialogOpen;
        return AboutDialog::kOkId;
    });
    // ProcessEvent handles the menu command synchronously, so the modal run is over by the next
    // line.
    wxCommandEvent about(wxEVT_MENU, ID_About);
    frame->GetEventHandler()->ProcessEvent(about);
    EXPECT_EQ(title, "About Lyrandel");
    EXPECT_TRUE(flagDuring);
    EXPECT_FALSE(frame->m_bDialogOpen);
}

TEST_F(HelpCommands, VersionHistoryShowsTheNotesBesideTheProgram)
{
    frame = new VideoFrame("Lyrandel");
    frame->Show();
    pumpFor(100);
    wxString title, text;
    ModalDialogCatcher catcher([&](wxDialog *dialog) {
        title = dialog->GetTitle();
        if (auto *history = dynamic_cast<HistoryDialog *>(dialog))
            text = history->text()->GetValue();
        return wxID_OK;
    });
    wxCommandEvent history(wxEVT_MENU, ID_VersionHistory);
    frame->GetEventHandler()->ProcessEvent(history);
    EXPECT_EQ(g_versionHistoryFile, "History.rtf");
    EXPECT_EQ(title, "History");
    // The history text must contain "Version " followed by the product version, as the shipped
    // notes beside the program do.
    EXPECT_TRUE(text.Contains(wxString("Version ") + kProductVersion)) << text;
}

} // namespace
