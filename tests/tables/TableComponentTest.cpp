// Bandshape's component driven through its class record and its instance's slots: what
// each call answers and prints, and what it does to the ring.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "TableComponent.h"

namespace {

class TableInstance : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The class is made with no engine. Creating an instance must print nothing.
        m_class = TableComponentMakeClass(nullptr);
        ASSERT_NE(m_class, nullptr);
        ::testing::internal::CaptureStdout();
        m_driver = m_class->slots.open_plugin(&m_class->slots, nullptr);
        const std::string printed = ::testing::internal::GetCapturedStdout();
        ASSERT_NE(m_driver, nullptr);
        EXPECT_EQ(printed, "");
        // The instance is reached by casting the driver pointer, so the driver must sit at the
        // instance's address.
        m_instance = reinterpret_cast<TableComponentInstance *>(m_driver);
    }
    void TearDown() override
    {
        if (m_driver) {
            ::testing::internal::CaptureStdout();
            m_driver->exit(m_driver);
            // exit must print exactly this text, with no trailing newline.
            EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Freeing internal buffer");
        }
        if (m_class)
            m_class->slots.dispose(&m_class->slots);
    }

    // Runs a call with standard output captured into `printed`.
    int call(const std::function<int(TarvexAudioDriver *)> &f, std::string *printed)
    {
        ::testing::internal::CaptureStdout();
        const int answer = f(m_driver);
        *printed = ::testing::internal::GetCapturedStdout();
        return answer;
    }

    TableComponentClass *m_class = nullptr;
    TarvexAudioDriver *m_driver = nullptr;
    TableComponentInstance *m_instance = nullptr;
};

TEST_F(TableInstance, ClassRecordAndCreation)
{
    EXPECT_STREQ(m_class->slots.identifier, "Bandshape");
    EXPECT_STREQ(m_class->slots.description, "Bandshape component");
    EXPECT_EQ(m_instance->engine, nullptr);
    EXPECT_EQ(m_instance->iirFlag, 0);
    EXPECT_EQ(m_instance->settingValue, 100);
    EXPECT_EQ(m_instance->initialised, 0);
    EXPECT_EQ(m_instance->channels, 0);
    EXPECT_EQ(m_instance->bytesPerFrame, 0);
    ASSERT_NE(m_instance->ring, nullptr);
    EXPECT_EQ(m_instance->ring->Capacity(), 96000);

    // The class hands its engine and the engine's settings registry on.
    TarvexSettings settings{};
    TarvexEngine engine{};
    engine.config = &settings;
    TableComponentClass *cls = TableComponentMakeClass(&engine);
    ASSERT_NE(cls, nullptr);
    EXPECT_EQ(cls->engine, &engine);
    EXPECT_EQ(cls->settings, &settings);
    TarvexAudioDriver *driver = cls->slots.open_plugin(&cls->slots, nullptr);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(reinterpret_cast<TableComponentInstance *>(driver)->engine, &engine);
    ::testing::internal::CaptureStdout();
    driver->exit(driver);
    ::testing::internal::GetCapturedStdout();
    cls->slots.dispose(&cls->slots);
}

struct OpenCase {
    std::vector<int> modes; // Open with 16 bits at 48 kHz for each; the last one is checked
    int answer;
    std::string printed;
    int channels;
    int bytesPerFrame;
    uint32_t rate; // remembered rate
};

// Each parameter runs on a fresh instance from TableInstance::SetUp.
class TableOpen : public TableInstance, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(TableOpen, AnswersPrintsAndSetsTheLayout)
{
    const OpenCase &c = GetParam();
    std::string printed;
    int answer = 0;
    for (size_t i = 0; i < c.modes.size(); ++i) {
        // An earlier Open at another rate shows what the last one keeps.
        const uint32_t rate = i + 1 == c.modes.size() ? 48000 : 44100;
        answer =
            call([&](TarvexAudioDriver *d) { return d->open(d, 16, rate, c.modes[i]); }, &printed);
    }
    EXPECT_EQ(answer, c.answer);
    EXPECT_EQ(printed, c.printed);
    EXPECT_EQ(m_driver->num_channels(m_driver), c.channels);
    EXPECT_EQ(m_driver->bytes_per_frame(m_driver), c.bytesPerFrame);
    EXPECT_EQ(m_instance->rate, c.rate);
}

// Each channel count holds with 2 bytes per sample at 16 bits: mode 4 gives 1 channel and 2 bytes,
// 8 gives 2 and 4, 16 gives 4 and 8, 64 gives 5 and 10, and 128 gives 6 and 12. Modes 1 and 2
// answer 0 and keep no rate. Mode 32 answers and keeps the rate but sets no channels. After
// stereo, 32 keeps the stereo layout. Mode 1 answers 0 and keeps both the earlier layout and the
// earlier 44100.
const OpenCase kOpenCases[] = {
    {{1}, 0, "Level (16, 48000, 1)\n", 0, 0, 0},
    {{2}, 0, "Level (16, 48000, 2)\n", 0, 0, 0},
    {{4}, 48000, "Level (16, 48000, 4)\nEQ opened in mono mode\n", 1, 2, 48000},
    {{8}, 48000, "Level (16, 48000, 8)\nEQ opened in stereo mode\n", 2, 4, 48000},
    {{16}, 48000, "Level (16, 48000, 16)\nEQ opened in four channel mode\n", 4, 8, 48000},
    {{32}, 48000, "Level (16, 48000, 32)\n", 0, 0, 48000},
    {{64}, 48000, "Level (16, 48000, 64)\nEQ opened in five channel mode\n", 5, 10, 48000},
    {{128}, 48000, "Level (16, 48000, 128)\nEQ opened in six channel mode\n", 6, 12, 48000},
    {{8, 32}, 48000, "Level (16, 48000, 32)\n", 2, 4, 48000},
    {{8, 1}, 0, "Level (16, 48000, 1)\n", 2, 4, 44100},
};

INSTANTIATE_TEST_SUITE_P(Modes, TableOpen, ::testing::ValuesIn(kOpenCases));

TEST_F(TableInstance, DelayIsZeroWithoutALayout)
{
    // Before any Open, and after Opens that set no channels.
    EXPECT_EQ(m_driver->delay(m_driver), 0);
    std::string printed;
    for (int mode : {1, 2, 32}) {
        call([&](TarvexAudioDriver *d) { return d->open(d, 16, 48000, mode); }, &printed);
        EXPECT_EQ(m_driver->delay(m_driver), 0) << "mode " << mode;
    }
}

// One instance through a sequence of calls; each step's answer, output and fill.
using Call = std::function<int(TarvexAudioDriver *)>;
struct Step {
    const char *what;
    Call run;
    int answer;
    std::string printed;
    int32_t fill;
};

TEST_F(TableInstance, SequenceOfCalls)
{
    // 16-bit stereo: 4 bytes per frame. No two samples alike.
    std::vector<int16_t> samples(48000);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>(i);
    int16_t *data = samples.data();
    const std::string initialising = "Initializing EQ\neq plugin setting value\n";

    auto write = [data](uint32_t frames) -> Call {
        return [=](TarvexAudioDriver *d) { return d->write(d, data, frames); };
    };
    auto control = [](int command) -> Call {
        return [=](TarvexAudioDriver *d) { return d->control(d, command); };
    };
    auto setProperty = [](int property, int value) -> Call {
        return [=](TarvexAudioDriver *d) { return d->set_property(d, property, value); };
    };
    const Call open = [](TarvexAudioDriver *d) { return d->open(d, 16, 48000, 8); };
    const Call capabilities = [](TarvexAudioDriver *d) {
        return static_cast<int>(d->get_capabilities(d));
    };
    const Call gapTolerance = [](TarvexAudioDriver *d) { return d->get_gap_tolerance(d); };
    const Call getProperty = [](TarvexAudioDriver *d) { return d->get_property(d, 0); };
    const Call writeNoData = [](TarvexAudioDriver *d) { return d->write(d, nullptr, 1); };
    const Call close = [](TarvexAudioDriver *d) { return d->close(d), 0; };
    // x = 48000 * 4 = 192000; trunc(x * 0.085) = 16320, trunc(x * 0.456) = 87552.
    const Call delay = [](TarvexAudioDriver *d) { return d->delay(d); };

    // The steps share one instance, in order. The two delay rows work out to -71232/4 = -17808
    // when empty and 768/4 = 192 at 72000. Reaching 72000 of the 96000 bytes prints the
    // initialising lines, with "IIR table" unless property 2 is set. A write to a full ring
    // answers 1 and stores nothing. Controls 0 and 2 empty the ring, but control 0 leaves a fill
    // of 4000 in place. 0x40000001 frames times 4 bytes overflows 32 bits, and such a write stores
    // nothing.
    const Step steps[] = {
        {"open stereo", open, 48000, "Level (16, 48000, 8)\nEQ opened in stereo mode\n", 0},
        {"capabilities", capabilities, 0x1708, "", 0},
        {"gap tolerance", gapTolerance, 100054, "", 0},
        {"delay, empty", delay, (16320 - 87552) / 4, "", 0},
        {"write below three quarters", write(17999), 1, "", 71996},
        {"write to three quarters", write(1), 1, initialising + "IIR table", 72000},
        {"delay at three quarters", delay, (16320 - 87552 + 72000) / 4, "", 72000},
        {"write the rest", write(6000), 1, "", 96000},
        {"write to a full ring", write(1), 1, "", 96000},
        {"control 1 does nothing", control(1), 0, "", 96000},
        {"control 0 empties", control(0), 0, "", 0},
        {"write to three quarters again", write(18000), 1, initialising + "IIR table", 72000},
        {"control 2 empties", control(2), 0, "", 0},
        {"write after emptying", write(1000), 1, "", 4000},
        {"control 0 before three quarters", control(0), 0, "", 4000},
        {"IIR flag set", setProperty(2, 1), 1, "", 4000},
        {"write with the IIR flag set", write(17000), 1, initialising, 72000},
        {"IIR flag cleared", setProperty(2, 0), 0, "IIR table", 72000},
        {"setting value by 0", setProperty(0, 42), 42, "eq plugin setting value\n", 72000},
        {"setting value by 1", setProperty(1, 7), 7, "eq plugin setting value\n", 72000},
        {"other property", setProperty(3, 5), -6, "FIR value = 654\n", 72000},
        {"get property", getProperty, 0, "", 72000},
        // Counts that no byte count fits, and no data, store nothing.
        {"negative frames", write(static_cast<uint32_t>(-1)), 1, "", 72000},
        {"frames overflowing 32 bits", write(0x40000001u), 1, "", 72000},
        {"no data", writeNoData, 1, "", 72000},
        {"close", close, 0, "", 72000},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.what);
        std::string printed;
        const int answer = call(s.run, &printed);
        EXPECT_EQ(answer, s.answer);
        EXPECT_EQ(printed, s.printed);
        EXPECT_EQ(m_instance->ring->Fill(), s.fill);
        EXPECT_EQ(m_instance->ring->ReadPosition(), 0);
    }
    // The last setting value given was 7, and property 2 was cleared.
    EXPECT_EQ(m_instance->settingValue, 7);
    EXPECT_EQ(m_instance->iirFlag, 0);
    // The last two writes' bytes, one after the other, as given.
    const auto *given = reinterpret_cast<const uint8_t *>(samples.data());
    // The ring holds write(1000)'s 4000 bytes, then write(17000)'s 68000 bytes. Both were taken
    // from the start of `samples`.
    EXPECT_EQ(std::memcmp(m_instance->ring->Bytes(), given, 4000), 0);
    EXPECT_EQ(std::memcmp(m_instance->ring->Bytes() + 4000, given, 68000), 0);
}

} // namespace
