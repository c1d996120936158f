// The plug-in's frame slots driven the way the engine's video output thread drives
// them, over a fake surface device: frames come from a pool of the size the driver
// asks for and go back to it when released, each frame's overlays are blended just
// before it is shown, and every presented picture is read off the fake surface.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "../support/HeadlessEngine.h"
#include "FakeSurfaceDevice.h"
#include "TestFrames.h"
#include "engine/TarvexPlugin.h"

extern "C" const TarvexComponentRow TarvexComponentInterface[];

namespace {

FakeScreen g_screen;
FakeSurfaceDevice *g_device = nullptr;
// The engine's free frames, taken from the front, given back at the end.
std::deque<TarvexOutputFrame *> g_freeFrames;

void giveBack(TarvexOutputFrame *frame)
{
    g_freeFrames.push_back(frame);
}

struct Rgb {
    int r, g, b;
};

bool isWhite(Rgb c)
{
    return c.r > 220 && c.g > 220 && c.b > 220;
}

bool isRed(Rgb c)
{
    return c.r > 150 && c.g < 60 && c.b < 60;
}

bool isBlue(Rgb c)
{
    return c.b > 150 && c.r < 60 && c.g < 60;
}

std::string text(Rgb c)
{
    return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b);
}

// A subtitle: one opaque white box, run-length coded as the engine hands it over.
class BoxOverlay {
public:
    BoxOverlay(int x, int y, int width, int height) : m_runs(height, rle_elem_t{})
    {
        for (rle_elem_t &run : m_runs) {
            run.len = static_cast<uint16_t>(width);
            run.color = 1;
        }
        overlay.rle = m_runs.data();
        overlay.data_size = static_cast<int>(m_runs.size() * sizeof(rle_elem_t));
        overlay.num_rle = height;
        overlay.x = x;
        overlay.y = y;
        overlay.width = width;
        overlay.height = height;
        // Palette entries are packed as the engine's: Cb, Cr, Y from the low byte up.
        overlay.color[1] = overlay.hili_color[1] = (235u << 16) | (128u << 8) | 128u;
        overlay.trans[1] = overlay.hili_trans[1] = 15;
        overlay.hili_top = overlay.hili_bottom = overlay.hili_left = overlay.hili_right = -1;
    }
    vo_overlay_t overlay{};

private:
    std::vector<rle_elem_t> m_runs;
};

class ScaleviewOverlay : public ::testing::TestWithParam<uint32_t> {
protected:
    void SetUp() override
    {
        ASSERT_NE(engine.engine, nullptr);
        g_screen.client = SurfaceRect{0, 0, 640, 480};
        g_freeFrames.clear();
        window.window = 1;
        cls = static_cast<TarvexDisplayClass *>(TarvexComponentInterface[0].init(
            engine.engine, TarvexComponentInterface[0].special_info));
        ASSERT_NE(cls, nullptr);
        driver = cls->open_plugin(cls, &window);
        ASSERT_NE(driver, nullptr);
        const int frames = driver->get_property(driver, VO_PROP_MAX_NUM_FRAMES);
        ASSERT_GT(frames, 2);
        for (int i = 0; i < frames; ++i) {
            TarvexOutputFrame *frame = driver->alloc_frame(driver);
            ASSERT_NE(frame, nullptr);
            frame->free = giveBack;
            all.push_back(frame);
            g_freeFrames.push_back(frame);
        }
    }

    void TearDown() override
    {
        if (driver) {
            driver->set_property(driver, VO_PROP_DISCARD_FRAMES, -1);
            for (TarvexOutputFrame *frame : all)
                frame->dispose(frame);
            driver->dispose(driver);
        }
        if (cls)
            cls->dispose(cls);
    }

    // Shows the next free frame, one flat colour, with the overlay (or none) blended
    // in; answers whether it was presented.
    bool present(YuvColour colour, const vo_overlay_t *overlay)
    {
        EXPECT_FALSE(g_freeFrames.empty()) << "the driver holds on to frames";
        if (g_freeFrames.empty())
            return false;
        TarvexOutputFrame *frame = g_freeFrames.front();
        g_freeFrames.pop_front();
        const uint32_t format = GetParam();
        driver->update_frame_format(driver, frame, kWidth, kHeight, 4.0 / 3.0,
                                    static_cast<int>(format), 0);
        const TestFrame picture(format, kWidth, kHeight, 4.0 / 3.0, colour.y, colour.u, colour.v);
        for (int plane = 0; plane < 3 && !picture.planes[plane].empty(); ++plane) {
            const int pitch = picture.data.pitches[plane];
            const size_t rows = picture.planes[plane].size() / static_cast<size_t>(pitch);
            for (size_t row = 0; row < rows; ++row)
                std::memcpy(frame->base[plane] + row * frame->pitches[plane],
                            picture.data.planes[plane] + row * pitch, static_cast<size_t>(pitch));
        }
        if (overlay)
            driver->overlay_blend(driver, frame, const_cast<vo_overlay_t *>(overlay));
        const size_t blits = g_screen.blits.size();
        driver->display_frame(driver, frame);
        return g_screen.blits.size() == blits + 1 && g_device && g_device->lastSurface;
    }

    // The presented picture's colour at a point of the frame.
    Rgb shownAt(int x, int y) const
    {
        // The picture is converted into the surface's top left at the blit's size.
        const SurfaceRect &shown = g_screen.blits.back().source;
        const int px = x * shown.width() / kWidth, py = y * shown.height() / kHeight;
        const FakeSurface &surface = *g_device->lastSurface;
        const uint8_t *p = surface.pixels().data() + py * surface.pitch() + px * 4;
        return Rgb{p[2], p[1], p[0]};
    }

    static constexpr int kWidth = 64, kHeight = 48;
    HeadlessEngine engine{""}; // the blending reads its settings from an engine
    TarvexVideoWindowInfo window{};
    TarvexDisplayClass *cls = nullptr;
    TarvexDisplayDriver *driver = nullptr;
    std::vector<TarvexOutputFrame *> all;
};

// A subtitle on for a stretch of frames, then off for several rounds of the frame
// pool: while on it is in the picture, and once off no presented picture carries
// it, nor an older picture than the frame just shown.
TEST_P(ScaleviewOverlay, AnEndedSubtitleNeverComesBack)
{
    const BoxOverlay subtitle(16, 12, 32, 24);
    const int frames = static_cast<int>(all.size());
    const int subtitled = frames + 3, total = subtitled + 3 * frames;
    for (int n = 0; n < total; ++n) {
        const bool on = n < subtitled;
        const YuvColour colour = n % 2 ? kBlue : kRed;
        const auto ofFrame = n % 2 ? isBlue : isRed;
        ASSERT_TRUE(present(colour, on ? &subtitle.overlay : nullptr)) << "frame " << n;
        const Rgb inside = shownAt(32, 24), outside = shownAt(6, 42);
        if (on)
            ASSERT_TRUE(isWhite(inside)) << "frame " << n << ": " << text(inside);
        else
            ASSERT_TRUE(ofFrame(inside)) << "frame " << n << ", " << n - subtitled + 1
                                         << " after the subtitle ended: " << text(inside);
        ASSERT_TRUE(ofFrame(outside)) << "frame " << n << " beside the subtitle: " << text(outside);
    }
}

// The engine's two frame formats, blended each its own way.
INSTANTIATE_TEST_SUITE_P(Formats, ScaleviewOverlay, ::testing::Values(kFourccYv12, kFourccYuy2),
                         [](const ::testing::TestParamInfo<uint32_t> &info) {
                             return info.param == kFourccYv12 ? "Yv12" : "Yuy2";
                         });

} // namespace

// The plug-in's surface layer, replaced by the fake for this program.
std::unique_ptr<SurfaceDevice> SurfaceDevice::open(SurfaceResult *result)
{
    *result = SurfaceResult::Ok;
    auto device = std::make_unique<FakeSurfaceDevice>(g_screen);
    g_device = device.get();
    return device;
}
