// Turns the player's input events 101 to 130 into navigator operations, and
// keeps the state they share: the button number being typed, the button under
// the mouse and whether its highlight event (11) is out. Runs on the engine's
// input thread, inside the DVD reader's ReadBlock. No engine types: the reader
// decodes each event's payload into a UserEvent and serves the Host calls.
#pragma once

#include "NavigationRules.h"
#include "Navigator.h"

struct UserEvent {
    int type = 0;
    bool payloadOk = true; // false: the payload is missing or too short for the type
    int button = 0;        // 101/102: mouse button
    int x = 0, y = 0;      // 101/102: position in video pixels
    int number = 0;        // 119: button number
};

class UserEventHandler {
public:
    class Host {
    public:
        virtual ~Host() = default;
        // The current menu's highlight record, or null when there is none.
        virtual void *navigationRecord() = 0;
        // Hands the current highlight to the subpicture decoder (mode 0 move,
        // 1 activation); nothing when it has not changed and mode is 0.
        virtual void updateButton(int mode) = 0;
        // Posts event 11 {show, button}.
        virtual void postHighlight(int show, int button) = 0;
        // Current DVDSkipStyle.
        virtual int skipStyle() = 0;
        // The title and chapter on screen (title 0 in a menu) and the title's
        // chapter count; false while nothing is known.
        virtual bool shownPlace(int *title, int *chapter, int *chapters) = 0;
        // After a jump to a chapter: a still the reader was held in (it may
        // have read on into a menu) must not hold the chapter.
        virtual void leaveStill() = 0;
        virtual void updateTitleInfo() = 0;
    };

    void handle(const UserEvent &event, Navigator &navigator, Host &host);

    // Event 11 bookkeeping: show 1 re-announces the button under the mouse,
    // show 0 withdraws it (and forgets the button).
    void sendButtonHighlight(int show, Host &host);

    int typedNumber() const
    {
        return m_typed.value();
    }
    int mouseButton() const
    {
        return m_mouseButton;
    }
    bool mouseIn() const
    {
        return m_mouseIn;
    }

private:
    void leaveHighlight(Host &host);
    void skip(bool forward, Navigator &navigator, Host &host);
    void changeAngle(bool forward, Navigator &navigator, Host &host);

    NavigationRules::TypedNumber m_typed;
    int m_mouseButton = -1;
    bool m_mouseIn = false;
};
