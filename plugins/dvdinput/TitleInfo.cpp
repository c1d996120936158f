/*
 * Formats a place into the reported title text and its numbers, and names menu numbers through a
 * fixed table.
 */
#include "TitleInfo.h"

#include <cstdio>

const char *TitleInfo::menuName(int menu)
{
    // Entries 0 and 1 are null, so a resume menu number or 1 gets no name.
    static const char *const names[] = {nullptr,      nullptr, "Title", "Root",
                                        "Subpicture", "Audio", "Angle", "Part"};
    return menu >= 0 && menu <= 7 ? names[menu] : nullptr;
}

TitleInfo TitleInfo::describe(int title, int chapter, int titles, int parts, int angle, int angles,
                              const std::string &discName)
{
    TitleInfo info;
    char text[kMaxText + 1];
    info.titles = titles;
    // Title 2, chapter 5 at angle 1 of 3 gives "Title 2, Chapter 5, Angle 1 of 3"; with one angle
    // the angle fields stay 0.
    if (title >= 1) {
        if (angles > 1) {
            std::snprintf(text, sizeof text, "Title %i, Chapter %i, Angle %i of %i", title, chapter,
                          angle, angles);
            info.angle = angle;
            info.angles = angles;
        } else {
            std::snprintf(text, sizeof text, "Title %i, Chapter %i", title, chapter);
        }
        info.title = title;
        info.chapter = chapter;
        info.chapters = parts;
    } else if (title == 0 && menuName(chapter)) {
        std::snprintf(text, sizeof text, "DVD %s Menu", menuName(chapter));
    } else {
        std::snprintf(text, sizeof text, "DVD Menu");
    }
    info.text = text;
    // The name is added only when both lengths sum below kMaxText, but the ", " adds two more, so
    // 254 can become 256 and is cut back below.
    if (!discName.empty() && info.text.size() + discName.size() < kMaxText)
        info.text += ", " + discName;
    if (info.text.size() > kMaxText)
        info.text.resize(kMaxText);
    return info;
}
