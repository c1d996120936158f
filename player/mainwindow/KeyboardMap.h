// The keyboard map that every player window shares: the main window, the
// control panel and the loop window pass their key events here. The decisions
// are plain functions over a KeyStroke; what a key does is carried out by a
// KeyboardTarget (the main window over its tool windows, a fake in tests).
// GUI thread only.
#pragma once

// Key-down events without a modifier key since the last key-up the map saw.
// A window hands a key to the map only while this is 0, so a held key acts
// once until it is released; the control panel's arrow step takes its own
// count back so that a held arrow keeps stepping. Reset by every key-up, when
// the program loses the focus, and by the commands that open a window.
extern int s_heldKeyCount;

// Key codes the map reads (the toolkit's codes).
enum MapKeyCode {
    kKeyEnter = 13,
    kKeyEscape = 27,
    kKeySpace = 32,
    kKeyComma = 44,
    kKeyLeft = 314,
    kKeyUp = 315,
    kKeyRight = 316,
    kKeyDown = 317,
};

// Input events the DVD input understands.
enum PlayerInputEvent {
    kEventMouseButton = 101,
    kEventMouseMove = 102,
    kEventMenuUp = 110,
    kEventMenuDown = 111,
    kEventMenuLeft = 112,
    kEventMenuRight = 113,
    kEventMenuSelect = 114,
};

struct KeyStroke {
    int keyCode = 0;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
    bool meta = false;

    bool HasModifier() const
    {
        return alt || ctrl || shift || meta;
    }
};

enum class KeyAction {
    Nothing,
    ToggleFullScreen,  // Esc
    PlayPause,         // Space
    Preferences,       // Ctrl+comma
    LoopApply,         // A: apply the pending points
    LoopReset,         // R: apply with nothing pending, which resets the loop
    LoopStartPoint,    // S
    LoopEndPoint,      // E
    LoopCheck,         // L: loop mode on or off
    TogglePitchChange, // P
    ToggleSpeedChange, // T
    StepBack,          // Left
    StepForward,       // Right
};

// What the map reads besides the key.
struct KeyContext {
    bool loopMode = false;        // the controller's loop mode
    bool loopEditPending = false; // the loop window holds points not applied yet
};

// The action of a key, or KeyAction::Nothing when the map does not use it.
KeyAction MapKeyDown(const KeyStroke &key, const KeyContext &context);

// A menu item's shortcut as its label names it (the toolkit's key code).
struct MenuShortcut {
    int keyCode = 0;
    bool alt = false;
    bool ctrl = false;
    bool shift = false;
};

// Whether a key typed is the shortcut: the same key, a letter in either case,
// with exactly the shortcut's modifier keys.
bool IsMenuShortcut(const MenuShortcut &shortcut, const KeyStroke &key);

// The DVD menu event of a key (Enter and the four arrows), 0 for other keys.
int NavigationEventOfKey(int keyCode);

// The player counts as in a DVD menu while a disc or folder is open and its
// title or chapter is unknown. `mediaType` 2 is a VOB file.
bool IsInDvdMenu(int mediaType, int title, int chapter);

// Carries out what the map decided.
class KeyboardTarget {
public:
    virtual ~KeyboardTarget() = default;
    virtual KeyContext Context() = 0;
    virtual void Perform(KeyAction action) = 0;
    // An arrow key was released: seek to where the steps moved the position.
    virtual void SeekToSteppedPosition() = 0;
    // Enter and the arrows drive a DVD menu: posts the key's menu event when
    // there is an instance; answers whether the key is one of the five.
    virtual bool SendNavigationKey(int keyCode) = 0;
};

// The map itself: performs the key's action; answers whether it used the key.
bool MapKeyDownAndPerform(KeyboardTarget &target, const KeyStroke &key);
// A key-up seen by the map: the seek after arrow steps; the count goes to 0.
void MapKeyUpAndPerform(KeyboardTarget &target, const KeyStroke &key);

// A window's key-down handler: the key reaches the map only while no key is
// held, and a key-down without a modifier is counted. Answers whether the map
// used the key (otherwise the toolkit should go on with it).
bool RouteKeyDown(KeyboardTarget &target, const KeyStroke &key);

// The main window's key handlers: in a DVD menu the arrows and Enter drive
// the menu first. Key-down answers whether the event was used; key-up answers
// whether it is consumed (in a DVD menu) rather than passed on.
bool RouteMainKeyDown(KeyboardTarget &target, const KeyStroke &key, bool inDvdMenu);
bool RouteMainKeyUp(KeyboardTarget &target, const KeyStroke &key, bool inDvdMenu);
