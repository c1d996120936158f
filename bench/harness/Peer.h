// One column of the benchmark: our engine at one quality, or a peer. Streaming peers make a
// Stretcher per stream; whole-command peers run a CommandPeer per file.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "CommandPeer.h"
#include "Stretcher.h"

struct Peer {
    std::string name;
    std::string family; // "ours", "library" or "command"
    std::function<std::unique_ptr<Stretcher>()> make;
    std::shared_ptr<CommandPeer> command;
    // False for an engine that passes audio through unchanged: quality figures do not apply.
    bool stretches = true;

    bool streaming() const
    {
        return static_cast<bool>(make);
    }
};

namespace Peers {

// The name of the reference column every figure is also given against.
extern const char *const kReference;
// The SoundTouch column's name (the peer itself is built with the benchmark).
extern const char *const kSoundTouch;

// Every engine type this build has, each quality it takes (the bypass engine has one).
std::vector<Peer> ours();
// Rubber Band R2 with default and with smooth transients, and R3 (kReference); R2 and R3
// again with the channels processed together.
std::vector<Peer> rubberBand();
// sox tempo and ffmpeg atempo as whole commands, those whose tool is on the PATH: a
// cross-check only, since their figures include start-up and file I/O.
std::vector<Peer> commands();
// The peer of that name in the list, or null.
const Peer *find(const std::vector<Peer> &peers, const std::string &name);

} // namespace Peers
