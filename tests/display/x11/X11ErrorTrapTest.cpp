// The X error trap between threads: errors of the trapped connection are counted for
// the trap, errors of any other connection, on any thread, reach the handler that was
// there before, and that handler is back when the trap ends.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <X11/Xlib.h>

#include "../OpenDisplay.h"
#include "x11/X11ErrorTrap.h"

namespace {

// Two threads use Xlib, each on a connection of its own, as in the player.
const Status kThreads = XInitThreads();

std::atomic<Display *> g_other{nullptr};
std::atomic<int> g_otherErrors{0};
std::atomic<int> g_strayErrors{0};

// Stands for the toolkit's handler.
int toolkitHandler(Display *display, XErrorEvent *)
{
    if (display == g_other.load())
        g_otherErrors.fetch_add(1);
    else
        g_strayErrors.fetch_add(1);
    return 0;
}

int otherLibraryHandler(Display *, XErrorEvent *)
{
    return 0;
}

// A request that fails: mapping a window that no longer exists.
void failOnce(Display *display, Window gone)
{
    XMapWindow(display, gone);
    XSync(display, False);
}

Window goneWindow(Display *display)
{
    const Window w = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 8, 8, 0, 0, 0);
    XDestroyWindow(display, w);
    XSync(display, False);
    return w;
}

class X11ErrorTrapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(kThreads, 0);
        trapped = openDisplay();
        other = openDisplay();
        ASSERT_NE(trapped, nullptr);
        ASSERT_NE(other, nullptr);
        g_other = other;
        g_otherErrors = 0;
        g_strayErrors = 0;
        before = XSetErrorHandler(toolkitHandler);
    }
    void TearDown() override
    {
        XSetErrorHandler(before);
        if (other)
            XCloseDisplay(other);
        if (trapped)
            XCloseDisplay(trapped);
    }

    Display *trapped = nullptr;
    Display *other = nullptr;
    XErrorHandler before = nullptr;
};

TEST_F(X11ErrorTrapTest, CountsItsOwnAndPassesTheOthersOnFromAnyThread)
{
    const Window goneHere = goneWindow(trapped);
    const Window goneThere = goneWindow(other);
    const int kOtherErrors = 300;
    std::thread toolkit([&] {
        for (int i = 0; i < kOtherErrors; ++i)
            failOnce(other, goneThere);
    });
    int reported = 0, clean = 0;
    for (int i = 0; i < 300; ++i) {
        X11ErrorTrap trap(trapped);
        if (i % 2) {
            failOnce(trapped, goneHere);
            reported += trap.failed();
        } else {
            XNoOp(trapped);
            clean += !trap.failed();
        }
    }
    toolkit.join();
    EXPECT_EQ(reported, 150);
    EXPECT_EQ(clean, 150);
    EXPECT_EQ(g_otherErrors.load(), kOtherErrors);
    EXPECT_EQ(g_strayErrors.load(), 0);
    EXPECT_EQ(XSetErrorHandler(toolkitHandler), toolkitHandler);
}

// A library that swaps handlers while a trap is set and restores its saved one after the
// trap has ended leaves the trap's own handler installed. The next trap must not take
// that for the handler before it: errors of other connections would go round in circles.
TEST_F(X11ErrorTrapTest, ItsOwnHandlerLeftBehindIsNotTakenForThePreviousOne)
{
    XErrorHandler saved = nullptr;
    {
        X11ErrorTrap trap(trapped);
        saved = XSetErrorHandler(otherLibraryHandler);
    }
    XSetErrorHandler(saved);
    {
        X11ErrorTrap trap(trapped);
        failOnce(other, goneWindow(other));
        EXPECT_FALSE(trap.failed());
    }
    EXPECT_EQ(g_otherErrors.load(), 1);
    EXPECT_EQ(XSetErrorHandler(toolkitHandler), toolkitHandler);
}

} // namespace
