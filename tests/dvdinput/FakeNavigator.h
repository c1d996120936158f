// A navigator that records the operations asked of it, with the answers a
// test sets up: several angles, titles with chapters, buttons that exist.
#pragma once

#include <string>
#include <vector>

#include "Navigator.h"

// Each navigation, menu, angle and button call is appended to calls as text, for example
// "part_play 1.2", so a test can assert the exact sequence. The public fields set the answers.
class FakeNavigator : public Navigator {
public:
    // partCount ignores its argument, so every title reports the same parts.
    int title = 1, chapter = 1, titles = 3, parts = 4;
    // When false, titleInfo writes -1 to both outputs and returns false.
    bool haveTitleInfo = true;
    int angle = 1, angles = 1;
    int highlight = 1;
    // Selecting a number outside 1..buttons, for example 0 or 31 with the default, fails, though
    // the call is still recorded.
    int buttons = 30; // buttons 1..buttons exist
    // menuCall fails only for menu 3, and only while this is false.
    bool rootMenuExists = true;
    bool mouseOverButton = true; // mouse positions hit a button
    std::vector<std::string> calls;

    bool titleInfo(int *t, int *c) override
    {
        *t = haveTitleInfo ? title : -1;
        *c = haveTitleInfo ? chapter : -1;
        return haveTitleInfo;
    }
    int titleCount() override
    {
        return titles;
    }
    int partCount(int) override
    {
        return parts;
    }
    // Queries such as this one and currentHighlight are not recorded in calls.
    bool angleInfo(int *a, int *n) override
    {
        *a = angle;
        *n = angles;
        return true;
    }
    // angle is updated, so a later angleInfo reports the new angle.
    bool angleChange(int a) override
    {
        note("angle " + std::to_string(a));
        angle = a;
        return true;
    }
    bool menuCall(int menu) override
    {
        note("menu " + std::to_string(menu));
        return menu != 3 || rootMenuExists;
    }
    bool nextProgram() override
    {
        return note("next program");
    }
    bool previousProgram() override
    {
        return note("previous program");
    }
    bool partPlay(int t, int c) override
    {
        return note("part_play " + std::to_string(t) + "." + std::to_string(c));
    }
    bool currentHighlight(int *button) override
    {
        *button = highlight;
        return true;
    }
    bool upperButton(void *) override
    {
        return note("up");
    }
    bool lowerButton(void *) override
    {
        return note("down");
    }
    bool leftButton(void *) override
    {
        return note("left");
    }
    bool rightButton(void *) override
    {
        return note("right");
    }
    bool buttonActivate(void *) override
    {
        return note("activate");
    }
    bool buttonSelect(void *, int button) override
    {
        note("select " + std::to_string(button));
        return exists(button);
    }
    bool buttonSelectAndActivate(void *, int button) override
    {
        note("select+activate " + std::to_string(button));
        return exists(button);
    }
    bool mouseSelect(void *, int x, int y) override
    {
        note("mouse select " + std::to_string(x) + "," + std::to_string(y));
        return mouseOverButton;
    }
    bool mouseActivate(void *, int x, int y) override
    {
        note("mouse activate " + std::to_string(x) + "," + std::to_string(y));
        return mouseOverButton;
    }

private:
    // Always returns true, so the calls that return its result never fail.
    bool note(const std::string &call)
    {
        calls.push_back(call);
        return true;
    }
    bool exists(int button) const
    {
        return button >= 1 && button <= buttons;
    }
};
