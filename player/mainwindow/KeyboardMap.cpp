/*
 * Turns key events into player actions through plain decision functions, and leaves the work to a
 * KeyboardTarget. RouteKeyDown and RouteMainKeyDown gate each key-down on s_heldKeyCount, then
 * call MapKeyDownAndPerform, which reads the target's KeyContext, picks a KeyAction with
 * MapKeyDown and has the target perform it. The key-up routes call MapKeyUpAndPerform, which sets
 * the shared count back to 0 so the next key can act. In a DVD menu, the main window's routes
 * first offer the key to the menu and swallow key-ups.
 */
#include "mainwindow/KeyboardMap.h"

int s_heldKeyCount = 0;

namespace {

// 'a' - 'A' is 32, so for 'E' (69) both 69 and 101 match.
bool isLetter(int keyCode, char upper)
{
    return keyCode == upper || keyCode == upper + ('a' - 'A');
}

} // namespace

KeyAction MapKeyDown(const KeyStroke &key, const KeyContext &context)
{
    const int k = key.keyCode;
    // Only comma checks a modifier here; Shift+Space, for example, still maps to PlayPause.
    switch (k) {
    case kKeyEscape:
        return KeyAction::ToggleFullScreen;
    case kKeySpace:
        return KeyAction::PlayPause;
    case kKeyComma:
        return key.ctrl ? KeyAction::Preferences : KeyAction::Nothing;
    case kKeyLeft:
        return KeyAction::StepBack;
    case kKeyRight:
        return KeyAction::StepForward;
    default:
        break;
    }
    // With loop mode on, A acts only when points are pending and R only when none are, so at most
    // one of the two acts in any state.
    if (isLetter(k, 'A'))
        return context.loopMode && context.loopEditPending ? KeyAction::LoopApply
                                                           : KeyAction::Nothing;
    if (isLetter(k, 'E'))
        return context.loopMode ? KeyAction::LoopEndPoint : KeyAction::Nothing;
    if (isLetter(k, 'L'))
        return KeyAction::LoopCheck;
    if (isLetter(k, 'P'))
        return KeyAction::TogglePitchChange;
    if (isLetter(k, 'R'))
        return context.loopMode && !context.loopEditPending ? KeyAction::LoopReset
                                                            : KeyAction::Nothing;
    if (isLetter(k, 'S'))
        return context.loopMode ? KeyAction::LoopStartPoint : KeyAction::Nothing;
    if (isLetter(k, 'T'))
        return KeyAction::ToggleSpeedChange;
    return KeyAction::Nothing;
}

bool IsMenuShortcut(const MenuShortcut &shortcut, const KeyStroke &key)
{
    // A keyCode of 0 means the item has no shortcut; a key with meta held never matches; alt, ctrl
    // and shift must each match exactly.
    if (shortcut.keyCode == 0 || key.meta || shortcut.alt != key.alt || shortcut.ctrl != key.ctrl ||
        shortcut.shift != key.shift)
        return false;
    // Folds only ASCII lower-case letters, so a shortcut 'b' matches the key code 'B' (66).
    const auto upper = [](int code) {
        return code >= 'a' && code <= 'z' ? code - 'a' + 'A' : code;
    };
    return upper(shortcut.keyCode) == upper(key.keyCode);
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
        // 0 is not a PlayerInputEvent value, so callers can read it as "not a menu key".
        return 0;
    }
}

bool IsInDvdMenu(int mediaType, int title, int chapter)
{
    // For example, type 0 with title 3 and chapter -1 counts as a menu; type 2 with both -1 does
    // not.
    return mediaType != 2 && (title == -1 || chapter == -1);
}

bool MapKeyDownAndPerform(KeyboardTarget &target, const KeyStroke &key)
{
    const KeyAction action = MapKeyDown(key, target.Context());
    if (action == KeyAction::Nothing)
        return false;
    target.Perform(action);
    return true;
}

void MapKeyUpAndPerform(KeyboardTarget &target, const KeyStroke &key)
{
    // Arrow key-downs only move the stepped position; the seek itself happens once, on release.
    if (key.keyCode == kKeyLeft || key.keyCode == kKeyRight)
        target.SeekToSteppedPosition();
    s_heldKeyCount = 0;
}

bool RouteKeyDown(KeyboardTarget &target, const KeyStroke &key)
{
    // While a key is held, the map is not called at all: the first Space down performs PlayPause
    // and makes the count 1, and auto-repeats then do nothing until a key-up.
    const bool used = s_heldKeyCount == 0 && MapKeyDownAndPerform(target, key);
    // Key-downs with a modifier leave the count unchanged, so they do not block the next key.
    if (!key.HasModifier())
        ++s_heldKeyCount;
    return used;
}

bool RouteMainKeyDown(KeyboardTarget &target, const KeyStroke &key, bool inDvdMenu)
{
    // In a menu the five navigation keys never reach the map, so the arrows drive the menu instead
    // of stepping.
    if (inDvdMenu && target.SendNavigationKey(key.keyCode))
        return true;
    return RouteKeyDown(target, key);
}

bool RouteMainKeyUp(KeyboardTarget &target, const KeyStroke &key, bool inDvdMenu)
{
    // No seek on release in a menu, but the count still resets.
    if (inDvdMenu) {
        s_heldKeyCount = 0;
        return true;
    }
    MapKeyUpAndPerform(target, key);
    return false;
}
