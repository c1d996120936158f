/*
 * Tests the pointer against the shown tool windows and the main window's bottom strip to choose
 * whether the idle pass hides things or brings a tool window forward.
 */
#include "mainwindow/AutoHide.h"

namespace {

bool contains(const WindowRect &r, int x, int y)
{
    return x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
}

} // namespace

bool AutoHideDelayPassed(uint32_t now, uint32_t lastActivity)
{
    // Unsigned subtraction survives the clock's wrap: now 50 after last 0xFFFFFFF0 gives 66 ms,
    // not yet the delay.
    return now - lastActivity >= kAutoHideDelayMs;
}

AutoHideAction DecideAutoHide(const AutoHideScene &scene)
{
    const bool onPanel = scene.panelShown && contains(scene.panel, scene.pointerX, scene.pointerY);
    const bool onLoop =
        scene.loopShown && scene.loopMode && contains(scene.loop, scene.pointerX, scene.pointerY);
    if (onPanel && !onLoop)
        return AutoHideAction::RaisePanel;
    if (onLoop && !onPanel)
        return AutoHideAction::RaiseLoop;
    if (onPanel && onLoop)
        return AutoHideAction::Nothing; // where they overlap neither is preferred
    // The bottom 11 px strip of the main window keeps things shown.
    if (scene.pointerY < scene.main.y + scene.main.h - 11)
        return AutoHideAction::Hide;
    return AutoHideAction::Nothing;
}

WindowPoint WindowCentre(const WindowRect &window)
{
    // x 10, w 5 gives 12.
    return WindowPoint{window.x + window.w / 2, window.y + window.h / 2};
}
