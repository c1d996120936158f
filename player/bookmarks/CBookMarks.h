// The open disc's bookmarks, with where playback stood when the disc was last
// left, the bookmark last started and the disc's audio offset, kept in
// Bookmarks/<disc key>.xml of the data folder. The main window owns one for
// its whole life and reads and writes the data members directly. The file is
// written successfully at most once between two loads (m_saved). GUI thread
// only.
#pragma once

#include <string>
#include <vector>

#include "bookmarks/BookmarkRecord.h"

class CBookMarks {
public:
    CBookMarks();
    // Saves unless the current contents were saved already.
    virtual ~CBookMarks();

    // Saves the previous disc if it is unsaved, then reads the disc of this
    // key. An empty key leaves the list empty and no file associated, so that
    // nothing is written until a disc with a key is loaded.
    void Load(const std::string &fileName);
    // Writes the file once per load; after a failed write (which the file
    // helper tells the user of) the next Save tries again.
    void Save();
    // Writes the file at once, also when it was saved since the load, and
    // leaves m_saved as it was: the save due at the next load or at the end
    // still writes the last location then. Nothing is written without a path
    // or over a damaged file that could not be kept aside.
    void SaveNow();
    // Empties the list and resets the last location, the last selected index
    // and the audio offset; leaves the path and m_saved alone.
    void Clear();

    // The disc key with every byte but ASCII letters and digits turned into
    // "_": the root element's name.
    std::string m_rootName;
    std::string m_filePath; // UTF-8 bytes; empty while no disc key is loaded
    std::vector<BookmarkRecord> m_bookmarks;
    BookmarkRecord m_lastLocation;
    int m_lastSelected; // index into m_bookmarks; -1 none
    bool m_saved;
    // ms; the negation of the media controller's audio offset, read clamped to
    // the controller's range.
    int m_audioOffset;

private:
    bool m_keepFile = false; // the loaded file was damaged and could not be kept aside
};
