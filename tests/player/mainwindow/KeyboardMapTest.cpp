// The shared keyboard map against a recording stand-in for the windows it
// drives: which keys act, which DVD menu events go out, and how a held key
// reaches the map once (or, for an arrow, on every repeat with one seek).
#include <gtest/gtest.h>

#include <vector>

#include "mainwindow/KeyboardMap.h"

namespace {

// Records what the map asks for. Its arrow step gives back the held-key
// count as the control panel's does, so a held arrow keeps stepping.
class FakeController : public KeyboardTarget {
public:
    // Tests set loopMode and loopEditPending on this field directly, and the loop-key rows of the
    // table turn on what it returns.
    KeyContext Context() override
    {
        return context;
    }
    // Records every action in order. For a step without a modifier it lowers s_heldKeyCount,
    // undoing the rise from the key-down, so the next repeat of a held step key is acted on again;
    // a modified step leaves the count as it is.
    void Perform(KeyAction action) override
    {
        actions.push_back(action);
        if ((action == KeyAction::StepBack || action == KeyAction::StepForward) &&
            !currentKey.HasModifier())
            --s_heldKeyCount;
    }
    // Only counts the calls: the tests expect one seek at the release of a step key and none while
    // it is held.
    void SeekToSteppedPosition() override
    {
        ++seeks;
    }
    // A code with no navigation event gives false, so the map does not treat the key as a menu
    // key. With no instance nothing is recorded, yet the answer stays true, as the table's last
    // two rows require.
    bool SendNavigationKey(int keyCode) override
    {
        const int type = NavigationEventOfKey(keyCode);
        if (type == 0)
            return false;
        if (hasInstance)
            events.push_back(type);
        return true;
    }

    // The stroke is stored before routing so that Perform, called from inside the map, can see its
    // modifiers.
    bool down(const KeyStroke &key, bool inDvdMenu = false)
    {
        currentKey = key;
        return RouteMainKeyDown(*this, key, inDvdMenu);
    }
    bool up(const KeyStroke &key, bool inDvdMenu = false)
    {
        currentKey = key;
        return RouteMainKeyUp(*this, key, inDvdMenu);
    }

    KeyContext context;
    // False stands for a missing instance: menu keys are still taken, but no event is recorded.
    bool hasInstance = true;
    KeyStroke currentKey;
    std::vector<KeyAction> actions;
    std::vector<int> events;
    int seeks = 0;
};

// Builds a stroke from its code and three modifiers; meta keeps its default and is set by hand
// where a case needs it.
KeyStroke key(int code, bool ctrl = false, bool shift = false, bool alt = false)
{
    KeyStroke k;
    k.keyCode = code;
    k.ctrl = ctrl;
    k.shift = shift;
    k.alt = alt;
    return k;
}

class KeyboardMap : public ::testing::Test {
protected:
    // s_heldKeyCount is shared by all tests, so it is zeroed before and after each one; a key left
    // counted would block the next test's first key.
    void SetUp() override
    {
        s_heldKeyCount = 0;
    }
    void TearDown() override
    {
        s_heldKeyCount = 0;
    }
};

// One row of the key table: the stroke, the context and menu state it meets, and what must come
// out.
struct KeyCase {
    int code;
    bool ctrl;
    bool shift;
    bool loopMode;
    bool editPending;
    bool inDvdMenu;
    bool hasInstance;
    KeyAction action; // Nothing: no action
    int event;        // 0: no event
    bool handled;
};

TEST_F(KeyboardMap, KeyTable)
{
    using A = KeyAction;
    // Loop letters act either way round, depending on context: 'a' with loop mode and an edit
    // pending gives LoopApply, while 'A' in loop mode with nothing pending gives nothing and is
    // not handled. 'L' gives LoopCheck with or without loop mode.
    const KeyCase cases[] = {
        // code   ctrl   shift  loop   pend   menu   inst   action               event handled
        {27, false, false, false, false, false, true, A::ToggleFullScreen, 0, true},
        {32, false, false, false, false, false, true, A::PlayPause, 0, true},
        {44, false, false, false, false, false, true, A::Nothing, 0, false},
        {44, true, false, false, false, false, true, A::Preferences, 0, true},
        {'A', false, false, false, false, false, true, A::Nothing, 0, false},
        {'a', false, false, true, true, false, true, A::LoopApply, 0, true},
        {'A', false, false, true, false, false, true, A::Nothing, 0, false},
        {'E', false, false, false, false, false, true, A::Nothing, 0, false},
        {'e', false, false, true, false, false, true, A::LoopEndPoint, 0, true},
        {'L', false, false, false, false, false, true, A::LoopCheck, 0, true},
        {'l', false, false, true, false, false, true, A::LoopCheck, 0, true},
        {'P', false, false, false, false, false, true, A::TogglePitchChange, 0, true},
        {'p', false, false, false, false, false, true, A::TogglePitchChange, 0, true},
        {'r', false, false, true, false, false, true, A::LoopReset, 0, true},
        {'R', false, false, true, true, false, true, A::Nothing, 0, false},
        {'R', false, false, false, false, false, true, A::Nothing, 0, false},
        {'S', false, false, true, false, false, true, A::LoopStartPoint, 0, true},
        {'s', false, false, false, false, false, true, A::Nothing, 0, false},
        {'T', false, false, false, false, false, true, A::ToggleSpeedChange, 0, true},
        {'t', false, true, false, false, false, true, A::ToggleSpeedChange, 0, true},
        {314, false, false, false, false, false, true, A::StepBack, 0, true},
        {316, false, false, false, false, false, true, A::StepForward, 0, true},
        {315, false, false, false, false, false, true, A::Nothing, 0, false},
        {317, false, false, false, false, false, true, A::Nothing, 0, false},
        {13, false, false, false, false, false, true, A::Nothing, 0, false},
        {'X', false, false, true, true, false, true, A::Nothing, 0, false},
        // In a DVD menu the arrows and Enter drive the menu; other keys still act.
        {13, false, false, false, false, true, true, A::Nothing, 114, true},
        {314, false, false, false, false, true, true, A::Nothing, 112, true},
        {315, false, false, false, false, true, true, A::Nothing, 110, true},
        {316, false, false, false, false, true, true, A::Nothing, 113, true},
        {317, false, false, false, false, true, true, A::Nothing, 111, true},
        {32, false, false, false, false, true, true, A::PlayPause, 0, true},
        {27, false, false, false, false, true, true, A::ToggleFullScreen, 0, true},
        // Without an instance the menu keys post nothing but are still used.
        {13, false, false, false, false, true, false, A::Nothing, 0, true},
        {316, false, false, false, false, true, false, A::Nothing, 0, true},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.code << " ctrl " << c.ctrl << " loop "
                                        << c.loopMode << " pending " << c.editPending << " menu "
                                        << c.inDvdMenu << " instance " << c.hasInstance);
        // An unused key still raises the count, so without this reset one row's key would block
        // the next row.
        s_heldKeyCount = 0;
        FakeController fake;
        fake.context.loopMode = c.loopMode;
        fake.context.loopEditPending = c.editPending;
        fake.hasInstance = c.hasInstance;
        // Alt is never set in these rows, only ctrl and shift.
        EXPECT_EQ(fake.down(key(c.code, c.ctrl, c.shift), c.inDvdMenu), c.handled);
        if (c.action == A::Nothing)
            EXPECT_TRUE(fake.actions.empty());
        else
            EXPECT_EQ(fake.actions, std::vector<A>{c.action});
        if (c.event == 0)
            EXPECT_TRUE(fake.events.empty());
        else
            EXPECT_EQ(fake.events, std::vector<int>{c.event});
    }
}

TEST_F(KeyboardMap, HeldRightArrowStepsOnEveryRepeatAndSeeksOnceAtTheRelease)
{
    FakeController fake;
    // Each down steps, and the fake's Perform lowers the count back to zero, so all five repeats
    // act; no seek happens until the release.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(fake.down(key(316)));
    EXPECT_EQ(fake.actions, std::vector<KeyAction>(5, KeyAction::StepForward));
    EXPECT_EQ(fake.seeks, 0);
    EXPECT_FALSE(fake.up(key(316))); // passed on to the toolkit
    EXPECT_EQ(fake.seeks, 1);
    EXPECT_EQ(s_heldKeyCount, 0);
}

TEST_F(KeyboardMap, HeldSpaceActsOnceUntilTheRelease)
{
    FakeController fake;
    // The first down raises the count and acts; the repeats find the count raised and return false
    // without acting.
    EXPECT_TRUE(fake.down(key(32)));
    EXPECT_FALSE(fake.down(key(32)));
    EXPECT_FALSE(fake.down(key(32)));
    EXPECT_EQ(fake.actions.size(), 1u);
    // The release clears the count, and a key that does not step adds no seek.
    fake.up(key(32));
    EXPECT_EQ(fake.seeks, 0);
    EXPECT_TRUE(fake.down(key(32)));
    EXPECT_EQ(fake.actions.size(), 2u);
}

TEST_F(KeyboardMap, KeysHeldWithAModifierRepeat)
{
    FakeController fake;
    // Shift+T acts on every repeat and leaves the count at zero, unlike an unmodified Space.
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(fake.down(key('T', false, true)));
    EXPECT_EQ(fake.actions, std::vector<KeyAction>(3, KeyAction::ToggleSpeedChange));
    EXPECT_EQ(s_heldKeyCount, 0);
}

TEST_F(KeyboardMap, AHeldKeyBlocksOthersUntilAKeyUp)
{
    FakeController fake;
    // The count stays raised after this unused key, so 'T' is ignored until a key-up.
    EXPECT_FALSE(fake.down(key('X'))); // not used, but counted
    EXPECT_FALSE(fake.down(key('T')));
    EXPECT_TRUE(fake.actions.empty());
    fake.up(key('X'));
    EXPECT_TRUE(fake.down(key('T')));
}

TEST_F(KeyboardMap, KeyUpInADvdMenuOnlyEndsTheHeldKey)
{
    FakeController fake;
    // Raises the count to 1, so the menu key-up below has something to end.
    fake.down(key('X'));
    EXPECT_EQ(s_heldKeyCount, 1);
    // Although this code steps outside a menu, in a DVD menu its release clears the count and does
    // not seek.
    EXPECT_TRUE(fake.up(key(316), true)); // consumed
    EXPECT_EQ(fake.seeks, 0);
    EXPECT_EQ(s_heldKeyCount, 0);
}

TEST_F(KeyboardMap, MenuKeysLeaveTheCountAlone)
{
    FakeController fake;
    // Menu keys post their events in order and never raise the count, so later keys are not
    // blocked.
    fake.down(key(13), true);
    fake.down(key(316), true);
    EXPECT_EQ(s_heldKeyCount, 0);
    EXPECT_EQ(fake.events, (std::vector<int>{114, 113}));
}

// A match needs the same key, letter case aside, and exactly the shortcut's modifiers: Ctrl+Q
// matches Ctrl+q, but not Q, Ctrl+Shift+Q or Ctrl+Meta+Q.
TEST(MenuShortcuts, TheSameKeyWithExactlyItsModifiers)
{
    MenuShortcut ctrlQ;
    ctrlQ.keyCode = 'Q';
    ctrlQ.ctrl = true;
    MenuShortcut ctrlShiftO;
    ctrlShiftO.keyCode = 'O';
    ctrlShiftO.ctrl = ctrlShiftO.shift = true;
    MenuShortcut f1;
    f1.keyCode = 340; // F1
    // Ctrl+Q with meta added, to show that an extra meta modifier breaks the match.
    KeyStroke metaQ = key('Q', true);
    metaQ.meta = true;
    struct Case {
        const char *what;
        MenuShortcut shortcut;
        KeyStroke key;
        bool matches;
    };
    const Case cases[] = {
        {"Ctrl+Q", ctrlQ, key('Q', true), true},
        {"Ctrl+q", ctrlQ, key('q', true), true},
        {"Q", ctrlQ, key('Q'), false},
        {"Ctrl+Shift+Q", ctrlQ, key('Q', true, true), false},
        {"Ctrl+Alt+Q", ctrlQ, key('Q', true, false, true), false},
        {"Ctrl+Meta+Q", ctrlQ, metaQ, false},
        {"Ctrl+W", ctrlQ, key('W', true), false},
        {"Ctrl+Shift+O", ctrlShiftO, key('O', true, true), true},
        {"Ctrl+O for Ctrl+Shift+O", ctrlShiftO, key('O', true), false},
        {"F1", f1, key(340), true},
        {"no shortcut", MenuShortcut{}, key(0), false},
    };
    // The empty shortcut, with key code 0, matches nothing, not even a stroke of code 0.
    for (const Case &c : cases)
        EXPECT_EQ(IsMenuShortcut(c.shortcut, c.key), c.matches) << c.what;
}

struct MenuCase {
    int mediaType;
    int title;
    int chapter;
    bool inMenu;
};

TEST(DvdMenu, UnknownTitleOrChapterOfADisc)
{
    // For media types 0 and 1, a title or chapter of -1 counts as being in a menu: (1, 0, -1) is
    // in one, while (1, 3, 1) is not. Type 2 with both unknown is not in a menu.
    const MenuCase cases[] = {
        {0, -1, -1, true}, {1, 0, -1, true}, {1, -1, 2, true},
        {0, 0, 0, false},  {1, 3, 1, false}, {2, -1, -1, false},
    };
    for (const MenuCase &c : cases)
        EXPECT_EQ(IsInDvdMenu(c.mediaType, c.title, c.chapter), c.inMenu)
            << c.mediaType << " " << c.title << " " << c.chapter;
}

} // namespace
