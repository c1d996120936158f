/*
 * Implements the component class. create builds it with a nothrow new, points the slot record back
 * at the object and registers the settings, keeping the returned DVDPath as the default disc path.
 * Most set* methods take the class lock and act only when the newest reader has an open navigator,
 * so a change made with no disc open takes effect through applyAll at the next open. adopt and
 * forget swap the newest-reader pointer under that same lock.
 */
#include "DvdUnitClass.h"

#include <new>

#include "DvdReader.h"
#include "DvdSettings.h"

DvdUnitClass *DvdUnitClass::create(TarvexEngine *engine)
{
    DvdUnitClass *cls = new (std::nothrow) DvdUnitClass;
    if (!cls)
        return nullptr;
    // from() recovers the class from the slot pointer the engine holds, so owner must be set
    // before the slots are handed out.
    cls->m_record.owner = cls;
    cls->m_engine = engine;
    cls->m_settings = engine->config;
    const char *path = DvdSettings::registerAll(cls->m_settings, cls);
    // A null answer from the registry becomes an empty path.
    cls->m_discPathDefault = path ? path : "";
    return cls;
}

void DvdUnitClass::dispose()
{
    DvdSettings::unregisterAll(m_settings, this);
    delete this;
}

void DvdUnitClass::adopt(DvdReader *reader)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_reader = reader;
}

void DvdUnitClass::forget(DvdReader *reader)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // When an older reader closes after a newer one was adopted, the newer pointer is kept.
    if (m_reader == reader)
        m_reader = nullptr;
}

TarvexMrl **DvdUnitClass::listItems(int *count)
{
    std::lock_guard<std::mutex> hold(m_lock);
    *count = 0;
    // With no reader the count stays at the 0 set above.
    return m_reader ? m_reader->browseList(count) : nullptr;
}

const char *const *DvdUnitClass::autoplayList(int *count)
{
    *count = 1;
    return m_autoplayList;
}

std::string DvdUnitClass::discPathDefault()
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_discPathDefault;
}

int DvdUnitClass::skipStyle()
{
    return m_settings->lookup_num(m_settings, DvdSettings::kSkipStyle, 0);
}

void DvdUnitClass::setDiscPathDefault(const char *path)
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_discPathDefault = path ? path : "";
}

void DvdUnitClass::setRegion(int region)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Regions 1 to 8 become one bit each, so region 3 gives mask 1 << 2 = 4; any other value is
    // ignored.
    if (region >= 1 && region <= 8 && m_reader && m_reader->navigatorOpen())
        m_reader->navigator().setRegionMask(1 << (region - 1));
}

void DvdUnitClass::setLanguage(const char *code)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Language codes are two letters; anything shorter selects nothing.
    if (code && code[0] && code[1] && m_reader && m_reader->navigatorOpen())
        m_reader->navigator().selectLanguages(code);
}

void DvdUnitClass::setCache(int on)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_reader && m_reader->navigatorOpen())
        m_reader->navigator().setReadAhead(on != 0);
}

void DvdUnitClass::setSeekStyle(int style)
{
    // The style is atomic, so it is stored before the lock is taken, and seekStyle() reads it
    // without the lock.
    m_seekStyle = style;
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_reader && m_reader->navigatorOpen())
        m_reader->navigator().setTitleBasedPositions(style == 0);
}

void DvdUnitClass::setChapterOnly(int on)
{
    // Only stored here; the navigator is not touched.
    m_chapterOnly = on;
}
