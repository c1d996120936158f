// The video output's logic without a display: the fit's surface sizes, screen formats, frame
// layouts and references, and the driver on a fake surface device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <thread>

#include "FakeSurfaceDevice.h"
#include "FrameCopy.h"
#include "FrameLayout.h"
#include "FrameScaler.h"
#include "ScaleviewDriver.h"
#include "ScreenFormat.h"
#include "ShownFrame.h"
#include "TestFrames.h"

namespace {

// The screen rectangle every fitPicture call below passes. SurfaceRect values read as left, top,
// right, bottom, so this is 1920 by 1080 at the origin. Each client area in the table lies inside
// it.
const SurfaceRect kScreen{0, 0, 1920, 1080};

// ---- aspect fit --------------------------------------------------------------------

struct FitCase {
    // One table row. The client area's size and the frame's display ratio go in. Out come the
    // expected picture rectangle, in client coordinates, and the surface size surfaceSizeFor
    // should pick for a 720 by 576 source.
    const char *name;
    int clientWidth, clientHeight;
    double ratio;
    SurfaceRect picture;
    int surfaceWidth, surfaceHeight;
};

class AspectFitTable : public ::testing::TestWithParam<FitCase> {};

TEST_P(AspectFitTable, FitsThePictureAndSizesTheSurface)
{
    const FitCase &c = GetParam();
    PictureFit fit{};
    // A surface size of 0 by 0 goes in first, so only the picture rectangle is checked from this
    // call. The surface is then sized from that picture.
    ASSERT_TRUE(
        fitPicture(SurfaceRect{0, 0, c.clientWidth, c.clientHeight}, c.ratio, kScreen, 0, 0, &fit));
    EXPECT_EQ(fit.picture, c.picture);
    int w = 0, h = 0;
    // Each dimension takes the larger of picture and source, and an odd width is made even.
    // Tall16to9's 800 by 450 picture gives max(800, 720) by max(450, 576) = 800 by 576, and
    // OddWidth's 1001 becomes 1000.
    surfaceSizeFor(fit.pictureWidth, fit.pictureHeight, 720, 576, &w, &h);
    EXPECT_EQ(w, c.surfaceWidth);
    EXPECT_EQ(h, c.surfaceHeight);
    // On screen nothing is cut: the whole surface fills the picture.
    ASSERT_TRUE(
        fitPicture(SurfaceRect{0, 0, c.clientWidth, c.clientHeight}, c.ratio, kScreen, w, h, &fit));
    EXPECT_TRUE(fit.valid);
    EXPECT_EQ(fit.destination, c.picture);
    EXPECT_EQ(fit.source, (SurfaceRect{0, 0, w, h}));
}

// Each picture is the largest rectangle of the ratio that fits, centred. Wide4to3 keeps 720 rows
// and is 960 wide, starting (1280 - 960) / 2 = 160 in. OddWidth is 1001 wide and 1001 * 9 / 16 =
// 563 high, starting (600 - 563) / 2 = 18 down, so 18 to 581. The lambda names each instance after
// its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, AspectFitTable,
    ::testing::Values(FitCase{"Wide4to3", 1280, 720, 4.0 / 3.0, {160, 0, 1120, 720}, 960, 720},
                      FitCase{"Tall16to9", 800, 600, 16.0 / 9.0, {0, 75, 800, 525}, 800, 576},
                      FitCase{"OddWidth", 1001, 600, 16.0 / 9.0, {0, 18, 1001, 581}, 1000, 576},
                      FitCase{"SmallerThanSource", 640, 480, 4.0 / 3.0, {0, 0, 640, 480}, 720, 576},
                      FitCase{"ExactFit", 768, 576, 4.0 / 3.0, {0, 0, 768, 576}, 768, 576}),
    [](const ::testing::TestParamInfo<FitCase> &info) { return info.param.name; });

// With no picture and no source size, the surface still gets 16 by 16, the smallest size
// surfaceSizeFor hands out.
TEST(AspectFit, EmptyPictureGetsTheSmallestSurface)
{
    int w = 0, h = 0;
    surfaceSizeFor(0, 0, 0, 0, &w, &h);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
}

// ---- screen formats ----------------------------------------------------------------

struct ModeCase {
    int bits;
    uint32_t redMask;
    ScreenMode mode;
    AVPixelFormat format;
};

TEST(ScreenFormat, ModeAndSurfaceFormatByBitsAndRedMask)
{
    // Only 24- and 32-bit screens get an RGB surface format. Red in the high byte selects the BGR
    // one and red in the low byte the RGB one. 15-, 16- and 8-bit screens get AV_PIX_FMT_NONE.
    const ModeCase cases[] = {
        {15, 0x7C00, ScreenMode15Rgb, AV_PIX_FMT_NONE},
        {15, 0x001F, ScreenMode15Other, AV_PIX_FMT_NONE},
        {16, 0xF800, ScreenMode16Rgb, AV_PIX_FMT_NONE},
        {16, 0x001F, ScreenMode16Other, AV_PIX_FMT_NONE},
        {24, 0xFF0000, ScreenMode24Rgb, AV_PIX_FMT_BGR24},
        {24, 0x0000FF, ScreenMode24Other, AV_PIX_FMT_RGB24},
        {32, 0xFF0000, ScreenMode32Rgb, AV_PIX_FMT_BGR0},
        {32, 0x0000FF, ScreenMode32Other, AV_PIX_FMT_RGB0},
        {8, 0xE0, ScreenModeOther, AV_PIX_FMT_NONE},
    };
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, red mask " << std::hex << c.redMask);
        EXPECT_EQ(screenModeFor(c.bits, c.redMask), c.mode);
        EXPECT_EQ(rgbSurfaceFormat(c.mode), c.format);
    }
}

// A red frame converted for each RGB screen lands with red where the mask puts it.
TEST(ScreenFormat, RedStaysRedInMemory)
{
    struct Case {
        int bits;
        uint32_t redMask;
        int redByte, blueByte;
    };
    // Red's byte follows the mask. A mask of 0xFF0000 puts red third in each pixel and blue first,
    // and 0x0000FF the other way round. Green is the middle byte in every case.
    const Case cases[] = {
        {24, 0xFF0000, 2, 0}, {24, 0x0000FF, 0, 2}, {32, 0xFF0000, 2, 0}, {32, 0x0000FF, 0, 2}};
    // A 16 by 16 YV12 frame of one colour, converted at the same size, so every pixel of the
    // result should be red.
    const TestFrame red(kFourccYv12, 16, 16, 1.0, kRed.y, kRed.u, kRed.v);
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.bits << " bits, red mask " << std::hex << c.redMask);
        FrameScaler scaler;
        ASSERT_TRUE(scaler.configure(16, 16, AV_PIX_FMT_YUV420P, 16, 16,
                                     rgbSurfaceFormat(screenModeFor(c.bits, c.redMask))));
        // A 64-byte row holds 16 pixels of 4 bytes, or 16 of 3 with room to spare. The scaler
        // writes only the one packed plane.
        std::vector<uint8_t> image(64 * 16);
        uint8_t *const target[3] = {image.data(), nullptr, nullptr};
        const int pitches[3] = {64, 0, 0};
        scaler.scale(red.data.planes, red.data.pitches, target, pitches);
        // Pixel (8, 8): row 8 starts at 64 * 8 = 512, then come 8 pixels of bits / 8 bytes each,
        // so 24 bytes at 24 bits and 32 at 32.
        const uint8_t *pixel = image.data() + 64 * 8 + (c.bits / 8) * 8;
        // The bounds 220 and 35 leave room for the conversion's rounding instead of asking for
        // exactly 255 and 0.
        EXPECT_GT(pixel[c.redByte], 220);
        EXPECT_LT(pixel[c.blueByte], 35);
        EXPECT_LT(pixel[1], 35);
    }
}

// ---- frames ------------------------------------------------------------------------

TEST(FrameLayout, PitchesAndPlanes)
{
    struct Case {
        uint32_t fourcc;
        int width, height;
        int pitches[3];
        size_t bytes[3];
    };
    // Pitches are rounded up to a multiple of 8. YV12 at 17 by 9 has a luma pitch of 24, and
    // chroma of (17 + 1) / 2 = 9 columns, padded to 16, by (9 + 1) / 2 = 5 rows. YUY2 takes 2
    // bytes a pixel, 34 padded to 40, and its one plane is given twice its height in bytes.
    const Case cases[] = {
        {kFourccYv12, 720, 576, {720, 360, 360}, {720 * 576, 360 * 288, 360 * 288}},
        {kFourccYv12, 17, 9, {24, 16, 16}, {24 * 9, 16 * 5, 16 * 5}},
        {kFourccYuy2, 720, 576, {1440, 0, 0}, {1440 * 576 * 2, 0, 0}},
        {kFourccYuy2, 17, 9, {40, 0, 0}, {40 * 9 * 2, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.fourcc << std::dec << " " << c.width << "x" << c.height);
        const FramePlaneLayout l = framePlaneLayout(c.fourcc, c.width, c.height);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(l.pitches[i], c.pitches[i]);
            EXPECT_EQ(l.planeBytes[i], c.bytes[i]);
        }
        // Here frameBytes is twice the first plane's pitch times the height: 720 * 576 * 2 for
        // YV12 at full size, more than its three planes need.
        EXPECT_EQ(l.frameBytes, static_cast<size_t>(c.height) * c.pitches[0] * 2);
    }
}

TEST(FrameLayout, AnUnknownFormatGetsPlanesThatHoldEitherLayout)
{
    const uint32_t nv12 = 0x3231564E;
    EXPECT_FALSE(isDisplayableFormat(nv12));
    // A format outside the displayable ones is still laid out. Its first plane gets at least 2
    // bytes a pixel, as YUY2 needs, and its chroma planes match YV12's, so a frame written in
    // either layout fits.
    const FramePlaneLayout l = framePlaneLayout(nv12, 721, 577);
    const FramePlaneLayout yv12 = framePlaneLayout(kFourccYv12, 721, 577);
    EXPECT_GE(l.pitches[0], 721 * 2);
    EXPECT_GE(l.planeBytes[0], static_cast<size_t>(721 * 2 * 577));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(l.pitches[i], yv12.pitches[i]);
        EXPECT_EQ(l.planeBytes[i], yv12.planeBytes[i]);
    }
}

// Plane memory that runs out at its n-th block (from 1; 0: never) and counts what is live.
int g_failAtBlock = 0;
// Counts every call, the refused one included, so failAt names a call by its place in the whole
// sequence.
int g_blocksAsked = 0;
// Blocks handed out and not yet released. Back at 0 after releaseFramePlanes means nothing leaked.
int g_blocksLive = 0;

void *countedAllocate(size_t bytes)
{
    // The counter goes up before the compare, so the first call compares 1 and a g_failAtBlock of
    // 0 is never met.
    if (++g_blocksAsked == g_failAtBlock)
        return nullptr;
    ++g_blocksLive;
    return std::malloc(bytes);
}

void countedRelease(void *block)
{
    // Decremented for any pointer it gets, so the expected 0 after a failed fit also requires that
    // no null plane is passed here.
    --g_blocksLive;
    std::free(block);
}

// Given to fitFramePlanes and releaseFramePlanes so the tests can refuse a chosen block and count
// the live ones.
const PlaneMemory kCountedMemory{countedAllocate, countedRelease};

// A row: which allocation call fails, whether fitFramePlanes should report the planes made, how
// many blocks are then live, and the frame size recorded on success.
struct PlanesCase {
    uint32_t fourcc;
    int failAt;
    bool made;
    int planes;  // live afterwards
    size_t size; // recorded when made
};

TEST(FramePlanes, AllOrNothingWhenMemoryRunsOut)
{
    // Both sizes are twice the first plane: 576 rows of a 720-byte pitch and of a 1440-byte pitch.
    const size_t yv12Size = 576 * 720 * 2, yuy2Size = 576 * 1440 * 2;
    // YV12 needs three blocks, so failing the first, second or third must each leave none live.
    // YUY2 needs one.
    const PlanesCase cases[] = {
        {kFourccYv12, 0, true, 3, yv12Size}, {kFourccYv12, 1, false, 0, 0},
        {kFourccYv12, 2, false, 0, 0},       {kFourccYv12, 3, false, 0, 0},
        {kFourccYuy2, 0, true, 1, yuy2Size}, {kFourccYuy2, 1, false, 0, 0},
    };
    for (const PlanesCase &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.fourcc << std::dec << ", block " << c.failAt << " fails");
        g_failAtBlock = c.failAt;
        g_blocksAsked = g_blocksLive = 0;
        // Format -1 matches no real format, so the first call never finds the frame already
        // fitting. A failed call must leave the frame just like this.
        FramePlanesFormat frame{-1, 0, 0, 0};
        uint8_t *planes[3] = {};
        int pitches[3] = {};
        EXPECT_EQ(fitFramePlanes(&frame, static_cast<int>(c.fourcc), 720, 576, planes, pitches,
                                 kCountedMemory),
                  c.made);
        EXPECT_EQ(g_blocksLive, c.planes);
        if (c.made) {
            EXPECT_NE(planes[0], nullptr);
            EXPECT_EQ(frame.format, static_cast<int>(c.fourcc));
            EXPECT_EQ(frame.size, c.size);
        } else {
            // Nothing for a decoder to write through.
            EXPECT_EQ(planes[0], nullptr);
            EXPECT_EQ(planes[1], nullptr);
            EXPECT_EQ(planes[2], nullptr);
            EXPECT_EQ(pitches[0], 0);
            EXPECT_EQ(frame.format, -1);
            EXPECT_EQ(frame.width, 0);
        }
        // Called in failed cases too, where all three planes are null.
        releaseFramePlanes(planes, kCountedMemory);
        EXPECT_EQ(g_blocksLive, 0);
    }
}

TEST(FramePlanes, AFailedUpdateIsTriedAgainAndAFittingOneKept)
{
    // Reset because the globals carry over from the earlier test in this program.
    g_blocksAsked = g_blocksLive = 0;
    // The second block fails, so the first call must give the first block back and leave frame and
    // planes untouched.
    g_failAtBlock = 2;
    FramePlanesFormat frame{-1, 0, 0, 0};
    uint8_t *planes[3] = {};
    int pitches[3] = {};
    const int yv12 = static_cast<int>(kFourccYv12);
    // The frame's format stays -1, so the next identical call is not taken as fitting and asks
    // again. By then the ask count is past 2, so nothing more fails.
    EXPECT_FALSE(fitFramePlanes(&frame, yv12, 720, 576, planes, pitches, kCountedMemory));
    // The same format and size again, with memory back: the planes are made this time.
    EXPECT_TRUE(fitFramePlanes(&frame, yv12, 720, 576, planes, pitches, kCountedMemory));
    EXPECT_NE(planes[1], nullptr);
    EXPECT_EQ(pitches[0], 720);
    // Already fitting: nothing is asked for.
    const int asked = g_blocksAsked;
    // Kept to show the planes are the very same memory, not just the same size.
    uint8_t *const luma = planes[0];
    EXPECT_TRUE(fitFramePlanes(&frame, yv12, 720, 576, planes, pitches, kCountedMemory));
    EXPECT_EQ(g_blocksAsked, asked);
    EXPECT_EQ(planes[0], luma);
    // Another size is made anew; the old planes go.
    EXPECT_TRUE(fitFramePlanes(&frame, yv12, 352, 288, planes, pitches, kCountedMemory));
    // Three live: the new planes only. The old three were released, so after a size change the
    // call never leaves both sets held.
    EXPECT_EQ(g_blocksLive, 3);
    EXPECT_EQ(pitches[0], 352);
    releaseFramePlanes(planes, kCountedMemory);
    EXPECT_EQ(g_blocksLive, 0);
}

// A frame that only counts references. Each release takes one off, so the test sees what
// ShownFrame holds or has given back.
struct CountedFrame {
    int references = 1;
};

void releaseCounted(CountedFrame *frame)
{
    --frame->references;
}

TEST(ShownFrame, KeepsOneReferenceToTheFrameOnScreen)
{
    CountedFrame a, b;
    // ShownFrame calls releaseCounted whenever it lets go of a frame.
    ShownFrame<CountedFrame> shown(releaseCounted);
    shown.show(&a);
    // Showing passes the caller's reference to ShownFrame without taking another, so the count
    // stays 1.
    EXPECT_EQ(a.references, 1);
    // Shown again, it came with a second reference: one is given back.
    ++a.references;
    shown.show(&a);
    EXPECT_EQ(a.references, 1);
    // Showing another frame releases the one held before.
    shown.show(&b);
    EXPECT_EQ(a.references, 0);
    EXPECT_EQ(b.references, 1);
    EXPECT_EQ(shown.current(), &b);
    // The engine asks for it back before the port closes.
    EXPECT_EQ(shown.giveBack(), 1);
    EXPECT_EQ(b.references, 0);
    EXPECT_EQ(shown.current(), nullptr);
    // Nothing is held any more, so a second giveBack releases nothing and reports 0.
    EXPECT_EQ(shown.giveBack(), 0);
}

TEST(FrameCopy, CopiesThePictureAndRefusesOtherFormats)
{
    // 33 by 17 is odd both ways. The chroma planes are (33 + 1) / 2 = 17 by (17 + 1) / 2 = 9, and
    // the checks read each plane's last sample: luma (32, 16), chroma (16, 8).
    const TestFrame frame(kFourccYv12, 33, 17, 1.0, 50, 60, 70);
    FrameCopy copy;
    ASSERT_TRUE(copy.copyFrom(kFourccYv12, 33, 17, frame.data.planes, frame.data.pitches));
    EXPECT_EQ(copy.planes()[0][copy.pitches()[0] * 16 + 32], 50);
    EXPECT_EQ(copy.planes()[1][copy.pitches()[1] * 8 + 16], 60);
    EXPECT_EQ(copy.planes()[2][copy.pitches()[2] * 8 + 16], 70);
    // Writing into the copy leaves the source at 50, so the copy holds its own planes.
    copy.planes()[0][0] = 255;
    EXPECT_EQ(frame.planes[0][0], 50);
    EXPECT_FALSE(copy.copyFrom(0x3231564E, 33, 17, frame.data.planes, frame.data.pitches));
}

// ---- the driver on a fake device ---------------------------------------------------

class DriverTest : public ::testing::Test {
protected:
    // Keeps a raw pointer to the fake before the driver takes ownership, so tests can read the
    // last surface. The pointer is good only while that driver lives. The record access points at
    // this fixture's fields, so whatever the driver writes there is read straight back.
    std::unique_ptr<ScaleviewDriver> create()
    {
        auto d = std::make_unique<FakeSurfaceDevice>(screen);
        device = d.get();
        return ScaleviewDriver::create(
            std::move(d), SurfaceResult::Ok,
            WindowRecordAccess{&window, &fullScreen, picture, &pictureSequence});
    }
    // The driver writes the picture as four integers, left, top, right, bottom, in client
    // coordinates.
    SurfaceRect pictureRect() const
    {
        return SurfaceRect{picture[0], picture[1], picture[2], picture[3]};
    }

    // What the fake device reports and records: the screen's format, client rectangle and
    // monitors, and every surface made, fill and blit.
    FakeScreen screen;
    FakeSurfaceDevice *device = nullptr;
    // The fake screen accepts 1. Below, 99 and 77 make cooperation fail and 2 succeeds.
    unsigned long window = 1;
    int32_t fullScreen = 0;
    int32_t picture[4] = {};
    // The tests read an even, nonzero count as a picture rectangle the driver finished writing.
    uint32_t pictureSequence = 0;
};

TEST_F(DriverTest, MakesRgbSurfacesWithoutOverlays)
{
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    // The fake screen's default format is 32-bit with red in the high byte, and there are no
    // overlays. So the surface is RGB, sized to the 720 by 576 source before any frame.
    EXPECT_EQ(driver->screenMode(), ScreenMode32Rgb);
    EXPECT_EQ(driver->surfaceFormat(), ScaleviewDriver::kRgbSurface);
    EXPECT_EQ(driver->surfaceWidth(), 720);
    EXPECT_EQ(driver->surfaceHeight(), 576);
    // One probe surface per frame format, each in the first RGB kind offered.
    EXPECT_EQ(screen.surfacesMade,
              (std::vector<SurfaceKind>{SurfaceKind::RgbVideoMemory, SurfaceKind::RgbVideoMemory}));
}

TEST_F(DriverTest, SixteenBitScreenWithoutOverlayMakesNoSurface)
{
    // 16 bits with red at 0xF800 maps to a mode with no RGB surface format. Without an overlay,
    // the scaler has nothing to convert into.
    screen.format = PixelFormat{16, 0xF800, 0x07E0, 0x001F, false};
    testing::internal::CaptureStdout();
    auto driver = create();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(driver, nullptr);
    EXPECT_TRUE(screen.surfacesMade.empty());
    // This failure is reported on standard output, while the refusals below go to standard error.
    EXPECT_NE(out.find("Could not initialize conversion context!"), std::string::npos);
}

TEST_F(DriverTest, SixteenBitScreenWithOverlayUsesIt)
{
    screen.format = PixelFormat{16, 0xF800, 0x07E0, 0x001F, false};
    screen.overlays = true;
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    // With an overlay, a 16-bit screen takes YUY2 frames instead of RGB.
    EXPECT_EQ(driver->surfaceFormat(), kFourccYuy2);
}

TEST_F(DriverTest, RefusesPaletteScreensAndMissingDevices)
{
    screen.format.palette = true;
    testing::internal::CaptureStderr();
    EXPECT_EQ(create(), nullptr);
    EXPECT_NE(
        testing::internal::GetCapturedStderr().find("This screen pixel format is unsupported"),
        std::string::npos);

    testing::internal::CaptureStderr();
    // No device: the driver reports the failed creation together with the result it was given, and
    // returns nothing.
    EXPECT_EQ(ScaleviewDriver::create(
                  nullptr, SurfaceResult::NoDisplay,
                  WindowRecordAccess{&window, &fullScreen, picture, &pictureSequence}),
              nullptr);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("DirectDrawCreate failed\nSURFACE_NO_DISPLAY\n"), std::string::npos);

    // A window the fake screen will not cooperate with.
    window = 99;
    testing::internal::CaptureStderr();
    EXPECT_EQ(create(), nullptr);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("SetCooperativeLevel failed"),
              std::string::npos);
}

TEST_F(DriverTest, DisplaysTheFittedPictureAndWritesItsRectangle)
{
    // A 1280 by 720 client area placed at (100, 50) on screen.
    screen.client = SurfaceRect{100, 50, 1380, 770};
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    const TestFrame frame(kFourccYv12, 720, 576, 4.0 / 3.0, kRed.y, kRed.u, kRed.v);
    ASSERT_TRUE(driver->displayFrame(frame.data));
    // In client coordinates this is Wide4to3's picture: 960 by 720, starting 160 in.
    EXPECT_EQ(pictureRect(), (SurfaceRect{160, 0, 1120, 720}));
    EXPECT_EQ(pictureSequence % 2, 0u) << "published whole";
    EXPECT_GT(pictureSequence, 0u);
    EXPECT_EQ(driver->surfaceWidth(), 960);
    EXPECT_EQ(driver->surfaceHeight(), 720);
    ASSERT_EQ(screen.blits.size(), 1u);
    EXPECT_EQ(screen.blits[0].source, (SurfaceRect{0, 0, 960, 720}));
    // On screen the destination is the picture moved by the client's corner: 160 + 100 = 260, 0 +
    // 50 = 50, 1120 + 100 = 1220, 720 + 50 = 770.
    EXPECT_EQ(screen.blits[0].destination, (SurfaceRect{260, 50, 1220, 770}));
    // The surface holds the scaled red picture, blue first in memory.
    const FakeSurface *s = device->lastSurface;
    // The centre of the 960 by 720 surface: row 360, column 480, 4 bytes a pixel.
    const uint8_t *pixel = s->pixels().data() + s->pitch() * 360 + 4 * 480;
    EXPECT_GT(pixel[2], 220);
    EXPECT_LT(pixel[0], 35);

    // Another frame of the same size reuses the surface.
    const size_t made = screen.surfacesMade.size();
    ASSERT_TRUE(driver->displayFrame(frame.data));
    EXPECT_EQ(screen.surfacesMade.size(), made);
}

TEST_F(DriverTest, RatioZeroBlitsNothingAndKeepsTheRectangle)
{
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    // Set beforehand so any write by the driver would show.
    picture[0] = 1, picture[1] = 2, picture[2] = 3, picture[3] = 4;
    // A display ratio of 0 leaves nothing to fit. The return value is not checked, only that
    // nothing is blitted or written.
    const TestFrame frame(kFourccYv12, 720, 576, 0.0, 16, 128, 128);
    driver->displayFrame(frame.data);
    EXPECT_TRUE(screen.blits.empty());
    EXPECT_EQ(pictureRect(), (SurfaceRect{1, 2, 3, 4}));
}

TEST_F(DriverTest, FrameOfAnotherFormatIsNotShown)
{
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    TestFrame frame(kFourccYv12, 720, 576, 4.0 / 3.0, 16, 128, 128);
    frame.data.format = 0x3231564E;
    EXPECT_FALSE(driver->displayFrame(frame.data));
    EXPECT_TRUE(screen.blits.empty());
    // The next good frame still shows.
    frame.data.format = kFourccYv12;
    // The refused frame left nothing behind that blocks the next one.
    EXPECT_TRUE(driver->displayFrame(frame.data));
    EXPECT_EQ(screen.blits.size(), 1u);
}

TEST_F(DriverTest, YuvOverlayGetsLumaThenVThenU)
{
    screen.overlays = true;
    // A client the size of the source, at the source's own ratio, so nothing is scaled and values
    // compare exactly.
    screen.client = SurfaceRect{0, 0, 720, 576};
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    const TestFrame frame(kFourccYv12, 720, 576, 720.0 / 576.0, 30, 100, 200);
    ASSERT_TRUE(driver->displayFrame(frame.data));
    EXPECT_EQ(driver->surfaceFormat(), kFourccYv12);
    const FakeSurface *s = device->lastSurface;
    const uint8_t *p = s->pixels().data();
    const int pitch = s->pitch();
    // The last luma sample, (719, 575), still carries the frame's 30.
    EXPECT_EQ(p[pitch * 575 + 719], 30);
    // After luma comes V, at half the pitch for 288 rows, then U. The frame's V of 200 must land
    // first.
    const uint8_t *v = p + pitch * 576;
    const uint8_t *u = v + (pitch / 2) * 288;
    EXPECT_EQ(v[0], 200);
    EXPECT_EQ(v[(pitch / 2) * 287 + 359], 200);
    EXPECT_EQ(u[0], 100);
    EXPECT_EQ(u[(pitch / 2) * 287 + 359], 100);
}

TEST_F(DriverTest, LostSurfacesAreRestoredOnce)
{
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    const TestFrame frame(kFourccYuy2, 720, 576, 4.0 / 3.0, 16, 128, 128);
    // The fake loses the next surface lock and the next blit once each.
    screen.loseSurfaceLocks = 1;
    screen.loseBlits = 1;
    ASSERT_TRUE(driver->displayFrame(frame.data));
    EXPECT_EQ(screen.surfaceRestores, 2); // once for the lock, once for the blit
    EXPECT_EQ(screen.primaryRestores, 1);
    EXPECT_EQ(screen.blits.size(), 1u);

    // Lost again after the restore: the frame is not drawn.
    screen.loseSurfaceLocks = 2;
    EXPECT_FALSE(driver->displayFrame(frame.data));
    EXPECT_EQ(screen.blits.size(), 1u);
}

TEST_F(DriverTest, WindowChangePaintsTheBordersOfTheNewPicture)
{
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    const TestFrame frame(kFourccYv12, 720, 576, 4.0 / 3.0, 16, 128, 128);
    ASSERT_TRUE(driver->displayFrame(frame.data));
    ASSERT_EQ(pictureRect(), (SurfaceRect{160, 0, 1120, 720}));

    // Narrower: the picture moves to 20..980, and its old place to the right turns black.
    screen.client = SurfaceRect{0, 0, 1000, 720};
    screen.blits.clear();
    // A move notification makes the driver read the window again, so the new rectangle is written
    // before it returns.
    EXPECT_EQ(driver->guiDataExchange(ScaleviewDriver::GuiWindowMoved, nullptr), 0);
    EXPECT_EQ(pictureRect(), (SurfaceRect{20, 0, 980, 720}));
    // Each strip reaches 2 pixels into the picture: the left to 20 + 2, the right from 980 - 2.
    // The top and bottom 2 rows run the full width.
    const std::vector<SurfaceRect> strips{
        {0, 0, 22, 720}, {978, 0, 1000, 720}, {0, 0, 1000, 2}, {0, 718, 1000, 720}};
    EXPECT_EQ(screen.fills, strips);
    // The last picture is drawn again at once, scaled by the blit until the next frame.
    ASSERT_EQ(screen.blits.size(), 1u);
    EXPECT_EQ(screen.blits[0].destination, (SurfaceRect{20, 0, 980, 720}));
    // The surface keeps its 960 by 720 size; only the destination moved.
    EXPECT_EQ(screen.blits[0].source, (SurfaceRect{0, 0, 960, 720}));

    screen.fills.clear();
    // GuiFillWindow fills just the picture rectangle.
    driver->guiDataExchange(ScaleviewDriver::GuiFillWindow, nullptr);
    EXPECT_EQ(screen.fills, (std::vector<SurfaceRect>{{20, 0, 980, 720}}));
}

// An expose (a menu or another window went away) draws the borders and the last
// picture again from the surface; before the first frame there is none to draw.
TEST_F(DriverTest, ExposeDrawsTheLastPictureAgain)
{
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    // Before any frame there is nothing to draw, and the exchange still returns 0.
    EXPECT_EQ(driver->guiDataExchange(ScaleviewDriver::GuiExpose, nullptr), 0);
    EXPECT_TRUE(screen.fills.empty());
    EXPECT_TRUE(screen.blits.empty());

    const TestFrame frame(kFourccYv12, 720, 576, 4.0 / 3.0, 16, 128, 128);
    ASSERT_TRUE(driver->displayFrame(frame.data));
    screen.blits.clear();
    EXPECT_EQ(driver->guiDataExchange(ScaleviewDriver::GuiExpose, nullptr), 0);
    // The same 2-pixel overlap as after a move. The 1280-wide client, with its picture at 160 to
    // 1120, gives borders to 162 and from 1118.
    const std::vector<SurfaceRect> strips{
        {0, 0, 162, 720}, {1118, 0, 1280, 720}, {0, 0, 1280, 2}, {0, 718, 1280, 720}};
    EXPECT_EQ(screen.fills, strips);
    ASSERT_EQ(screen.blits.size(), 1u);
    EXPECT_EQ(screen.blits[0].destination, (SurfaceRect{160, 0, 1120, 720}));
    EXPECT_EQ(screen.blits[0].source, (SurfaceRect{0, 0, 960, 720}));
}

TEST_F(DriverTest, DrawableChangeTakesOnlyAWindowThatExists)
{
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    testing::internal::CaptureStderr();
    // The pointer argument carries the window handle; 77 is a window the fake refuses.
    driver->guiDataExchange(ScaleviewDriver::GuiDrawableChanged, reinterpret_cast<void *>(77));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Direct X SetCooperativeLevel() failed"),
              std::string::npos);
    // The failed change keeps both the record's window and the device's target at the old 1.
    EXPECT_EQ(window, 1u);
    EXPECT_EQ(screen.target, 1u);
    driver->guiDataExchange(ScaleviewDriver::GuiDrawableChanged, reinterpret_cast<void *>(2));
    EXPECT_EQ(window, 2u);
    EXPECT_EQ(screen.target, 2u);
}

// Red in the left half, blue in the right, converted straight into the surface: an RGB
// surface gets the frame at the picture's size in its top left, and the blit copies it
// without scaling, also when the window is smaller than the source.
TEST_F(DriverTest, ConvertsAtThePicturesSizeAndBlitsWithoutScaling)
{
    struct Case {
        const char *name;
        int clientWidth, clientHeight;
        int surfaceWidth, surfaceHeight; // by the surface size rule
        int width, height;               // the picture, and what of it is drawn
        int drawnWidth;
    };
    // 641 by 481 at 4:3 gives 641 * 3 / 4 = 480 rows, so the picture is 641 by 480 on a 720 by 576
    // surface. 1001 by 751 gives 750 rows and a 1001-wide picture, but the surface is 1000 by 750,
    // so only 1000 columns are drawn.
    const Case cases[] = {
        {"exact, even", 768, 576, 768, 576, 768, 576, 768},
        {"smaller, even", 640, 480, 720, 576, 640, 480, 640},
        {"smaller, odd", 641, 481, 720, 576, 641, 480, 641},
        // The surface's width is made even: the last column is left to the border.
        {"wider, odd", 1001, 751, 1000, 750, 1001, 750, 1000},
    };
    // Red and blue halves, so a shifted or mirrored copy shows the wrong colour at a checked
    // point.
    TestFrame frame(kFourccYv12, 720, 576, 4.0 / 3.0, kRed.y, kRed.u, kRed.v);
    frame.paintRightHalf(kBlue.y, kBlue.u, kBlue.v);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screen.client = SurfaceRect{0, 0, c.clientWidth, c.clientHeight};
        screen.blits.clear();
        auto driver = create();
        ASSERT_NE(driver, nullptr);
        ASSERT_TRUE(driver->displayFrame(frame.data));
        EXPECT_EQ(pictureRect(), (SurfaceRect{0, 0, c.width, c.height}));
        EXPECT_EQ(driver->surfaceWidth(), c.surfaceWidth);
        EXPECT_EQ(driver->surfaceHeight(), c.surfaceHeight);
        ASSERT_EQ(screen.blits.size(), 1u);
        EXPECT_EQ(screen.blits[0].source, (SurfaceRect{0, 0, c.drawnWidth, c.height}));
        EXPECT_EQ(screen.blits[0].destination, (SurfaceRect{0, 0, c.drawnWidth, c.height}));

        const FakeSurface *s = device->lastSurface;
        auto pixel = [&](int x, int y) { return s->pixels().data() + s->pitch() * y + 4 * x; };
        auto isRed = [](const uint8_t *p) { return p[2] > 220 && p[1] < 35 && p[0] < 35; };
        auto isBlue = [](const uint8_t *p) { return p[0] > 220 && p[1] < 35 && p[2] < 35; };
        // Points 4 pixels either side of the middle keep off the seam, where scaling may mix the
        // colours.
        const int half = c.drawnWidth / 2, last = c.drawnWidth - 1;
        for (int y : {0, c.height / 2, c.height - 1}) {
            SCOPED_TRACE(testing::Message() << "line " << y);
            EXPECT_TRUE(isRed(pixel(0, y)));
            EXPECT_TRUE(isRed(pixel(half - 4, y)));
            EXPECT_TRUE(isBlue(pixel(half + 4, y)));
            EXPECT_TRUE(isBlue(pixel(last, y)));
            // Nothing beyond the picture is written.
            if (last + 1 < c.surfaceWidth) {
                EXPECT_EQ(pixel(last + 1, y)[0], 0);
            }
        }
        // Checked only where the surface is taller than the picture: the row just below it.
        if (c.height < c.surfaceHeight) {
            EXPECT_EQ(pixel(0, c.height)[2], 0);
        }
    }
}

// The window's place and size are read on the move and size notifications only; frames
// ask the display nothing and use what was read last.
TEST_F(DriverTest, WindowGeometryIsReadOnNotificationsNotPerFrame)
{
    struct Case {
        const char *name;
        SurfaceRect client;  // on screen, after the change
        SurfaceRect picture; // client coordinates
        SurfaceRect source, destination;
        int clientLeft; // where the blit lands in the window
    };
    // Moved: same size, so the picture stays 160 to 1120 and lands at 160 + 400 = 560. Resized:
    // 800 by 600 is exactly 4:3, so the picture fills the client and the surface is 800 by 600.
    // Off screen: the picture begins at -300 + 160 = -140.
    const Case cases[] = {
        {"moved",
         {400, 300, 1680, 1020},
         {160, 0, 1120, 720},
         {0, 0, 960, 720},
         {560, 300, 1520, 1020},
         160},
        {"resized",
         {400, 300, 1200, 900},
         {0, 0, 800, 600},
         {0, 0, 800, 600},
         {400, 300, 1200, 900},
         0},
        // The picture starts 140 pixels left of the screen: that much of it is cut.
        {"partly off the screen",
         {-300, 0, 980, 720},
         {160, 0, 1120, 720},
         {140, 0, 960, 720},
         {0, 0, 820, 720},
         300},
    };
    const TestFrame frame(kFourccYv12, 720, 576, 4.0 / 3.0, 16, 128, 128);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        screen.client = SurfaceRect{100, 50, 1380, 770};
        screen.blits.clear();
        auto driver = create();
        ASSERT_NE(driver, nullptr);
        ASSERT_TRUE(driver->displayFrame(frame.data));
        const SurfaceRect before = pictureRect();
        ASSERT_EQ(before, (SurfaceRect{160, 0, 1120, 720}));
        // Counted after the first frame, so only reads made by later calls are compared.
        const int reads = screen.geometryReads;

        screen.client = c.client;
        // The window has changed on screen, but a frame alone must not notice.
        ASSERT_TRUE(driver->displayFrame(frame.data));
        EXPECT_EQ(screen.geometryReads, reads);
        EXPECT_EQ(pictureRect(), before) << "no notification yet";

        driver->guiDataExchange(ScaleviewDriver::GuiWindowMoved, nullptr);
        EXPECT_GT(screen.geometryReads, reads);
        const int afterNotification = screen.geometryReads;
        screen.blits.clear();
        ASSERT_TRUE(driver->displayFrame(frame.data));
        // The second frame's blit is the one checked, so it comes from stored geometry with no
        // notification in between.
        ASSERT_TRUE(driver->displayFrame(frame.data));
        EXPECT_EQ(screen.geometryReads, afterNotification);
        EXPECT_EQ(pictureRect(), c.picture);
        ASSERT_EQ(screen.blits.size(), 2u);
        EXPECT_EQ(screen.blits[1].source, c.source);
        EXPECT_EQ(screen.blits[1].destination, c.destination);
        // clientLeft is the destination's left in window coordinates: 560 - 400 = 160, and 0 -
        // (-300) = 300.
        EXPECT_EQ(screen.blits[1].clientLeft, c.clientLeft);
    }
}

TEST_F(DriverTest, FullScreenUsesTheMonitorUnderTheWindowsCentre)
{
    // Full screen makes the driver's window rectangle a monitor's bounds instead of the client
    // area.
    fullScreen = 1;
    screen.client = SurfaceRect{2000, 100, 2800, 700};
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(driver->windowRect(), (SurfaceRect{0, 0, 1920, 1080})); // one monitor

    // Two monitors side by side. The client's centre, (2400, 400), falls on the second.
    screen.metrics = ScreenMetrics{1920, 1080, 0, 0, 3200, 1080, 2};
    screen.monitors = {{0, 0, 1920, 1080}, {1920, 0, 3200, 1024}};
    driver->guiDataExchange(ScaleviewDriver::GuiWindowMoved, nullptr);
    EXPECT_EQ(driver->windowRect(), (SurfaceRect{1920, 0, 3200, 1024}));

    // No monitor found: the client area stays.
    screen.monitors.clear();
    driver->guiDataExchange(ScaleviewDriver::GuiWindowMoved, nullptr);
    EXPECT_EQ(driver->windowRect(), (SurfaceRect{2000, 100, 2800, 700}));

    fullScreen = 0;
    driver->guiDataExchange(ScaleviewDriver::GuiWindowMoved, nullptr);
    EXPECT_EQ(driver->windowRect(), (SurfaceRect{2000, 100, 2800, 700}));
}

// Frames on one thread, window exchanges of every type on another: the surface
// device must never be entered twice at once.
TEST_F(DriverTest, WindowExchangesAndFramesNeverOverlap)
{
    // A small client and 64 by 48 frames keep each of the many calls cheap.
    screen.client = SurfaceRect{0, 0, 64, 48};
    auto driver = create();
    ASSERT_NE(driver, nullptr);
    // Set after create, so creation runs at normal speed. Slow calls widen each device call,
    // making two threads inside at once likelier to show in overlaps.
    screen.slowCalls = true;
    const TestFrame frame(kFourccYv12, 64, 48, 4.0 / 3.0, 16, 128, 128);
    std::thread video([&] {
        for (int i = 0; i < 400; ++i)
            driver->displayFrame(frame.data);
    });
    const int types[] = {ScaleviewDriver::GuiWindowMoved, ScaleviewDriver::GuiDrawableChanged,
                         ScaleviewDriver::GuiExpose, ScaleviewDriver::GuiFillWindow};
    // Cycles through all four types. The pointer 1 names the window already in use, so the
    // drawable changes succeed.
    for (int i = 0; i < 1200; ++i)
        driver->guiDataExchange(types[i % 4], reinterpret_cast<void *>(1));
    video.join();
    // overlaps counts the times the fake found a call already in progress. It is atomic because
    // both threads touch it.
    EXPECT_EQ(screen.overlaps.load(), 0);
}

} // namespace
