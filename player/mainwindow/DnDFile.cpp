/*
 * Hands the first dropped file to the owning window as a command-line medium, but only when its
 * extension is "vob" in any case.
 */
#include "mainwindow/DnDFile.h"

#include <wx/filename.h>

#include "mainwindow/VideoFrame.h"

bool IsVobFileName(const wxString &name)
{
    return wxFileName(name).GetExt().IsSameAs("vob", false);
}

bool DnDFile::OnDropFiles(wxCoord, wxCoord, const wxArrayString &filenames)
{
    if (!filenames.empty() && IsVobFileName(filenames[0]))
        m_pOwner->OpenFromCommandLine(filenames[0]);
    return true;
}
