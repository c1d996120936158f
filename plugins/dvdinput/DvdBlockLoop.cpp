// The DVD reader's ReadBlock: pulls blocks and events from the navigator and
// turns them into demultiplexer packets. Runs on the engine's input thread.
//
// Every block travels in the packet's own memory, copied out of the
// navigator's read-ahead cache (2 KB a block, about 1.2 MB/s at DVD rates).
// Lending cache blocks as packet memory is not safe with this engine: clearing
// a queue hands runs of neighbouring packets back to the pool by the first
// one's release hook only, so a lent packet could return to the pool still
// carrying the cache block, and the next user of that packet would write past
// the block into the navigator's cache.
#include <chrono>
#include <cstring>
#include <ctime>
#include <thread>

#include "DvdReader.h"
#include "DvdUnitClass.h"
#include "engine/Tarvex.h"

namespace {

constexpr int kPollMs = 50;

void pause()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(kPollMs));
}

int64_t now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

int queued(TarvexPacketQueue *queue)
{
    return queue ? queue->size(queue) : 0;
}

} // namespace

// The engine has played out what it had queued (at most one packet waits).
bool DvdReader::engineDrained()
{
    return queued(m_instance->video_fifo) + queued(m_instance->audio_fifo) <= 1;
}

// Queues that run dry while the engine stops or seeks were flushed, not played:
// the title the engine showed is then still the one to return to.
void DvdReader::noteEngineCaughtUp()
{
    if (TarvexActionPending(m_instance))
        return;
    m_readTitle = 0;
    m_titleBehind = 0;
}

TarvexDemuxPacket *DvdReader::ReadPacket(TarvexPacketQueue *queue, int64_t)
{
    if (!queue)
        return nullptr;
    TarvexDemuxPacket *packet = queue->buffer_pool_alloc(queue);
    uint8_t *const block = packet->mem;
    packet->content = block;
    packet->size = 0;
    packet->decoder_flags = 0;
    std::memset(packet->decoder_info, 0, sizeof packet->decoder_info);

    // Ends the stream.
    auto end = [&]() -> TarvexDemuxPacket * {
        packet->free_buffer(packet);
        return nullptr;
    };

    bool finished = false;
    while (!finished) {
        if (HandleUserEvents()) {
            // An event that took the navigator back into the disc after it
            // stopped at its end (Prev, a chapter): libdvdnav reports no
            // channel hop then, yet the end of the title the engine still has
            // queued is to be dropped as on one.
            if (m_discEnded && m_navigator.hasPosition())
                dropQueued();
            m_discEnded = false;
            // An angle chosen in the title comes with no cell change.
            keepNavigatorState();
        }
        // Asked for a block again, a stopped navigator starts the disc over.
        if (m_discEnded) {
            if (engineDrained())
                return end();
            packet->type = BUF_CONTROL_NOP;
            pause();
            break;
        }
        int event = 0, length = 0;
        if (!m_navigator.nextBlock(block, &event, &length)) {
            TarvexPostMessageToMainApplication(m_instance, TarvexMessageReadError,
                                               m_navigator.errorText(), nullptr);
            // What the engine still holds came from a disc that is gone or
            // changed: the stream ends now, not seconds of read-ahead later.
            // Damage on a disc still there ends it once that is played, where
            // the damage begins.
            if (m_navigator.lost())
                dropQueued();
            return end();
        }

        switch (event) {
        case DVDNAV_BLOCK_OK:
            packet->content = block;
            packet->size = DvdNavigator::kBlockSize;
            packet->type = BUF_DEMUX_BLOCK;
            m_stillTimer = 0;
            m_seekable = true;
            m_hasPosition = true;
            m_holding = false;
            finished = true;
            break;
        case DVDNAV_STILL_FRAME: {
            const auto *still = reinterpret_cast<const dvdnav_still_event_t *>(block);
            packet->type = BUF_CONTROL_NOP;
            m_holding = true;
            if (engineDrained())
                noteEngineCaughtUp();
            if (m_stillTimer == 0) {
                m_stillTimer = still->length;
                m_stillEnd = now() + m_stillTimer;
            } else if (m_stillTimer == 255) {
                pause();
            } else if (now() >= m_stillEnd) {
                m_stillTimer = 0;
                m_stillEnd = 0;
                m_navigator.stillSkip();
            } else {
                pause();
            }
            finished = true;
            break;
        }
        case DVDNAV_SPU_STREAM_CHANGE: {
            const auto *change = reinterpret_cast<const dvdnav_spu_stream_change_event_t *>(block);
            packet->content = block;
            packet->type = BUF_CONTROL_SPU_CHANNEL;
            packet->decoder_info[0] = change->physical_wide;
            packet->decoder_info[1] = change->physical_letterbox;
            packet->decoder_info[2] = change->physical_pan_scan;
            finished = true;
            break;
        }
        case DVDNAV_AUDIO_STREAM_CHANGE: {
            const auto *change =
                reinterpret_cast<const dvdnav_audio_stream_change_event_t *>(block);
            packet->content = block;
            packet->type = BUF_CONTROL_AUDIO_CHANNEL;
            packet->decoder_info[0] = change->physical;
            finished = true;
            break;
        }
        case DVDNAV_VTS_CHANGE:
            // The navigator is in the next place already; a seek before its
            // cell arrives is still meant for the title the engine plays.
            noteVtsChange();
            packet->type = BUF_VIDEO_MPEG;
            packet->decoder_flags = BUF_FLAG_SPECIAL;
            packet->decoder_info[1] = BUF_SPECIAL_ASPECT;
            packet->decoder_info[2] = m_navigator.videoAspect();
            packet->decoder_info[3] = m_navigator.scalePermission();
            finished = true;
            break;
        case DVDNAV_CELL_CHANGE: {
            postChannelsChanged();
            if (!UpdateTitleInfo())
                return end();
            const int before = m_cellTitle;
            noteCellChange(block);
            keepNavigatorState();
            if (before != -1 && m_cellTitle != before)
                waitForEngineToDrain();
            break;
        }
        case DVDNAV_NAV_PACKET:
            if (m_timelineDue) {
                TarvexRestartTimeline(m_instance, m_navigator.unitStart());
                m_timelineDue = false;
            }
            packet->content = block;
            packet->size = DvdNavigator::kBlockSize;
            packet->type = BUF_DEMUX_BLOCK;
            m_hasPosition = true;
            m_holding = false;
            finished = true;
            break;
        case DVDNAV_STOP:
            // A disc that ends after its title: the engine still plays what it
            // has of the title, and a seek meanwhile is meant for it. The
            // stream ends once that is played; a demuxer that has ended
            // takes no seek.
            noteTitleLeft();
            m_discEnded = true;
            break;
        case DVDNAV_HIGHLIGHT:
            UpdateButton(0);
            break;
        case DVDNAV_SPU_CLUT_CHANGE:
            packet->content = block;
            packet->type = BUF_SPU_DVD;
            packet->decoder_flags |= BUF_FLAG_SPECIAL;
            packet->decoder_info[1] = BUF_SPECIAL_SPU_DVD_SUBTYPE;
            packet->decoder_info[2] = SPU_DVD_SUBTYPE_CLUT;
            finished = true;
            break;
        case DVDNAV_HOP_CHANNEL:
            dropQueued();
            break;
        case DVDNAV_WAIT:
            m_holding = true;
            if (!engineDrained()) {
                pause();
            } else {
                noteEngineCaughtUp();
                m_navigator.waitSkip();
            }
            break;
        default:
            break;
        }
    }

    stampTimes(packet);
    return packet;
}

// Where one title (or menu) runs on into another, the next one's times start
// again: the engine's sound, far ahead of its picture, would reach that
// discontinuity first, and the engine then puts off the title's last pictures
// by seconds (a frozen picture at the end of a title). The engine plays out
// what it has first, unless it wants the thread back or the player moves on
// (Next, a menu), which drops what it has anyway.
void DvdReader::waitForEngineToDrain()
{
    while (!engineDrained() && !TarvexActionPending(m_instance)) {
        if (HandleUserEvents())
            return;
        pause();
    }
}

// What a restart after the end of the disc goes back to (returnToTitleBehind).
void DvdReader::keepNavigatorState()
{
    std::lock_guard<std::mutex> hold(m_class->lock());
    m_navigator.keepState();
}

// The engine drops what it had queued: no title is left behind. Without a
// fresh timeline the first picture of the new place would wait out the half
// second of pictures just dropped. The timeline restarts at the new place's
// first unit: started at 0 instead, the engine takes the unit's own
// discontinuity that follows for a hop back to the timeline it played before
// the jump, whenever the two lie within a few seconds, and holds the new
// place back (or drops it) by the distance.
void DvdReader::dropQueued()
{
    TarvexFlushDemuxer(m_instance);
    m_timelineDue = true;
    m_cellTitle = -1;
    m_readTitle = 0;
    m_titleBehind = 0;
}

// Left the title by playing on, ahead of the picture.
void DvdReader::noteTitleLeft()
{
    if (m_readTitle < 1 || m_titleBehind)
        return;
    m_sectorsBehind = m_readSectors.load();
    m_chapterBehind = m_readChapter;
    m_chainBehind = m_chainLength;
    m_programBehind = m_programLength;
    m_titleBehind = m_readTitle.load();
}

// Left the title for another one or a menu: the title the engine plays is
// behind from here on, not only once the next cell begins.
void DvdReader::noteVtsChange()
{
    int title = -1, chapter = -1;
    m_navigator.titleInfo(&title, &chapter);
    if (title != m_readTitle)
        noteTitleLeft();
}

// Chain length comes with the event in 90 kHz; libdvdnav gives the starts and
// the program length in sectors, so times come from the navigator's clock and
// the title's chapter table instead.
void DvdReader::noteCellChange(const void *event)
{
    const auto *cell = static_cast<const dvdnav_cell_change_event_t *>(event);
    int title = -1, chapter = -1;
    m_navigator.titleInfo(&title, &chapter);
    m_holding = false;
    m_cellTitle = title;
    if (title >= 1) {
        uint32_t position = 0, sectors = 0;
        if (m_navigator.position(&position, &sectors))
            m_readSectors = sectors;
        m_readTitle = title;
        m_readChapter = chapter;
        m_titleBehind = 0;
    } else {
        noteTitleLeft();
    }
    m_chainLength = cell->pgc_length;
    m_cellStart = m_navigator.currentTime();
    if (title < 1) {
        m_programStart = 0;
        m_programLength = m_chainLength;
        return;
    }
    if (title != m_timesTitle) {
        m_chapterEnds = m_navigator.chapterEnds(title);
        m_timesTitle = title;
    }
    if (chapter >= 1 && chapter <= static_cast<int>(m_chapterEnds.size())) {
        m_programStart = chapter > 1 ? static_cast<int64_t>(m_chapterEnds[chapter - 2]) : 0;
        m_programLength = static_cast<int64_t>(m_chapterEnds[chapter - 1]) - m_programStart;
    } else {
        m_programStart = 0;
        m_programLength = 0;
    }
}

// The engine derives its length from the packets it reads last and from
// GetLength: while it still plays a title the navigator has left, packets
// carry that title's length, not the menu's. Packs of pictures carry the tag
// of the place they were read in.
void DvdReader::stampTimes(TarvexDemuxPacket *packet)
{
    const int64_t chain = m_titleBehind ? m_chainBehind : m_chainLength;
    const int64_t program = m_titleBehind ? m_programBehind : m_programLength;
    if (!packet->extra_info)
        return;
    const bool picture = packet->type == BUF_DEMUX_BLOCK && packet->content &&
                         PlaceSchedule::carriesPicture(packet->content, DvdNavigator::kBlockSize);
    packet->extra_info->frame_number = picture ? m_places.tag() : PlaceSchedule::kNoTag;
    if (!program || !chain)
        return;
    if (m_class->seekStyle() == 0) {
        packet->extra_info->total_time = static_cast<int>(chain / 90);
        packet->extra_info->input_time = static_cast<int>(m_cellStart / 90);
    } else {
        packet->extra_info->total_time = static_cast<int>(program / 90);
        packet->extra_info->input_time = static_cast<int>((m_cellStart - m_programStart) / 90);
    }
}
