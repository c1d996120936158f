// An X server of a test's own, for the tests that need a screen other than the shared
// Xvfb: an Xvfb of a given size, or Xorg with the dummy video driver and two 1280x800
// monitors side by side (RandR 1.5 monitors and Xinerama heads; Xorg needs root, as CI
// has). The server takes the first free display number of :51 to :59 and is the process's
// DISPLAY while it runs; a test program adds it as a test environment before the
// toolkit's, so the toolkit opens it. A server that cannot start fails the run.
#pragma once

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <X11/Xlib.h>

#include "WaitUntil.h"
#include "X11Monitors.h"

class TestXServer : public ::testing::Environment {
public:
    enum class Kind { Xvfb, DummyTwoMonitors };

    TestXServer(Kind kind, int width = 1280, int height = 800)
        : m_kind(kind), m_width(width), m_height(height)
    {
    }

    void SetUp() override
    {
        XInitThreads(); // before the first connection; the toolkit's own call comes later
        m_folder =
            std::filesystem::temp_directory_path() / ("lyr-xserver-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
        if (m_kind == Kind::DummyTwoMonitors)
            writeXorgConfig();
        for (int number = 51; number < 60 && m_pid <= 0; ++number)
            start(number);
        ASSERT_GT(m_pid, 0) << "no X server of the test's own could start (see "
                            << (m_folder / "server.log").string() << ")";
        if (m_kind == Kind::DummyTwoMonitors)
            addSecondMonitor();
    }

    void TearDown() override
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            int status = 0;
            waitpid(m_pid, &status, 0);
            m_pid = -1;
        }
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }

    const std::string &display() const
    {
        return m_display;
    }

private:
    // Starts a server on :number and waits until it answers; on failure (the number
    // taken, most likely) leaves m_pid at -1.
    void start(int number)
    {
        const std::string name = ":" + std::to_string(number);
        const std::string log = (m_folder / "server.log").string();
        std::vector<std::string> args;
        if (m_kind == Kind::Xvfb)
            args = {"Xvfb",
                    name,
                    "-screen",
                    "0",
                    std::to_string(m_width) + "x" + std::to_string(m_height) + "x24",
                    "-noreset",
                    "-nolisten",
                    "tcp"};
        else
            args = {"Xorg",      name,  "-config",  (m_folder / "xorg.conf").string(), "-noreset",
                    "-nolisten", "tcp", "-logfile", (m_folder / "xorg.log").string()};
        const pid_t pid = fork();
        if (pid == 0) {
            std::vector<char *> argv;
            for (std::string &a : args)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            const int out = ::open(log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
            if (out >= 0) {
                dup2(out, 1);
                dup2(out, 2);
            }
            setsid();                         // the terminal's signals are not the server's
            prctl(PR_SET_PDEATHSIG, SIGTERM); // nor does it outlive a test that crashed
            execvp(argv[0], argv.data());
            _exit(127);
        }
        if (pid < 0)
            return;
        bool exited = false;
        const bool up = waitUntil(
            [&] {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) {
                    exited = true;
                    return true;
                }
                // Another server may hold the number until ours gives up: the lock
                // file names the one that answers.
                std::ifstream lock("/tmp/.X" + std::to_string(number) + "-lock");
                long owner = 0;
                if (!(lock >> owner) || owner != pid)
                    return false;
                Display *d = XOpenDisplay(name.c_str());
                if (!d)
                    return false;
                XCloseDisplay(d);
                return true;
            },
            std::chrono::seconds(30), std::chrono::milliseconds(50));
        if (!up || exited) {
            if (!exited) {
                kill(pid, SIGTERM);
                waitpid(pid, nullptr, 0);
            }
            return;
        }
        m_pid = pid;
        m_display = name;
        setenv("DISPLAY", name.c_str(), 1);
        setenv("GDK_BACKEND", "x11", 1);
    }

    void writeXorgConfig()
    {
        std::ofstream conf(m_folder / "xorg.conf");
        conf << "Section \"Device\"\n  Identifier \"dummy\"\n  Driver \"dummy\"\n"
                "  VideoRam 256000\nEndSection\n"
                "Section \"Monitor\"\n  Identifier \"monitor\"\n  HorizSync 5.0-1000.0\n"
                "  VertRefresh 5.0-200.0\n  Modeline \"1280x800\" "
             << kModeline
             << "\nEndSection\n"
                "Section \"Screen\"\n  Identifier \"screen\"\n  Device \"dummy\"\n"
                "  Monitor \"monitor\"\n  DefaultDepth 24\n  SubSection \"Display\"\n"
                "    Depth 24\n    Virtual 2560 800\n    Modes \"1280x800\"\n"
                "  EndSubSection\nEndSection\n";
    }

    // The second output gets the same mode under a name of its own, right of the first.
    void addSecondMonitor()
    {
        const std::string x = "DISPLAY=" + m_display + " xrandr ";
        const std::string quiet = " >>" + (m_folder / "server.log").string() + " 2>&1";
        ASSERT_EQ(std::system((x + "--newmode 1280x800b " + kModeline + quiet).c_str()), 0);
        ASSERT_EQ(std::system((x + "--addmode DUMMY1 1280x800b" + quiet).c_str()), 0);
        ASSERT_EQ(
            std::system((x + "--output DUMMY1 --mode 1280x800b --right-of DUMMY0" + quiet).c_str()),
            0);
        Display *d = XOpenDisplay(m_display.c_str());
        ASSERT_NE(d, nullptr);
        const bool two =
            waitUntil([d] { return x11Monitors(d).size() == 2; }, std::chrono::seconds(10));
        XCloseDisplay(d);
        ASSERT_TRUE(two) << "the dummy server shows no second monitor";
    }

    static constexpr const char *kModeline = "83.46 1280 1344 1480 1680 800 801 804 828";

    Kind m_kind;
    int m_width;
    int m_height;
    std::filesystem::path m_folder;
    pid_t m_pid = -1;
    std::string m_display;
};
