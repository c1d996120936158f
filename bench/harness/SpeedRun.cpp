/*
 * Builds the speed inputs and times one run of a peer. A streaming peer runs through BlockRunner
 * with no tail and no output kept, which gives CPU, per-block times, allocation counts and the
 * number of blocks past the steady point. A command peer runs once through its command and gives
 * only CPU and success. Both divide CPU by the output's nominal length: input seconds times the
 * time factor.
 */
#include "SpeedRun.h"

#include <cmath>

#include "BlockRunner.h"
#include "Inputs.h"

namespace {

StretchSetup setupFor(const Condition &c)
{
    StretchSetup s;
    s.rate = c.rate;
    s.timeFactor = c.timeFactor;
    s.semitones = c.semitones;
    // Each peer gets the block size the component would use at this rate and factor.
    s.blockFrames = BlockRunner::componentBlockFrames(c.rate, c.timeFactor);
    return s;
}

} // namespace

const char *speedInputName(SpeedInput kind)
{
    switch (kind) {
    case SpeedInput::DenseMix:
        return "dense mix";
    case SpeedInput::PinkNoise:
        return "pink noise";
    case SpeedInput::Melody:
        break;
    }
    // Melody leaves the switch, so any kind not listed above also gets the melody's name.
    return "melody";
}

Audio speedInput(int rate, double seconds, SpeedInput kind)
{
    if (kind == SpeedInput::DenseMix)
        return quantised(Inputs::denseMix(rate, seconds));
    if (kind == SpeedInput::PinkNoise)
        return quantised(Inputs::pinkNoise(rate, seconds));
    // One melody is repeated whole, then cut to the exact length. Frames are truncated before
    // being multiplied by channels, so the cut falls on a frame boundary, e.g. 4.3 s at 48000
    // gives 206400 frames.
    const Audio one = quantised(Inputs::melody(rate));
    Audio a;
    a.rate = rate;
    a.channels = one.channels;
    const size_t want = static_cast<size_t>(seconds * rate) * a.channels;
    while (a.data.size() < want)
        a.data.insert(a.data.end(), one.data.begin(), one.data.end());
    a.data.resize(want);
    return a;
}

SpeedFigures measureSpeed(const Peer &peer, const Condition &c, const Audio &input,
                          const std::string &workDir, bool countAllocations,
                          const std::string &inputName)
{
    SpeedFigures f;
    f.peer = peer.name;
    f.input = inputName;
    f.condition = c;
    const StretchSetup setup = setupFor(c);
    // For example, a 10 s input at factor 1.333 gives 13.33 s of output, and CPU seconds × 1000
    // divided by that gives ms per second of output.
    const double outputSeconds = static_cast<double>(input.frames()) / input.rate * c.timeFactor;
    if (peer.streaming()) {
        std::unique_ptr<Stretcher> s = peer.make();
        BlockRunner::Options options;
        options.tailSeconds = 0;
        options.keepOutput = false;
        options.countAllocations = countAllocations;
        const BlockRunner::Stream stream = BlockRunner::run(*s, input, setup, options);
        f.ok = stream.ok;
        f.cpuMsPerSecond = stream.cpuSeconds * 1000.0 / outputSeconds;
        for (double seconds : stream.blockSeconds)
            f.blockMs.push_back(seconds * 1000.0);
        f.allocations = stream.allocations;
        // A block counts as steady once its input position is past steadyAfterSeconds of input.
        const long long steadyFrom =
            static_cast<long long>(options.steadyAfterSeconds * input.rate);
        for (const Measure::BlockMark &m : stream.marks)
            if (m.in > steadyFrom)
                ++f.steadyBlocks;
    } else {
        Audio out;
        double cpu = 0;
        f.ok = peer.command->run(input, setup, workDir, &out, &cpu);
        f.cpuMsPerSecond = cpu * 1000.0 / outputSeconds;
    }
    return f;
}

bool runFixedInput(const Peer &peer)
{
    // Commands are excluded, as they do not stream through BlockRunner.
    if (!peer.streaming())
        return false;
    Condition c;
    c.rate = 48000;
    c.timeFactor = kFixedInputFactor;
    const Audio input = speedInput(c.rate, kFixedInputSeconds);
    std::unique_ptr<Stretcher> s = peer.make();
    BlockRunner::Options options;
    options.tailSeconds = 0;
    options.keepOutput = false;
    // Only success comes back; the instruction counts are taken around this call, outside it.
    return BlockRunner::run(*s, input, setupFor(c), options).ok;
}
