/*
 * Builds the benchmark's columns: each available engine type of ours at each quality, each Rubber
 * Band setting, and each command tool found on PATH. Streaming columns carry a factory that makes
 * a new stretcher per stream; command columns hold one shared CommandPeer. find looks a column up
 * by name.
 */
#include "Peer.h"

#include "engines/EngineFactory.h"
#include "OursStretcher.h"
#include "RubberBandPeer.h"

namespace Peers {

const char *const kReference = "RB R3";
const char *const kSoundTouch = "SoundTouch";

std::vector<Peer> ours()
{
    // Indexed by the type value itself, so its order must follow the engine type constants from
    // kPvocOld on.
    const char *const names[] = {"PvocOld", "PvocNew", "PvocMulti", "PvocTransPre", "PvocBypass"};
    std::vector<Peer> list;
    for (int type = kPvocOld; type <= kPvocBypass; ++type) {
        if (!IsEngineAvailable(type))
            continue;
        // The bypass engine gets one entry without a quality suffix; the others get q0, q1 and q2.
        const int qualities = type == kPvocBypass ? 1 : 3;
        for (int q = 0; q < qualities; ++q) {
            Peer p;
            p.name = names[type];
            if (qualities > 1)
                p.name += " q" + std::to_string(q);
            p.family = "ours";
            p.stretches = type != kPvocBypass;
            // Captures type and quality by value, so each call makes a new, independent stretcher.
            p.make = [type, q] { return std::make_unique<OursStretcher>(type, q); };
            list.push_back(p);
        }
    }
    return list;
}

std::vector<Peer> rubberBand()
{
    using E = RubberBandPeer::Engine;
    const std::pair<const char *, E> engines[] = {{"RB R2 default", E::R2Default},
                                                  {"RB R2 smooth", E::R2Smooth},
                                                  {"RB R2 together", E::R2Together},
                                                  {kReference, E::R3},
                                                  {"RB R3 together", E::R3Together}};
    std::vector<Peer> list;
    for (const auto &[name, engine] : engines) {
        Peer p;
        p.name = name;
        p.family = "library";
        // A plain local copy, so the lambda captures a value rather than a structured binding.
        const E e = engine;
        p.make = [e] { return std::make_unique<RubberBandPeer>(e); };
        list.push_back(p);
    }
    return list;
}

std::vector<Peer> commands()
{
    using T = CommandPeer::Tool;
    const std::pair<const char *, T> tools[] = {{"sox tempo (command)", T::SoxTempo},
                                                {"ffmpeg atempo (command)", T::FfmpegAtempo}};
    std::vector<Peer> list;
    for (const auto &[name, tool] : tools) {
        auto command = std::make_shared<CommandPeer>(tool);
        // The PATH check is done once, when the list is built.
        if (!command->available())
            continue;
        Peer p;
        p.name = name;
        p.family = "command";
        p.command = command;
        list.push_back(p);
    }
    return list;
}

const Peer *find(const std::vector<Peer> &peers, const std::string &name)
{
    // First match wins; the pointer is valid only while the vector stays unchanged.
    for (const Peer &p : peers)
        if (p.name == name)
            return &p;
    return nullptr;
}

} // namespace Peers
