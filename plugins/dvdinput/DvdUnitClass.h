// The DVD input component's class ("DVD", "DVD Unit"): lives from the
// engine's start-up to its shut-down, holds the settings' current values and
// points at the newest reader, through which settings changes and the title
// listing reach the open disc. The class lock guards the reader pointer and
// every use of that reader's navigator from outside the input thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>

#include "engine/TarvexPlugin.h"

class DvdReader;

class DvdUnitClass {
public:
    // Registers the seven settings; null when it cannot be made.
    static DvdUnitClass *create(TarvexEngine *engine);
    // Unregisters our setting callbacks and frees the class.
    void dispose();

    TarvexReaderClass *slots()
    {
        return &m_record.slots;
    }
    static DvdUnitClass *from(TarvexReaderClass *slots)
    {
        return reinterpret_cast<Record *>(slots)->owner;
    }

    TarvexEngine *engine() const
    {
        return m_engine;
    }
    TarvexSettings *settings() const
    {
        return m_settings;
    }

    void adopt(DvdReader *reader);
    // Forgets the reader if it is still the newest one.
    void forget(DvdReader *reader);
    std::mutex &lock()
    {
        return m_lock;
    }

    // The browse list of the newest reader (count 0 and null without one).
    TarvexMrl **listItems(int *count);
    const char *const *autoplayList(int *count);

    std::string discPathDefault();
    int seekStyle() const
    {
        return m_seekStyle;
    }
    int chapterOnly() const
    {
        return m_chapterOnly;
    }
    // Current DVDSkipStyle, read from the registry at each skip.
    int skipStyle();

    // Setting changes (DvdSettings forwards the registry's callbacks here).
    void setDiscPathDefault(const char *path);
    void setRegion(int region);
    void setLanguage(const char *code);
    void setCache(int on);
    void setSeekStyle(int style);
    void setChapterOnly(int on);

private:
    struct Record {
        TarvexReaderClass slots;
        DvdUnitClass *owner;
    };

    DvdUnitClass() = default;

    Record m_record{};
    TarvexEngine *m_engine = nullptr;
    TarvexSettings *m_settings = nullptr;
    std::mutex m_lock;
    std::string m_discPathDefault;
    DvdReader *m_reader = nullptr;
    std::atomic<int> m_seekStyle{0};
    std::atomic<int> m_chapterOnly{0};
    const char *m_autoplayList[2] = {"dvd:/", nullptr};
};
