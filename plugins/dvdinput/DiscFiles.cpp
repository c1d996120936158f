/*
 * Classifies a DVD path as a drive, a folder of disc files, an image file or something else. take
 * stamps each disc file with its device, inode, size and modification and change times. unchanged
 * later stats the files again to tell whether any was replaced or touched since take.
 */
#include "DiscFiles.h"

#include <cctype>

#include <dirent.h>
#include <sys/stat.h>

namespace {

// Compares the last tail.size() characters in upper case, so "vts_01_1.vob" ends with ".VOB".
bool endsWithNoCase(const std::string &text, const std::string &tail)
{
    if (text.size() < tail.size())
        return false;
    for (std::size_t i = 0; i < tail.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[text.size() - tail.size() + i])) !=
            std::toupper(static_cast<unsigned char>(tail[i])))
            return false;
    return true;
}

bool discFileName(const std::string &name)
{
    return endsWithNoCase(name, ".IFO") || endsWithNoCase(name, ".BUP") ||
           endsWithNoCase(name, ".VOB");
}

} // namespace

DiscFiles DiscFiles::take(const std::string &path)
{
    DiscFiles files;
    struct stat info {};
    // A path that cannot be stat'ed returns the files with their default kind and an empty list.
    if (stat(path.c_str(), &info) != 0)
        return files;
    if (S_ISBLK(info.st_mode)) {
        // A block device is kept with no files, and unchanged always answers true for it.
        files.m_kind = Kind::Drive;
    } else if (S_ISDIR(info.st_mode)) {
        // The kind is Special when the folder holds a disc file that is not a regular file.
        files.m_kind = files.listFolder(path, true) ? Kind::Folder : Kind::Special;
    } else {
        files.m_kind = Kind::Image;
        File image;
        image.path = path;
        files.m_files.push_back(image);
    }
    for (File &file : files.m_files) {
        struct stat now {};
        if (stat(file.path.c_str(), &now) != 0)
            continue;
        file.device = now.st_dev;
        file.inode = now.st_ino;
        file.size = now.st_size;
        file.modified = now.st_mtim.tv_sec;
        file.modifiedNs = now.st_mtim.tv_nsec;
        file.changed = now.st_ctim.tv_sec;
        file.changedNs = now.st_ctim.tv_nsec;
    }
    return files;
}

// False when a disc file is not a regular file.
bool DiscFiles::listFolder(const std::string &folder, bool lookInside)
{
    DIR *dir = opendir(folder.c_str());
    // An unreadable folder counts as regular and adds nothing.
    if (!dir)
        return true;
    bool regular = true;
    while (const dirent *entry = readdir(dir)) {
        const std::string name = entry->d_name;
        const std::string path = folder + "/" + name;
        struct stat info {};
        if (name == "." || name == ".." || stat(path.c_str(), &info) != 0)
            continue;
        if (S_ISDIR(info.st_mode)) {
            // Goes only one level down, and only into a folder named VIDEO_TS in any case; the
            // recursive call looks no further.
            if (lookInside && name.size() == 8 && endsWithNoCase(name, "VIDEO_TS"))
                regular = listFolder(path, false);
        } else if (discFileName(name)) {
            regular = S_ISREG(info.st_mode);
            File file;
            file.path = path;
            m_files.push_back(file);
        }
        // Stops at the first non-regular disc file, whether it was found here or inside VIDEO_TS.
        if (!regular)
            break;
    }
    closedir(dir);
    return regular;
}

bool DiscFiles::sameAs(const File &file)
{
    struct stat now {};
    // A failed stat, or any of the seven stamps differing, counts as changed.
    return stat(file.path.c_str(), &now) == 0 && now.st_dev == file.device &&
           now.st_ino == file.inode && now.st_size == file.size &&
           now.st_mtim.tv_sec == file.modified && now.st_mtim.tv_nsec == file.modifiedNs &&
           now.st_ctim.tv_sec == file.changed && now.st_ctim.tv_nsec == file.changedNs;
}

bool DiscFiles::unchanged() const
{
    // Special and unset kinds are never unchanged, while a folder with no disc files always is.
    if (m_kind == Kind::Drive)
        return true;
    if (m_kind != Kind::Folder && m_kind != Kind::Image)
        return false;
    for (const File &file : m_files)
        if (!sameAs(file))
            return false;
    return true;
}
