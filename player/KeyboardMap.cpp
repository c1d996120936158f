/*
 * Turns key presses into player actions and DVD-menu navigation events, and routes key-downs and
 * key-ups through one shared held-key count. MapKeyDown picks an action from the key, the Ctrl
 * modifier and the loop state in the target's context. RouteKeyDown performs that action only for
 * the first key-down since the last key-up, so a held key acts once. A key-up resets the count
 * and, for Left and Right, seeks to the stepped position. In a DVD menu, the main-window routes
 * offer the key to menu navigation first and skip the key-up seek.
 */
#include "KeyboardMap.h"

// Counts key-downs without a modifier since the last key-up; zero means the next key-down may act.
// Both key-up routes and the main window's key-up reset it.
int s_heldKeyCount = 0;

namespace {

// Matches the letter in either case: for 'A', both key code 65 and key code 97.
bool isLetter(int keyCode, char upper)
{
    return keyCode == upper || keyCode == upper + ('a' - 'A');
}

}  // namespace

KeyAction MapKeyDown(const KeyPress &key, const KeyContext &context)
{
    const int k = key.keyCode;
    switch (k) {
    case kKeyEscape:
        return KeyAction::ToggleFullScreen;
    case kKeySpace:
        return KeyAction::PlayPause;
    case kKeyComma:
        return key.ctrl ? KeyAction::Preferences : KeyAction::None;
    case kKeyLeft:
        return KeyAction::StepBack;
    case kKeyRight:
        return KeyAction::StepForward;
    default:
        break;
    }
    // A and R never both act: in loop mode, A applies only while an edit is pending, and R resets
    // only while none is.
    if (isLetter(k, 'A'))
        return context.loopMode && context.loopEditPending ? KeyAction::LoopApply
                                                           : KeyAction::None;
    if (isLetter(k, 'E'))
        return context.loopMode ? KeyAction::LoopEndPoint : KeyAction::None;
    if (isLetter(k, 'L'))
        return KeyAction::LoopCheck;
    if (isLetter(k, 'P'))
        return KeyAction::TogglePitchChange;
    if (isLetter(k, 'R'))
        return context.loopMode && !context.loopEditPending ? KeyAction::LoopReset
                                                            : KeyAction::None;
    if (isLetter(k, 'S'))
        return context.loopMode ? KeyAction::LoopStartPoint : KeyAction::None;
    if (isLetter(k, 'T'))
        return KeyAction::ToggleSpeedChange;
    return KeyAction::None;
}

int NavigationEventOfKey(int keyCode)
{
    switch (keyCode) {
    case kKeyEnter:
        return kEventMenuSelect;
    case kKeyLeft:
        return kEventMenuLeft;
    case kKeyUp:
        return kEventMenuUp;
    case kKeyRight:
        return kEventMenuRight;
    case kKeyDown:
        return kEventMenuDown;
    default:
        return 0;
    }
}

// True for any media type other than 2 when the title or the chapter reads -1.
bool IsInDvdMenu(int mediaType, int title, int chapter)
{
    return mediaType != 2 && (title == -1 || chapter == -1);
}

bool MapKeyDownAndPerform(KeyboardTarget &target, const KeyPress &key)
{
    const KeyAction action = MapKeyDown(key, target.Context());
    if (action == KeyAction::None)
        return false;
    target.Perform(action);
    return true;
}

void MapKeyUpAndPerform(KeyboardTarget &target, const KeyPress &key)
{
    // Releasing Left or Right seeks to the stepped position, which commits the step taken on
    // key-down.
    if (key.keyCode == kKeyLeft || key.keyCode == kKeyRight)
        target.SeekToSteppedPosition();
    s_heldKeyCount = 0;
}

bool RouteKeyDown(KeyboardTarget &target, const KeyPress &key)
{
    // A key-down while the count is nonzero is a repeat and does nothing. For example, holding
    // Space plays or pauses once, and each repeat only raises the count until key-up. Keys with a
    // modifier don't raise the count, so they can act again.
    const bool used = s_heldKeyCount == 0 && MapKeyDownAndPerform(target, key);
    if (!key.HasModifier())
        ++s_heldKeyCount;
    return used;
}

bool RouteMainKeyDown(KeyboardTarget &target, const KeyPress &key, bool inDvdMenu)
{
    // A key taken by menu navigation never reaches the key map, so Left and Right move in the menu
    // instead of stepping.
    if (inDvdMenu && target.SendNavigationKey(key.keyCode))
        return true;
    return RouteKeyDown(target, key);
}

bool RouteMainKeyUp(KeyboardTarget &target, const KeyPress &key, bool inDvdMenu)
{
    // In a menu, the release only resets the count; no seek follows.
    if (inDvdMenu) {
        s_heldKeyCount = 0;
        return true;
    }
    MapKeyUpAndPerform(target, key);
    return false;
}
