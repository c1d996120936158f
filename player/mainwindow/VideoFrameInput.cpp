// The main window's input side: the keyboard map's entry points, the mouse
// over the picture, the right-click popup, full screen with the auto-hide of
// cursor and tool windows, and closing. GUI thread only.
#include <memory>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/cursor.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/utils.h>

#include "mainwindow/AutoHide.h"
#include "panel/ControlFrame.h"
#include "loops/LoopFrame.h"
#include "mainwindow/DnDFile.h"
#include "mainwindow/KeyboardMap.h"
#include "media/MediaController.h"
#include "mainwindow/MenuIds.h"
#include "mainwindow/VideoCanvas.h"
#include "mainwindow/VideoFrame.h"
#include "platform/FullScreen.h"
#include "platform/ScreenMonitors.h"
#include "platform/SteadyClock.h"

namespace {

KeyStroke keyStrokeOf(const wxKeyEvent &event)
{
    KeyStroke key;
    key.keyCode = event.GetKeyCode();
    key.alt = event.AltDown();
    key.ctrl = event.ControlDown();
    key.shift = event.ShiftDown();
    key.meta = event.MetaDown();
    return key;
}

// Keeps the key event reachable for the map's actions while it runs.
class KeyEventScope {
public:
    KeyEventScope(wxKeyEvent *&slot, wxKeyEvent &event) : m_slot(slot), m_previous(slot)
    {
        m_slot = &event;
    }
    ~KeyEventScope()
    {
        m_slot = m_previous;
    }
    KeyEventScope(const KeyEventScope &) = delete;
    KeyEventScope &operator=(const KeyEventScope &) = delete;

private:
    wxKeyEvent *&m_slot;
    wxKeyEvent *m_previous;
};

// The panel must not take the focus while the map acts through it: the focus
// stays in the window the key was pressed in.
class FocusHold {
public:
    explicit FocusHold(bool &takeFocus) : m_takeFocus(takeFocus)
    {
        m_takeFocus = false;
    }
    ~FocusHold()
    {
        m_takeFocus = true;
    }
    FocusHold(const FocusHold &) = delete;
    FocusHold &operator=(const FocusHold &) = delete;

private:
    bool &m_takeFocus;
};

WindowRect windowRectOf(const wxWindow *window)
{
    const wxRect r = window->GetScreenRect();
    return WindowRect{r.x, r.y, r.width, r.height};
}

// The monitor nearest to a point, as the video output finds it.
wxRect monitorNear(const WindowPoint &point)
{
    const MonitorRect m = MonitorNearest(point.x, point.y);
    return wxRect(m.x, m.y, m.width, m.height);
}

// The item of a menu or its submenus whose shortcut the key is, or null.
wxMenuItem *itemOfShortcut(const wxMenu *menu, const KeyStroke &key)
{
    for (wxMenuItem *item : menu->GetMenuItems()) {
        if (item->IsSubMenu()) {
            if (wxMenuItem *found = itemOfShortcut(item->GetSubMenu(), key))
                return found;
            continue;
        }
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (!accel)
            continue;
        MenuShortcut shortcut;
        shortcut.keyCode = accel->GetKeyCode();
        shortcut.alt = (accel->GetFlags() & wxACCEL_ALT) != 0;
        shortcut.ctrl = (accel->GetFlags() & (wxACCEL_CTRL | wxACCEL_RAW_CTRL)) != 0;
        shortcut.shift = (accel->GetFlags() & wxACCEL_SHIFT) != 0;
        if (IsMenuShortcut(shortcut, key))
            return item;
    }
    return nullptr;
}

// A copy of a menu with its items' ids, labels, kinds, checks and enabling.
wxMenu *copyMenu(const wxMenu *from)
{
    wxMenu *to = new wxMenu;
    for (const wxMenuItem *item : from->GetMenuItems()) {
        if (item->IsSeparator()) {
            to->AppendSeparator();
            continue;
        }
        wxMenuItem *copy;
        if (item->IsSubMenu())
            copy = to->Append(item->GetId(), item->GetItemLabel(), copyMenu(item->GetSubMenu()),
                              item->GetHelp());
        else
            copy =
                to->Append(item->GetId(), item->GetItemLabel(), item->GetHelp(), item->GetKind());
        if (copy->IsCheckable())
            copy->Check(item->IsChecked());
        copy->Enable(item->IsEnabled());
    }
    return to;
}

} // namespace

void VideoFrame::InitInput()
{
    // GTK gives the keys to the focused widget, which is the video surface
    // while the main window has the focus; mouse events arrive there too.
    Bind(wxEVT_KEY_DOWN, &VideoFrame::OnKeyDown, this);
    Bind(wxEVT_KEY_UP, &VideoFrame::OnKeyUp, this);
    m_pCanvas->Bind(wxEVT_KEY_DOWN, &VideoFrame::OnKeyDown, this);
    m_pCanvas->Bind(wxEVT_KEY_UP, &VideoFrame::OnKeyUp, this);
    m_pCanvas->Bind(wxEVT_MOTION, &VideoFrame::OnMotion, this);
    m_pCanvas->Bind(wxEVT_LEFT_DOWN, &VideoFrame::OnLeftDown, this);
    m_pCanvas->Bind(wxEVT_RIGHT_DOWN, &VideoFrame::OnRightDown, this);
    Bind(wxEVT_CLOSE_WINDOW, &VideoFrame::OnClose, this);
    Bind(wxEVT_ACTIVATE, &VideoFrame::OnActivate, this);
    if (wxTheApp)
        wxTheApp->Bind(wxEVT_ACTIVATE_APP, &VideoFrame::OnAppActivate, this);
    m_pCanvas->SetDropTarget(new DnDFile(this));
}

ControlFrame *VideoFrame::Panel() const
{
    return m_pControlFrame;
}

bool VideoFrame::InDvdMenu() const
{
    return IsInDvdMenu(LastMediaType, m_nCurTitle, m_nCurChapter);
}

// Keys.

bool VideoFrame::HandleKeyDown(wxKeyEvent &event)
{
    KeyEventScope scope(m_pKeyEvent, event);
    return MapKeyDownAndPerform(*this, keyStrokeOf(event));
}

void VideoFrame::HandleKeyUp(wxKeyEvent &event)
{
    KeyEventScope scope(m_pKeyEvent, event);
    MapKeyUpAndPerform(*this, keyStrokeOf(event));
}

void VideoFrame::OnKeyDown(wxKeyEvent &event)
{
    KeyEventScope scope(m_pKeyEvent, event);
    if (!RouteMainKeyDown(*this, keyStrokeOf(event), InDvdMenu()))
        event.Skip();
}

void VideoFrame::OnKeyUp(wxKeyEvent &event)
{
    KeyEventScope scope(m_pKeyEvent, event);
    if (!RouteMainKeyUp(*this, keyStrokeOf(event), InDvdMenu()))
        event.Skip();
}

void VideoFrame::ToolWindowKeyDown(wxKeyEvent &event)
{
    KeyEventScope scope(m_pKeyEvent, event);
    if (RouteMainKeyDown(*this, keyStrokeOf(event), InDvdMenu()))
        return;
    if (!RunMenuShortcut(event))
        event.Skip();
}

void VideoFrame::ToolWindowKeyUp(wxKeyEvent &event)
{
    OnKeyUp(event);
}

bool VideoFrame::RunMenuShortcut(const wxKeyEvent &event)
{
    // The toolkit matches the menu bar's shortcuts only to keys typed in the
    // main window itself.
    if (!m_pMenuBar)
        return false;
    for (size_t i = 0; i < m_pMenuBar->GetMenuCount(); ++i) {
        if (wxMenuItem *item = itemOfShortcut(m_pMenuBar->GetMenu(i), keyStrokeOf(event)))
            return ProcessCommand(item);
    }
    return false;
}

bool VideoFrame::SendNavigationKey(int keyCode)
{
    const int type = NavigationEventOfKey(keyCode);
    if (type == 0)
        return false;
    if (m_pMediaController)
        m_pMediaController->PostEngineEvent(type); // posts nothing without an instance
    return true;
}

KeyContext VideoFrame::Context()
{
    KeyContext context;
    context.loopMode = m_pMediaController && m_pMediaController->loopMode;
    context.loopEditPending = m_pLoopFrame && m_pLoopFrame->editPending;
    return context;
}

void VideoFrame::Perform(KeyAction action)
{
    ControlFrame *panel = Panel();
    switch (action) {
    case KeyAction::ToggleFullScreen:
        ToggleFullScreen();
        break;
    case KeyAction::Preferences: {
        wxCommandEvent command(wxEVT_MENU, ID_Preferences);
        OnPreferences(command);
        break;
    }
    case KeyAction::PlayPause:
        if (panel) {
            FocusHold hold(panel->m_bTakeFocus);
            wxCommandEvent click(wxEVT_BUTTON, panel->m_pPlayButton->GetId());
            click.SetEventObject(panel->m_pPlayButton);
            panel->OnPlay(click);
        }
        break;
    case KeyAction::LoopCheck:
        if (panel) {
            FocusHold hold(panel->m_bTakeFocus);
            wxCommandEvent check(wxEVT_CHECKBOX, panel->m_pLoopCheck->GetId());
            check.SetEventObject(panel->m_pLoopCheck);
            panel->OnLoopCheck(check);
        }
        break;
    case KeyAction::StepBack:
    case KeyAction::StepForward:
        if (panel && m_pKeyEvent) {
            FocusHold hold(panel->m_bTakeFocus);
            panel->StepPosition(*m_pKeyEvent, true, action == KeyAction::StepForward);
        }
        break;
    case KeyAction::TogglePitchChange:
        if (panel)
            panel->TogglePitchChange();
        break;
    case KeyAction::ToggleSpeedChange:
        if (panel)
            panel->ToggleSpeedChange();
        break;
    case KeyAction::LoopApply:
    case KeyAction::LoopReset:
        if (m_pLoopFrame) {
            FocusHold hold(m_pLoopFrame->refocus);
            wxCommandEvent click(wxEVT_BUTTON, m_pLoopFrame->applyButton->GetId());
            click.SetEventObject(m_pLoopFrame->applyButton);
            m_pLoopFrame->OnApply(click);
        }
        break;
    case KeyAction::LoopStartPoint:
    case KeyAction::LoopEndPoint:
        if (m_pLoopFrame) {
            FocusHold hold(m_pLoopFrame->refocus);
            wxCommandEvent click(wxEVT_BUTTON);
            if (action == KeyAction::LoopStartPoint)
                m_pLoopFrame->OnStartPoint(click);
            else
                m_pLoopFrame->OnEndPoint(click);
        }
        break;
    case KeyAction::Nothing:
        break;
    }
}

void VideoFrame::SeekToSteppedPosition()
{
    ControlFrame *panel = Panel();
    if (!panel || !panel->PositionSlider())
        return;
    FocusHold hold(panel->m_bTakeFocus);
    panel->SeekToSteppedPosition();
}

void VideoFrame::OnActivate(wxActivateEvent &event)
{
    event.Skip();
    // A key released elsewhere never reaches the map.
    if (!event.GetActive())
        ForgetHeldKey();
}

void VideoFrame::OnAppActivate(wxActivateEvent &event)
{
    event.Skip();
    if (!event.GetActive())
        ForgetHeldKey();
}

void VideoFrame::ForgetHeldKey()
{
    s_heldKeyCount = 0;
    if (m_pControlFrame)
        m_pControlFrame->ForgetArrowSteps();
}

// Mouse.

bool VideoFrame::MapToVideo(const wxMouseEvent &event, VideoPoint *point)
{
    return m_pMediaController && m_pMediaController->MapToVideo(event.GetX(), event.GetY(), point);
}

void VideoFrame::OnMotion(wxMouseEvent &event)
{
    event.Skip();
    MediaController *mc = m_pMediaController;
    if (!mc || !mc->isOpen || !mc->HasInstance())
        return;
    if (m_bFullScreen) {
        m_nLastActivity = SteadyMilliseconds();
        RestoreMouseCursor();
        // The video surface fills the full-screen window from its top left.
        const int height = monitorNear(WindowCentre(windowRectOf(this))).height;
        ControlFrame *panel = Panel();
        if (event.GetY() > height - 10 && panel && !panel->IsShown()) {
            ShowToolWindows(true);
            panel->Raise();
        }
    }
    VideoPoint point;
    if (MapToVideo(event, &point))
        mc->PostPointerEvent(kEventMouseMove, 0, point);
}

void VideoFrame::OnLeftDown(wxMouseEvent &event)
{
    event.Skip(); // the surface takes the focus
    MediaController *mc = m_pMediaController;
    VideoPoint point;
    if (mc && MapToVideo(event, &point))
        mc->PostPointerEvent(kEventMouseButton, 1, point);
}

wxMenu *VideoFrame::CreatePopupMenu()
{
    // A menu that belongs to the menu bar cannot pop up on its own.
    wxMenu *menu = copyMenu(m_pGoMenu);
    menu->AppendSeparator();
    menu->AppendCheckItem(ID_FullScreen, "&Full Screen", "");
    menu->Check(ID_FullScreen, m_bFullScreen);
    return menu;
}

void VideoFrame::OnRightDown(wxMouseEvent &event)
{
    RestoreMouseCursor();
    wxMenu *menu = CreatePopupMenu();
    const wxPoint at = ScreenToClient(m_pCanvas->ClientToScreen(event.GetPosition()));
    PopupMenu(menu, at); // returns once the menu has closed
    delete menu;
}

void VideoFrame::OnClose(wxCloseEvent &)
{
    // Never vetoed: the destructor stops playback and saves.
    m_bClosing = true;
    Destroy();
}

// Full screen and the auto-hide.

void VideoFrame::HideMouseCursor()
{
    if (!m_bCursorHidden) {
        const wxCursor blank(wxCURSOR_BLANK);
        SetCursor(blank);
        m_pCanvas->SetCursor(blank);
    }
    m_bCursorHidden = true;
}

void VideoFrame::RestoreMouseCursor()
{
    if (!m_bCursorHidden)
        return;
    SetCursor(wxNullCursor);
    m_pCanvas->SetCursor(wxNullCursor);
    m_bCursorHidden = false;
}

void VideoFrame::ToggleFullScreen()
{
    if (!m_bFullScreen) {
        const wxRect r = GetRect();
        MainWindowPos = WindowRect{r.x, r.y, r.width, r.height};
    }
    m_bFullScreen = !m_bFullScreen;
    if (m_bFullScreen) {
        Raise();
        HideMouseCursor();
        ShowToolWindows(false);
    } else {
        RestoreMouseCursor();
    }
    if (m_pMediaController)
        m_pMediaController->SetFullScreen(m_bFullScreen);
    const wxRect monitor = monitorNear(WindowCentre(windowRectOf(this)));
    ShowFullScreen(m_bFullScreen, wxFULLSCREEN_ALL);
    // Without a window manager the toolkit's fallback leaves the window
    // beside the monitor: cover the monitor under the window ourselves.
    if (m_bFullScreen && !monitor.IsEmpty() && !WindowManagerHandlesFullScreen(this))
        SetSize(monitor);
    if (m_pCanvas->StatusText().empty())
        m_pCanvas->Clear();
    else
        m_pCanvas->Refresh();
    if (!m_bFullScreen)
        ShowToolWindows(true);
}

void VideoFrame::AutoHideStep()
{
    // Nothing hides while another program has the focus, a dialog of ours is
    // open or the loop list's drop-down is in use; afterwards the first quiet pass hides at once.
    if (!wxWindow::FindFocus() || m_bDialogOpen || m_bEQWindowOpen ||
        (m_pLoopFrame && m_pLoopFrame->mouseOverChoice)) {
        m_nLastActivity = kActivityLongAgo;
        return;
    }
    if (!AutoHideDelayPassed(SteadyMilliseconds(), m_nLastActivity))
        return;

    ControlFrame *panel = Panel();
    AutoHideScene scene;
    if (panel) {
        scene.panel = windowRectOf(panel);
        scene.panelShown = panel->IsShown();
    }
    if (m_pLoopFrame) {
        scene.loop = windowRectOf(m_pLoopFrame);
        scene.loopShown = m_pLoopFrame->IsShown();
    }
    scene.loopMode = m_pMediaController->loopMode;
    scene.main = windowRectOf(this);
    const wxPoint pointer = wxGetMousePosition();
    scene.pointerX = pointer.x;
    scene.pointerY = pointer.y;

    switch (DecideAutoHide(scene)) {
    case AutoHideAction::RaisePanel:
        if (!panel->IsActive())
            panel->Raise();
        break;
    case AutoHideAction::RaiseLoop:
        if (!m_pLoopFrame->IsActive())
            m_pLoopFrame->Raise();
        break;
    case AutoHideAction::Hide:
        if (m_bFullScreen) {
            HideMouseCursor();
            ShowToolWindows(false);
        }
        m_nLastActivity = kActivityLongAgo;
        break;
    case AutoHideAction::Nothing:
        break;
    }
}
