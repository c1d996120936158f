// One libdvdnav handle: the Navigator operations plus the reading, settings,
// position and language operations the DVD reader needs. Owned by a DvdReader
// and used on the engine's input thread; the settings calls may also come from
// the thread that changes a setting (libdvdnav locks its own state).
#pragma once

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <dvdnav/dvdnav.h>

#include "DiscFiles.h"
#include "DiscTables.h"
#include "Navigator.h"

class DvdNavigator : public Navigator {
public:
    static constexpr int kBlockSize = DVD_VIDEO_LB_LEN;

    DvdNavigator() = default;
    ~DvdNavigator() override;
    DvdNavigator(const DvdNavigator &) = delete;
    DvdNavigator &operator=(const DvdNavigator &) = delete;

    // False also for a disc whose own table (VIDEO_TS.IFO) the navigator
    // would fail on; refused() then names it. libdvdnav is not asked then: on
    // one such failure its open frees the table twice.
    bool open(const std::string &path);
    const DiscTables::Finding &refused() const
    {
        return m_refused;
    }
    bool reset();
    void close();

    // A navigator that has stopped at the end of the disc starts again from a
    // reset machine: the sound track, subtitle and angle the disc chose and its
    // registers are gone. keepState copies the whole navigator when it enters a
    // title or another angle (a copy reads the title set's IFO again, so not at
    // every cell); resumeKept goes on from a fresh copy of that, false when
    // there is none.
    void keepState();
    bool resumeKept();
    bool isOpen() const
    {
        return m_nav != nullptr;
    }
    // A title set failed to open, or the disc's files are no longer the ones
    // opened (moved away, rewritten, another disc under the path): libdvdnav
    // has no error for its queries to give then, and answers them from state
    // it has freed, or from tables of another disc (a crash or an assertion).
    // From then on every call answers "unknown" or fails without reaching it,
    // until the disc is opened again.
    bool lost() const
    {
        return m_lost;
    }
    // Whether the disc's files are still those opened; marks the disc lost if not.
    bool sameDisc();
    // Copies of the navigator made so far (ours, not libdvdnav's own).
    int copiesMade() const
    {
        return m_copiesMade;
    }
    // Handles set aside unfreed so far, in the whole process (see setAside).
    static int handlesSetAside();
    // For tests: runs after the check that precedes a copy, before the copy.
    void setBeforeCopy(void (*hook)(void *), void *data)
    {
        m_beforeCopy = hook;
        m_beforeCopyData = data;
    }
    const char *errorText() const;

    // Next block or event, written into the caller's kBlockSize bytes: a block
    // found in the read-ahead cache is copied out, so no cache block is ever
    // held outside the navigator.
    bool nextBlock(uint8_t *block, int *event, int *length);

    std::string titleString() const;
    std::string serialString() const;
    void setRegionMask(int mask);
    void setReadAhead(bool on);
    void setTitleBasedPositions(bool titleBased);
    void selectLanguages(const char code[2]);

    bool titlePlay(int title);
    // Plays the current program again from its start; unlike a part jump it
    // also ends a still the navigator was in.
    bool restartProgram();
    bool stillSkip();
    bool waitSkip();
    uint8_t videoAspect();
    uint8_t scalePermission();

    bool sectorSearch(int64_t sector, int origin);
    bool timeSearch(uint64_t ticks);
    bool position(uint32_t *position, uint32_t *length);
    // The title (as titleInfo, -1 unknown) and the length of the place, read
    // together; false without a length (as before the place's first block).
    bool titleLength(int *title, uint32_t *length);
    // False once the navigator has stopped at the end of the disc, until a
    // jump takes it back in (a further block would start the disc over).
    bool hasPosition();
    int64_t currentTime();
    // Start time (90 kHz, the stream's own timestamps) of the unit of the navigation
    // packet read last.
    uint32_t unitStart();
    // End times (90 kHz) of the chapters of a title; empty when unknown.
    std::vector<uint64_t> chapterEnds(int title);

    // 1 inside a title, 0 in the menus, -1 when the navigator cannot tell.
    int inTitle();
    int audioLogicalStream(int channel);
    int spuLogicalStream(int channel);
    uint16_t audioLanguage(int logical);
    uint16_t spuLanguage(int logical);

    // Navigator
    bool titleInfo(int *title, int *chapter) override;
    int titleCount() override;
    int partCount(int title) override;
    bool angleInfo(int *angle, int *count) override;
    bool angleChange(int angle) override;
    bool menuCall(int menu) override;
    bool nextProgram() override;
    bool previousProgram() override;
    bool partPlay(int title, int chapter) override;
    bool currentHighlight(int *button) override;
    bool upperButton(void *record) override;
    bool lowerButton(void *record) override;
    bool leftButton(void *record) override;
    bool rightButton(void *record) override;
    bool buttonActivate(void *record) override;
    bool buttonSelect(void *record, int button) override;
    bool buttonSelectAndActivate(void *record, int button) override;
    bool mouseSelect(void *record, int x, int y) override;
    bool mouseActivate(void *record, int x, int y) override;

private:
    void dropCopies();
    bool duplicate(dvdnav_t *from, dvdnav_t **copy);
    bool filesUnchanged() const;
    bool lookedAtFiles() const;
    template <typename Jump> bool copyingCall(dvdnav_t *nav, Jump jump);
    void setAside();

    // One call into libdvdnav at a time: a query from another thread must not
    // slip in while a call that loses the title set is under way, nor while the
    // handle in use is swapped. `nav` is null once lost. A checked call first
    // makes sure the disc's files are the ones opened: it may open files of the
    // disc or act on what the disc's blocks say.
    enum class Check { None, Files };
    struct Call {
        explicit Call(const DvdNavigator &owner, Check check = Check::None)
            : hold(owner.m_callLock),
              nav(owner.m_lost || (check == Check::Files && !owner.filesUnchanged())
                      ? nullptr
                      : owner.m_nav.load())
        {
        }
        std::lock_guard<std::mutex> hold;
        dvdnav_t *const nav;
    };
    static void log(void *self, dvdnav_logger_level_t level, const char *format, va_list args);

    // The handle in use: m_disc, or a copy of m_kept.
    std::atomic<dvdnav_t *> m_nav{nullptr};
    dvdnav_t *m_disc = nullptr; // opened on the disc; its copies share its reader
    dvdnav_t *m_kept = nullptr;
    int m_keptTitle = -1, m_keptAngle = -1; // where m_kept was made
    DiscFiles m_files;
    DiscTables::Finding m_refused; // by the last open
    mutable std::chrono::steady_clock::time_point m_nextLook{};
    mutable std::atomic<bool> m_lost{false};
    mutable bool m_filesChanged = false; // why lost, under the lock
    // A copy is under way, and libdvdnav said the machine had no chain to copy
    // (the copy then fails before it shares anything).
    bool m_copying = false;
    bool m_nothingToCopy = false;
    bool m_wrecked = false; // a failed copy closed what every handle shares
    int m_copiesMade = 0;
    void (*m_beforeCopy)(void *) = nullptr;
    void *m_beforeCopyData = nullptr;
    mutable std::mutex m_callLock;
};
