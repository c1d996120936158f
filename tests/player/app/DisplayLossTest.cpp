// The real program on an X server of the test's own, which goes away while a
// disc plays: the whole server ends, or the server cuts the connection of the
// program's windows (which the GUI thread meets) or of its video output (which
// the engine's video thread meets). The session is written once, and the
// program ends with status 1.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>
#include <tinyxml.h>

#include "../../support/TempFolder.h"
#include "../../support/TestXServer.h"
#include "../../support/WaitUntil.h"
#include "../TempovoxCheck.h"
#include "RunningProgram.h"
#include "data/DataFolder.h"
#include "engine/Tarvex.h"

namespace fs = std::filesystem;

namespace {

constexpr auto kWait = std::chrono::seconds(30);

// Where a top-level window lies on the screen.
struct Place {
    int x = 0, y = 0, w = 0, h = 0;
};

Place placeOf(Display *d, Window window)
{
    XWindowAttributes a{};
    XGetWindowAttributes(d, window, &a);
    Place p;
    Window child = 0;
    XTranslateCoordinates(d, window, DefaultRootWindow(d), 0, 0, &p.x, &p.y, &child);
    p.w = a.width;
    p.h = a.height;
    return p;
}

// The place a preferences file keeps under `name`.
Place keptPlace(const TiXmlElement *root, const char *name)
{
    Place p;
    const TiXmlElement *e = root ? root->FirstChildElement(name) : nullptr;
    if (e) {
        e->QueryIntAttribute("x", &p.x);
        e->QueryIntAttribute("y", &p.y);
        e->QueryIntAttribute("w", &p.w);
        e->QueryIntAttribute("h", &p.h);
    }
    return p;
}

std::string text(const Place &p)
{
    return std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(p.w) + "x" +
           std::to_string(p.h);
}

// The first resource of each connection of process `pid` to the server that
// owns no window (the video output's own connection), or none.
std::vector<XID> windowlessConnectionsOf(Display *d, pid_t pid)
{
    std::vector<XID> found;
    int count = 0;
    XResClient *clients = nullptr;
    if (!XResQueryClients(d, &count, &clients))
        return found;
    const Atom windowType = XInternAtom(d, "WINDOW", False);
    for (int i = 0; i < count; ++i) {
        XResClientIdSpec wanted{clients[i].resource_base, XRES_CLIENT_ID_PID_MASK};
        long ids = 0;
        XResClientIdValue *values = nullptr;
        // Unlike the older requests, this one answers Success.
        if (XResQueryClientIds(d, 1, &wanted, &ids, &values) != Success)
            continue;
        const bool ours = ids == 1 && XResGetClientPid(&values[0]) == pid;
        XResClientIdsDestroy(ids, values);
        if (!ours)
            continue;
        int typeCount = 0;
        XResType *types = nullptr;
        if (!XResQueryClientResources(d, clients[i].resource_base, &typeCount, &types))
            continue;
        bool windows = false;
        for (int t = 0; t < typeCount; ++t)
            windows = windows || (types[t].resource_type == windowType && types[t].count > 0);
        XFree(types);
        if (!windows)
            found.push_back(clients[i].resource_base);
    }
    XFree(clients);
    return found;
}

// Counts the files moved into a folder under a name: each save of a file
// ends so, as its temporary file is renamed.
class MovesInto {
public:
    MovesInto(const std::string &folder, const std::string &name)
        : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)), m_name(name)
    {
        if (m_fd >= 0)
            inotify_add_watch(m_fd, folder.c_str(), IN_MOVED_TO);
    }
    ~MovesInto()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    MovesInto(const MovesInto &) = delete;
    MovesInto &operator=(const MovesInto &) = delete;

    // The moves since the last call; -1 when the folder cannot be watched.
    int count()
    {
        if (m_fd < 0)
            return -1;
        alignas(inotify_event) char buffer[4096];
        int moves = 0;
        ssize_t length = 0;
        while ((length = read(m_fd, buffer, sizeof buffer)) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (event->len > 0 && m_name == event->name)
                    ++moves;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return moves;
    }

private:
    int m_fd;
    std::string m_name;
};

// Ends a server of the test's own with the case, also one that failed.
struct ServerScope {
    TestXServer &server;
    ~ServerScope()
    {
        server.TearDown();
    }
};

enum class Loss {
    ServerEnds,       // both threads may meet it first
    WindowConnection, // only the GUI thread meets it
    VideoConnection,  // only the video output's thread meets it
};

struct LossCase {
    Loss loss;
    const char *what;
};

class DisplayLoss : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "none", 1);
        unsetenv(TARVEX_VIDEO_DRIVER_VARIABLE);
        // The single-instance lock of the program lies there: programs of other
        // tests do not see this one.
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        InitDataFolder();
        ASSERT_FALSE(DataFolder().empty());
    }

    TempFolder runtime;
};

TEST_F(DisplayLoss, WhicheverThreadMeetsItTheSessionIsWrittenOnce)
{
    REQUIRE_TEMPOVOX();
    const LossCase cases[] = {
        {Loss::ServerEnds, "the X server ends"},
        {Loss::WindowConnection, "the server cuts the windows' connection"},
        {Loss::VideoConnection, "the server cuts the video output's connection"},
    };
    const std::string errors = runtime.path() + "/errors.txt";
    for (const LossCase &c : cases) {
        SCOPED_TRACE(c.what);
        for (const std::string &file :
             {BookmarksFilePath(""), LoopsFilePath(""), PreferencesFilePath()})
            fs::remove_all(file);
        MovesInto preferencesSaves(DataFolder(), "Preferences.xml");
        TestXServer server(TestXServer::Kind::Xvfb);
        const ServerScope scope{server};
        server.SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // A 30 s title: the video output draws all through the case.
        Program program({LYR_CHAPTER_DISC}, errors);
        ASSERT_GT(program.pid, 0);
        Display *d = XOpenDisplay(server.display().c_str());
        ASSERT_NE(d, nullptr);

        // The control panel's title names the title and chapter once it plays.
        Window main = 0, panel = 0;
        std::vector<XID> video;
        ASSERT_TRUE(waitUntil(
            [&] {
                main = mappedWindowTitled(d, "Lyrandel");
                panel = mappedWindowTitled(d, "Title 1, Chapter 1");
                video = windowlessConnectionsOf(d, program.pid);
                return (main && panel && video.size() == 1) || program.waitExit(0);
            },
            kWait))
            << "connections without a window: " << video.size();
        ASSERT_FALSE(program.exited) << "the program ended by itself";
        const Place mainPlace = placeOf(d, main);
        const Place panelPlace = placeOf(d, panel);

        switch (c.loss) {
        case Loss::ServerEnds:
            XCloseDisplay(d);
            d = nullptr;
            server.TearDown();
            break;
        case Loss::WindowConnection:
            XKillClient(d, main);
            XSync(d, False);
            break;
        case Loss::VideoConnection:
            XKillClient(d, video.front());
            XSync(d, False);
            break;
        }
        ASSERT_TRUE(program.waitExit(60000)) << "the program does not end";
        if (d)
            XCloseDisplay(d);
        ASSERT_TRUE(WIFEXITED(program.status)) << "ended by signal " << WTERMSIG(program.status);
        EXPECT_EQ(WEXITSTATUS(program.status), 1);
        EXPECT_EQ(preferencesSaves.count(), 1) << "saves of the preferences";

        // What Ctrl+Q would have written, and nothing beside it.
        EXPECT_EQ(folderEntries(DataFolder()),
                  (std::set<std::string>{"Bookmarks", "Loops", "Preferences.xml"}));
        const std::set<std::string> discFiles = folderEntries(BookmarksFilePath(""));
        ASSERT_EQ(discFiles.size(), 1u);
        EXPECT_EQ(folderEntries(LoopsFilePath("")), discFiles);
        const std::string marks = readWholeFile(BookmarksFilePath(*discFiles.begin()));
        EXPECT_NE(marks.find("<Data Name=\"LL\""), std::string::npos) << marks;
        const std::string loops = readWholeFile(LoopsFilePath(*discFiles.begin()));
        EXPECT_NE(loops.find("<Loops"), std::string::npos) << loops;
        TiXmlDocument preferences;
        ASSERT_TRUE(preferences.LoadFile(PreferencesFilePath())) << preferences.ErrorDesc();
        const TiXmlElement *root = preferences.RootElement();
        const TiXmlElement *medium = root ? root->FirstChildElement("LastMediaString") : nullptr;
        ASSERT_NE(medium, nullptr);
        const std::string *mediumString = medium->Attribute(std::string("string"));
        ASSERT_NE(mediumString, nullptr);
        EXPECT_NE(mediumString->find(LYR_CHAPTER_DISC), std::string::npos) << *mediumString;
        EXPECT_EQ(text(keptPlace(root, "MainWindowPos")), text(mainPlace));
        EXPECT_EQ(text(keptPlace(root, "ControlWindowPos")), text(panelPlace));
        // Nothing failed, and the sanitizers, which end a process with 1 too,
        // found nothing.
        const std::string told = readWholeFile(errors);
        EXPECT_EQ(told.find("could not write"), std::string::npos) << told;
        EXPECT_EQ(told.find("Sanitizer"), std::string::npos) << told;
        EXPECT_EQ(told.find("runtime error"), std::string::npos) << told;
    }
}

} // namespace
