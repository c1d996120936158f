// The reader runs seconds ahead of the picture: the engine's queues hold what
// it has read. What the reader reports (title, chapter, angle and their text)
// must follow the picture instead. Each place the reader reads into gets a tag,
// the reader stamps the tag on every packet it returns, and the engine carries
// it through its decoders to the frame on screen; once the picture shows a tag,
// the place read with it is the place shown. Only packs of pictures carry it:
// the engine also reports the sound it puts out, which runs ahead of the
// picture where a title ends.
//
// Threads: the input thread reads places; a watcher thread reports the tag on
// screen; both, and the skip of user events, ask what is shown. All under one
// lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>

#include "TitleInfo.h"

class PlaceSchedule {
public:
    // Tag 0 is what the engine shows before any tagged packet: nothing known.
    // Tags grow from 1 (a place a second would take 136 years to wrap).
    static constexpr uint32_t kNoTag = 0;

    // Forgets everything: a new disc, nothing shown.
    void clear();
    // The reader read into place: the tag its packets carry from now on.
    uint32_t read(const TitleInfo &place);
    // The place is shown at once (nothing is playing, as right after an open).
    void showNow(const TitleInfo &place);
    // Tag of the place read last, for the packets.
    uint32_t tag() const;

    // The picture shows packets of tag. Answers true with the place to report
    // when the picture has reached a place read (again, as after a restart,
    // or a new one); places read before it are dropped (played, or flushed by
    // a seek), places read after it wait.
    bool reached(uint32_t tag, TitleInfo *changed);

    // The place shown; false before any.
    bool shown(TitleInfo *place) const;

    // Whether a 2048-byte program-stream pack holds video, the packs whose
    // tag reaches the screen.
    static bool carriesPicture(const uint8_t *pack, size_t size);

private:
    struct Entry {
        uint32_t tag;
        TitleInfo place;
    };

    mutable std::mutex m_lock;
    std::deque<Entry> m_pending;
    TitleInfo m_shown;
    bool m_hasShown = false;
    uint32_t m_lastTag = kNoTag;
};
