// One saved A-B loop of a disc. Times are whole seconds from the start of the
// title, or of the chapter for a loop saved while seeking by chapter.
#pragma once

#include <wx/string.h>

struct LoopRecord {
    // The defaults of a record read from a file.
    LoopRecord() = default;
    LoopRecord(const wxString &name, int title, int chapter, int start, int end, int total)
        : Name(name), StartTime(start), EndTime(end), TotalTime(total), Title(title),
          Chapter(chapter)
    {
    }

    wxString Name;
    int StartTime = 0;
    int EndTime = 0;
    int TotalTime = 0; // length of the title (chapter) when the loop was saved
    int Title = -1;    // counted from 0; -1 for a VOB file
    int Chapter = -1;  // counted from 0; -1: the times count within the title
};
