// A save of the XML file helper cut short as a kill cuts it: in a forked
// child that the system ends (SIGXFSZ) while it writes the temporary file, so
// the temporary stays behind as it would after a crash or a KILL.
#pragma once

#include <csignal>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <tinyxml.h>

#include "data/XmlFile.h"

// Saves a document of some kilobytes to `path` in a child that dies part way
// through the write; answers whether it died so.
inline bool cutSave(const std::string &path)
{
    const pid_t pid = fork();
    if (pid == 0) {
        const rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        const rlimit cut = {100, 100};
        setrlimit(RLIMIT_FSIZE, &cut);
        std::signal(SIGXFSZ, SIG_DFL);
        TiXmlDocument document;
        TiXmlElement root("Root");
        for (int i = 0; i < 100; ++i)
            root.InsertEndChild(TiXmlElement("Item"));
        document.InsertEndChild(root);
        SaveXmlFile(document, path);
        _exit(0);
    }
    int status = 0;
    return pid > 0 && waitpid(pid, &status, 0) == pid && WIFSIGNALED(status) &&
           WTERMSIG(status) == SIGXFSZ;
}
