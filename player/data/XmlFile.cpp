#include "data/XmlFile.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

namespace {

// Larger files are not the player's: reading them would only waste memory.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;
constexpr int kMaxBadCopies = 999;

std::string openingError(TiXmlDocument &document)
{
    document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr,
                      TIXML_ENCODING_UNKNOWN);
    return document.ErrorDesc();
}

// Renames path to the first free name of path.bad, path.bad2, ...; never
// replaces an existing one.
bool moveAside(const std::string &path)
{
    for (int n = 1; n <= kMaxBadCopies; ++n) {
        const std::string candidate = path + ".bad" + (n == 1 ? std::string() : std::to_string(n));
        if (renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, candidate.c_str(), RENAME_NOREPLACE) == 0)
            return true;
        if (errno == EEXIST)
            continue;
        if (errno != EINVAL && errno != ENOSYS)
            return false;
        // A file system without the no-replace rename: look first.
        struct stat st;
        if (lstat(candidate.c_str(), &st) == 0)
            continue;
        return errno == ENOENT && rename(path.c_str(), candidate.c_str()) == 0;
    }
    return false;
}

XmlLoadResult damaged(const std::string &path, const std::string &error)
{
    XmlLoadResult result;
    result.state = XmlFileState::Damaged;
    result.error = error;
    result.writable = moveAside(path);
    return result;
}

bool syncFolderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

} // namespace

XmlLoadResult LoadXmlFile(const std::string &path, const std::string &rootName,
                          TiXmlDocument &document)
{
    document.Clear();
    document.ClearError();
    XmlLoadResult missing;
    if (path.empty()) {
        missing.error = openingError(document);
        return missing;
    }
    // Non-blocking, so that a FIFO at the path cannot hold the player.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const bool absent = errno == ENOENT;
        const std::string error = openingError(document);
        if (absent) {
            missing.error = error;
            return missing;
        }
        return damaged(path, error);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxFileBytes) {
        close(fd);
        return damaged(path, openingError(document));
    }
    FILE *file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return damaged(path, openingError(document));
    }
    const bool parsed = document.LoadFile(file, TIXML_ENCODING_UTF8);
    std::fclose(file);
    if (!parsed)
        return damaged(path, document.ErrorDesc());
    // A file cut inside its declaration parses, but has no root.
    const TiXmlElement *root = document.RootElement();
    if (!root || root->ValueStr() != rootName)
        return damaged(path, std::string());
    XmlLoadResult loaded;
    loaded.state = XmlFileState::Loaded;
    return loaded;
}

bool SaveXmlFile(const TiXmlDocument &document, const std::string &path)
{
    if (path.empty())
        return false;
    std::string pattern = path + ".XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0)
        return false;
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        unlink(temporary.data());
        return false;
    }
    // The library answers success for a cut write: each step is checked here.
    bool written = document.SaveFile(file);
    written = written && std::fflush(file) == 0 && !std::ferror(file);
    written = written && fsync(fileno(file)) == 0;
    if (std::fclose(file) != 0)
        written = false;
    if (!written || rename(temporary.data(), path.c_str()) != 0) {
        unlink(temporary.data());
        return false;
    }
    return syncFolderOf(path);
}

bool ReadIntAttribute(const TiXmlElement &element, const char *name, int *value, int least,
                      int most)
{
    const char *text = element.Attribute(name);
    if (!text)
        return false;
    errno = 0;
    char *end = nullptr;
    const long number = std::strtol(text, &end, 10);
    if (end == text || errno == ERANGE || number < least || number > most)
        return false;
    *value = static_cast<int>(number);
    return true;
}

bool ReadDoubleAttribute(const TiXmlElement &element, const char *name, double *value)
{
    const char *text = element.Attribute(name);
    if (!text)
        return false;
    char *end = nullptr;
    const double number = std::strtod(text, &end);
    if (end == text || !std::isfinite(number))
        return false;
    *value = number;
    return true;
}
