// Rubber Band behind the kit's operations.
// 1. Create: channels, rate and initial transposition from the argument vector; a stretcher
//    in real-time mode with the finer engine, channels apart (together, a tone at a factor
//    of 4 came out 18 dB down), and a logger that drops everything; planar
//    input arrays of one block and output arrays of kPlanarFrames, made here.
// 2. Before the first feed: the preferred start pad of silence, then the start
//    delay is owed as output to drop.
// 3. Feed: de-interleave block by block into the planar arrays, process, drop what is owed.
// 4. Fetch: retrieve into the planar arrays, interleave; add each piece's input time.
#include "engines/RubberBandKit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

#include <rubberband/RubberBandStretcher.h>

namespace {

using Stretcher = RubberBand::RubberBandStretcher;

constexpr int kPlanarFrames = 4096;

struct QuietLogger : Stretcher::Logger {
    void log(const char *) override {}
    void log(const char *, double) override {}
    void log(const char *, double, double) override {}
};

struct RubberBandInstance : SvpInstance {
    std::unique_ptr<Stretcher> rb;
    int channels = 2;
    int block = 1;
    std::vector<float> in[2];
    std::vector<float> out[2];
    float *inPtr[2] = {};
    float *outPtr[2] = {};
    double stretch = 1.0;
    bool padded = false;
    bool ended = false;
    long toDrop = 0;
    long long fed = 0;
    double fetchedInputTime = 0.0; // input frames that the fetched frames stand for
};

RubberBandInstance *self(SvpInstance *kit)
{
    return static_cast<RubberBandInstance *>(kit);
}

// Retrieves up to count frames into the planar output arrays; answers how many.
int retrievePiece(RubberBandInstance &k, int count)
{
    const int n = std::min(count, kPlanarFrames);
    if (n <= 0)
        return 0;
    return static_cast<int>(k.rb->retrieve(k.outPtr, static_cast<size_t>(n)));
}

void dropOwed(RubberBandInstance &k)
{
    while (k.toDrop > 0) {
        const int ready = k.rb->available();
        const int got = retrievePiece(k, static_cast<int>(std::min<long>(k.toDrop, ready)));
        if (got <= 0)
            return;
        k.toDrop -= got;
    }
}

void padOnce(RubberBandInstance &k)
{
    if (k.padded)
        return;
    k.padded = true;
    for (int c = 0; c < k.channels; ++c)
        std::fill(k.in[c].begin(), k.in[c].end(), 0.0f);
    long pad = static_cast<long>(k.rb->getPreferredStartPad());
    while (pad > 0) {
        const long n = std::min<long>(pad, k.block);
        k.rb->process(k.inPtr, static_cast<size_t>(n), false);
        pad -= n;
    }
    k.toDrop = static_cast<long>(k.rb->getStartDelay());
}

int ready(const RubberBandInstance &k)
{
    return std::max(k.rb->available(), 0);
}

} // namespace

SvpInstance *RubberBandKit::createInstance(const SvpArgs &args, int blockFrames, int, PvocBase *)
{
    const int channels = std::atoi(args[kWordChannels]);
    const int rate = std::atoi(args[kWordRate] + 2); // "-R<rate>"
    const double cents = std::atof(args[kWordTransposition]);
    if (channels < 1 || channels > 2 || rate < kMinRate || rate > kMaxRate || blockFrames < 1)
        return nullptr;
    try {
        auto k = std::make_unique<RubberBandInstance>();
        k->channels = channels;
        k->block = blockFrames;
        const Stretcher::Options options = Stretcher::OptionProcessRealTime |
                                           Stretcher::OptionEngineFiner |
                                           Stretcher::OptionThreadingNever;
        const double scale = std::pow(2.0, cents / 1200.0);
        k->rb =
            std::make_unique<Stretcher>(static_cast<size_t>(rate), static_cast<size_t>(channels),
                                        std::make_shared<QuietLogger>(), options, 1.0,
                                        std::isfinite(scale) && scale > 0.0 ? scale : 1.0);
        k->rb->setMaxProcessSize(static_cast<size_t>(blockFrames));
        for (int c = 0; c < channels; ++c) {
            k->in[c].assign(static_cast<size_t>(blockFrames), 0.0f);
            k->out[c].assign(kPlanarFrames, 0.0f);
            k->inPtr[c] = k->in[c].data();
            k->outPtr[c] = k->out[c].data();
        }
        return k.release();
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
}

void RubberBandKit::SvpSetStretch(SvpInstance *kit, double stretch)
{
    RubberBandInstance &k = *self(kit);
    if (!(stretch > 0.0) || !std::isfinite(stretch))
        return;
    k.stretch = stretch;
    k.rb->setTimeRatio(stretch);
}

void RubberBandKit::SvpSetTransposition(SvpInstance *kit, double cents)
{
    const double scale = std::pow(2.0, cents / 1200.0);
    if (!(scale > 0.0) || !std::isfinite(scale))
        return;
    self(kit)->rb->setPitchScale(scale);
}

int RubberBandKit::SvpFeed(SvpInstance *kit, const float *frames, int count)
{
    RubberBandInstance &k = *self(kit);
    if (k.ended)
        return ready(k);
    padOnce(k);
    for (int done = 0; done < count;) {
        const int n = std::min(count - done, k.block);
        for (int i = 0; i < n; ++i)
            for (int c = 0; c < k.channels; ++c)
                k.in[c][i] = frames[(done + i) * k.channels + c];
        k.rb->process(k.inPtr, static_cast<size_t>(n), false);
        done += n;
    }
    k.fed += count;
    dropOwed(k);
    return ready(k);
}

int RubberBandKit::SvpFetch(SvpInstance *kit, float *out, int count)
{
    RubberBandInstance &k = *self(kit);
    int total = 0;
    while (total < count) {
        const int got = retrievePiece(k, std::min(count - total, ready(k)));
        if (got <= 0)
            break;
        for (int i = 0; i < got; ++i)
            for (int c = 0; c < k.channels; ++c)
                out[(total + i) * k.channels + c] = k.out[c][i];
        total += got;
    }
    k.fetchedInputTime += total / k.stretch;
    return total;
}

int RubberBandKit::SvpFlush(SvpInstance *kit)
{
    RubberBandInstance &k = *self(kit);
    // An instance that was never fed has nothing to end.
    if (!k.ended && k.padded) {
        k.rb->process(k.inPtr, 0, true);
        dropOwed(k);
    }
    k.ended = true;
    return ready(k);
}

int RubberBandKit::SvpLatency(SvpInstance *kit)
{
    const RubberBandInstance &k = *self(kit);
    const double held = static_cast<double>(k.fed) - k.fetchedInputTime;
    return held > 0.0 ? static_cast<int>(std::lround(held)) : 0;
}

void RubberBandKit::SvpDestroy(SvpInstance *kit)
{
    delete self(kit);
}
