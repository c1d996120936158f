/*
 * Turns stored media choices and paths given to the program into engine MRLs, and an MRL back into
 * its device. Discs and folders get a "dvd:/" MRL with a one-based "/title.chapter" suffix.
 * DvdDeviceFromMrl removes a tail only when it is digits, a dot and digits after the last slash.
 * MediumOfPath and IsVideoTsFolder decide whether a path names a VIDEO_TS folder, a folder holding
 * one, or a file. Name tests ignore case.
 */
#include "media/MediaMrl.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

const char kDvdPrefix[] = "dvd:/";

// True only when both strings end together, so "VIDEO_TSX" and "VIDEO_T" both fail against
// "VIDEO_TS".
bool equalsNoCase(const std::string &a, const char *b)
{
    std::size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) !=
            std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return i == a.size() && !b[i];
}

bool isDigits(const std::string &s, std::size_t from, std::size_t to)
{
    // An empty run counts as no digits, so tails like "/1." or "/.2" are kept.
    if (from >= to)
        return false;
    for (std::size_t i = from; i < to; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i])))
            return false;
    return true;
}

} // namespace

std::string BuildMediaMrl(int mediaType, const std::string &drive, const std::string &mediaString,
                          int title, int chapter)
{
    std::string mrl;
    switch (mediaType) {
    case kMediaDisc:
        mrl = kDvdPrefix + drive;
        break;
    case kMediaFolder:
        if (mediaString.empty())
            return "";
        mrl = mediaString;
        break;
    default:
        // A file's stored string is returned as it is, with no suffix; an empty one stays "".
        return mediaString;
    }
    // Title and chapter are stored from 0, while the MRL counts them from 1.
    if (title != -1 && chapter != -1) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, "/%d.%d", title + 1, chapter + 1);
        mrl += suffix;
    }
    return mrl;
}

std::string PathOfMediaString(int mediaType, const std::string &mediaString)
{
    // sizeof counts the terminating NUL, so prefix is 5.
    const std::size_t prefix = sizeof kDvdPrefix - 1;
    if (mediaType == kMediaFolder && mediaString.compare(0, prefix, kDvdPrefix) == 0)
        return mediaString.substr(prefix);
    return mediaString;
}

std::string DvdDeviceFromMrl(const std::string &mrl)
{
    const std::size_t prefix = sizeof kDvdPrefix - 1;
    if (mrl.compare(0, prefix, kDvdPrefix) != 0)
        return "";
    std::string rest = mrl.substr(prefix);
    const std::size_t slash = rest.rfind('/');
    const std::size_t dot = rest.rfind('.');
    if (slash != std::string::npos && dot != std::string::npos && dot > slash &&
        isDigits(rest, slash + 1, dot) && isDigits(rest, dot + 1, rest.size()))
        rest.erase(slash);
    return rest;
}

bool IsVideoTsFolder(const std::string &path)
{
    std::string p = path;
    // Only one trailing slash is dropped before the last component is taken.
    if (!p.empty() && p.back() == '/')
        p.pop_back();
    const std::size_t slash = p.rfind('/');
    return equalsNoCase(slash == std::string::npos ? p : p.substr(slash + 1), "VIDEO_TS");
}

PathMedium MediumOfPath(const std::string &path)
{
    std::error_code error;
    // The error_code overload reports a missing or unreadable path as not a directory instead of
    // throwing, so such a path opens as a file.
    if (!fs::is_directory(path, error))
        return {kMediaFile, path};
    std::string folder = path;
    // The bare root "/" keeps its slash.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (IsVideoTsFolder(folder))
        return {kMediaFolder, kDvdPrefix + folder};
    // If the folder cannot be listed, the iterator is the end and the loop does nothing. The first
    // VIDEO_TS subfolder met wins, with the case its name has on disk.
    for (const fs::directory_entry &entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        if (equalsNoCase(name, "VIDEO_TS") && entry.is_directory(error))
            return {kMediaFolder, kDvdPrefix + folder + "/" + name};
    }
    return {kMediaFile, path};
}

bool IsSpecialFile(const std::string &path)
{
    struct stat status;
    // stat follows links; a path stat cannot read is not special.
    return stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}
