/*
 * Provides the Bandshape audio-output slots over a TableComponentInstance. TableComponentMakeClass
 * builds the class record, and its create slot, TableComponentCreate, allocates an instance and
 * its ring and fills in the twelve slots. Open records the format, Write appends each packet's
 * bytes to the ring, and Control empties the ring on pause or flush. Exit frees the ring and the
 * instance. Every slot reaches the instance by casting the driver pointer it is given.
 */
#include "TableComponent.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// What GetCapabilities answers: stereo with mixer, PCM and mute volume and 16-bit samples.
constexpr uint32_t kCapabilities = AO_CAP_MODE_STEREO | AO_CAP_MIXER_VOL | AO_CAP_PCM_VOL |
                                   AO_CAP_MUTE_VOL | AO_CAP_16BITS; // 0x1708
constexpr int kGapTolerance = 100054;
constexpr int kFirValue = 654;

TableComponentInstance *self(TarvexAudioDriver *driver)
{
    // The cast holds because slots is the first member of the instance and TableComponentCreate
    // hands out &t->slots.
    return reinterpret_cast<TableComponentInstance *>(driver);
}

uint32_t GetCapabilities(TarvexAudioDriver *)
{
    return kCapabilities;
}

int Open(TarvexAudioDriver *driver, uint32_t bits, uint32_t rate, int mode)
{
    TableComponentInstance *t = self(driver);
    std::printf("Level (%d, %d, %d)\n", static_cast<int>(bits), static_cast<int>(rate), mode);
    switch (mode) {
    // The two compressed modes return 0 before bits, rate and frame size are touched, so the
    // earlier layout stays.
    case AO_CAP_MODE_A52:
    case AO_CAP_MODE_AC5:
        return 0;
    case AO_CAP_MODE_MONO:
        t->channels = 1;
        std::printf("EQ opened in mono mode\n");
        break;
    case AO_CAP_MODE_STEREO:
        t->channels = 2;
        std::printf("EQ opened in stereo mode\n");
        break;
    case AO_CAP_MODE_4CHANNEL:
        t->channels = 4;
        std::printf("EQ opened in four channel mode\n");
        break;
    case AO_CAP_MODE_5CHANNEL:
        t->channels = 5;
        std::printf("EQ opened in five channel mode\n");
        break;
    case AO_CAP_MODE_5_1CHANNEL:
        t->channels = 6;
        std::printf("EQ opened in six channel mode\n");
        break;
    default:
        break; // other layouts keep the channels of the previous Open
    }
    t->bits = bits;
    t->rate = rate;
    // With 16 bits in stereo this gives 2 x 2 = 4. An unlisted mode on a fresh instance keeps
    // calloc's 0 channels, and so a frame size of 0.
    t->bytesPerFrame = static_cast<int32_t>(bits / 8 * static_cast<uint32_t>(t->channels));
    return static_cast<int>(rate);
}

int NumChannels(TarvexAudioDriver *driver)
{
    return self(driver)->channels;
}

int BytesPerFrame(TarvexAudioDriver *driver)
{
    return self(driver)->bytesPerFrame;
}

int Delay(TarvexAudioDriver *driver)
{
    const TableComponentInstance *t = self(driver);
    // No layout known yet (no Open, or only one with mode 1, 2 or 32): nothing to divide by.
    if (t->bytesPerFrame == 0)
        return 0;
    // At 48000 Hz and 4-byte frames, x is 192000, ahead 16320 and behind 87552. The result is then
    // (fill - 71232) / 4, which is -17808 for an empty ring.
    const float x = static_cast<float>(static_cast<int64_t>(t->rate) * t->bytesPerFrame);
    const auto ahead = static_cast<int64_t>(std::trunc(x * 0.085f));
    const auto behind = static_cast<int64_t>(std::trunc(x * 0.456f));
    return static_cast<int>((ahead - behind + t->ring->Fill()) / t->bytesPerFrame);
}

int GetGapTolerance(TarvexAudioDriver *)
{
    return kGapTolerance;
}

void printIirTable(const TableComponentInstance *t)
{
    // Prints only while the flag is 0, with no newline.
    if (t->iirFlag == 0)
        std::printf("IIR table");
}

int Write(TarvexAudioDriver *driver, int16_t *data, uint32_t frames)
{
    TableComponentInstance *t = self(driver);
    // A size that is not a 32-bit byte count is refused like one that does not fit the
    // ring; so is a null pointer (by the ring).
    const int64_t bytes = static_cast<int64_t>(frames) * t->bytesPerFrame;
    // A zero frame size makes bytes 0, and the ring accepts that as an empty write. The result of
    // the ring's Write is not checked, and the slot answers 1 either way.
    if (bytes >= 0 && bytes <= INT32_MAX)
        t->ring->Write(data, static_cast<int32_t>(bytes));
    // With 4-byte frames, the messages print once the ring holds 72000 bytes (18000 frames). They
    // do not print again until Control clears initialised.
    if (!t->initialised && t->ring->Fill() >= kTableInitialisedFill) {
        std::printf("Initializing EQ\n");
        std::printf("eq plugin setting value\n");
        printIirTable(t);
        t->initialised = 1;
    }
    return 1;
}

void Close(TarvexAudioDriver *) {}

void Exit(TarvexAudioDriver *driver)
{
    TableComponentInstance *t = self(driver);
    delete t->ring;
    std::printf("Freeing internal buffer");
    // Uses free because TableComponentCreate allocated the instance with calloc.
    std::free(t);
}

int GetProperty(TarvexAudioDriver *, int)
{
    return 0;
}

int SetProperty(TarvexAudioDriver *driver, int property, int value)
{
    TableComponentInstance *t = self(driver);
    switch (property) {
    case 0:
    case 1:
        std::printf("eq plugin setting value\n");
        t->settingValue = value;
        return value;
    case 2:
        t->iirFlag = value;
        printIirTable(t);
        return value;
    default:
        std::printf("FIR value = %d\n", kFirValue);
        // Any other property answers the bitwise complement of the value: 5 gives -6.
        return ~value;
    }
}

int Control(TarvexAudioDriver *driver, int command, ...)
{
    TableComponentInstance *t = self(driver);
    // Both the flag and the ring are reset only after initialisation, so a pause before the
    // threshold keeps what was written. The variadic arguments are never read.
    if ((command == AO_CTRL_PLAY_PAUSE || command == AO_CTRL_FLUSH_BUFFERS) && t->initialised) {
        t->initialised = 0;
        t->ring->Empty();
    }
    return 0;
}

const char *const kIdentifier = "Bandshape";
const char *const kDescription = "Bandshape component";

void DisposeClass(TarvexAudioDriverClass *cls)
{
    std::free(cls);
}

} // namespace

TableComponentClass *TableComponentMakeClass(TarvexEngine *engine)
{
    auto *cls = static_cast<TableComponentClass *>(std::calloc(1, sizeof(TableComponentClass)));
    if (!cls)
        return nullptr;
    cls->slots.open_plugin = TableComponentCreate;
    cls->slots.identifier = kIdentifier;
    cls->slots.description = kDescription;
    cls->slots.dispose = DisposeClass;
    // A null engine leaves both the settings and the engine pointers null.
    cls->settings = engine ? engine->config : nullptr;
    cls->engine = engine;
    return cls;
}

TarvexAudioDriver *TableComponentCreate(TarvexAudioDriverClass *cls, const void *)
{
    auto *t = static_cast<TableComponentInstance *>(std::calloc(1, sizeof(TableComponentInstance)));
    if (!t)
        return nullptr;
    t->ring = QVCRingBuffer::Create(kTableRingCapacity);
    if (!t->ring) {
        std::free(t);
        return nullptr;
    }
    // The class record is read through its own type, because slots is its first member.
    t->engine = reinterpret_cast<TableComponentClass *>(cls)->engine;
    t->iirFlag = 0;
    t->settingValue = 100;

    TarvexAudioDriver &s = t->slots;
    s.get_capabilities = GetCapabilities;
    s.open = Open;
    s.num_channels = NumChannels;
    s.bytes_per_frame = BytesPerFrame;
    s.delay = Delay;
    s.get_gap_tolerance = GetGapTolerance;
    s.write = Write;
    s.close = Close;
    s.exit = Exit;
    s.get_property = GetProperty;
    s.set_property = SetProperty;
    s.control = Control;
    return &t->slots;
}
