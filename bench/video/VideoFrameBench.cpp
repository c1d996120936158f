// lyr_bench_video: the display driver's cost per frame against a bare sws_scale.
//
// For each window size, a 720x576 YV12 test picture (4:3) is shown through the driver on
// the X11 surface layer into a mapped window, and the same frame is converted by a bare
// bicubic sws_scale straight to the size the driver converts to. The two
// alternate frame by frame, so both see the same load on a shared machine. Per frame it
// takes the calling thread's CPU time (the X server's work is not in it) and the wall time
// (which is: each blit waits for the server). Prints a markdown table: medians over the
// frames and their ratio, ours / bare. Needs DISPLAY; the surfaces use MIT-SHM when the
// server offers it, which the table says.
//
//   lyr_bench_video [--frames N] [--size exact|player|smaller|odd]
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
#include <libswscale/swscale.h>
}

#include "FrameLayout.h"
#include "ScaleviewDriver.h"
#include "ScreenFormat.h"
#include "SurfaceDevice.h"

namespace {

const int kSourceWidth = 720;
const int kSourceHeight = 576;
const int kPictures = 8; // distinct frames, shown in turn

struct WindowSize {
    const char *name;
    int width;
    int height;
};

// The picture filling the window exactly, the player's default window on a 1920x1080
// screen, a window smaller than the source, and a picture of odd width.
const WindowSize kSizes[] = {
    {"exact", 768, 576},
    {"player", 1008, 756},
    {"smaller", 640, 480},
    {"odd", 1001, 751}, // a picture of odd width, wider than the source
};

double seconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0.0 : (n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

// A moving pattern, so no frame is a copy of the last.
struct Picture {
    uint8_t *planes[3] = {};
    int pitches[3] = {};

    explicit Picture(int phase)
    {
        makeFramePlanes(framePlaneLayout(kFourccYv12, kSourceWidth, kSourceHeight), planes,
                        pitches);
        for (int y = 0; y < kSourceHeight; ++y)
            for (int x = 0; x < kSourceWidth; ++x)
                planes[0][y * pitches[0] + x] =
                    static_cast<uint8_t>(16 + (x + y + phase * 9) % 220);
        for (int y = 0; y < kSourceHeight / 2; ++y)
            for (int x = 0; x < kSourceWidth / 2; ++x) {
                planes[1][y * pitches[1] + x] = static_cast<uint8_t>(16 + (x * 2 + phase) % 224);
                planes[2][y * pitches[2] + x] = static_cast<uint8_t>(16 + (y * 3 + phase) % 224);
            }
    }
    ~Picture()
    {
        releaseFramePlanes(planes);
    }
};

struct Row {
    WindowSize size;
    int pictureWidth, pictureHeight;
    int width, height; // converted to
    double oursCpu, bareCpu, oursWall, bareWall;
    int shown;
};

bool runSize(Display *display, const WindowSize &size, int frames,
             const std::vector<std::unique_ptr<Picture>> &pictures, Row *row)
{
    const Window window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0,
                                              static_cast<unsigned>(size.width),
                                              static_cast<unsigned>(size.height), 0, 0, 0);
    XMapWindow(display, window);
    XSync(display, False);

    unsigned long recordWindow = window;
    int32_t fullScreen = 0;
    int32_t picture[4] = {};
    uint32_t sequence = 0;
    SurfaceResult opened = SurfaceResult::Ok;
    std::unique_ptr<ScaleviewDriver> driver =
        ScaleviewDriver::create(SurfaceDevice::open(&opened), opened,
                                WindowRecordAccess{&recordWindow, &fullScreen, picture, &sequence});
    if (!driver) {
        XDestroyWindow(display, window);
        return false;
    }

    DisplayFrameData frame{kFourccYv12, kSourceWidth, kSourceHeight, 4.0 / 3.0, {}, {}};
    auto setPicture = [&](int i) {
        const Picture &p = *pictures[static_cast<size_t>(i) % pictures.size()];
        for (int k = 0; k < 3; ++k) {
            frame.planes[k] = p.planes[k];
            frame.pitches[k] = p.pitches[k];
        }
    };
    // The first frame fits the picture and makes the surface.
    setPicture(0);
    driver->displayFrame(frame);
    row->size = size;
    row->pictureWidth = picture[2] - picture[0];
    row->pictureHeight = picture[3] - picture[1];
    // What the driver converts to (an odd picture width loses a column).
    row->width = driver->contentWidth();
    row->height = driver->contentHeight();

    SwsContext *bare = sws_getContext(kSourceWidth, kSourceHeight, AV_PIX_FMT_YUV420P, row->width,
                                      row->height, rgbSurfaceFormat(driver->screenMode()),
                                      SWS_BICUBIC, nullptr, nullptr, nullptr);
    uint8_t *out[4] = {};
    int outPitches[4] = {};
    av_image_alloc(out, outPitches, row->width, row->height, rgbSurfaceFormat(driver->screenMode()),
                   32);

    std::vector<double> oursCpu, bareCpu, oursWall, bareWall;
    int shown = 0;
    const int warmUp = 20;
    for (int i = 0; i < warmUp + frames; ++i) {
        setPicture(i);
        double c0 = seconds(CLOCK_THREAD_CPUTIME_ID), w0 = seconds(CLOCK_MONOTONIC);
        sws_scale(bare, frame.planes, frame.pitches, 0, kSourceHeight, out, outPitches);
        double c1 = seconds(CLOCK_THREAD_CPUTIME_ID), w1 = seconds(CLOCK_MONOTONIC);
        const bool ok = driver->displayFrame(frame);
        double c2 = seconds(CLOCK_THREAD_CPUTIME_ID), w2 = seconds(CLOCK_MONOTONIC);
        if (i < warmUp)
            continue;
        shown += ok;
        bareCpu.push_back(c1 - c0);
        bareWall.push_back(w1 - w0);
        oursCpu.push_back(c2 - c1);
        oursWall.push_back(w2 - w1);
    }
    av_freep(&out[0]);
    sws_freeContext(bare);
    driver.reset();
    XDestroyWindow(display, window);
    XSync(display, False);

    row->oursCpu = median(oursCpu);
    row->bareCpu = median(bareCpu);
    row->oursWall = median(oursWall);
    row->bareWall = median(bareWall);
    row->shown = shown;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    int frames = 600;
    const char *only = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--size") && i + 1 < argc) {
            only = argv[++i];
        } else {
            std::fprintf(stderr, "usage: lyr_bench_video [--frames N] [--size NAME]\n");
            return 2;
        }
    }
    if (!XInitThreads())
        return 1;
    Display *display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "lyr_bench_video: no X display (set DISPLAY)\n");
        return 1;
    }
    const bool shm = XShmQueryExtension(display);

    std::vector<std::unique_ptr<Picture>> pictures;
    for (int i = 0; i < kPictures; ++i)
        pictures.push_back(std::make_unique<Picture>(i));

    std::printf("## Video path per frame\n\n");
    std::printf("720x576 YV12 (4:3) shown in a window of each size; bare: one bicubic sws_scale "
                "to the size the driver converts to, in the screen's format. Medians of %d frames; "
                "CPU of the "
                "calling thread (X server apart), wall with the wait for the server. MIT-SHM: "
                "%s.\n\n",
                frames, shm ? "yes" : "no");
    std::printf("| window | picture | converted | ours CPU ms | bare CPU ms | ratio CPU | ours "
                "wall ms | bare "
                "wall ms | ratio wall |\n");
    std::printf("|---|---|---|---:|---:|---:|---:|---:|---:|\n");
    int failures = 0;
    for (const WindowSize &size : kSizes) {
        if (only && std::strcmp(only, size.name))
            continue;
        Row row{};
        if (!runSize(display, size, frames, pictures, &row) || row.shown != frames) {
            std::fprintf(stderr, "lyr_bench_video: the driver did not show every frame (%s)\n",
                         size.name);
            ++failures;
            continue;
        }
        std::printf("| %s %dx%d | %dx%d | %dx%d | %.3f | %.3f | %.2f | %.3f | %.3f | %.2f |\n",
                    size.name, size.width, size.height, row.pictureWidth, row.pictureHeight,
                    row.width, row.height, row.oursCpu * 1e3, row.bareCpu * 1e3,
                    row.oursCpu / row.bareCpu, row.oursWall * 1e3, row.bareWall * 1e3,
                    row.oursWall / row.bareWall);
        std::fflush(stdout);
    }
    XCloseDisplay(display);
    return failures ? 1 : 0;
}
