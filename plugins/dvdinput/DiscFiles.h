// The files a disc was opened from, as they were at the open: a disc folder's
// IFO, BUP and VOB files (in the folder and in its VIDEO_TS), or an image file.
// libdvdread opens a folder's files by name again whenever the navigator
// enters a title set or copies its machine, so a folder moved away, rewritten
// or swapped for another disc under the same path would feed the navigator
// files that no longer match the tables it holds. A drive has nothing here:
// its tray stays locked while the disc is open.
// Not thread-safe: the navigator asks it under its own lock.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

class DiscFiles {
public:
    enum class Kind { Nothing, Folder, Image, Drive, Special };

    // Lists what lies at the path. Special: a disc folder holding an IFO, BUP
    // or VOB that is a named pipe, a socket or a device, which libdvdread
    // would open blocking (a pipe's open waits for a writer for good).
    static DiscFiles take(const std::string &path);

    Kind kind() const
    {
        return m_kind;
    }
    // Whether every file is still the one listed: same file, size and times.
    // Always true for a drive.
    bool unchanged() const;

private:
    struct File {
        std::string path;
        dev_t device = 0;
        ino_t inode = 0;
        off_t size = 0;
        long modified = 0, modifiedNs = 0, changed = 0, changedNs = 0;
    };
    bool listFolder(const std::string &folder, bool lookInside);
    static bool sameAs(const File &file);

    Kind m_kind = Kind::Nothing;
    std::vector<File> m_files;
};
