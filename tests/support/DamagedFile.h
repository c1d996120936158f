// Damage for the tests of files the player keeps aside as <file>.bad: what
// sits at the path instead of a good file, and the aside names all taken.
#pragma once

#include <string>

#include <sys/stat.h>

#include "TempFolder.h"

// A damage case's thing at a path: null makes a folder, "fifo" a FIFO, any
// other text a file of that content. Answers whether it was made.
inline bool placeDamage(const std::string &path, const char *content)
{
    if (!content)
        return mkdir(path.c_str(), 0700) == 0;
    if (std::string(content) == "fifo")
        return mkfifo(path.c_str(), 0600) == 0;
    writeWholeFile(path, content);
    return true;
}

// Whether the case leaves a regular file whose bytes can be compared.
inline bool isFileDamage(const char *content)
{
    return content && std::string(content) != "fifo";
}

// Makes <path>.bad and .bad2 ... .bad999, so that nothing can be kept aside.
inline void takeEveryAsideName(const std::string &path)
{
    writeWholeFile(path + ".bad", "");
    for (int n = 2; n <= 999; ++n)
        writeWholeFile(path + ".bad" + std::to_string(n), "");
}
