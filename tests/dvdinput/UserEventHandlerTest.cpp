// The player's input events 101-130 against a fake navigator: digits, skip
// styles, angles (which the sample disc cannot carry), menus, mouse highlight.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FakeNavigator.h"
#include "UserEventHandler.h"

namespace {

// Stands in for the player: it answers the handler's queries from plain fields and logs each call
// it receives, so a test can set the inputs and check the outputs afterwards.
struct RecordingHost : UserEventHandler::Host {
    bool haveRecord = true;
    int style = 0;
    int record = 0;
    std::vector<int> buttonModes;
    std::vector<std::pair<int, int>> highlights;
    int titleUpdates = 0;
    // The place on screen; the fake navigator holds the place read.
    bool haveShown = true;
    // By default the place shown is title 2, chapter 3 of 4. Tests change these values to differ
    // from the navigator's own place.
    int shownTitle = 2, shownChapter = 3, shownChapters = 4;
    int stillsLeft = 0;

    // Returns null when haveRecord is false; tests use this to show that record-dependent events
    // do nothing.
    void *navigationRecord() override
    {
        return haveRecord ? &record : nullptr;
    }
    void updateButton(int mode) override
    {
        buttonModes.push_back(mode);
    }
    void postHighlight(int show, int button) override
    {
        highlights.emplace_back(show, button);
    }
    int skipStyle() override
    {
        return style;
    }
    void leaveStill() override
    {
        ++stillsLeft;
    }
    // When nothing is shown it reports title -1, chapter -1, no chapters, and false.
    bool shownPlace(int *title, int *chapter, int *chapters) override
    {
        *title = haveShown ? shownTitle : -1;
        *chapter = haveShown ? shownChapter : -1;
        *chapters = haveShown ? shownChapters : 0;
        return haveShown;
    }
    void updateTitleInfo() override
    {
        ++titleUpdates;
    }
};

UserEvent event(int type)
{
    UserEvent e;
    e.type = type;
    return e;
}

UserEvent mouse(int type, int button, int x, int y)
{
    UserEvent e = event(type);
    e.button = button;
    e.x = x;
    e.y = y;
    return e;
}

// One handler lives across every send in a test, so typed digits and mouse state carry from one
// event to the next.
class UserEvents : public ::testing::Test {
protected:
    void send(const UserEvent &e)
    {
        handler.handle(e, navigator, host);
    }
    void send(int type)
    {
        send(event(type));
    }

    FakeNavigator navigator;
    RecordingHost host;
    UserEventHandler handler;
};

TEST_F(UserEvents, TypedDigitsMakeOneButtonNumber)
{
    // By the expected call, each 130 adds ten and 125 completes the number with 5. The result is a
    // single select-and-activate of button 25 and one button update in mode 1.
    send(130);
    send(130);
    send(125);
    ASSERT_EQ(navigator.calls, std::vector<std::string>{"select+activate 25"});
    EXPECT_EQ(host.buttonModes, std::vector<int>{1});
    // After activation the typed number is cleared, so the next digit starts a new number.
    EXPECT_EQ(handler.typedNumber(), 0);
}

TEST_F(UserEvents, ADigitAloneActivatesAtOnce)
{
    send(121);
    EXPECT_EQ(navigator.calls, std::vector<std::string>{"select+activate 1"});
    send(120);
    EXPECT_EQ(navigator.calls.back(), "select+activate 0");
    EXPECT_EQ(host.buttonModes, std::vector<int>{1}); // button 0 does not exist
}

TEST_F(UserEvents, DigitWithoutARecordDoesNothing)
{
    // With no record nothing reaches the navigator. The 10 from the first event is kept and 123
    // adds nothing to it.
    host.haveRecord = false;
    send(130);
    send(123);
    EXPECT_TRUE(navigator.calls.empty());
    EXPECT_EQ(handler.typedNumber(), 10);
}

// One skip trial: the host's skip style, the event, the chapter shown, and the navigator calls
// expected.
struct SkipCase {
    int style;
    int type;
    int shownChapter;
    std::vector<std::string> calls;
};

// The reader has read on into title 3 while chapter 2 or 4 of title 2 plays.
TEST_F(UserEvents, SkipsFromThePlaceShown)
{
    // Styles 0 and 1 step chapters within the shown title. At the last chapter (4 of 4), next
    // replays chapter 4 and then asks for the next program. At chapter 1, previous replays chapter
    // 1 and then asks for the previous program. Style 2 steps whole titles, to 3.1 or 1.1.
    const SkipCase cases[] = {
        {0, 115, 2, {"part_play 2.3"}},
        {0, 116, 2, {"part_play 2.1"}},
        {0, 115, 4, {"part_play 2.4", "next program"}},
        {0, 116, 1, {"part_play 2.1", "previous program"}},
        {1, 115, 2, {"part_play 2.3"}},
        {1, 116, 2, {"part_play 2.1"}},
        {2, 115, 2, {"part_play 3.1"}},
        {2, 116, 2, {"part_play 1.1"}},
    };
    // The navigator reads title 3, chapter 1, unlike the place shown. So every expected call that
    // names title 2 proves the skip starts from the shown place.
    navigator.title = 3;
    navigator.chapter = 1;
    for (const SkipCase &c : cases) {
        navigator.calls.clear();
        host.style = c.style;
        host.shownChapter = c.shownChapter;
        send(c.type);
        EXPECT_EQ(navigator.calls, c.calls) << c.style << " " << c.type << " " << c.shownChapter;
    }
    // Every jump to a chapter leaves a still the reader may be held in.
    EXPECT_EQ(host.stillsLeft, 8);
}

// In a menu (title 0), style 0 next passes through as a plain next program. Style 1, and a missing
// shown place, produce no call and leave no still.
TEST_F(UserEvents, OutsideATitle)
{
    host.shownTitle = 0; // a menu
    host.style = 0;
    send(115);
    EXPECT_EQ(navigator.calls, std::vector<std::string>{"next program"});
    navigator.calls.clear();
    host.style = 1;
    send(115);
    host.haveShown = false;
    send(116);
    EXPECT_TRUE(navigator.calls.empty());
    EXPECT_EQ(host.stillsLeft, 0);
}

TEST_F(UserEvents, AnglesWrapRound)
{
    // At angle 3 of 3, next wraps to 1. Previous from 1 wraps to 3, then goes to 2. Each change
    // asks the host for one title-info update.
    navigator.angles = 3;
    navigator.angle = 3;
    send(117);
    EXPECT_EQ(navigator.angle, 1);
    send(118);
    EXPECT_EQ(navigator.angle, 3);
    send(118);
    EXPECT_EQ(navigator.angle, 2);
    EXPECT_EQ(host.titleUpdates, 3);
}

TEST_F(UserEvents, NoAnglesNoChange)
{
    // A title with no angles produces neither a navigator call nor a title update.
    navigator.angles = 0;
    send(117);
    EXPECT_TRUE(navigator.calls.empty());
    EXPECT_EQ(host.titleUpdates, 0);
}

TEST_F(UserEvents, MenuCalls)
{
    // 103 calls menu 0. Events 104 to 109 call menus 2 to 7, so menu 1 is never asked for.
    const std::pair<int, const char *> cases[] = {
        {103, "menu 0"}, {104, "menu 2"}, {105, "menu 3"}, {106, "menu 4"},
        {107, "menu 5"}, {108, "menu 6"}, {109, "menu 7"},
    };
    for (const auto &c : cases) {
        navigator.calls.clear();
        send(c.first);
        EXPECT_EQ(navigator.calls, std::vector<std::string>{c.second}) << c.first;
    }
}

TEST_F(UserEvents, RootMenuFallsBackToTitleMenu)
{
    // When the root menu is missing, the handler tries menu 3 and then falls back to menu 2.
    navigator.rootMenuExists = false;
    send(105);
    EXPECT_EQ(navigator.calls, (std::vector<std::string>{"menu 3", "menu 2"}));
}

TEST_F(UserEvents, ArrowsAndSelect)
{
    // The four arrows move and select the fifth event activates. Only the activation updates the
    // button, in mode 1.
    for (int type : {110, 111, 112, 113, 114})
        send(type);
    EXPECT_EQ(navigator.calls,
              (std::vector<std::string>{"up", "down", "left", "right", "activate"}));
    EXPECT_EQ(host.buttonModes, std::vector<int>{1});
}

TEST_F(UserEvents, ButtonEventSelectsItsNumber)
{
    // A button event selects the button it carries but does not activate it.
    UserEvent e = event(119);
    e.number = 2;
    send(e);
    EXPECT_EQ(navigator.calls, std::vector<std::string>{"select 2"});
}

TEST_F(UserEvents, EventsWithABadPayloadAreIgnored)
{
    // Mouse clicks, mouse moves and button events whose payload is marked bad are all dropped
    // before the navigator is reached.
    for (int type : {101, 102, 119}) {
        UserEvent e = mouse(type, 1, 10, 10);
        e.payloadOk = false;
        send(e);
    }
    EXPECT_TRUE(navigator.calls.empty());
}

TEST_F(UserEvents, MouseMoveAnnouncesAButtonOnce)
{
    // A move onto button 2 posts a highlight (shown 1, button 2). A second move over the same
    // button posts nothing new.
    navigator.highlight = 2;
    send(mouse(102, 0, 500, 400));
    send(mouse(102, 0, 510, 400));
    ASSERT_EQ(host.highlights.size(), 1u);
    EXPECT_EQ(host.highlights[0], std::make_pair(1, 2));
    EXPECT_TRUE(handler.mouseIn());
    EXPECT_EQ(handler.mouseButton(), 2);

    // Moving onto another button posts that button.
    navigator.highlight = 1;
    send(mouse(102, 0, 200, 400));
    ASSERT_EQ(host.highlights.size(), 2u);
    EXPECT_EQ(host.highlights[1], std::make_pair(1, 1));

    // Leaving all buttons posts a withdrawal (shown 0) that still names the last button, and
    // resets the mouse state to outside with button -1.
    navigator.mouseOverButton = false;
    send(mouse(102, 0, 10, 10));
    ASSERT_EQ(host.highlights.size(), 3u);
    EXPECT_EQ(host.highlights[2], std::make_pair(0, 1));
    EXPECT_FALSE(handler.mouseIn());
    EXPECT_EQ(handler.mouseButton(), -1);
}

TEST_F(UserEvents, ClickActivatesAndWithdrawsTheHighlight)
{
    // A click with mouse button 1 activates at the click point, updates the button and withdraws
    // the highlight on button 2.
    navigator.highlight = 2;
    send(mouse(102, 0, 500, 400));
    send(mouse(101, 1, 500, 400));
    EXPECT_EQ(navigator.calls.back(), "mouse activate 500,400");
    EXPECT_EQ(host.buttonModes, std::vector<int>{1});
    ASSERT_EQ(host.highlights.size(), 2u);
    EXPECT_EQ(host.highlights[1], std::make_pair(0, 2));
    EXPECT_EQ(handler.mouseButton(), -1);
}

TEST_F(UserEvents, OnlyTheFirstMouseButtonActivates)
{
    // A click with mouse button 3 is ignored completely.
    send(mouse(101, 3, 500, 400));
    EXPECT_TRUE(navigator.calls.empty());
    EXPECT_TRUE(host.buttonModes.empty());
}

TEST_F(UserEvents, RecordEventsWaitForARecord)
{
    // Without a record, mouse, arrow, activate and button events all produce no navigator call.
    host.haveRecord = false;
    for (int type : {101, 102, 110, 114, 119})
        send(mouse(type, 1, 1, 1));
    EXPECT_TRUE(navigator.calls.empty());
}

} // namespace
