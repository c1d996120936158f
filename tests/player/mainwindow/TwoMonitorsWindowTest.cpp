// Full screen on two monitors side by side (Xorg's dummy driver, 2 x 1280x800): the
// main window and the picture fill the monitor the window is on, a click lands on the
// disc menu's button under it, and the bottom edge of that monitor brings the tool
// windows back.
#include <gtest/gtest.h>

#include <cstdlib>

#include <wx/uiaction.h>

#include "../../support/TestXServer.h"
#include "../GuiTestSupport.h"
#include "../TempovoxCheck.h"
#include "InputWindowFixture.h"
#include "panel/ControlFrame.h"
#include "platform/ScreenMonitors.h"

namespace {

// The server first: the toolkit opens the display it names.
const bool serverAdded = ::testing::AddGlobalTestEnvironment(
                             new TestXServer(TestXServer::Kind::DummyTwoMonitors)) != nullptr;
const bool toolkitAdded = AddToolkitEnvironment("player_monitors_gui");

class TwoMonitors : public DiscMenu, public ::testing::WithParamInterface<int> {
protected:
    int panelShows = 0; // the control panel was shown this often since counting began
};

TEST(Monitors, TheDisplayListsTwoSideBySide)
{
    const MonitorList monitors = ScreenMonitors();
    ASSERT_EQ(monitors.size(), 2u);
    EXPECT_EQ(monitors[0], (MonitorRect{0, 0, 1280, 800}));
    EXPECT_EQ(monitors[1], (MonitorRect{1280, 0, 1280, 800}));
    EXPECT_EQ(MonitorNearest(1300, 10), monitors[1]);
    EXPECT_EQ(MonitorNearest(3000, 900), monitors[1]);
    EXPECT_EQ(MonitorNearest(-5, 400), monitors[0]);
}

TEST_P(TwoMonitors, FullScreenFillsTheWindowsMonitorAndAClickLands)
{
    REQUIRE_TEMPOVOX();
    const MonitorRect m = ScreenMonitors().at(static_cast<size_t>(GetParam()));
    const wxRect monitor(m.x, m.y, m.width, m.height);
    // A window well inside the monitor; its centre picks the monitor.
    frameRect = wxRect(m.x + 150, m.y + 100, 800, 500);
    ASSERT_TRUE(openInMenu());
    ASSERT_EQ(MonitorNearest(frame->GetScreenRect().x + 400, frame->GetScreenRect().y + 250), m);

    frame->ToggleFullScreen();
    EXPECT_TRUE(pumpUntil([&] { return frame->GetScreenRect() == monitor; }, 5000))
        << "the window covers " << frame->GetScreenRect().x << "," << frame->GetScreenRect().y
        << " " << frame->GetScreenRect().width << "x" << frame->GetScreenRect().height;
    // The picture, in the window's coordinates, fills the monitor one way and is
    // centred the other way.
    MediaController *c = frame->m_pMediaController;
    TarvexRect r{};
    const bool centred = pumpUntil(
        [&] {
            r = TarvexReadPicture(c->VideoWindowInfo());
            const bool fills =
                (r.left == 0 && r.right == m.width) || (r.top == 0 && r.bottom == m.height);
            return fills && std::abs(r.left - (m.width - r.right)) <= 1 &&
                   std::abs(r.top - (m.height - r.bottom)) <= 1;
        },
        5000);
    EXPECT_TRUE(centred) << "picture " << r.left << "," << r.top << " - " << r.right << ","
                         << r.bottom;

    // The middle of button 2 (x 400-599, y 360-439 of 720x576) on the screen.
    const int x = r.left + (r.right - r.left) * 500 / 720;
    const int y = r.top + (r.bottom - r.top) * 400 / 576;
    const wxPoint screen = frame->Canvas()->ClientToScreen(wxPoint(x, y));
    EXPECT_TRUE(monitor.Contains(screen));
    wxUIActionSimulator sim;
    EXPECT_TRUE(untilTitle2([&] {
        sim.MouseMove(screen);
        pumpFor(50);
        sim.MouseClick();
    }));
}

TEST_P(TwoMonitors, TheMonitorsBottomEdgeBringsTheToolWindowsBack)
{
    REQUIRE_TEMPOVOX();
    const MonitorRect m = ScreenMonitors().at(static_cast<size_t>(GetParam()));
    frameRect = wxRect(m.x + 150, m.y + 100, 800, 500);
    ASSERT_TRUE(openAndPlay(LYR_SAMPLE_VOB));
    frame->ToggleFullScreen();
    ASSERT_TRUE(pumpUntil(
        [&] { return frame->GetScreenRect() == wxRect(m.x, m.y, m.width, m.height); }, 5000));
    focusWindow(frame);
    wxUIActionSimulator sim;

    // Resting in the middle of the monitor hides the tool windows.
    sim.MouseMove(m.x + m.width / 2 - 20, m.y + m.height / 2);
    sim.MouseMove(m.x + m.width / 2, m.y + m.height / 2);
    EXPECT_TRUE(pumpUntil([this] { return frame->m_bCursorHidden; }, 3000));
    EXPECT_FALSE(frame->m_pControlFrame->IsShown());

    // Just above the bottom strip nothing comes back (the cursor coming back says the
    // motion arrived); on it, the tool windows do.
    frame->m_pControlFrame->Bind(wxEVT_SHOW, [this](wxShowEvent &event) {
        panelShows += event.IsShown() ? 1 : 0;
        event.Skip();
    });
    sim.MouseMove(m.x + m.width / 2, m.y + m.height - 12);
    EXPECT_TRUE(pumpUntil([this] { return !frame->m_bCursorHidden; }, 3000));
    pumpFor(100);
    EXPECT_EQ(panelShows, 0);
    sim.MouseMove(m.x + m.width / 2, m.y + m.height - 1);
    EXPECT_TRUE(pumpUntil([this] { return frame->m_pControlFrame->IsShown(); }, 3000));
}

INSTANTIATE_TEST_SUITE_P(EitherMonitor, TwoMonitors, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int> &info) {
                             return info.param == 0 ? std::string("Left") : std::string("Right");
                         });

} // namespace
