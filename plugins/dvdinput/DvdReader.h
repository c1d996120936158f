// One opened dvd:/ MRL: the navigator on the disc, the block loop that feeds
// the engine's demultiplexer (DvdBlockLoop.cpp), the player's input events
// applied inside it (DvdUserEvents.cpp), and what the reader tells the engine:
// meta 12/13, stream information 23 and 30-35, events 2, 3 and 11.
// Information 30-35 and event 3 tell the place the picture shows, not the place
// read (PlaceSchedule): every packet carries the tag of its place in its
// frame_number, and a watcher thread reports a place once the engine shows
// its tag.
//
// Threads: the engine's input thread calls every slot; the watcher runs from
// Open to Close. The class reaches the navigator from other threads only under
// its lock (DvdUnitClass).
// Lifetime: Close() frees the reader; the packets it returned carry copies of
// the blocks in the engine's own memory and outlive it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "DiscTables.h"
#include "DvdNavigator.h"
#include "PlaceSchedule.h"
#include "UserEventHandler.h"
#include "engine/TarvexPlugin.h"

class DvdUnitClass;

class DvdReader : private UserEventHandler::Host {
public:
    // Null unless the MRL begins with "dvd:/" (any case), or when the reader
    // cannot be made. The new reader becomes the class's newest reader.
    static DvdReader *Create(DvdUnitClass *cls, TarvexInstance *instance, const char *mrl);

    TarvexReader *slots()
    {
        return &m_record.slots;
    }
    static DvdReader *from(TarvexReader *slots)
    {
        return reinterpret_cast<Record *>(slots)->owner;
    }

    // Reader slots.
    int Open();
    uint32_t GetCapabilities();
    int64_t Read(void *buffer, int64_t length);
    TarvexDemuxPacket *ReadPacket(TarvexPacketQueue *queue, int64_t length);
    int64_t Seek(int64_t offset, int origin);
    int64_t SeekTime(int ms, int origin);
    int64_t GetCurrentPos();
    int64_t GetLength();
    uint32_t GetBlockSize()
    {
        return DvdNavigator::kBlockSize;
    }
    const char *GetUrl()
    {
        return m_mrl.c_str();
    }
    int QueryStreamLanguage(void *data, int type);
    void Close();

    // Notes the title, chapter and angle read, to be reported (event 3,
    // information 30-35) when the picture gets there, or at once with
    // shownAtOnce. 0 ends playback: without an instance, or when
    // DVDChapterOnly is set and a named title or chapter was left.
    int UpdateTitleInfo(bool shownAtOnce = false);

    // Under the class lock, from the class.
    bool navigatorOpen() const
    {
        return m_navigator.isOpen();
    }
    DvdNavigator &navigator()
    {
        return m_navigator;
    }
    TarvexMrl **browseList(int *count);

    // For tests: readers not yet freed.
    static int liveReaders();

private:
    struct Record {
        TarvexReader slots;
        DvdReader *owner;
    };

    DvdReader(DvdUnitClass *cls, TarvexInstance *instance, const char *mrl);
    ~DvdReader();

    bool OpenDisc(const std::string &path);
    void tellUnread(const DiscTables::Finding &found);
    void forgetPosition();
    void publishIdentity();
    std::string serialFallback();
    bool playTitlePart(const std::string &titlePart);
    void rebuildBrowseList();
    void noteCellChange(const void *event);
    void noteTitleLeft();
    void noteVtsChange();
    bool engineDrained();
    void waitForEngineToDrain();
    void dropQueued();
    void keepNavigatorState();
    void noteEngineCaughtUp();
    bool returnToTitleBehind();
    bool restartStill();
    void stampTimes(TarvexDemuxPacket *packet);
    void postChannelsChanged();
    void postTitleText(const std::string &text);
    TitleInfo describePlace();
    void notePlaceRead();
    void publishPlace(const TitleInfo &place);
    bool toShownChapter();
    void startWatcher();
    void stopWatcher();
    void watchPicture();

    // User events (DvdUserEvents.cpp).
    // Applies the player's input events queued; true when there were any.
    bool HandleUserEvents();
    void UpdateButton(int mode);
    bool decoderReady();
    UserEvent decode(const TarvexEvent *event);
    void *navigationRecord() override;
    void updateButton(int mode) override
    {
        UpdateButton(mode);
    }
    void postHighlight(int show, int button) override;
    int skipStyle() override;
    bool shownPlace(int *title, int *chapter, int *chapters) override;
    void leaveStill() override;
    void updateTitleInfo() override
    {
        UpdateTitleInfo();
    }

    Record m_record{};
    DvdUnitClass *m_class;
    TarvexInstance *m_instance;
    TarvexEventQueue *m_eventQueue = nullptr;

    int m_stillTimer = 0;
    int64_t m_stillEnd = 0;
    int64_t m_programLength = 0;
    int64_t m_chainLength = 0;
    int64_t m_cellStart = 0;
    int64_t m_programStart = 0;
    int m_lastButton = 0;
    UserEventHandler m_events;
    // Seekable once a data block has come, stills included: the engine's block
    // demuxer previews a seekable input at open, which would walk the navigator
    // away from the place Open chose (and wait out menu stills); and a restart
    // in a still must reach the reader, or no picture ever comes again.
    bool m_seekable = false;
    bool m_hasPosition = false; // a block has been read since the disc was opened
    bool m_holding = false;     // at a still, or waiting for the engine before one
    bool m_discEnded = false;   // the navigator stopped at the end of the disc
    // The engine dropped its queues: the next navigation packet starts its timeline.
    bool m_timelineDue = false;

    // The reader runs ahead of the picture. The title it last read in since
    // the engine last dropped its queues, and, once the navigator has left that
    // title by playing on into a menu, the title the engine is still playing
    // (0 none) with its chapter and lengths (90 kHz): a restart returns to it
    // and packets keep its length until the engine has caught up.
    // Read by GetLength from the engine's other threads.
    std::atomic<int> m_readTitle{0};
    int m_readChapter = 0;
    int m_cellTitle = -1; // title of the cell read last (0 a menu); -1 none since a flush
    std::atomic<int> m_titleBehind{0};
    int m_chapterBehind = 0;
    int64_t m_chainBehind = 0;
    int64_t m_programBehind = 0;
    std::atomic<uint32_t> m_readSectors{0};   // length of the title read, in blocks
    std::atomic<uint32_t> m_sectorsBehind{0}; // the same of the title behind
    int m_mode = 0;
    int m_startTitle = 0;
    int m_startChapter = 0;

    std::string m_mrl;      // the MRL as given; GetUrl answers it unchanged
    std::string m_discPath; // the path the navigator was opened on
    // Why the disc named last did not open, when its own table was at fault.
    DiscTables::Finding m_refused;
    DvdNavigator m_navigator;
    std::string m_discName;   // the navigator's title string
    std::string m_discSerial; // the navigator's serial string

    // Chapter end times of m_timesTitle, for the packets' times.
    int m_timesTitle = -1;
    std::vector<uint64_t> m_chapterEnds;

    // Places read and the place shown; the watcher publishes the latter.
    PlaceSchedule m_places;
    std::thread m_watcher;
    std::mutex m_watchLock;
    std::condition_variable m_watchWake;
    bool m_watching = false; // guarded by m_watchLock

    // The current menu's highlight record, copied from the subpicture decoder.
    pci_t m_pci{};

    std::vector<std::string> m_browseText;
    std::vector<TarvexMrl> m_browseItems;
    std::vector<TarvexMrl *> m_browseList;
};
