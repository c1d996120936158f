/*
 * Finds the per-user data folder once, keeps it and any failure in function-local statics, and
 * builds the paths of the player's files from it. InitDataFolder picks the base through
 * ChooseApplicationDataFolder and makes the levels through MakeFolderLevels; after a failure every
 * path builder answers empty text. The sub-folders Bookmarks and Loops are made only when a path
 * into them is asked for.
 */
#include "data/DataFolder.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include "data/XmlFile.h"

namespace {

const char kMakerFolder[] = "Quorvel";
const char kProductFolder[] = "Lyrandel";
const char kBookmarksFolder[] = "Bookmarks";
const char kLoopsFolder[] = "Loops";
constexpr std::size_t kMaxNameBytes = 255;

// Function-local, so a static initialiser of another file may fill them.
std::string &dataFolderStorage()
{
    static std::string folder;
    return folder;
}

DataFolderFailure &failureStorage()
{
    static DataFolderFailure failure;
    return failure;
}

bool isAbsolute(const char *path)
{
    return path && path[0] == '/';
}

bool isFolder(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Makes one level unless it exists; an existing level must be a folder.
bool makeLevel(const std::string &path)
{
    struct stat st;
    if (stat(path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode))
            return true;
        errno = ENOTDIR;
        return false;
    }
    // Any stat failure other than a missing entry, such as no permission, is passed on with its
    // errno.
    if (errno != ENOENT)
        return false;
    if (mkdir(path.c_str(), 0700) == 0)
        return true;
    // EEXIST after the stat found nothing means the entry appeared in between, so it is looked at
    // again.
    if (errno != EEXIST)
        return false;
    if (isFolder(path))
        return true;
    errno = ENOTDIR;
    return false;
}

std::string passwdHome()
{
    const struct passwd *pw = getpwuid(getuid());
    return pw && pw->pw_dir ? std::string(pw->pw_dir) : std::string();
}

} // namespace

std::string ChooseApplicationDataFolder(const char *xdgDataHome, const char *home,
                                        const char *passwdHome)
{
    // XDG says a relative $XDG_DATA_HOME is to be ignored; a relative home
    // would put the files wherever the program was started.
    if (isAbsolute(xdgDataHome))
        return xdgDataHome;
    const char *base = isAbsolute(home) ? home : isAbsolute(passwdHome) ? passwdHome : nullptr;
    if (!base)
        return std::string();
    std::string folder = base;
    // Closing slashes go, so "/home/u//" gives "/home/u/.local/share"; a home of "/" or "///" ends
    // up empty here and gives "/.local/share".
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    if (folder == "/")
        folder.clear();
    return folder + "/.local/share";
}

bool MakeFolderLevels(const std::string &folder)
{
    if (folder.empty() || folder[0] != '/') {
        errno = EINVAL;
        return false;
    }
    std::size_t pos = 1;
    while (pos <= folder.size()) {
        std::size_t slash = folder.find('/', pos);
        if (slash == std::string::npos)
            slash = folder.size();
        // Empty pieces from doubled slashes are skipped: for "/a//b" the levels made are "/a" and
        // "/a//b".
        if (slash > pos && !makeLevel(folder.substr(0, slash)))
            return false;
        pos = slash + 1;
    }
    return true;
}

void InitDataFolder()
{
    std::string &folder = dataFolderStorage();
    DataFolderFailure &failure = failureStorage();
    // Both are reset, so a second call reports only its own result.
    folder.clear();
    failure = DataFolderFailure{};
    // Copied into a string, since getpwuid's record may be overwritten by a later call.
    const std::string pwHome = passwdHome();
    std::string base = ChooseApplicationDataFolder(std::getenv("XDG_DATA_HOME"),
                                                   std::getenv("HOME"), pwHome.c_str());
    if (base.empty()) {
        failure.reason = "No home folder";
        return;
    }
    const std::string product = base + "/" + kMakerFolder + "/" + kProductFolder;
    if (MakeFolderLevels(product)) {
        folder = product + "/";
        return;
    }
    failure.path = product;
    // errno is still the one MakeFolderLevels left for the level that failed.
    failure.reason = std::strerror(errno);
}

const std::string &DataFolder()
{
    return dataFolderStorage();
}

const DataFolderFailure &DataFolderProblem()
{
    return failureStorage();
}

std::string FilePathInSubFolder(const std::string &folder, const std::string &sub,
                                const std::string &name)
{
    if (folder.empty() || name.size() > kMaxNameBytes || name.find('/') != std::string::npos ||
        name == "." || name == "..")
        return std::string();
    // folder closes with "/", so none is added before sub: "<data>/Bookmarks/<name>".
    const std::string subFolder = folder + sub;
    // Made when it can be; else the save into it fails and says why.
    makeLevel(subFolder);
    return subFolder + "/" + name;
}

std::string PreferencesFilePath()
{
    const std::string &folder = DataFolder();
    return folder.empty() ? std::string() : folder + "Preferences.xml";
}

std::string BookmarksFilePath(const std::string &name)
{
    return FilePathInSubFolder(DataFolder(), kBookmarksFolder, name);
}

std::string LoopsFilePath(const std::string &name)
{
    return FilePathInSubFolder(DataFolder(), kLoopsFolder, name);
}

void RemoveCutSaveLeftovers()
{
    const std::string &folder = DataFolder();
    if (folder.empty())
        return;
    RemoveCutSaveTemporaries(folder);
    RemoveCutSaveTemporaries(folder + kBookmarksFolder);
    RemoveCutSaveTemporaries(folder + kLoopsFolder);
}

std::string ExeRelativePath(const std::string &name)
{
    std::vector<char> buffer(PATH_MAX);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink writes no terminator; a result that fills the buffer may have been cut, so it
    // counts as unreadable.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return std::string();
    std::string path(buffer.data(), static_cast<std::size_t>(n));
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return std::string();
    // The executable's name is dropped and its "/" kept: "/opt/p/bin/player" gives "/opt/p/bin/"
    // before name is added.
    path.resize(slash + 1);
    // PATH_MAX counts the terminator.
    if (path.size() + name.size() >= PATH_MAX)
        return std::string();
    return path + name;
}
