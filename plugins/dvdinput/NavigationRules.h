// Small rules of the DVD reader's user events, kept apart so they can be
// checked without a disc: typed button numbers, angle wrap-around, where a
// chapter skip goes, and which menu an event calls.
#pragma once

namespace NavigationRules {

// Player input events 101 to 130.
enum Event {
    MouseButton = 101,
    MouseMove = 102,
    MenuResume = 103,
    MenuTitle = 104,
    MenuRoot = 105,
    MenuSubpicture = 106,
    MenuAudio = 107,
    MenuAngle = 108,
    MenuPart = 109,
    Up = 110,
    Down = 111,
    Left = 112,
    Right = 113,
    Select = 114,
    Next = 115,
    Previous = 116,
    AngleNext = 117,
    AnglePrevious = 118,
    Button = 119,
    Digit0 = 120,
    Digit9 = 129,
    AddTen = 130,
};

// Events that act on the current menu's highlight record, so they need the
// subpicture decoder that holds it.
bool needsRecord(int type);

// Menu number for events 103 to 109 (0 resume, 2 title, ... 7 part); -1 otherwise.
int menuFor(int type);

// Angle after "next"/"previous" among count angles (1..count), wrapping round.
int nextAngle(int angle, int count);
int previousAngle(int angle, int count);

// Where events 115 (forward) and 116 (back) go for a DVDSkipStyle, counted
// from the place on screen (title, its chapter and chapter count; haveTitle
// false or title 0 outside a title):
// 0 the next/previous program: the neighbouring chapter within the title;
//   past either end of a title, or outside one, the navigator's own rule
//   (from the chapter shown, which the navigator may have left);
// 1 chapter +-1 in the title; 2 title +-1 at its chapter 1.
// None when the style needs a title and there is none.
struct SkipTarget {
    enum Kind {
        None,
        Program,     // the navigator's next/previous program from where it is
        ProgramFrom, // the same from title.chapter: play it, then skip
        Part,        // play title.chapter
    } kind = None;
    int title = 0;
    int chapter = 0;
};
SkipTarget skipTarget(int style, bool forward, bool haveTitle, int title, int chapter,
                      int chapters);

// Button numbers typed with digits: 130 adds ten, a digit adds itself and ends
// the number, which is then activated.
class TypedNumber {
public:
    void addTen()
    {
        m_value += 10;
    }
    // Adds the digit and answers the finished number; the count starts again.
    int finish(int digit)
    {
        const int value = m_value + digit;
        m_value = 0;
        return value;
    }
    int value() const
    {
        return m_value;
    }

private:
    int m_value = 0;
};

} // namespace NavigationRules
