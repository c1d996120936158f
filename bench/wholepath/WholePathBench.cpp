// lyr_bench_wholepath: the engine playing title 1 of a disc (--disc FOLDER; the sample disc
// unless given) headless (xine's "none" video and audio outputs, which keep real time) with
// the time-stretch component wired as the player wires it, at 100 % and 75 %. Prints one
// tab-separated line per setup: name, speed, process CPU ms per second of media played (the
// stream position's advance, not wall clock; median of runs), runs, the speed the stream
// position really advanced at, and for the stretching setups below 100 % the drift
// of sound against the engine clock after ten minutes at that speed and -2 semitones,
// worked out offline through the same unit and block sizes (see ClockDrift.h). --runs 0
// gives the drift alone. Then, once per run, the player's whole path (its media controller,
// xine's "file" audio output) while the panel ramps the speed from 100 % to 60 % and back:
// one line "ramp", the longest gap in the sound in ms, the largest jump of the tone's phase
// in radians (both the largest over the runs), runs. Run it with a fresh HOME
// (tests/support/isolated.sh).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "ClockDrift.h"
#include "ContinuityMeasure.h"
#include "engines/EngineFactory.h"
#include "HeadlessEngine.h"
#include "ProcessorParameters.h"
#include "SpeedChangePlayback.h"
#include "Stats.h"

namespace {

// 75 %: the speed slider's nearest position, as the player sets it.
constexpr double kFactorAt75 = 1.3327799;
constexpr double kDriftSemitones = -2.0;
constexpr double kDriftSeconds = 600.0;

struct Setup {
    std::string name;
    int type; // engine type, -1: no component at all
    int quality;
    double speed; // playback speed; the time factor is its inverse
};

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_utime.tv_usec * 1e-6 + u.ru_stime.tv_sec +
           u.ru_stime.tv_usec * 1e-6;
}

struct Measured {
    double cpuMsPerSecond = NAN;
    double speed = NAN; // stream ms per wall ms over the window
};

Measured playOnce(const Setup &s, double windowSeconds, const std::string &disc)
{
    Measured m;
    HeadlessEngine e(LYR_COMPONENTS_DIR, "none");
    if (!e.instance)
        return m;
    TarvexProcessor *p = nullptr;
    if (s.type >= 0) {
        TarvexAudioOutputData data{};
        TarvexAudioPort *audio[] = {e.audio, nullptr};
        TarvexVideoPort *video[] = {e.video, nullptr};
        p = TarvexGetProcessor(e.engine, "QVAudioProcessing", 0, audio, video, &data);
        if (!p)
            return m;
        setParameterByName(p, "iPvocType", s.type);
        setParameterByName(p, "iQualityFactor", s.quality);
        setParameterByName(p, "dTCValue", s.speed == 1.0 ? 1.0 : kFactorAt75);
        TarvexProcessorInput *in = TarvexProcessorGetInput(p, TarvexGetInputNameForProcessor(p)[0]);
        TarvexConnectProcessor(TarvexGetSoundInstance(e.instance), in);
    }
    TarvexEventQueue *queue = TarvexCreateEventQueue(e.instance);
    const std::string mrl = "dvd:/" + disc + "/1";
    bool finished = false;
    auto drain = [&] {
        while (const TarvexEvent *ev = TarvexGetEvent(queue)) {
            finished = finished || ev->type == TarvexEventPlaybackFinished;
            TarvexFreeEvent(ev);
        }
    };
    if (TarvexOpenInstance(e.instance, mrl.c_str()) && TarvexStartPlayback(e.instance, 0, 0)) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        int pos0 = 0;
        while (std::chrono::steady_clock::now() < limit &&
               !(TarvexGetPosition(e.instance, &pos0) && pos0 >= 500)) {
            drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        const auto t0 = std::chrono::steady_clock::now();
        const double cpu0 = cpuSeconds();
        auto t1 = t0;
        // The position moves in steps of a few hundred ms: the speed is the slope of a
        // least-squares line through samples over the whole window, not of two readings.
        double n = 0, sumT = 0, sumP = 0, sumTT = 0, sumTP = 0;
        while (!finished && t1 - t0 < std::chrono::duration<double>(windowSeconds)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            drain();
            t1 = std::chrono::steady_clock::now();
            int pos = 0;
            if (TarvexGetPosition(e.instance, &pos)) {
                const double t = std::chrono::duration<double>(t1 - t0).count() * 1000.0;
                n += 1;
                sumT += t;
                sumP += pos;
                sumTT += t * t;
                sumTP += t * pos;
            }
        }
        const double cpu1 = cpuSeconds();
        const double wall = std::chrono::duration<double>(t1 - t0).count();
        const double spread = n * sumTT - sumT * sumT;
        if (pos0 >= 500 && wall > 0.5 && spread > 0) {
            m.speed = (n * sumTP - sumT * sumP) / spread;
            // Per second of media: at 75 % a wall second plays 0.75 s of it.
            if (m.speed > 0)
                m.cpuMsPerSecond = (cpu1 - cpu0) * 1000.0 / (wall * m.speed);
        }
    }
    TarvexDestroyEventQueue(queue);
    TarvexCloseInstance(e.instance);
    TarvexDestroyInstance(e.instance); // wires the sound back to the output first
    e.instance = nullptr;
    if (p)
        TarvexRemoveProcessor(e.engine, p);
    return m;
}

} // namespace

int main(int argc, char **argv)
{
    int runs = 3;
    double window = 4.0;
    std::string disc = LYR_SAMPLE_DISC;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--runs") == 0)
            runs = std::atoi(argv[i + 1]);
        else if (std::strcmp(argv[i], "--seconds") == 0)
            window = std::atof(argv[i + 1]);
        else if (std::strcmp(argv[i], "--disc") == 0)
            disc = argv[i + 1];
    }
    std::vector<Setup> setups = {{"none", -1, 0, 1.0}};
    if (IsEngineAvailable(kPvocBypass))
        setups.push_back({"PvocBypass", kPvocBypass, 0, 1.0});
    if (IsEngineAvailable(kPvocMulti)) {
        setups.push_back({"PvocMulti q0", kPvocMulti, 0, 1.0});
        setups.push_back({"PvocMulti q2", kPvocMulti, 2, 1.0});
        setups.push_back({"PvocMulti q2", kPvocMulti, 2, 0.75});
        setups.push_back({"PvocMulti q0", kPvocMulti, 0, 0.75});
    }
    if (IsEngineAvailable(kPvocNew))
        setups.push_back({"PvocNew q2", kPvocNew, 2, 0.75});
    if (IsEngineAvailable(kPvocOld))
        setups.push_back({"PvocOld q2", kPvocOld, 2, 0.75});
    if (IsEngineAvailable(kPvocTransPre))
        setups.push_back({"PvocTransPre q2", kPvocTransPre, 2, 0.75});
    std::vector<std::vector<double>> cpu(setups.size()), speed(setups.size());
    for (int run = 0; run < runs; ++run) {
        for (size_t i = 0; i < setups.size(); ++i) {
            const Measured m = playOnce(setups[i], window, disc);
            cpu[i].push_back(m.cpuMsPerSecond);
            speed[i].push_back(m.speed);
            std::fprintf(stderr, "whole path: %s at %g: %.1f ms/s\n", setups[i].name.c_str(),
                         setups[i].speed, m.cpuMsPerSecond);
        }
    }
    for (size_t i = 0; i < setups.size(); ++i) {
        const Setup &s = setups[i];
        const double drift = s.type >= 0 && s.speed != 1.0
                                 ? ClockDrift::driftMs(s.type, s.quality, kFactorAt75,
                                                       kDriftSemitones, kDriftSeconds)
                                 : NAN;
        std::printf("%s\t%g\t%.3f\t%zu\t%.3f\t%.3f\n", s.name.c_str(), s.speed,
                    Stats::median(cpu[i]), Stats::finite(cpu[i]).size(), Stats::median(speed[i]),
                    drift);
    }

    double longestGapMs = NAN, largestJump = NAN;
    int rampRuns = 0;
    for (int run = 0; run < runs; ++run) {
        const SpeedChangePlayback::Played p =
            SpeedChangePlayback::play(SpeedChangePlayback::Change::Ramp);
        if (!p.started || p.rate <= 0)
            continue;
        const double gapMs =
            1000.0 * Measure::longestZeroRun(p.left.data(), p.left.size()) / p.rate;
        const double jump = Measure::largestPhaseJump(p.left.data(), p.left.size(), p.rate,
                                                      SpeedChangePlayback::kToneHz);
        longestGapMs = rampRuns ? std::max(longestGapMs, gapMs) : gapMs;
        largestJump = rampRuns ? std::max(largestJump, jump) : jump;
        ++rampRuns;
        std::fprintf(stderr, "whole path: ramp: longest gap %.1f ms, phase jump %.3f rad\n", gapMs,
                     jump);
    }
    std::printf("ramp\t%.1f\t%.3f\t%d\n", longestGapMs, largestJump, rampRuns);
    return 0;
}
