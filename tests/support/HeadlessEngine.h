// An engine brought up through the Tarvex layer with xine's headless outputs,
// for tests that play media without a window. The component folder defaults
// to the build's Components folder.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "engine/Tarvex.h"

// Records what reaches an audio port at its door, in the decoder's thread, before the port's
// clock can drop a late buffer or insert silence: the recording does not depend on how busy
// the machine is. One port at a time.
class WavTap {
public:
    static void attach(xine_audio_port_t *port)
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        State &s = state();
        const char *path = std::getenv("XINE_WAVE_OUTPUT");
        s.path = path && *path ? path : "xine-out.wav";
        s.port = port;
        s.open = port->open;
        s.put = port->put_buffer;
        s.pcm.clear();
        s.bits = s.rate = s.channels = 0;
        port->open = &WavTap::open;
        port->put_buffer = &WavTap::put;
    }

    // Writes the WAV once nothing can play any more.
    static void detach(xine_audio_port_t *port)
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        State &s = state();
        if (!port || s.port != port)
            return;
        port->open = s.open;
        port->put_buffer = s.put;
        s.port = nullptr;
        std::FILE *f = std::fopen(s.path.c_str(), "wb");
        if (!f)
            return;
        auto u32 = [&](uint32_t v) { std::fwrite(&v, 4, 1, f); };
        auto u16 = [&](uint16_t v) { std::fwrite(&v, 2, 1, f); };
        const uint32_t frameBytes = static_cast<uint32_t>(s.channels * s.bits / 8);
        std::fwrite("RIFF", 1, 4, f);
        u32(static_cast<uint32_t>(36 + s.pcm.size()));
        std::fwrite("WAVEfmt ", 1, 8, f);
        u32(16);
        u16(1);
        u16(static_cast<uint16_t>(s.channels));
        u32(static_cast<uint32_t>(s.rate));
        u32(static_cast<uint32_t>(s.rate) * frameBytes);
        u16(static_cast<uint16_t>(frameBytes));
        u16(static_cast<uint16_t>(s.bits));
        std::fwrite("data", 1, 4, f);
        u32(static_cast<uint32_t>(s.pcm.size()));
        std::fwrite(s.pcm.data(), 1, s.pcm.size(), f);
        std::fclose(f);
        s.pcm.clear();
    }

    // The first channel of what was recorded from sample frame `from` on, as
    // -1..1; empty unless the port opened with 16-bit samples.
    static std::vector<float> firstChannelSince(size_t from)
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        const State &s = state();
        std::vector<float> out;
        if (s.bits != 16 || s.channels < 1)
            return out;
        const size_t frames = s.pcm.size() / (2 * static_cast<size_t>(s.channels));
        for (size_t f = from; f < frames; ++f) {
            int16_t v;
            std::memcpy(&v, s.pcm.data() + f * 2 * static_cast<size_t>(s.channels), 2);
            out.push_back(static_cast<float>(v) / 32768.0f);
        }
        return out;
    }

    // Sample frames recorded so far, and their rate (0 before the port opened).
    static size_t framesRecorded()
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        const State &s = state();
        return s.channels && s.bits ? s.pcm.size() / (static_cast<size_t>(s.channels * s.bits / 8))
                                    : 0;
    }
    static int rate()
    {
        std::lock_guard<std::mutex> lock(state().mutex);
        return state().rate;
    }

private:
    struct State {
        std::mutex mutex;
        xine_audio_port_t *port = nullptr;
        int (*open)(xine_audio_port_t *, xine_stream_t *, uint32_t, uint32_t, int) = nullptr;
        void (*put)(xine_audio_port_t *, audio_buffer_t *, xine_stream_t *) = nullptr;
        std::string path;
        std::string pcm;
        int bits = 0, rate = 0, channels = 0;
    };
    static State &state()
    {
        static State s;
        return s;
    }

    static int channelsOf(int mode)
    {
        switch (mode) {
        case AO_CAP_MODE_MONO:
            return 1;
        case AO_CAP_MODE_4CHANNEL:
            return 4;
        case AO_CAP_MODE_4_1CHANNEL:
        case AO_CAP_MODE_5CHANNEL:
            return 5;
        case AO_CAP_MODE_5_1CHANNEL:
            return 6;
        default:
            return 2;
        }
    }

    static int open(xine_audio_port_t *port, xine_stream_t *stream, uint32_t bits, uint32_t rate,
                    int mode)
    {
        decltype(State::open) next;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            State &s = state();
            next = s.open;
            // A second format would make the WAV unreadable; the first one stands.
            if (!s.rate) {
                s.bits = static_cast<int>(bits);
                s.rate = static_cast<int>(rate);
                s.channels = channelsOf(mode);
            }
        }
        return next(port, stream, bits, rate, mode);
    }

    static void put(xine_audio_port_t *port, audio_buffer_t *buf, xine_stream_t *stream)
    {
        decltype(State::put) next;
        {
            std::lock_guard<std::mutex> lock(state().mutex);
            State &s = state();
            next = s.put;
            if (buf && buf->mem && buf->num_frames > 0 && s.rate)
                s.pcm.append(reinterpret_cast<const char *>(buf->mem),
                             static_cast<size_t>(buf->num_frames) * s.channels * (s.bits / 8));
        }
        next(port, buf, stream);
    }
};

struct HeadlessEngine {
    TarvexEngine *engine = nullptr;
    TarvexVideoPort *video = nullptr;
    TarvexAudioPort *audio = nullptr;
    TarvexInstance *instance = nullptr;

    // audioDriver: "none", "file" (xine's WAV output, which plays in real time and so drops
    // late sound and pads gaps with silence when the machine is busy), or "wav": every sample
    // handed to the output, in order and whatever the clock says, written to
    // $XINE_WAVE_OUTPUT when the engine closes.
    // videoId, windowKind, visual: another video output, e.g. "WindowsVistaScaleview"
    // of window kind 7 on a TarvexVideoWindowInfo.
    explicit HeadlessEngine(const std::string &components = LYR_COMPONENTS_DIR,
                            const char *audioDriver = "none", const char *videoId = "none",
                            int windowKind = XINE_VISUAL_TYPE_NONE, void *visual = nullptr)
    {
        setenv(TARVEX_COMPONENT_FOLDER_VARIABLE, components.c_str(), 1);
        setenv(TARVEX_AUDIO_DRIVER_VARIABLE, audioDriver, 1);
        engine = TarvexCreate();
        TarvexInitialize(engine);
        const bool record = std::strcmp(audioDriver, "wav") == 0;
        if (record)
            setenv(TARVEX_AUDIO_DRIVER_VARIABLE, "none", 1);
        video = TarvexVideoOpen(engine, videoId, windowKind, visual);
        audio = TarvexAudioOpen(engine, "WindowsAudioOutputNew", nullptr);
        if (record && audio)
            WavTap::attach(audio);
        if (video)
            instance = TarvexCreateInstance(engine, audio, video);
    }

    ~HeadlessEngine()
    {
        if (instance) {
            TarvexCloseInstance(instance);
            TarvexDestroyInstance(instance);
        }
        WavTap::detach(audio);
        if (audio)
            TarvexAudioClose(engine, audio);
        if (video)
            TarvexVideoClose(engine, video);
        if (engine)
            TarvexDestroy(engine);
    }

    HeadlessEngine(const HeadlessEngine &) = delete;
    HeadlessEngine &operator=(const HeadlessEngine &) = delete;
};
