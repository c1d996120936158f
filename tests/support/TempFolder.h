// A fresh folder for one test, removed with everything in it at the end, and
// whole-file reading and writing.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

class TempFolder {
public:
    // mkdtemp replaces the six X's in place, so the pattern is copied into a writable,
    // NUL-terminated buffer instead of being passed from the std::string. With HOME set to "/srv"
    // the pattern is "/srv/tmp.XXXXXX", and /tmp is used when HOME is unset or empty. If mkdtemp
    // fails, m_path stays empty.
    TempFolder()
    {
        const char *base = std::getenv("HOME");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/tmp.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()))
            m_path = name.data();
    }
    ~TempFolder()
    {
        // An empty path means creation failed, so there is nothing to remove. The error_code
        // overload keeps the destructor from throwing.
        if (!m_path.empty()) {
            std::error_code ignored;
            std::filesystem::remove_all(m_path, ignored);
        }
    }
    // Copying is deleted so that two objects never remove the same folder.
    TempFolder(const TempFolder &) = delete;
    TempFolder &operator=(const TempFolder &) = delete;

    // Without a closing "/".
    const std::string &path() const
    {
        return m_path;
    }

private:
    std::string m_path;
};

inline std::string readWholeFile(const std::string &path)
{
    // Binary mode returns the bytes unchanged. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void writeWholeFile(const std::string &path, const std::string &content)
{
    // The temporary stream is flushed and closed at the end of the statement, so the file is
    // complete on return. trunc drops any earlier content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// The names of a folder's entries.
inline std::set<std::string> folderEntries(const std::string &folder)
{
    std::set<std::string> names;
    // With the error_code overload, a missing or unreadable folder gives an empty set instead of
    // throwing.
    std::error_code error;
    for (const auto &entry : std::filesystem::directory_iterator(folder, error))
        names.insert(entry.path().filename().string());
    return names;
}
