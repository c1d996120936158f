// The cost of one engine on three kinds of input: a sparse melody with identical channels, a
// dense music-like mix whose channels differ, and pink noise. Instruction counts come from
// callgrind on the block loop alone; CPU time is the median over runs, per second of input.
//
//   lyr_bench_spectral [--type T] [--quality Q] [--factor F] [--semitones P]
//                      [--seconds S] [--runs N] [--no-callgrind]
// With --once INPUT it makes one pass over that input, for
// valgrind --toggle-collect=*runBlockLoop*; with --dump DIR it writes each input's output as
// raw floats to DIR/<input>.f32, to compare two builds.
//
// Prints one tab-separated line per input: name, instructions per second of input (when
// valgrind is there), CPU ms per second of input.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "Audio.h"
#include "BlockRunner.h"
#include "Inputs.h"
#include "OursStretcher.h"

namespace {

struct Settings {
    int type = 2;
    int quality = 0;
    double factor = 1.333;
    double semitones = 0.0;
    double seconds = 6.0;
    int runs = 7;
    int rate = 48000;
    std::string once;
    std::string dump;
    bool callgrind = true;
};

Audio repeated(const Audio &one, double seconds)
{
    Audio a = one;
    const size_t want = static_cast<size_t>(seconds * one.rate) * one.channels;
    a.data.clear();
    while (a.data.size() < want)
        a.data.insert(a.data.end(), one.data.begin(), one.data.end());
    a.data.resize(want);
    return a;
}

// Chords of many decaying partials, a bass line and noisy hits, the two channels panned and
// detuned apart, so no channel is a copy of the other and every band is busy.
Audio mix(int rate, double seconds)
{
    Audio a;
    a.rate = rate;
    a.channels = 2;
    const size_t n = static_cast<size_t>(seconds * rate);
    a.data.assign(n * 2, 0.0f);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    const double beat = 0.25;
    const double roots[] = {110.0, 146.83, 130.81, 164.81};
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / rate;
        const int bar = static_cast<int>(t / (8 * beat)) % 4;
        const double inBeat = std::fmod(t, beat);
        double l = 0.0, r = 0.0;
        for (int voice = 0; voice < 4; ++voice) {
            const double ratio[] = {1.0, 1.25, 1.5, 2.0};
            const double f = roots[bar] * 2.0 * ratio[voice];
            for (int h = 1; h <= 8; ++h) {
                const double amp = 0.04 / h;
                const double pan = (voice + h) % 3 * 0.3;
                l += amp * (1.0 - pan) * std::sin(2 * M_PI * f * h * t);
                r += amp * (0.4 + pan) * std::sin(2 * M_PI * f * h * 1.002 * t + voice);
            }
        }
        const double bass =
            0.15 * std::exp(-3.0 * inBeat) * std::sin(2 * M_PI * roots[bar] / 2 * t);
        const double hit = 0.12 * std::exp(-40.0 * inBeat) * uni(rng);
        l += bass + hit;
        r += bass * 0.8 + 0.7 * hit;
        a.data[2 * i] = static_cast<float>(l);
        a.data[2 * i + 1] = static_cast<float>(r);
    }
    return a;
}

// Voss-McCartney pink noise, independent in each channel.
Audio pink(int rate, double seconds)
{
    Audio a;
    a.rate = rate;
    a.channels = 2;
    const size_t n = static_cast<size_t>(seconds * rate);
    a.data.assign(n * 2, 0.0f);
    std::mt19937 rng(11);
    std::uniform_real_distribution<double> uni(-1.0, 1.0);
    for (int c = 0; c < 2; ++c) {
        double rows[16] = {};
        double sum = 0.0;
        for (size_t i = 0; i < n; ++i) {
            const int k = i == 0 ? 0 : __builtin_ctzll(i) % 16;
            sum -= rows[k];
            rows[k] = uni(rng);
            sum += rows[k];
            a.data[2 * i + c] = static_cast<float>(0.05 * (sum + uni(rng)));
        }
    }
    return a;
}

Audio input(const std::string &name, int rate, double seconds)
{
    if (name == "melody")
        return quantised(repeated(Inputs::melody(rate), seconds));
    if (name == "mix")
        return quantised(mix(rate, seconds));
    return quantised(pink(rate, seconds));
}

BlockRunner::Stream runOnce(const Settings &s, const Audio &in, bool keep = false)
{
    OursStretcher engine(s.type, s.quality);
    StretchSetup setup;
    setup.rate = in.rate;
    setup.timeFactor = s.factor;
    setup.semitones = s.semitones;
    setup.blockFrames = BlockRunner::componentBlockFrames(in.rate, s.factor);
    BlockRunner::Options options;
    options.tailSeconds = 0;
    options.keepOutput = keep;
    return BlockRunner::run(engine, in, setup, options);
}

std::string selfPath()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : "lyr_bench_spectral";
}

double instructions(const Settings &s, const std::string &name)
{
    char dir[] = "/tmp/lyr-spectral-XXXXXX";
    if (!mkdtemp(dir))
        return -1;
    const std::string out = std::string(dir) + "/callgrind.out";
    char args[256];
    std::snprintf(args, sizeof args,
                  " --type %d --quality %d --factor %g --semitones %g --seconds %g --once %s",
                  s.type, s.quality, s.factor, s.semitones, s.seconds, name.c_str());
    const std::string command = "valgrind --tool=callgrind --callgrind-out-file=" + out +
                                " --collect-atstart=no '--toggle-collect=*runBlockLoop*' '" +
                                selfPath() + "'" + args + " >/dev/null 2>&1";
    double total = -1;
    if (std::system(command.c_str()) == 0) {
        std::ifstream f(out);
        std::string line;
        while (std::getline(f, line))
            if (line.rfind("summary:", 0) == 0 || line.rfind("totals:", 0) == 0)
                total = std::stod(line.substr(line.find(':') + 1));
    }
    std::remove(out.c_str());
    rmdir(dir);
    return total;
}

} // namespace

int main(int argc, char **argv)
{
    Settings s;
    for (int i = 1; i < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--no-callgrind") {
            s.callgrind = false;
            --i;
            continue;
        }
        if (i + 1 >= argc) {
            std::fprintf(stderr, "lyr_bench_spectral: %s wants a value\n", key.c_str());
            return 2;
        }
        const char *v = argv[i + 1];
        if (key == "--type")
            s.type = std::atoi(v);
        else if (key == "--quality")
            s.quality = std::atoi(v);
        else if (key == "--factor")
            s.factor = std::atof(v);
        else if (key == "--semitones")
            s.semitones = std::atof(v);
        else if (key == "--seconds")
            s.seconds = std::atof(v);
        else if (key == "--runs")
            s.runs = std::atoi(v);
        else if (key == "--dump")
            s.dump = v;
        else if (key == "--once")
            s.once = v;
        else {
            std::fprintf(stderr, "lyr_bench_spectral: unknown %s\n", key.c_str());
            return 2;
        }
    }
    if (!s.once.empty())
        return runOnce(s, input(s.once, s.rate, s.seconds)).ok ? 0 : 1;

    if (!s.dump.empty()) {
        for (const std::string name : {"melody", "mix", "pink"}) {
            const BlockRunner::Stream out = runOnce(s, input(name, s.rate, s.seconds), true);
            std::ofstream f(s.dump + "/" + name + ".f32", std::ios::binary);
            f.write(reinterpret_cast<const char *>(out.out.data.data()),
                    static_cast<std::streamsize>(out.out.data.size() * sizeof(float)));
        }
        return 0;
    }

    const bool valgrind = s.callgrind && std::system("valgrind --version >/dev/null 2>&1") == 0;
    std::printf("input\tinstructions/s\tcpu ms/s (median of %d)\n", s.runs);
    for (const std::string name : {"melody", "mix", "pink"}) {
        const Audio in = input(name, s.rate, s.seconds);
        std::vector<double> ms;
        for (int r = 0; r < s.runs; ++r)
            ms.push_back(runOnce(s, in).cpuSeconds * 1000.0 / s.seconds);
        std::sort(ms.begin(), ms.end());
        const double count = valgrind ? instructions(s, name) : -1;
        char counted[32] = "n/a";
        if (count > 0)
            std::snprintf(counted, sizeof counted, "%.4g", count / s.seconds);
        std::printf("%s\t%s\t%.2f\n", name.c_str(), counted, ms[ms.size() / 2]);
        std::fflush(stdout);
    }
    return 0;
}
