// A disc whose menu holds its picture for good until its one button is
// pressed; the button plays a title whose first chapter holds its last picture
// for 2 s. The menu's endless still must not carry over into the title's
// timed one: that still ends by itself and the title plays on to its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "../support/HeadlessEngine.h"
#include "EngineEvents.h"

using namespace std::chrono_literals;

namespace {

const std::string kMrl = std::string("dvd:/") + LYR_MENU_STILL_DISC;

bool reported(EngineEvents &events, const std::string &title)
{
    return std::find(events.titles.begin(), events.titles.end(), title) != events.titles.end();
}

TEST(DvdMenuStill, TimedStillAfterTheMenuEndsByItself)
{
    HeadlessEngine e;
    ASSERT_TRUE(e.instance);
    EngineEvents events(e.instance);
    ASSERT_NE(TarvexOpenInstance(e.instance, kMrl.c_str()), 0);
    ASSERT_NE(TarvexStartPlayback(e.instance, 0, 0), 0);
    ASSERT_TRUE(events.waitFor([&] { return reported(events, "DVD Menu"); }, 10s));

    // The press needs the menu's button record, which reaches the subpicture
    // decoder some time after the reader has gone on into the menu's still;
    // a press that comes before it is dropped, so press until the title starts.
    TarvexEvent press{};
    press.stream = e.instance;
    press.type = 114; // activate the highlighted button
    bool started = false;
    for (int tries = 0; tries < 20 && !started; ++tries) {
        TarvexPostEvent(e.instance, &press);
        started = events.waitFor([&] { return reported(events, "Title 1, Chapter 1"); }, 1s);
    }
    ASSERT_TRUE(started) << "the menu's button never played the title";

    // Chapter 2 follows the held picture, and the disc ends after it.
    ASSERT_TRUE(events.waitFor([&] { return reported(events, "Title 1, Chapter 2"); }, 30s))
        << "the title's 2 s still never ended";
    EXPECT_TRUE(events.waitFinished(30s)) << "the disc did not play to its end";
}

} // namespace
