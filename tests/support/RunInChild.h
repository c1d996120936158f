// Runs part of a test in a forked child, by default without the superuser's
// rights, so that cases about denied access and limits also run where the
// tests run as root, and whatever the case changes in the process stays in the
// child. As root the child becomes the user and group nobody (65534);
// otherwise it keeps the test's own user. gtest's assertions do not reach the
// parent from the child: the child writes what failed into a ChildReport.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <functional>
#include <string>

#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

constexpr uid_t kUnprivilegedId = 65534;

// What a child found wrong; empty when everything held.
class ChildReport {
public:
    void expect(bool held, const std::string &what)
    {
        if (!held)
            m_text += what + "\n";
    }
    const std::string &text() const
    {
        return m_text;
    }

private:
    std::string m_text;
};

enum class ChildRights { Unprivileged, TheTests };

// Forks; the child runs prepare (with the test's rights; it answers "" or why
// it could not), gives up root unless told to keep the test's rights, points
// HOME and the XDG folders at a fresh folder it owns, and runs body with that
// folder. Answers "" when the child ran and found nothing wrong, else what went
// wrong. The folder is removed afterwards.
inline std::string
runInChild(const std::function<void(ChildReport &report, const std::string &home)> &body,
           const std::function<std::string()> &prepare = nullptr,
           ChildRights rights = ChildRights::Unprivileged)
{
    char folder[] = "/tmp/lyr-unprivileged-XXXXXX";
    if (!mkdtemp(folder))
        return std::string("no folder for the child: ") + std::strerror(errno);
    const bool root = geteuid() == 0 && rights == ChildRights::Unprivileged;
    if (root && chown(folder, kUnprivilegedId, kUnprivilegedId) != 0)
        return std::string("cannot hand the folder over: ") + std::strerror(errno);
    int channel[2];
    if (pipe(channel) != 0)
        return std::string("no pipe: ") + std::strerror(errno);

    const pid_t pid = fork();
    if (pid == 0) {
        close(channel[0]);
        std::string text;
        const std::string why = prepare ? prepare() : std::string();
        if (!why.empty()) {
            text = "could not prepare: " + why;
        } else if (root && (setgroups(0, nullptr) != 0 || setgid(kUnprivilegedId) != 0 ||
                            setuid(kUnprivilegedId) != 0 || geteuid() == 0)) {
            text = std::string("could not give up root: ") + std::strerror(errno);
        } else {
            const std::string home = folder;
            for (const char *name : {"HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME"})
                setenv(name, home.c_str(), 1);
            ChildReport report;
            try {
                body(report, home);
            } catch (const std::exception &e) {
                report.expect(false, std::string("exception: ") + e.what());
            }
            text = report.text();
        }
        const ssize_t written = write(channel[1], text.data(), text.size());
        _exit(text.empty() ? 0 : written == static_cast<ssize_t>(text.size()) ? 1 : 2);
    }
    close(channel[1]);
    std::string text;
    if (pid < 0) {
        text = std::string("fork failed: ") + std::strerror(errno);
    } else {
        char buffer[512];
        ssize_t n;
        while ((n = read(channel[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
            if (n > 0)
                text.append(buffer, static_cast<size_t>(n));
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFSIGNALED(status))
            text += "the child ended on signal " + std::to_string(WTERMSIG(status));
        else if (WEXITSTATUS(status) != 0 && text.empty())
            text = "the child ended with status " + std::to_string(WEXITSTATUS(status));
    }
    close(channel[0]);
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
    return text;
}
