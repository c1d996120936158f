/*
 * Keeps the places read, in tag order, in a deque under one mutex: read appends a place with the
 * next tag, reached pops every entry up to the tag the picture shows and makes the last one popped
 * the shown place, and showNow clears the queue and sets the shown place directly. carriesPicture
 * is a pure test on one pack.
 */
#include "PlaceSchedule.h"

void PlaceSchedule::clear()
{
    std::lock_guard<std::mutex> hold(m_lock);
    m_pending.clear();
    m_hasShown = false;
    m_shown = TitleInfo();
}

uint32_t PlaceSchedule::read(const TitleInfo &place)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // The tag grows before use, so the first read gets 1 and no place ever carries kNoTag.
    ++m_lastTag;
    m_pending.push_back({m_lastTag, place});
    return m_lastTag;
}

void PlaceSchedule::showNow(const TitleInfo &place)
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Packets stamped with tag() from now on carry a tag that no entry read earlier shares.
    ++m_lastTag;
    m_pending.clear();
    m_shown = place;
    m_hasShown = true;
}

uint32_t PlaceSchedule::tag() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_lastTag;
}

bool PlaceSchedule::reached(uint32_t tag, TitleInfo *changed)
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (tag == kNoTag)
        return false;
    bool found = false;
    TitleInfo latest;
    // With pending tags 4, 5 and 7, reached(5) drops 4 and 5, reports the place of 5 and keeps 7.
    while (!m_pending.empty() && m_pending.front().tag <= tag) {
        latest = m_pending.front().place;
        found = true;
        m_pending.pop_front();
    }
    // A tag older than every pending entry, or an empty queue, changes nothing and leaves changed
    // untouched.
    if (!found)
        return false;
    m_shown = latest;
    m_hasShown = true;
    *changed = m_shown;
    return true;
}

bool PlaceSchedule::shown(TitleInfo *place) const
{
    std::lock_guard<std::mutex> hold(m_lock);
    if (m_hasShown)
        *place = m_shown;
    return m_hasShown;
}

bool PlaceSchedule::carriesPicture(const uint8_t *pack, size_t size)
{
    auto startCode = [&](size_t at) {
        return at + 4 <= size && pack[at] == 0 && pack[at + 1] == 0 && pack[at + 2] == 1;
    };
    // An MPEG-2 pack header is 14 bytes and its stuffing.
    if (!startCode(0) || pack[3] != 0xba || size < 14)
        return false;
    // The low three bits of byte 13 are the stuffing length; startCode checks at + 4 <= size, so
    // the byte reads after it stay inside the pack.
    size_t at = 14 + (pack[13] & 0x07);
    if (startCode(at) && pack[at + 3] == 0xbb && at + 6 <= size)
        at += 6 + ((pack[at + 4] << 8) | pack[at + 5]); // system header
    // Stream ids 0xe0 to 0xef mark video.
    return startCode(at) && (pack[at + 3] & 0xf0) == 0xe0;
}
