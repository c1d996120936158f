// Bandshape's component "Bandshape": a class record and an instance with the twelve slots of
// an engine audio output. The instance plays nothing: it prints what it is asked to do and
// stores what it is given in a 96000-byte QVCRingBuffer that nothing reads. Nothing in the
// system opens it; the engine never receives its class record (TablePlugin.cpp).
//
// Threads: none of its own. Each instance is meant for one caller at a time.
#pragma once

#include <cstdint>

#include "QVCRingBuffer.h"
#include "engine/TarvexPlugin.h"

// Class record: create (TableComponentCreate), identifier "Bandshape", description
// "Bandshape component", no text domain, dispose (frees the record); then the settings
// registry (word 0 of the engine record) and the engine record, neither owned.
struct TableComponentClass {
    TarvexAudioDriverClass slots;
    TarvexSettings *settings;
    TarvexEngine *engine;
};

// Instance record, zero-filled, in this order. Sizes are in bytes, the rate in Hz.
struct TableComponentInstance {
    TarvexAudioDriver slots; // the twelve slots and the loader node
    TarvexEngine *engine;
    uint32_t bits;
    uint32_t rate;
    int32_t channels;
    int32_t bytesPerFrame;
    int32_t iirFlag;      // 0 at creation
    int32_t settingValue; // 100 at creation
    uint8_t initialised;  // set when the ring first reaches kTableInitialisedFill
    QVCRingBuffer *ring;  // owned; freed by the Exit slot
};

constexpr int32_t kTableRingCapacity = 96000;
constexpr int32_t kTableInitialisedFill = kTableRingCapacity / 4 * 3;

// A class record over `engine` (which may be null); null when memory runs out. Its
// dispose slot frees it.
TableComponentClass *TableComponentMakeClass(TarvexEngine *engine);

// The class's create slot: a new instance with its ring, or null when memory runs out.
// `data` is not used. The instance's Exit slot frees it.
TarvexAudioDriver *TableComponentCreate(TarvexAudioDriverClass *cls, const void *data);
