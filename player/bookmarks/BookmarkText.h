// How a bookmark's place is shown in the bookmark dialogs.
#pragma once

#include <wx/string.h>

// A title or chapter counted from 1 (the record counts from 0); formatted in a
// wide type, so that the largest int shows as 2147483648.
wxString OneBasedText(int number);

// "%d / %d" of title + 1 and chapter + 1.
wxString TitleChapterText(int title, int chapter);

// Milliseconds as "%01d:%02d:%02d": whole hours, minutes and seconds, each
// truncated.
wxString BookmarkTimeText(int ms);
