/*
 * Stateless rules behind the user events: which events need the highlight record, the menu number
 * of a menu event, angle wrap-around and the target of a chapter skip, each answered from its
 * arguments alone.
 */
#include "NavigationRules.h"

namespace NavigationRules {

bool needsRecord(int type)
{
    switch (type) {
    case MouseButton:
    case MouseMove:
    case Up:
    case Down:
    case Left:
    case Right:
    case Select:
    case Button:
        return true;
    default:
        // Digits 120 to 129 need the record too, because the finished number activates a button.
        return type >= Digit0 && type <= Digit9;
    }
}

int menuFor(int type)
{
    switch (type) {
    case MenuResume:
        // Menu 1 is never produced here.
        return 0;
    case MenuTitle:
        return 2;
    case MenuRoot:
        return 3;
    case MenuSubpicture:
        return 4;
    case MenuAudio:
        return 5;
    case MenuAngle:
        return 6;
    case MenuPart:
        return 7;
    default:
        return -1;
    }
}

int nextAngle(int angle, int count)
{
    // With 3 angles, 3 wraps to 1 and 2 goes to 3.
    return angle + 1 > count ? 1 : angle + 1;
}

int previousAngle(int angle, int count)
{
    // With 3 angles, 1 wraps to 3.
    return angle - 1 <= 0 ? count : angle - 1;
}

SkipTarget skipTarget(int style, bool forward, bool haveTitle, int title, int chapter, int chapters)
{
    SkipTarget target;
    const int step = forward ? 1 : -1;
    const bool inTitle = haveTitle && title > 0;
    if (style == 0) {
        // Outside a title, or with no valid chapter, style 0 leaves the move entirely to the
        // navigator.
        if (!inTitle || chapter < 1) {
            target.kind = SkipTarget::Program;
            return target;
        }
        const int next = chapter + step;
        // Chapter 5 of 5 forward gives 6, out of range, so ProgramFrom 5; chapter 2 back gives
        // Part chapter 1.
        target.kind = next >= 1 && next <= chapters ? SkipTarget::Part : SkipTarget::ProgramFrom;
        target.title = title;
        target.chapter = target.kind == SkipTarget::Part ? next : chapter;
    } else if ((style == 1 || style == 2) && inTitle) {
        target.kind = SkipTarget::Part;
        // Title 3, chapter 4: style 1 forward plays 3.5, style 2 back plays 2.1; any other style,
        // or no title, stays None.
        target.title = style == 1 ? title : title + step;
        target.chapter = style == 1 ? chapter + step : 1;
    }
    return target;
}

} // namespace NavigationRules
