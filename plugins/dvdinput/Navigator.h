// The navigator operations that the DVD reader's user events and title
// information use. DvdNavigator does them with libdvdnav; tests put a fake in
// its place to show cases the sample disc cannot (several angles, say).
// "record" is the current menu's highlight record (libdvdnav's pci_t), as the
// subpicture decoder hands it out. Calls come from the engine's input thread.
#pragma once

class Navigator {
public:
    virtual ~Navigator() = default;

    // (title, chapter); in the menus title 0 and the menu number.
    virtual bool titleInfo(int *title, int *chapter) = 0;
    virtual int titleCount() = 0;
    virtual int partCount(int title) = 0;
    virtual bool angleInfo(int *angle, int *count) = 0;
    virtual bool angleChange(int angle) = 0;

    virtual bool menuCall(int menu) = 0;
    virtual bool nextProgram() = 0;
    virtual bool previousProgram() = 0;
    virtual bool partPlay(int title, int chapter) = 0;

    virtual bool currentHighlight(int *button) = 0;
    virtual bool upperButton(void *record) = 0;
    virtual bool lowerButton(void *record) = 0;
    virtual bool leftButton(void *record) = 0;
    virtual bool rightButton(void *record) = 0;
    virtual bool buttonActivate(void *record) = 0;
    virtual bool buttonSelect(void *record, int button) = 0;
    virtual bool buttonSelectAndActivate(void *record, int button) = 0;
    virtual bool mouseSelect(void *record, int x, int y) = 0;
    virtual bool mouseActivate(void *record, int x, int y) = 0;
};
