// The picture fit both video outputs share: the aspect fit centred in the window and
// the cut at the screen bounds.
#include <gtest/gtest.h>

#include "engine/PictureFit.h"

namespace {

const PixelRect kScreen{0, 0, 1920, 1080};

struct FitCase {
    const char *name;
    PixelRect window;
    double ratio;
    PixelRect picture;
};

TEST(PictureFit, CentresThePictureAtItsAspectInTheWindow)
{
    const FitCase cases[] = {
        {"wide window, 4:3", {0, 0, 1280, 720}, 4.0 / 3.0, {160, 0, 1120, 720}},
        {"tall window, 16:9", {0, 0, 800, 600}, 16.0 / 9.0, {0, 75, 800, 525}},
        {"odd width", {0, 0, 1001, 600}, 16.0 / 9.0, {0, 18, 1001, 581}},
        {"window off the origin", {1280, 0, 2560, 800}, 4.0 / 3.0, {1387, 0, 2453, 800}},
        {"exact fit", {0, 0, 768, 576}, 4.0 / 3.0, {0, 0, 768, 576}},
    };
    for (const FitCase &c : cases) {
        SCOPED_TRACE(c.name);
        PictureFit fit{};
        ASSERT_TRUE(fitPicture(c.window, c.ratio, PixelRect{0, 0, 2560, 1080}, 720, 576, &fit));
        EXPECT_EQ(fit.picture, c.picture);
        EXPECT_EQ(fit.pictureWidth, c.picture.width());
        EXPECT_EQ(fit.pictureHeight, c.picture.height());
        EXPECT_TRUE(fit.valid);
        EXPECT_EQ(fit.destination, c.picture);
        EXPECT_EQ(fit.source, (PixelRect{0, 0, 720, 576}));
    }
}

TEST(PictureFit, RatioZeroLeavesTheFitAlone)
{
    PictureFit fit{};
    fit.picture = PixelRect{1, 2, 3, 4};
    EXPECT_FALSE(fitPicture(PixelRect{0, 0, 1280, 720}, 0.0, kScreen, 960, 720, &fit));
    EXPECT_EQ(fit.picture, (PixelRect{1, 2, 3, 4}));
}

struct CutCase {
    const char *edge;
    PixelRect window;
    int surfaceWidth, surfaceHeight;
    bool valid;
    PixelRect destination, source;
};

TEST(PictureFit, ScreenEdgesCutTheSourceByThePicturesFraction)
{
    // Every window holds an 800 x 600 picture (4:3); the surface sizes differ from the
    // picture's and from each other, so a cut by the wrong side shows.
    const CutCase cases[] = {
        // Half off the left edge: the picture spans -400..400.
        {"left", {-600, 0, 600, 600}, 800, 600, true, {0, 0, 400, 600}, {400, 0, 800, 600}},
        {"right", {1320, 0, 2520, 600}, 800, 600, true, {1520, 0, 1920, 600}, {0, 0, 400, 600}},
        // A quarter above the top, surface twice the picture's height.
        {"top", {0, -150, 800, 450}, 800, 1200, true, {0, 0, 800, 450}, {0, 300, 800, 1200}},
        // 250 of 600 lines above the bottom: 500 of the surface's 1200.
        {"bottom", {0, 830, 1000, 1430}, 800, 1200, true, {100, 830, 900, 1080}, {0, 0, 800, 500}},
        {"wholly off", {-2000, 0, -1200, 600}, 800, 600, false, {}, {}},
    };
    for (const CutCase &c : cases) {
        SCOPED_TRACE(c.edge);
        PictureFit fit{};
        ASSERT_TRUE(
            fitPicture(c.window, 4.0 / 3.0, kScreen, c.surfaceWidth, c.surfaceHeight, &fit));
        EXPECT_EQ(fit.pictureWidth, 800);
        EXPECT_EQ(fit.pictureHeight, 600);
        EXPECT_EQ(fit.valid, c.valid);
        if (!c.valid)
            continue;
        EXPECT_EQ(fit.destination, c.destination);
        EXPECT_EQ(fit.source, c.source);
    }
}

TEST(PictureFit, EmptyWindowIsNotValid)
{
    PictureFit fit{};
    ASSERT_TRUE(fitPicture(PixelRect{0, 0, 0, 0}, 4.0 / 3.0, kScreen, 720, 576, &fit));
    EXPECT_FALSE(fit.valid);
}

} // namespace
