/*
 * Routes each decoded event by type: a bad payload is dropped, menu events call a menu, and
 * AddTen, skips and angle changes need no record; the remaining events fetch the highlight record
 * from the host and act on it. m_mouseButton and m_mouseIn are shared by handle,
 * sendButtonHighlight and leaveHighlight to post event 11 only when the mouse highlight changes.
 */
#include "UserEventHandler.h"

using namespace NavigationRules;

void UserEventHandler::handle(const UserEvent &event, Navigator &navigator, Host &host)
{
    if (!event.payloadOk)
        return;

    const int menu = menuFor(event.type);
    if (menu >= 0) {
        // When the root menu call fails, the title menu is tried instead.
        if (!navigator.menuCall(menu) && event.type == MenuRoot)
            navigator.menuCall(menuFor(MenuTitle));
        return;
    }

    switch (event.type) {
    case AddTen:
        m_typed.addTen();
        return;
    case Next:
    case Previous:
        skip(event.type == Next, navigator, host);
        return;
    case AngleNext:
    case AnglePrevious:
        changeAngle(event.type == AngleNext, navigator, host);
        return;
    default:
        break;
    }

    if (!needsRecord(event.type))
        return;
    void *record = host.navigationRecord();
    // Without a record, from a missing decoder or one without interaction info, the event is
    // dropped.
    if (!record)
        return;

    switch (event.type) {
    case MouseButton:
        // Only mouse button 1 activates; afterwards the highlight is withdrawn and the button
        // forgotten, so the next move announces again.
        if (event.button == 1 && navigator.mouseActivate(record, event.x, event.y)) {
            host.updateButton(1);
            leaveHighlight(host);
            m_mouseButton = -1;
        }
        break;
    case MouseMove:
        if (navigator.mouseSelect(record, event.x, event.y)) {
            int button = -1;
            navigator.currentHighlight(&button);
            // The highlight is posted only when the pointer reaches another button; a failed
            // select means the pointer is off every button.
            if (button != m_mouseButton) {
                m_mouseButton = button;
                sendButtonHighlight(1, host);
            }
        } else {
            leaveHighlight(host);
        }
        break;
    case Up:
        navigator.upperButton(record);
        // A keyboard move withdraws any mouse highlight, whether or not the navigator moved.
        leaveHighlight(host);
        break;
    case Down:
        navigator.lowerButton(record);
        leaveHighlight(host);
        break;
    case Left:
        navigator.leftButton(record);
        leaveHighlight(host);
        break;
    case Right:
        navigator.rightButton(record);
        leaveHighlight(host);
        break;
    case Select:
        if (navigator.buttonActivate(record))
            host.updateButton(1);
        break;
    case Button:
        // This only selects the button; nothing is activated and the highlight stays.
        navigator.buttonSelect(record, event.number);
        break;
    default: {
        // Only digits reach here, as needsRecord filtered the rest: AddTen twice then Digit3
        // selects and activates 23.
        const int number = m_typed.finish(event.type - Digit0);
        if (navigator.buttonSelectAndActivate(record, number)) {
            host.updateButton(1);
            leaveHighlight(host);
        }
        break;
    }
    }
}

void UserEventHandler::sendButtonHighlight(int show, Host &host)
{
    // Clearing m_mouseIn first makes every show 1 post, carrying the current button.
    if (show == 1 && m_mouseIn)
        m_mouseIn = false;
    // A show 0 while the highlight is not out posts nothing.
    if ((show != 0) != m_mouseIn) {
        host.postHighlight(show, m_mouseButton);
        m_mouseIn = show != 0;
    }
    if (show == 0)
        m_mouseButton = -1;
}

void UserEventHandler::leaveHighlight(Host &host)
{
    if (m_mouseIn)
        sendButtonHighlight(0, host);
}

void UserEventHandler::skip(bool forward, Navigator &navigator, Host &host)
{
    int title = -1, chapter = -1, chapters = 0;
    // When nothing is shown, haveTitle is false and the -1 values are not used as a place.
    const bool haveTitle = host.shownPlace(&title, &chapter, &chapters);
    const SkipTarget target =
        skipTarget(host.skipStyle(), forward, haveTitle, title, chapter, chapters);
    switch (target.kind) {
    case SkipTarget::ProgramFrom:
        // Playing the shown chapter first makes the navigator's skip count from the picture rather
        // than from where the reader has read ahead; if that play fails, nothing happens.
        if (!navigator.partPlay(target.title, target.chapter))
            return;
        host.leaveStill();
        [[fallthrough]];
    case SkipTarget::Program:
        if (forward)
            navigator.nextProgram();
        else
            navigator.previousProgram();
        return;
    case SkipTarget::Part:
        if (navigator.partPlay(target.title, target.chapter))
            host.leaveStill();
        return;
    case SkipTarget::None:
        return;
    }
}

void UserEventHandler::changeAngle(bool forward, Navigator &navigator, Host &host)
{
    int angle = 0, count = 0;
    // A count of 0 is refused so the wrap rules never produce angle 0.
    if (!navigator.angleInfo(&angle, &count) || count == 0)
        return;
    navigator.angleChange(forward ? nextAngle(angle, count) : previousAngle(angle, count));
    // Title info is refreshed whether or not the angle change succeeded.
    host.updateTitleInfo();
}
