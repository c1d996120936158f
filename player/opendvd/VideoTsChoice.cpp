/*
 * Resolves a picked folder to its disc folder and VIDEO_TS path by cutting whole trailing
 * components named VIDEO_TS, then AUDIO_TS, and checks the result on disk with stat.
 */
#include "opendvd/VideoTsChoice.h"

#include <sys/stat.h>

namespace {

std::string withoutClosingSlash(const std::string &path)
{
    // A lone "/" is kept, so the root is never emptied.
    if (path.size() > 1 && path.back() == '/')
        return path.substr(0, path.size() - 1);
    return path;
}

// Cuts "/<name>" off the end when name is the whole last component.
std::string cutLastComponent(const std::string &path, const std::string &name)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
    // Compares from just after the last slash to the end, so a component such as MY_VIDEO_TS does
    // not match.
    if (path.compare(start, std::string::npos, name) != 0)
        return path;
    // A bare matching name with no slash gives the empty string.
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

} // namespace

std::string DiscFolderOfChoice(const std::string &chosen)
{
    const std::string path = cutLastComponent(withoutClosingSlash(chosen), "VIDEO_TS");
    return cutLastComponent(path, "AUDIO_TS");
}

std::string VideoTsPathOfChoice(const std::string &chosen)
{
    const std::string candidate = DiscFolderOfChoice(chosen) + "/VIDEO_TS";
    struct stat info {};
    if (stat((candidate + "/").c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
        return std::string();
    return candidate;
}

bool EndsWithVideoTsFolder(const std::string &path)
{
    const std::string trimmed = withoutClosingSlash(path);
    return !trimmed.empty() && cutLastComponent(trimmed, "VIDEO_TS") != trimmed;
}
