/*
 * Pure text work with no file access: pathAsName flattens a path into one name, vobFileFor picks
 * which VIDEO_TS.VOB stands for a folder disc, and identity formats that file's size and time,
 * which the caller reads in between.
 */
#include "DiscIdentity.h"

#include <cstdio>

namespace DiscIdentity {

namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

bool endsWith(const std::string &text, const std::string &tail)
{
    return text.size() >= tail.size() &&
           text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

} // namespace

std::string pathAsName(const std::string &path)
{
    std::string name = path;
    for (char &c : name)
        if (c == ':' || isSeparator(c))
            c = '_';
    return name;
}

VobFile vobFileFor(const std::string &discPath)
{
    std::string base = discPath;
    // The trailing separator is dropped only for the VIDEO_TS test, so "/d/VIDEO_TS/" and
    // "/d/VIDEO_TS" both give "/d/VIDEO_TS/VIDEO_TS.VOB"; the test is case-sensitive.
    const bool trailing = !base.empty() && isSeparator(base.back());
    std::string bare = trailing ? base.substr(0, base.size() - 1) : base;
    if (!trailing)
        base += '/';
    VobFile file;
    file.withTime = endsWith(bare, "VIDEO_TS");
    file.path = base + (file.withTime ? "VIDEO_TS.VOB" : "VIDEO_TS/VIDEO_TS.VOB");
    return file;
}

std::string identity(int64_t size, int64_t modified, bool withTime)
{
    char text[32];
    // The casts keep only the low 32 bits: a size of 0x100000010 prints as "10".
    if (withTime)
        std::snprintf(text, sizeof text, "%x_%x", static_cast<unsigned>(size),
                      static_cast<unsigned>(modified));
    else
        std::snprintf(text, sizeof text, "%x", static_cast<unsigned>(size));
    return text;
}

} // namespace DiscIdentity
