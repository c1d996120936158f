/*
 * Names result files: the host name becomes a short lower-case tag, and a base name gets -2, -3
 * and so on appended until neither a .md nor a .png of that name exists in the folder.
 */
#include "ResultName.h"

#include <unistd.h>

#include <cctype>

namespace ResultName {

namespace {

bool exists(const std::string &path)
{
    return access(path.c_str(), F_OK) == 0;
}

} // namespace

std::string machineTag(const std::string &hostName)
{
    std::string tag;
    for (char c : hostName) {
        // The tag ends at the first dot or once it holds 16 characters; other characters that are
        // not letters or digits are skipped without ending it, so "My-Box.local" gives "mybox".
        if (c == '.' || tag.size() >= 16)
            break;
        if (std::isalnum(static_cast<unsigned char>(c)))
            tag += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return tag.empty() ? "host" : tag;
}

std::string firstFree(const std::string &dir, const std::string &base)
{
    std::string name = base;
    // The name counts as taken if either extension exists, so the returned name is free for both
    // files.
    for (int n = 2; exists(dir + "/" + name + ".md") || exists(dir + "/" + name + ".png"); ++n)
        name = base + "-" + std::to_string(n);
    return name;
}

} // namespace ResultName
