// The main window's drop target: a dropped VOB file becomes the pending
// medium, as if named on the command line. GUI thread.
#pragma once

#include <wx/dnd.h>

class VideoFrame;

class DnDFile : public wxFileDropTarget {
public:
    explicit DnDFile(VideoFrame *owner) : m_pOwner(owner) {}

    // Looks at the first file only; anything but a VOB file, and an empty
    // list, is ignored. Always answers true.
    bool OnDropFiles(wxCoord x, wxCoord y, const wxArrayString &filenames) override;

private:
    VideoFrame *m_pOwner;
};

// Whether a file name has the extension "vob" in any case.
bool IsVobFileName(const wxString &name);
