// A still picture in the main window on a real X display: when a window that
// covered part of it goes away, the picture is back at once, not at the next
// frame. Built twice: beside the full Components folder (Scaleview) and beside
// one without Scaleview, where the controller falls back to the regular output.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include <wx/event.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "../GuiTestSupport.h"
#include "../MainWindowFixture.h"
#include "media/MediaController.h"
#include "panel/ControlFrame.h"
#include "mainwindow/VideoCanvas.h"
#include "mainwindow/VideoFrame.h"

namespace {

const bool toolkitAdded = AddToolkitEnvironment("player_redraw_gui");

// The colour of the covering window: nothing in the test picture has it.
const unsigned long kCoverPixel = 0xFF00FF;
// How long the picture may take to come back once the cover is gone.
const int kRedrawLimitMs = 100;

struct Area {
    int x, y, width, height;
};

// The screen's pixels in an area, as 0xRRGGBB.
std::vector<uint32_t> grab(Display *display, const Area &a)
{
    std::vector<uint32_t> pixels;
    XImage *image =
        XGetImage(display, DefaultRootWindow(display), a.x, a.y, static_cast<unsigned>(a.width),
                  static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
    if (!image)
        return pixels;
    pixels.reserve(static_cast<size_t>(a.width) * a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x)
            pixels.push_back(static_cast<uint32_t>(XGetPixel(image, x, y) & 0xFFFFFF));
    XDestroyImage(image);
    return pixels;
}

// How many pixels differ.
size_t differing(const std::vector<uint32_t> &a, const std::vector<uint32_t> &b)
{
    if (a.size() != b.size())
        return a.size() + b.size();
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i)
        count += a[i] != b[i];
    return count;
}

bool isDark(uint32_t pixel)
{
    return ((pixel >> 16) & 0xFF) < 16 && ((pixel >> 8) & 0xFF) < 16 && (pixel & 0xFF) < 16;
}

size_t distinctColours(const std::vector<uint32_t> &pixels)
{
    std::vector<uint32_t> seen;
    for (uint32_t p : pixels) {
        bool known = false;
        for (uint32_t s : seen)
            known = known || s == p;
        if (!known)
            seen.push_back(p);
        if (seen.size() > 16)
            break;
    }
    return seen.size();
}

bool componentInFolder(const char *file)
{
    char exe[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    std::string path(exe, n > 0 ? static_cast<size_t>(n) : 0);
    path = path.substr(0, path.rfind('/')) + "/Components/" + file;
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

class RedrawWindow : public MainWindowFixture {
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override
    {
        if (display)
            XCloseDisplay(display);
        MainWindowFixture::TearDown();
    }

    // An override-redirect window of the cover colour, as a menu or a drag
    // icon would be.
    Window makeCover(const Area &a)
    {
        XSetWindowAttributes attributes{};
        attributes.override_redirect = True;
        attributes.background_pixel = kCoverPixel;
        const Window w = XCreateWindow(
            display, DefaultRootWindow(display), a.x, a.y, static_cast<unsigned>(a.width),
            static_cast<unsigned>(a.height), 0, CopyFromParent, InputOutput, CopyFromParent,
            CWOverrideRedirect | CWBackPixel, &attributes);
        return w;
    }

    // Plays the plain VOB in the main window and pauses it as the panel's
    // button does, once a picture is on the canvas.
    void playAndPause()
    {
        frame = new VideoFrame("Lyrandel");
        frame->Show();
        pumpFor(200);
        frame->OpenFromCommandLine(LYR_SAMPLE_VOB);
        MediaController *c = frame->m_pMediaController;
        ASSERT_TRUE(
            pumpUntil([c] { return c->isOpen && c->GetStatus() == TarvexStatusPlaying; }, 8000));
        const wxPoint origin = frame->Canvas()->GetScreenPosition();
        const wxSize size = frame->Canvas()->GetClientSize();
        canvas = Area{origin.x, origin.y, size.x, size.y};
        // From the left edge: a black border and part of the picture.
        covered = Area{canvas.x, canvas.y + canvas.height / 4, canvas.width / 2, canvas.height / 2};
        ASSERT_TRUE(pumpUntil([&] { return distinctColours(grab(display, covered)) > 8; }, 8000))
            << "no picture on the canvas";
        pumpFor(500);
        ASSERT_NE(frame->m_pControlFrame, nullptr);
        wxCommandEvent click(wxEVT_BUTTON, wxID_ANY);
        frame->m_pControlFrame->OnPlay(click);
        ASSERT_TRUE(pumpUntil([c] { return c->GetStatus() == TarvexStatusStopped; }, 3000));
        // The picture has settled when it stays the same for a while.
        std::vector<uint32_t> last = grab(display, covered);
        ASSERT_TRUE(pumpUntil(
            [&] {
                pumpFor(200);
                std::vector<uint32_t> now = grab(display, covered);
                const bool same = differing(now, last) == 0;
                last = std::move(now);
                return same;
            },
            5000));
        still = last;
        ASSERT_GT(distinctColours(still), 8u) << "the paused picture is not on the canvas";
        picture = frame->m_pMediaController->VideoWindowInfo().picture;
        ASSERT_GT(picture.left, 2) << "the cover must reach a border";
    }

    // Pixels of the covered area that are not as they should be: inside the
    // picture, those that differ from the paused picture; in the borders, those
    // that are not dark (black, or the colour key before the output painted
    // them). A two-pixel seam along the picture's edge may be either.
    size_t wrongPixels(const std::vector<uint32_t> &now) const
    {
        if (now.size() != still.size())
            return still.size();
        size_t count = 0;
        for (size_t i = 0; i < now.size(); ++i) {
            const int x = covered.x - canvas.x + static_cast<int>(i) % covered.width;
            const int y = covered.y - canvas.y + static_cast<int>(i) / covered.width;
            const bool inside = x >= picture.left + 2 && x < picture.right - 2 &&
                                y >= picture.top + 2 && y < picture.bottom - 2;
            const bool outside = x < picture.left - 2 || x >= picture.right + 2 ||
                                 y < picture.top - 2 || y >= picture.bottom + 2;
            if ((inside && now[i] != still[i]) || (outside && !isDark(now[i])))
                ++count;
        }
        return count;
    }

    Display *display = nullptr;
    Area canvas{};
    Area covered{};
    std::vector<uint32_t> still;
    TarvexRect picture{};
};

TEST_F(RedrawWindow, OutputIsTheOneTheComponentsFolderOffers)
{
#ifdef LYR_EXPECT_FALLBACK_OUTPUT
    EXPECT_FALSE(componentInFolder("Scaleview.so"));
#else
    EXPECT_TRUE(componentInFolder("Scaleview.so"));
#endif
    EXPECT_TRUE(componentInFolder("Tempovox.so"));
}

TEST_F(RedrawWindow, PausedPictureReturnsWhenACoveringWindowGoes)
{
    playAndPause();
    const Window cover = makeCover(covered);
    XMapRaised(display, cover);
    XSync(display, False);
    ASSERT_TRUE(pumpUntil(
        [&] {
            const std::vector<uint32_t> now = grab(display, covered);
            return !now.empty() && now.front() == kCoverPixel && now.back() == kCoverPixel;
        },
        3000))
        << "the cover never showed";
    pumpFor(100);

    XUnmapWindow(display, cover);
    XSync(display, False);
    const auto unmapped = std::chrono::steady_clock::now();
    std::vector<uint32_t> now;
    const bool back = pumpUntil(
        [&] {
            now = grab(display, covered);
            return wrongPixels(now) == 0;
        },
        kRedrawLimitMs);
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::steady_clock::now() - unmapped)
                            .count();
    EXPECT_TRUE(back) << wrongPixels(now) << " of " << still.size() << " pixels still differ after "
                      << waited << " ms";
    // Nor does the picture come back by playing on.
    EXPECT_EQ(frame->m_pMediaController->GetStatus(), TarvexStatusStopped);
    XDestroyWindow(display, cover);
}

} // namespace
