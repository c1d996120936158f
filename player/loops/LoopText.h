// How a saved loop's place is shown in the loop editor.
#pragma once

#include <wx/string.h>

// Title + 1 alone for a loop over the whole title (chapter -1), else
// "title + 1 / chapter + 1".
wxString LoopPlaceText(int title, int chapter);

// Seconds as "%01d:%02d:%02d": whole hours, minutes and seconds.
wxString LoopTimeText(int seconds);
