// What the DVD reader reports about the place it plays: the title text of
// event 3 and stream information 30 to 35. Pure formatting.
#pragma once

#include <string>

struct TitleInfo {
    // Longest title text, without its terminating zero.
    static constexpr size_t kMaxText = 255;

    std::string text;
    int title = 0;    // information 30
    int titles = 0;   // 31
    int chapter = 0;  // 32
    int chapters = 0; // 33
    int angle = 0;    // 34
    int angles = 0;   // 35

    // title >= 1 inside a title; title 0 in the menus, where chapter holds the
    // menu number (2 Title ... 7 Part); any other title is an unknown place.
    // parts, angle and angles are used inside a title only.
    static TitleInfo describe(int title, int chapter, int titles, int parts, int angle, int angles,
                              const std::string &discName);

    // "Title", "Root", ... for menu numbers 2 to 7, else null.
    static const char *menuName(int menu);
};
