// Plays title 1 of the sample disc (440 Hz) through the player's media controller, with
// both of its processors wired, xine's headless video output and its "file" audio output,
// while the speed changes the way the control panel changes it; answers the recorded sound,
// how much of it the output had written before the first change and, when asked to watch,
// whether the engine logged that its output dropped sound reaching it too late after that
// change (the engine then prints its debug log on stdout from that change on).
// Real time: about 6 s for the ramp, 3 s for the jump. Needs the Components folder beside
// the executable, as the controller looks for it there.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "Wav.h"
#include "WaitUntil.h"
#include "media/MediaController.h"
#include "media/ProcessorHandle.h"
#include "panel/ControlPanelRules.h"

namespace SpeedChangePlayback {

constexpr double kSlowFactor = 1.0 / 0.6; // 60 % speed
constexpr double kToneHz = 440.0;

// Ramp: the panel's 100 ms steps down to 60 % and back. Jump: to 60 % in one step and
// back in one 1.5 s later.
enum class Change { Ramp, Jump };

struct Played {
    std::vector<float> left; // empty when nothing was recorded
    int rate = 0;
    bool started = false;
    double slowestReadBack = 0; // the largest factor the component reported
    // Frames written before the first change was made: none of them can show what a
    // change did.
    size_t framesBeforeChange = 0;
    // The engine's own line for sound its output dropped as late, logged after the first
    // change; empty when it logged none or nobody watched. A loaded machine causes such
    // drops now and then.
    std::string lateDrop;
};

// Keeps the first line the engine logs for late sound its audio output dropped. The
// engine logs it only at its debug verbosity, which start() turns on: no line from before
// can count. Outlives the engine, which may call it until it exits.
class LateDropWatch {
public:
    void attach(TarvexEngine *watched)
    {
        engine = watched;
        xine_register_log_cb(engine, &LateDropWatch::logged, this);
    }
    void start()
    {
        if (engine)
            xine_engine_set_param(engine, XINE_ENGINE_PARAM_VERBOSITY, XINE_VERBOSITY_DEBUG);
    }
    void stop()
    {
        if (engine)
            xine_engine_set_param(engine, XINE_ENGINE_PARAM_VERBOSITY, XINE_VERBOSITY_NONE);
    }
    std::string line()
    {
        std::lock_guard<std::mutex> hold(lock);
        return first;
    }

private:
    static void logged(void *self, int section)
    {
        auto *watch = static_cast<LateDropWatch *>(self);
        if (section != XINE_LOG_TRACE)
            return;
        std::lock_guard<std::mutex> hold(watch->lock);
        if (!watch->first.empty())
            return;
        // The log keeps its last lines, newest first; another thread may have logged
        // after this call's line, so all of them are read.
        char *const *lines = xine_get_log(watch->engine, section);
        for (int i = 0; lines && lines[i]; ++i) {
            if (std::strstr(lines[i], "audio_out: dropped") &&
                std::strstr(lines[i], "late buffers")) {
                watch->first = lines[i];
                while (!watch->first.empty() && watch->first.back() == '\n')
                    watch->first.pop_back();
                return;
            }
        }
    }

    TarvexEngine *engine = nullptr;
    std::mutex lock;
    std::string first;
};

inline void throwingFatal(const char *text)
{
    throw std::runtime_error(text);
}

inline Played play(Change change, bool watchLateDrops = false)
{
    Played played;
    off_t bytesBeforeChange = -1;
    char folder[] = "/tmp/lyrandel-speed-XXXXXX";
    if (!mkdtemp(folder))
        return played;
    const std::string wavPath = std::string(folder) + "/out.wav";
    setenv("XINE_WAVE_OUTPUT", wavPath.c_str(), 1);
    setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "file", 1);
    setenv(TARVEX_VIDEO_DRIVER_VARIABLE, "none", 1);
    MediaController::SetFatalErrorHandler(throwingFatal);
    LateDropWatch watch;
    try {
        MediaController c(VideoSurface{});
        if (watchLateDrops)
            watch.attach(c.Engine());
        const std::string mrl = std::string("dvd:/") + LYR_SAMPLE_DISC + "/1";
        if (c.Open(mrl.c_str(), true) && c.Play()) {
            played.started = waitUntil(
                [&] {
                    int ms = 0;
                    return TarvexGetPosition(c.Instance(), &ms) && ms > 500;
                },
                std::chrono::seconds(10));
        }
        std::vector<double> steps;
        if (change == Change::Ramp) {
            for (double f = 1.0; f != kSlowFactor;)
                steps.push_back(f = SpeedRampStep(f, kSlowFactor));
            for (double f = kSlowFactor; f != 1.0;)
                steps.push_back(f = SpeedRampStep(f, 1.0));
        } else {
            steps.assign(15, kSlowFactor);
            steps.push_back(1.0);
        }
        steps.insert(steps.end(), 5, 1.0); // and on at 100 % for a while
        auto next = std::chrono::steady_clock::now();
        for (size_t i = 0; played.started && i < steps.size(); ++i) {
            next += std::chrono::milliseconds(100);
            std::this_thread::sleep_until(next);
            if (steps[i] != c.dTCValue) {
                // The WAV grows as the output writes; what it still buffers only moves the
                // mark earlier.
                struct stat written {};
                if (bytesBeforeChange < 0 && stat(wavPath.c_str(), &written) == 0) {
                    bytesBeforeChange = written.st_size;
                    watch.start();
                }
                c.SetTimeStretch(steps[i], false);
            }
            played.slowestReadBack =
                std::max(played.slowestReadBack, c.audioProcessor->DoubleParameter("dTCValue"));
        }
        TarvexStopPlayback(c.Instance());
        watch.stop();
    } catch (const std::runtime_error &e) {
        std::fprintf(stderr, "speed change playback: %s\n", e.what());
    } // the audio output closes and completes the WAV
    MediaController::SetFatalErrorHandler(nullptr);
    played.lateDrop = watch.line();
    Audio audio;
    if (Wav::read(wavPath, &audio)) {
        played.left = audio.channel(0);
        played.rate = audio.rate;
        constexpr off_t kHeaderBytes = 44;
        const off_t frameBytes = 2 * std::max(audio.channels, 1);
        if (bytesBeforeChange > kHeaderBytes)
            played.framesBeforeChange = std::min<size_t>(
                static_cast<size_t>((bytesBeforeChange - kHeaderBytes) / frameBytes),
                played.left.size());
    }
    std::remove(wavPath.c_str());
    rmdir(folder);
    return played;
}

} // namespace SpeedChangePlayback
