// The tool windows as the toolkit makes them, on this test's screen (the shared
// 1920x1080 display, or with LYR_SMALL_SCREEN an Xvfb of 1280x800 of its own): placed
// wholly on the monitor, clear of each other, with no control cut off by its window's
// edge or lying over another, and time fields wide enough for their values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <wx/textctrl.h>
#include <gtk/gtk.h>

#include "../../support/TestXServer.h"
#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "../TempovoxCheck.h"
#include "loops/LoopFrame.h"
#include "loops/MyLoopSpinCtrl.h"
#include "loops/MyNumericLoopTextCtrl.h"
#include "mainwindow/VideoFrame.h"
#include "panel/ControlFrame.h"
#include "platform/ScreenMonitors.h"

namespace {

#ifdef LYR_SMALL_SCREEN
const bool serverAdded = ::testing::AddGlobalTestEnvironment(
                             new TestXServer(TestXServer::Kind::Xvfb, 1280, 800)) != nullptr;
#endif
const bool toolkitAdded = AddToolkitEnvironment("player_tool_windows_gui");

std::string describe(const wxRect &r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

std::string nameOf(wxWindow *w)
{
    return wxString(w->GetClassInfo()->GetClassName()).ToStdString() + " \"" +
           w->GetLabel().utf8_str().data() + "\" id " + std::to_string(w->GetId());
}

class ToolWindowLayout : public MainWindowFixture {
protected:
    void makeFrame()
    {
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        frame->m_pLoopFrame->Show();
        pumpFor(200);
    }
    std::vector<wxWindow *> toolWindows() const
    {
        return {frame->m_pControlFrame, frame->m_pLoopFrame};
    }
};

#ifdef LYR_SMALL_SCREEN
TEST_F(ToolWindowLayout, TheScreenIsTheOneAskedFor)
{
    const MonitorList monitors = ScreenMonitors();
    ASSERT_EQ(monitors.size(), 1u);
    EXPECT_EQ(monitors[0], (MonitorRect{0, 0, 1280, 800}));
}
#endif

TEST_F(ToolWindowLayout, DefaultPlacementKeepsEachToolWindowWhollyOnTheMonitor)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    const MonitorRect m = ScreenMonitors().front();
    const wxRect monitor(m.x, m.y, m.width, m.height);
    for (wxWindow *w : toolWindows()) {
        const wxRect r = w->GetScreenRect();
        EXPECT_TRUE(monitor.Contains(r)) << nameOf(w) << " at " << describe(r);
    }
    const wxRect panel = frame->m_pControlFrame->GetScreenRect();
    const wxRect loop = frame->m_pLoopFrame->GetScreenRect();
    EXPECT_FALSE(panel.Intersects(loop)) << describe(panel) << " and " << describe(loop);
    if (panel.width + loop.width <= m.width) {
        // Side by side with three equal gaps (integer division leaves the right one
        // up to two pixels wider).
        EXPECT_EQ(panel.y, loop.y);
        const int gap = panel.x - m.x;
        EXPECT_EQ(loop.x - panel.GetRight() - 1, gap);
        EXPECT_NEAR(m.x + m.width - (loop.GetRight() + 1), gap, 2);
    }
}

TEST_F(ToolWindowLayout, NoControlIsCutOffOrLiesOverAnother)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    for (wxWindow *tool : toolWindows()) {
        const wxRect client(wxPoint(0, 0), tool->GetClientSize());
        std::vector<wxWindow *> controls;
        for (wxWindow *child : tool->GetChildren()) {
            // The focus sinks stand outside their windows on purpose.
            if (!child->IsShown() || child == frame->m_pControlFrame->m_pFocusSink ||
                child == frame->m_pLoopFrame->focusSink)
                continue;
            controls.push_back(child);
            EXPECT_TRUE(client.Contains(child->GetRect()))
                << nameOf(child) << " at " << describe(child->GetRect()) << " in "
                << describe(client);
        }
        EXPECT_GT(controls.size(), 10u);
        for (size_t i = 0; i < controls.size(); ++i)
            for (size_t j = i + 1; j < controls.size(); ++j)
                EXPECT_FALSE(controls[i]->GetRect().Intersects(controls[j]->GetRect()))
                    << nameOf(controls[i]) << " at " << describe(controls[i]->GetRect()) << " and "
                    << nameOf(controls[j]) << " at " << describe(controls[j]->GetRect());
    }
}

TEST_F(ToolWindowLayout, TimeFieldsShowEveryTwoDigitValueWhole)
{
    REQUIRE_TEMPOVOX();
    makeFrame();
    for (MyLoopSpinCtrl *field : frame->m_pLoopFrame->timeFields) {
        wxTextCtrl *text = field->textField;
        // The part of the field the text is drawn in, inside its frame and padding.
        GdkRectangle area{};
        gtk_entry_get_text_area(GTK_ENTRY(text->GetHandle()), &area);
        for (int value = 0; value < 100; ++value) {
            const wxString shown = wxString::Format("%d", value);
            // One pixel or two for the text cursor beside the digits.
            ASSERT_GE(area.width, text->GetTextExtent(shown).x + 2)
                << "\"" << shown << "\" in a field of id " << text->GetId() << ", "
                << text->GetSize().x << " wide";
        }
    }
}

} // namespace
