// A stand-in for the engine layer: every Tarvex call the player makes,
// recorded, with processors that carry real parameter blocks. Tests link it
// in place of the engine to check what the media controller asks for.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/Tarvex.h"

namespace fake {

struct Processor {
    post_plugin_t header; // first: the engine hands this out
    std::string id;
    std::vector<unsigned char> block;
    int exchanges = 0; // set_parameters calls

    int intValue(const char *name) const;
    double doubleValue(const char *name) const;
};

struct Engine {
    // Calls in order, e.g. "VideoOpen WindowsVistaScaleview", "Stop".
    std::vector<std::string> log;
    std::set<std::string> failingVideoOutputs;
    bool audioFails = false;
    std::set<std::string> missingProcessors;
    bool openSucceeds = true;
    int status = TarvexStatusStopped;
    int position = 0;
    bool positionValid = true;
    int duration = 0;
    std::map<int, int> keys;                    // last value per key
    std::vector<std::pair<int, int>> keyWrites; // every (key, value) in order
    std::map<int, std::string> meta;            // meta descriptions that exist
    std::map<int, uint32_t> info;
    std::map<int, std::string> audioLanguages; // channel -> code
    std::map<int, std::string> subtitleLanguages;
    // The DVD reader's browse list; "" stands for an entry without an MRL.
    std::vector<std::string> browseList;
    bool seekStyleExists = true;
    int seekStyle = 0;
    std::vector<int> seekStyleWrites;
    std::vector<int> postedEvents;
    std::vector<int> startTimes;
    int failingStarts = 0; // how many of the next starts fail
    // The window record the video output got, and every audio offset (ms)
    // the engine was told of, read through it as the engine layer does.
    TarvexVideoWindowInfo *window = nullptr;
    std::vector<int> appliedOffsets;
    // Called as a key is read, before the answer is given.
    std::function<void(int key)> onKeyRead;
    TarvexInstance *instance = nullptr; // the live instance, if any
    int instancesCreated = 0;
    std::map<std::string, Processor *> processors; // live, by id

    bool logged(const std::string &entry) const;
    // Index of the first log entry starting with prefix, -1 when none.
    int indexOf(const std::string &prefix) const;
    std::vector<int> writesOf(int key) const;
};

// The one fake engine; reset() before each test.
Engine &engine();
void reset();

} // namespace fake
