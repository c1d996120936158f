// 1. The unit and its ratio as the component sets them up (full Init, usable ratio).
// 2. Blocks of a 440 Hz tone of BlockTiming::blockFrames frames until the clock has run
//    playbackSeconds (input frames x ratio).
// 3. After each block, offset = out - (in - latency) x ratio; the drift is the last offset
//    less the one 5 s in.
#include "ClockDrift.h"

#include <cmath>
#include <cstdint>
#include <vector>

#include "BlockTiming.h"
#include "engines/DVDSlowDown.h"

namespace ClockDrift {

double driftMs(int engineType, int quality, double timeFactor, double semitones,
               double playbackSeconds, int rate)
{
    const double nan = std::nan("");
    DVDSlowDown unit(engineType, quality);
    const double factor = BlockTiming::clampTimeFactor(timeFactor, 1.0);
    if (!unit.Init(1, rate, 16, 2, static_cast<float>(factor), static_cast<float>(semitones)))
        return nan;
    const double ratio = BlockTiming::usableRatio(unit.CurrentRatio());
    if (ratio == 1.0 && factor != 1.0)
        return nan; // the unit passes through: nothing is stretched
    const int block = BlockTiming::blockFrames(static_cast<uint32_t>(rate), factor, 4);
    std::vector<int16_t> in(2 * static_cast<size_t>(block));
    std::vector<int16_t> out(BlockTiming::kBlockBufferBytes / 2);
    const double step = 2.0 * 3.141592653589793 * 440.0 / rate;
    const long long settleFrames = 5LL * rate;
    const double endFrames = playbackSeconds * rate / ratio;
    long long fedFrames = 0, outFrames = 0, phase = 0;
    double settled = nan, offset = nan;
    while (fedFrames < endFrames) {
        for (int i = 0; i < block; ++i, ++phase)
            in[2 * i] = in[2 * i + 1] =
                static_cast<int16_t>(8000.0 * std::sin(step * static_cast<double>(phase)));
        int produced = 0;
        unit.ProcessSamples(in.data(), block, out.data(), BlockTiming::kBlockBufferBytes,
                            &produced);
        fedFrames += block;
        outFrames += produced;
        offset = static_cast<double>(outFrames) -
                 static_cast<double>(fedFrames - unit.Latency()) * ratio;
        if (std::isnan(settled) && fedFrames >= settleFrames)
            settled = offset;
    }
    return (offset - settled) * 1000.0 / rate;
}

} // namespace ClockDrift
