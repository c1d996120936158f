#include "data/XmlFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <tinyxml.h>

namespace {

// Larger files are not the player's: reading them would only waste memory.
// Saving keeps to it too, so that the player reads back whatever it wrote.
constexpr std::size_t kMaxFileBytes = 16 * 1024 * 1024;
constexpr int kMaxBadCopies = 999;
// As the system's own path resolution gives up.
constexpr int kMaxLinkHops = 40;
// Far deeper than any of the player's files (three levels): the XML library
// parses by recursion, and a deeper file could overflow the stack.
constexpr int kMaxNesting = 32;
// A save's temporary file, made beside the file it replaces: this and the six
// characters mkostemp puts in. Its name holds nothing of the file's, so it
// fits wherever the file's name fits, and no user's file is taken for one.
const char kTemporaryPrefix[] = ".lyrandel-save-";
constexpr std::size_t kTemporaryRandom = 6;

// A document whose save failed. One the reader would refuse is not tried
// again: only a new save of that file, with other contents, can succeed.
struct Unsaved {
    TiXmlDocument document;
    bool retry = true;
};

// Documents whose save failed, by the path the caller named; the paths whose
// failure the user was told of; who tells.
std::map<std::string, Unsaved> s_unsaved;
std::set<std::string> s_reported;
SaveFailureHandler s_failureHandler;

std::string openingError(TiXmlDocument &document)
{
    document.SetError(TiXmlBase::TIXML_ERROR_OPENING_FILE, nullptr, nullptr,
                      TIXML_ENCODING_UNKNOWN);
    return document.ErrorDesc();
}

std::string elementError(TiXmlDocument &document)
{
    document.SetError(TiXmlBase::TIXML_ERROR_PARSING_ELEMENT, nullptr, nullptr,
                      TIXML_ENCODING_UNKNOWN);
    return document.ErrorDesc();
}

// Follows the XML library's parse with the library's own readers for names,
// attributes, text, comments, declarations and unknown nodes, in the same
// order, but keeps the open elements in a list instead of recursing. The
// library links every element it starts, even one whose parse then fails, so
// that element counts too.
class NestingProbe : public TiXmlDocument {
public:
    // How deep the library's parse of text nests elements; stops at limit + 1.
    int deepest(const char *p, int limit)
    {
        std::vector<std::string> open; // the names of the elements being read
        int deepest = 0;
        const char *withWhiteSpace = p;
        p = SkipWhiteSpace(p, kEncoding);
        while (p && *p) {
            if (!open.empty() && *p != '<') {
                TiXmlText text("");
                p = text.Parse(IsWhiteSpaceCondensed() ? p : withWhiteSpace, nullptr, kEncoding);
            } else if (!open.empty() && StringEqual(p, "</", false, kEncoding)) {
                p = endTag(p, open.back());
                open.pop_back();
            } else {
                TiXmlNode *node = Identify(p, kEncoding);
                if (!node)
                    break; // text outside the elements ends the document
                const bool element = node->ToElement() != nullptr;
                if (!element)
                    p = node->Parse(p, nullptr, kEncoding);
                delete node;
                if (element) {
                    deepest = std::max(deepest, static_cast<int>(open.size()) + 1);
                    if (deepest > limit)
                        break;
                    std::string name;
                    bool empty = false;
                    p = startTag(p, &name, &empty);
                    if (p && !empty)
                        open.push_back(name);
                }
            }
            withWhiteSpace = p;
            p = SkipWhiteSpace(p, kEncoding);
        }
        return deepest;
    }

private:
    static constexpr TiXmlEncoding kEncoding = TIXML_ENCODING_UTF8;

    // Reads an element's start tag; null where the library gives up.
    static const char *startTag(const char *p, std::string *name, bool *empty)
    {
        p = SkipWhiteSpace(p, kEncoding);
        if (!p || *p != '<')
            return nullptr;
        p = SkipWhiteSpace(p + 1, kEncoding);
        p = p ? ReadName(p, name, kEncoding) : nullptr;
        std::set<std::string> names;
        while (p && *p) {
            p = SkipWhiteSpace(p, kEncoding);
            if (!p || !*p)
                return nullptr;
            if (*p == '/') {
                *empty = true;
                return p[1] == '>' ? p + 2 : nullptr;
            }
            if (*p == '>')
                return p + 1;
            TiXmlAttribute attribute;
            p = attribute.Parse(p, nullptr, kEncoding);
            if (p && *p && !names.insert(attribute.NameTStr()).second)
                return nullptr; // the library refuses a repeated attribute
        }
        return nullptr;
    }

    // Reads the end tag of the element named `name`; null where the library
    // gives up.
    static const char *endTag(const char *p, const std::string &name)
    {
        const std::string tag = "</" + name;
        if (!StringEqual(p, tag.c_str(), false, kEncoding))
            return nullptr;
        p = SkipWhiteSpace(p + tag.size(), kEncoding);
        return p && *p == '>' ? p + 1 : nullptr;
    }
};

// A file opened for reading, up to one byte past the limit: a size of 0 in
// its status does not mean it ends (/proc/self/pagemap reads on and on).
bool readAtMost(FILE *file, std::size_t limit, std::string *text)
{
    char buffer[65536];
    while (text->size() <= limit) {
        const std::size_t wanted = std::min(sizeof buffer, limit + 1 - text->size());
        const std::size_t n = std::fread(buffer, 1, wanted, file);
        if (n == 0)
            break;
        text->append(buffer, n);
    }
    return !std::ferror(file);
}

// The file's bytes as the library's own file loading hands them to its
// parser: up to the first NUL byte, CR LF and a lone CR become LF; the bytes
// after it stay, as a multi-byte character read before it can step over it.
// The NUL bytes added at the end keep such a step inside the buffer, where
// the library's loading would read past its own.
std::string parserText(std::string bytes)
{
    bytes.append(4, '\0');
    char *q = &bytes[0];
    const char *p = q;
    while (*p) {
        if (*p == '\r') {
            *q++ = '\n';
            if (*++p == '\n')
                ++p;
        } else {
            *q++ = *p++;
        }
    }
    *q = '\0';
    return bytes;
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

std::string folderOf(const std::string &path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "./" : path.substr(0, slash + 1);
}

bool syncFolderOf(const std::string &path)
{
    const std::string folder = folderOf(path);
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = fsync(fd) == 0;
    close(fd);
    return synced;
}

// The file a save replaces: path itself, or the end of its chain of symbolic
// links, so that the links stay as the user made them. "" with errno set when
// the chain cannot be followed.
std::string saveTarget(const std::string &path)
{
    std::string target = path;
    std::vector<char> text(PATH_MAX + 1);
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        const ssize_t length = readlink(target.c_str(), text.data(), text.size());
        if (length < 0)
            return target; // not a link (or nothing there yet): this is the file
        if (static_cast<std::size_t>(length) >= text.size()) {
            errno = ENAMETOOLONG;
            return std::string();
        }
        const std::string link(text.data(), static_cast<std::size_t>(length));
        target = link[0] == '/' ? link : folderOf(target) + link;
    }
    errno = ELOOP;
    return std::string();
}

// How deep the document's elements nest, its root counting 1; found without
// recursion, as the reader counts before it parses.
int elementDepth(const TiXmlDocument &document)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlElement *, int>> pending;
    for (const TiXmlElement *e = document.FirstChildElement(); e; e = e->NextSiblingElement())
        pending.emplace_back(e, 1);
    while (!pending.empty()) {
        const auto [element, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const TiXmlElement *e = element->FirstChildElement(); e; e = e->NextSiblingElement())
            pending.emplace_back(e, depth + 1);
    }
    return deepest;
}

// The bytes the library writes for the document, when the reader would take
// them back: no more than it reads, nested no deeper. False with the reason
// when not.
bool fileText(const TiXmlDocument &document, std::string *text, std::string *reason)
{
    if (elementDepth(document) > kMaxNesting) {
        *reason = "Elements nested too deep";
        return false;
    }
    char *buffer = nullptr;
    std::size_t size = 0;
    FILE *memory = open_memstream(&buffer, &size);
    if (!memory) {
        *reason = std::strerror(errno);
        return false;
    }
    const bool printed = document.SaveFile(memory);
    const bool closed = std::fclose(memory) == 0;
    const bool fits = printed && closed && size <= kMaxFileBytes;
    if (fits)
        text->assign(buffer, size);
    else
        *reason = std::strerror(printed && closed ? EFBIG : ENOMEM);
    std::free(buffer);
    return fits;
}

// Only a regular file is replaced, or nothing: a pipe or a device at the end
// of a link (made by mistake; /dev/null as root) stays what it is. False
// with the reason when something else stands at target. Whatever cannot be
// looked at here is left to the save's own steps to find.
bool replaceable(const std::string &target, std::string *reason)
{
    struct stat st;
    if (lstat(target.c_str(), &st) != 0 || S_ISREG(st.st_mode))
        return true;
    *reason = S_ISDIR(st.st_mode) ? std::strerror(EISDIR) : "Not a regular file";
    return false;
}

// Writes the text over the file at path (through its links); false with the
// reason on failure.
bool writeReplacing(const std::string &text, const std::string &path, std::string *reason)
{
    const std::string target = saveTarget(path);
    if (target.empty()) {
        *reason = std::strerror(errno);
        return false;
    }
    if (!replaceable(target, reason))
        return false;
    const std::string pattern = folderOf(target) + kTemporaryPrefix + "XXXXXX";
    std::vector<char> temporary(pattern.begin(), pattern.end());
    temporary.push_back('\0');
    int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        // The file's own folder went (or could not be made before): make it,
        // not the levels above it.
        if (mkdir(folderOf(target).c_str(), 0700) != 0 && errno != EEXIST) {
            *reason = std::strerror(errno);
            return false;
        }
        std::copy(pattern.begin(), pattern.end(), temporary.begin());
        fd = mkostemp(temporary.data(), O_CLOEXEC);
    }
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    // The file replaced keeps its permissions; a new one is the user's alone.
    struct stat old;
    if (stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        fchmod(fd, old.st_mode & 07777) != 0) {
        *reason = std::strerror(errno);
        close(fd);
        unlink(temporary.data());
        return false;
    }
    FILE *file = fdopen(fd, "wb");
    if (!file) {
        *reason = std::strerror(errno);
        close(fd);
        unlink(temporary.data());
        return false;
    }
    // Each step is checked: a cut write must not pass for a whole one.
    errno = 0;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    written = written && std::fflush(file) == 0 && !std::ferror(file);
    written = written && fsync(fileno(file)) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        *reason = std::strerror(error != 0 ? error : EIO);
    } else if (!replaceable(target, reason)) {
        // Looked at again: the write and the sync may have taken a while. (A
        // target swapped in after this is still replaced.)
        written = false;
    } else if (rename(temporary.data(), target.c_str()) != 0) {
        written = false;
        *reason = std::strerror(errno);
    }
    if (!written) {
        unlink(temporary.data());
        return false;
    }
    // The file is in place; the folder's entry reaches the disk when it can.
    syncFolderOf(target);
    return true;
}

void keepUnsaved(const TiXmlDocument &document, const std::string &path, const std::string &reason,
                 bool retry)
{
    Unsaved &kept = s_unsaved[path];
    kept.document = document;
    kept.retry = retry;
    if (!s_reported.insert(path).second || !s_failureHandler)
        return;
    // A copy: the handler may run a dialog, whose events may save again.
    const SaveFailureHandler handler = s_failureHandler;
    handler(path, reason);
}

bool isTemporaryCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// Whether a folder entry's name is one mkostemp makes of a save's pattern.
// Earlier versions named the temporary after the file, <file>.xml.XXXXXX:
// such a name counts too when its six characters are not a plain word
// ("backup"), as random ones almost always have a capital or a digit.
bool isTemporaryName(const std::string &name)
{
    const std::size_t prefix = sizeof kTemporaryPrefix - 1;
    if (name.size() == prefix + kTemporaryRandom && name.compare(0, prefix, kTemporaryPrefix) == 0)
        return std::all_of(name.begin() + prefix, name.end(), isTemporaryCharacter);
    static const std::string kEarlierTail = ".xml.";
    const std::size_t tail = kEarlierTail.size() + kTemporaryRandom;
    if (name.size() <= tail || name.compare(name.size() - tail, kEarlierTail.size(), kEarlierTail))
        return false;
    const auto random = name.end() - kTemporaryRandom;
    return std::all_of(random, name.end(), isTemporaryCharacter) &&
           std::any_of(random, name.end(), [](char c) { return c < 'a'; });
}

// Tries the kept documents once more; those that fail again stay, untold.
void retryUnsaved()
{
    for (auto it = s_unsaved.begin(); it != s_unsaved.end();) {
        std::string text, reason;
        if (it->second.retry && fileText(it->second.document, &text, &reason) &&
            writeReplacing(text, it->first, &reason))
            it = s_unsaved.erase(it);
        else
            ++it;
    }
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
    const auto unsaved = s_unsaved.find(path);
    if (unsaved != s_unsaved.end()) {
        const TiXmlElement *root = unsaved->second.document.RootElement();
        if (root && root->ValueStr() == rootName) {
            document = unsaved->second.document;
            XmlLoadResult kept;
            kept.state = XmlFileState::Loaded;
            return kept;
        }
    }
    // Non-blocking, so that a FIFO at the path cannot hold the player.
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        // A file in place of its folder means there is no file yet either.
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        const std::string error = openingError(document);
        if (absent) {
            missing.error = error;
            return missing;
        }
        return damaged(path, error);
    }
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        st.st_size > static_cast<off_t>(kMaxFileBytes)) {
        close(fd);
        return damaged(path, openingError(document));
    }
    FILE *file = fdopen(fd, "rb");
    if (!file) {
        close(fd);
        return damaged(path, openingError(document));
    }
    std::string bytes;
    const bool read = readAtMost(file, kMaxFileBytes, &bytes);
    std::fclose(file);
    if (!read || bytes.size() > kMaxFileBytes)
        return damaged(path, openingError(document));
    // The probe and the parser read the very same buffer.
    const std::string text = parserText(std::move(bytes));
    if (NestingProbe().deepest(text.c_str(), kMaxNesting) > kMaxNesting)
        return damaged(path, elementError(document));
    document.Parse(text.c_str(), nullptr, TIXML_ENCODING_UTF8);
    if (document.Error())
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
    std::string text, reason;
    const bool fits = fileText(document, &text, &reason);
    if (!fits || !writeReplacing(text, path, &reason)) {
        keepUnsaved(document, path, reason, fits);
        return false;
    }
    s_unsaved.erase(path);
    retryUnsaved();
    return true;
}

void SetSaveFailureHandler(SaveFailureHandler handler)
{
    s_failureHandler = std::move(handler);
}

void RemoveCutSaveTemporaries(const std::string &folder)
{
    // A closing "/" would make the open follow a link there.
    std::string name = folder;
    while (name.size() > 1 && name.back() == '/')
        name.pop_back();
    const int fd = open(name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return;
    DIR *entries = fdopendir(fd);
    if (!entries) {
        close(fd);
        return;
    }
    std::vector<std::string> found;
    while (const dirent *entry = readdir(entries))
        if (isTemporaryName(entry->d_name))
            found.emplace_back(entry->d_name);
    for (const std::string &temporary : found) {
        struct stat st;
        if (fstatat(fd, temporary.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
            unlinkat(fd, temporary.c_str(), 0);
    }
    closedir(entries);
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
