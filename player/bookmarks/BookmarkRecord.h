// A named place on a disc: title, chapter, time, the seek mode in force and
// the subtitle and audio channels. The same record stores where playback
// stood when the disc was last left (the last location).
#pragma once

#include <wx/string.h>

struct BookmarkRecord {
    wxString Name;
    int TitleNumber = -1;   // counted from 0; -1 none
    int ChapterNumber = -1; // counted from 0; -1 none
    int StartTime = -1;     // ms from the start of the title or chapter; -1 none
    int SeekMode = 0;       // 1: StartTime counts within the chapter
    int SPUChannel = -1;    // the media controller's channel encoding
    int AudioChannel = -1;
};
