/*
 * Formats a bookmark's title, chapter and time as the dialogs show them.
 */
#include "bookmarks/BookmarkText.h"

wxString OneBasedText(int number)
{
    return wxString::Format("%lld", static_cast<long long>(number) + 1);
}

wxString TitleChapterText(int title, int chapter)
{
    return OneBasedText(title) + " / " + OneBasedText(chapter);
}

wxString BookmarkTimeText(int ms)
{
    // For example, 755000 ms gives 0:12:35.
    return wxString::Format("%01d:%02d:%02d", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
}
