/*
 * Formats a saved loop's place and times for the editor's rows.
 */
#include "loops/LoopText.h"

#include "bookmarks/BookmarkText.h"

wxString LoopPlaceText(int title, int chapter)
{
    return chapter == -1 ? OneBasedText(title) : TitleChapterText(title, chapter);
}

wxString LoopTimeText(int seconds)
{
    // 3725 s gives "1:02:05".
    return wxString::Format("%01d:%02d:%02d", seconds / 3600, seconds / 60 % 60, seconds % 60);
}
