#include "BlockRunner.h"

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

#include "AllocCounter.h"
#include "BlockTiming.h"

namespace BlockRunner {

namespace {

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + t.tv_nsec * 1e-9;
}

struct LoopState {
    Stretcher *stretcher;
    const std::vector<int16_t> *input;    // interleaved, signal then tail
    const std::vector<float> *floatInput; // the same, for a stretcher that takes float
    long long signalFrames;
    int channels;
    int block;
    long long steadyFrom;
    const Options *options;
    Stream *stream;
};

// The measured loop, kept out of line so an instruction counter can be switched on for
// exactly this function (valgrind --toggle-collect=*runBlockLoop*).
__attribute__((noinline)) void runBlockLoop(LoopState &st)
{
    Stream &r = *st.stream;
    const long long total = static_cast<long long>(st.input->size()) / st.channels;
    const double cpuStart = processCpuSeconds();
    long allocations = 0;
    for (long long fed = 0; fed < total;) {
        const int n = static_cast<int>(std::min<long long>(st.block, total - fed));
        const int16_t *out = nullptr;
        const float *outFloat = nullptr;
        const bool counting = st.options->countAllocations && fed >= st.steadyFrom;
        if (counting)
            AllocCounter::start();
        const auto t0 = std::chrono::steady_clock::now();
        const int got = st.floatInput
                            ? st.stretcher->processFloat(st.floatInput->data() + fed * st.channels,
                                                         n, &outFloat)
                            : st.stretcher->process(st.input->data() + fed * st.channels, n, &out);
        const auto t1 = std::chrono::steady_clock::now();
        if (counting)
            allocations += AllocCounter::stop();
        r.blockSeconds.push_back(std::chrono::duration<double>(t1 - t0).count());
        fed += n;
        if (st.options->keepOutput && got > 0) {
            const size_t count = static_cast<size_t>(got) * st.channels;
            if (outFloat)
                r.out.data.insert(r.out.data.end(), outFloat, outFloat + count);
            else
                r.out.data.insert(r.out.data.end(), out, out + count);
        }
        r.outFrames += got;
        r.marks.push_back(
            {std::min(fed, st.signalFrames), r.outFrames, st.stretcher->reportedLatency()});
    }
    r.cpuSeconds = processCpuSeconds() - cpuStart;
    if (st.options->countAllocations)
        r.allocations = allocations;
}

} // namespace

int componentBlockFrames(int rate, double timeFactor)
{
    return BlockTiming::blockFrames(static_cast<uint32_t>(rate), timeFactor, 4);
}

Stream run(Stretcher &s, const Audio &in, const StretchSetup &setup, const Options &options)
{
    Stream r;
    r.out.rate = in.rate;
    r.out.channels = in.channels;
    if (!s.start(setup))
        return r;
    std::vector<int16_t> input = toInt16(in.data);
    const long long signalFrames = static_cast<long long>(in.frames());
    input.resize(input.size() + static_cast<size_t>(options.tailSeconds * in.rate) * in.channels,
                 0);
    const size_t blocks = input.size() / in.channels / setup.blockFrames + 2;
    r.marks.reserve(blocks);
    r.blockSeconds.reserve(blocks);
    if (options.keepOutput) {
        // Room for everything, so keeping output never reallocates inside the loop.
        r.out.data.reserve(static_cast<size_t>(input.size() * setup.timeFactor * 1.1) + (1u << 18));
    }
    // Float input from the same 16-bit frames, so every stretcher hears the same samples.
    std::vector<float> floatInput;
    if (s.takesFloat())
        floatInput = fromInt16(input.data(), input.size());
    LoopState st{&s,
                 &input,
                 s.takesFloat() ? &floatInput : nullptr,
                 signalFrames,
                 in.channels,
                 setup.blockFrames,
                 static_cast<long long>(options.steadyAfterSeconds * in.rate),
                 &options,
                 &r};
    runBlockLoop(st);
    // Output kept is 16-bit (float output is rounded to it here, out of the timed loop); the
    // measures take floats.
    if (s.takesFloat())
        r.out.data = fromInt16(toInt16(r.out.data).data(), r.out.data.size());
    else
        for (float &v : r.out.data)
            v /= 32768.0f;
    r.ok = true;
    return r;
}

} // namespace BlockRunner
