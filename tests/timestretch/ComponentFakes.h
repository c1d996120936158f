// Test doubles around the time-stretch component: the downstream audio port it feeds, the
// timestamp mapper of a stream (a zero-filled stream record that only carries it) and
// packet helpers. The port records every packet handed to it and frees it, as the engine's
// output does.
#pragma once

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "engine/TarvexPlugin.h"

struct FakeDownstream {
    TarvexAudioPort port{}; // first: the slots find the record from it

    struct Sent {
        bool passedThrough; // a packet the test fed, handed on as it came
        int frames;
        int64_t pts;
        TarvexInstance *instance;
        uint32_t bits, rate;
        int mode;
        int inputTime;
        std::vector<uint8_t> data;
    };

    int capacityBytes = 1 << 16; // memSize of the packets GetBuffer hands out
    int frameBytes = 4;          // how much of a packet's memory `Sent::data` keeps
    int opens = 0;
    int closes = 0;
    int emptied = 0; // fed packets handed on with no frames
    std::vector<Sent> sent;
    std::set<TarvexAudioPacket *> fed;

    FakeDownstream()
    {
        port.open = [](TarvexAudioPort *p, TarvexInstance *, uint32_t, uint32_t, int) {
            ++self(p)->opens;
            return 1;
        };
        port.close = [](TarvexAudioPort *p, TarvexInstance *) { ++self(p)->closes; };
        port.get_buffer = [](TarvexAudioPort *p) { return packet(self(p)->capacityBytes); };
        port.put_buffer = [](TarvexAudioPort *p, TarvexAudioPacket *b, TarvexInstance *s) {
            self(p)->take(b, s);
        };
        port.get_capabilities = [](TarvexAudioPort *) -> uint32_t { return 0x0c; };
        port.get_property = [](TarvexAudioPort *, int) { return 0; };
        port.set_property = [](TarvexAudioPort *, int, int value) { return value; };
        port.control = control;
        port.flush = [](TarvexAudioPort *) {};
        port.exit = [](TarvexAudioPort *) {};
        port.status = [](TarvexAudioPort *, TarvexInstance *, uint32_t *, uint32_t *, int *) {
            return 0;
        };
    }
    FakeDownstream(const FakeDownstream &) = delete;
    FakeDownstream &operator=(const FakeDownstream &) = delete;

    static int control(TarvexAudioPort *, int, ...)
    {
        return 0;
    }
    static FakeDownstream *self(TarvexAudioPort *p)
    {
        return reinterpret_cast<FakeDownstream *>(p);
    }

    static TarvexAudioPacket *packet(int bytes)
    {
        auto *b = static_cast<TarvexAudioPacket *>(std::calloc(1, sizeof(TarvexAudioPacket)));
        b->mem = static_cast<int16_t *>(std::calloc(1, static_cast<size_t>(bytes) + 1));
        b->mem_size = bytes;
        b->extra_info = static_cast<TarvexPacketInfo *>(std::calloc(1, sizeof(TarvexPacketInfo)));
        return b;
    }
    static void release(TarvexAudioPacket *b)
    {
        std::free(b->extra_info);
        std::free(b->mem);
        std::free(b);
    }

    // A packet as a decoder fills it: `frames` frames of `frameBytes`, sample bytes from
    // `fill` (or a running byte pattern), pts 0 for none. The format fields stay 0, as the
    // engine's decoders leave them.
    TarvexAudioPacket *decoded(int frames, int frameBytes, int64_t pts, const void *fill = nullptr)
    {
        TarvexAudioPacket *b = packet(frames * frameBytes);
        if (fill)
            std::memcpy(b->mem, fill, static_cast<size_t>(frames) * frameBytes);
        else
            for (int i = 0; i < frames * frameBytes; ++i)
                reinterpret_cast<uint8_t *>(b->mem)[i] = static_cast<uint8_t>(i * 7 + 1);
        b->num_frames = frames;
        b->vpts = pts;
        b->extra_info->input_time = 4321;
        fed.insert(b);
        return b;
    }

    void take(TarvexAudioPacket *b, TarvexInstance *instance)
    {
        const bool wasFed = fed.erase(b) > 0;
        if (wasFed && b->num_frames == 0) {
            ++emptied;
        } else {
            Sent s{wasFed,
                   b->num_frames,
                   b->vpts,
                   instance,
                   b->format.bits,
                   b->format.rate,
                   b->format.mode,
                   b->extra_info ? b->extra_info->input_time : -1,
                   {}};
            const int bytes = std::min(std::max(b->num_frames, 0) * frameBytes, b->mem_size);
            s.data.assign(reinterpret_cast<uint8_t *>(b->mem),
                          reinterpret_cast<uint8_t *>(b->mem) + std::max(bytes, 0));
            sent.push_back(std::move(s));
        }
        release(b);
    }

    // Output packets only (not fed packets passed through).
    std::vector<Sent> produced() const
    {
        std::vector<Sent> out;
        for (const auto &s : sent)
            if (!s.passedThrough)
                out.push_back(s);
        return out;
    }
    int producedFrames() const
    {
        int n = 0;
        for (const auto &s : produced())
            n += s.frames;
        return n;
    }
};

// A stream record that carries nothing but a timestamp mapper recording its audio rates;
// its offset from stream time to clock time is set by the test.
struct FakeStream {
    struct Mapper {
        TarvexTimestampMapper metronom{};
        std::vector<int64_t> rates;
        int64_t vptsOffset = 0;
    } mapper;
    TarvexInstance *instance;

    FakeStream()
    {
        mapper.metronom.set_audio_rate = [](TarvexTimestampMapper *m, int64_t rate) {
            reinterpret_cast<Mapper *>(m)->rates.push_back(rate);
        };
        mapper.metronom.get_option = [](TarvexTimestampMapper *m, int option) -> int64_t {
            return option == METRONOM_VPTS_OFFSET ? reinterpret_cast<Mapper *>(m)->vptsOffset : 0;
        };
        instance = static_cast<TarvexInstance *>(std::calloc(1, sizeof(*instance)));
        instance->metronom = &mapper.metronom;
    }
    ~FakeStream()
    {
        std::free(instance);
    }
    FakeStream(const FakeStream &) = delete;
    FakeStream &operator=(const FakeStream &) = delete;

    int64_t lastRate() const
    {
        return mapper.rates.empty() ? -1 : mapper.rates.back();
    }
};
