#include "DvdReader.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <new>

#include <dvdread/dvd_reader.h>
#include <sys/stat.h>

#include "DiscIdentity.h"
#include "DvdSettings.h"
#include "DvdUnitClass.h"
#include "DvdUrl.h"
#include "TitleInfo.h"
#include "engine/Tarvex.h"

namespace {

std::atomic<int> liveCount{0};

// Language answers of QueryStreamLanguage; the caller's buffer holds at least 32 bytes.
void writeLanguage(void *data, const char *text)
{
    std::memcpy(data, text, std::strlen(text) + 1);
}

void writeLanguageCode(void *data, uint16_t code)
{
    if (code == 0xffff) {
        writeLanguage(data, "??");
        return;
    }
    const char text[3] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff), 0};
    writeLanguage(data, text);
}

bool validChannel(int channel)
{
    return channel >= -1 && channel <= 31;
}

} // namespace

DvdReader::DvdReader(DvdUnitClass *cls, TarvexInstance *instance, const char *mrl)
    : m_class(cls), m_instance(instance), m_mrl(mrl)
{
    m_record.owner = this;
    ++liveCount;
}

DvdReader::~DvdReader()
{
    --liveCount;
}

int DvdReader::liveReaders()
{
    return liveCount;
}

DvdReader *DvdReader::Create(DvdUnitClass *cls, TarvexInstance *instance, const char *mrl)
{
    if (!DvdUrl::isDvdMrl(mrl))
        return nullptr;
    DvdReader *reader = nullptr;
    try {
        reader = new DvdReader(cls, instance, mrl);
    } catch (const std::bad_alloc &) {
        return nullptr;
    }
    TarvexSetInfo(instance, TarvexInfoVideoHasStill, 1);
    reader->m_eventQueue = TarvexCreateEventQueue(instance);
    cls->adopt(reader);
    return reader;
}

bool DvdReader::OpenDisc(const std::string &path)
{
    const std::string target = path.empty() || path == "/" ? m_class->discPathDefault() : path;
    std::lock_guard<std::mutex> hold(m_class->lock());
    m_refused = DiscTables::Finding();
    if (m_navigator.isOpen()) {
        if (target == m_discPath && m_navigator.sameDisc()) {
            m_navigator.reset();
            forgetPosition();
            return m_navigator.isOpen();
        }
        m_navigator.close();
    }
    if (m_navigator.open(target))
        m_discPath = target;
    m_refused = m_navigator.refused();
    forgetPosition();
    return m_navigator.isOpen();
}

void DvdReader::forgetPosition()
{
    m_hasPosition = false;
    m_holding = false;
    m_discEnded = false;
    m_readTitle = 0;
    m_titleBehind = 0;
    m_cellTitle = -1;
}

int DvdReader::Open()
{
    const std::string r = m_mrl.substr(DvdUrl::kSchemeLength);
    const DvdUrl::Parsed parsed =
        DvdUrl::parse(r, [this](const std::string &path) { return OpenDisc(path); });
    m_mode = parsed.mode;
    if (m_mode == 0 && m_refused.problem != DiscTables::Problem::None) {
        tellUnread(m_refused);
        return 0;
    }
    if (m_mode == 0) {
        const std::string named =
            parsed.path.empty() || parsed.path == "/" ? m_class->discPathDefault() : parsed.path;
        TarvexPostMessageToMainApplication(m_instance, TarvexMessageReadError, named.c_str(),
                                           nullptr);
        return 0;
    }

    // The navigator would reach such a title set only when it plays it, and
    // could tell nothing about it after; the user is told now instead. A
    // folder copied without a title set's VOB shows its menus and then plays
    // nothing.
    DiscTables::Finding found = DiscTables::titleSets(m_discPath);
    if (found.problem == DiscTables::Problem::None)
        found = DiscTables::missingTitleVob(m_discPath);
    if (found.problem != DiscTables::Problem::None) {
        tellUnread(found);
        return 0;
    }

    publishIdentity();
    DvdSettings::applyAll(m_class->engine(), m_class);
    if (m_mode == 2 && !playTitlePart(parsed.titlePart))
        return 0;

    postChannelsChanged();
    UpdateTitleInfo(true);
    startWatcher();
    return 1;
}

void DvdReader::tellUnread(const DiscTables::Finding &found)
{
    const int message = found.problem == DiscTables::Problem::Missing ? TarvexMessageFileNotFound
                                                                      : TarvexMessageReadError;
    TarvexPostMessageToMainApplication(m_instance, message, found.file.c_str(), nullptr);
}

// Meta 13 and 12 of the disc, from the path the navigator actually opened.
void DvdReader::publishIdentity()
{
    m_discSerial = m_navigator.serialString();
    const std::string serial = m_discSerial.empty() ? serialFallback() : m_discSerial;
    if (!serial.empty())
        TarvexSetMetaDescription(m_instance, TarvexMetaDiscSerial, serial.c_str());

    m_discName = m_navigator.titleString();
    const std::string name = m_discName.empty() ? DiscIdentity::pathAsName(m_discPath) : m_discName;
    TarvexSetMetaDescription(m_instance, TarvexMetaDiscName, name.c_str());
}

// Identity of a disc without a serial string: the size of its VIDEO_TS.VOB
// (and, for a path ending in VIDEO_TS, its time). A drive or an image file has
// no such file in the file system, so libdvdread reads its size on the disc.
std::string DvdReader::serialFallback()
{
    struct stat pathStatus;
    if (stat(m_discPath.c_str(), &pathStatus) == 0 &&
        (S_ISBLK(pathStatus.st_mode) || S_ISREG(pathStatus.st_mode))) {
        dvd_reader_t *disc = DVDOpen(m_discPath.c_str());
        dvd_stat_t vob;
        const bool known = disc && DVDFileStat(disc, 0, DVD_READ_MENU_VOBS, &vob) == 0;
        if (disc)
            DVDClose(disc);
        if (known)
            return DiscIdentity::identity(vob.size, 0, false);
        std::printf("stat(pMySerialStr failed\n");
        return {};
    }

    const DiscIdentity::VobFile vob = DiscIdentity::vobFileFor(m_discPath);
    struct stat vobStatus;
    if (stat(vob.path.c_str(), &vobStatus) != 0) {
        std::printf("stat(pMySerialStr failed\n");
        return {};
    }
    return DiscIdentity::identity(vobStatus.st_size, vobStatus.st_mtime, vob.withTime);
}

// Mode 2: plays the title (and chapter) the MRL names; title 0 stays in the
// menus. A number outside the disc closes the navigator and fails the open.
bool DvdReader::playTitlePart(const std::string &titlePart)
{
    const DvdUrl::TitleChapter tc = DvdUrl::parseTitlePart(titlePart);
    bool valid = tc.title >= 0 && tc.title <= m_navigator.titleCount();
    if (valid && tc.hasChapter)
        valid = tc.chapter >= 0 && tc.chapter <= m_navigator.partCount(tc.title);
    if (!valid) {
        std::lock_guard<std::mutex> hold(m_class->lock());
        m_navigator.close();
        return false;
    }
    if (tc.title > 0 && tc.chapter > 0)
        m_navigator.partPlay(tc.title, tc.chapter);
    else if (tc.title > 0)
        m_navigator.titlePlay(tc.title);
    else
        m_mode = 1;
    return true;
}

uint32_t DvdReader::GetCapabilities()
{
    uint32_t caps = INPUT_CAP_BLOCK | INPUT_CAP_AUDIOLANG | INPUT_CAP_SPULANG | INPUT_CAP_CHAPTERS |
                    INPUT_CAP_RIP_FORBIDDEN | INPUT_CAP_NO_CACHE;
    if (m_seekable)
        caps |= INPUT_CAP_SEEKABLE;
    return caps;
}

// The demultiplexer's probe: a program-stream pack start, cut to the length asked.
int64_t DvdReader::Read(void *buffer, int64_t length)
{
    static const uint8_t packStart[4] = {0x00, 0x00, 0x01, 0xba};
    if (!buffer || length <= 0)
        return 0;
    const size_t count = length < 4 ? static_cast<size_t>(length) : 4;
    std::memcpy(buffer, packStart, count);
    return 1;
}

// The engine seeks when it (re)starts playback. A seek while the engine still
// plays a title the navigator has left is meant for that title: the navigator
// goes back to it first. Back at its start there is no position yet to search
// from, so a position past the start is not reached (the player restarts by
// time, which is).
int64_t DvdReader::Seek(int64_t offset, int origin)
{
    if (!m_navigator.isOpen())
        return -1;
    const bool toPlace = origin == SEEK_SET;
    if (toPlace && m_titleBehind) {
        if (!returnToTitleBehind())
            return -1;
        if (offset < DvdNavigator::kBlockSize)
            return 0;
    }
    if (toPlace && !toShownChapter())
        return -1;
    if (m_navigator.sectorSearch(offset / DvdNavigator::kBlockSize, origin)) {
        if (toPlace)
            notePlaceRead();
        return GetCurrentPos();
    }
    if (toPlace && m_holding && restartStill())
        return GetCurrentPos();
    // Until the first block is read the navigator has no position to search
    // from; playback then starts at the beginning, which is where we are.
    return m_hasPosition ? -1 : 0;
}

int64_t DvdReader::SeekTime(int ms, int origin)
{
    if (origin != 0 || !m_navigator.isOpen() || ms < 0)
        return -1;
    if (m_titleBehind && !returnToTitleBehind())
        return -1;
    if (!toShownChapter())
        return -1;
    if (m_navigator.timeSearch(static_cast<uint64_t>(ms) * 90)) {
        notePlaceRead();
        return GetCurrentPos();
    }
    if (m_holding && restartStill())
        return GetCurrentPos();
    return -1;
}

// Times within a chapter count from the chapter on screen, which the reader
// may have left already.
bool DvdReader::toShownChapter()
{
    TitleInfo shown;
    if (m_class->seekStyle() != 1 || !m_places.shown(&shown) || shown.title < 1)
        return true;
    int title = -1, chapter = -1;
    m_navigator.titleInfo(&title, &chapter);
    if (title == shown.title && chapter == shown.chapter)
        return true;
    m_stillTimer = 0;
    m_holding = false;
    return m_navigator.partPlay(shown.title, shown.chapter);
}

// Back to the title the engine was playing, at its start (the chapter on
// screen when positions count within chapters), out of any still or wait.
bool DvdReader::returnToTitleBehind()
{
    const int title = m_titleBehind;
    TitleInfo shown;
    const int shownChapter =
        m_places.shown(&shown) && shown.title == title ? shown.chapter : m_chapterBehind;
    const int chapter = m_class->seekStyle() == 0 ? 1 : shownChapter;
    m_titleBehind = 0;
    m_stillTimer = 0;
    m_holding = false;
    // A navigator that stopped at the end of the disc answers the jump, but
    // from its second stop on stays stopped: the next events are a NOP and the
    // stop again, no block, and the engine ends the stream. Even the first
    // time it starts from a reset machine, which forgets the sound track,
    // subtitle and angle the disc chose and its registers: it goes on from
    // the copy kept in the title instead, and is reset only without one. The
    // settings are given again either way (a reset forgets them; the copy
    // may be older than a change).
    if (m_discEnded) {
        bool resumed = false;
        {
            std::lock_guard<std::mutex> hold(m_class->lock());
            resumed = m_navigator.resumeKept() || m_navigator.reset();
        }
        if (!resumed)
            return false;
        DvdSettings::applyAll(m_class->engine(), m_class);
    }
    if (!m_navigator.partPlay(title, chapter) || !m_navigator.restartProgram())
        return false;
    m_discEnded = false;
    return true;
}

// A still has no times to seek to; playing its program again brings its
// picture back, which the engine waits for after a restart.
bool DvdReader::restartStill()
{
    m_stillTimer = 0;
    m_holding = false;
    return m_navigator.restartProgram();
}

int64_t DvdReader::GetCurrentPos()
{
    uint32_t position = 0, length = 0;
    if (!m_navigator.position(&position, &length))
        return 0;
    return static_cast<int64_t>(position) * DvdNavigator::kBlockSize;
}

// While the engine still plays a title the navigator has left, its length
// is that title's. The navigator leaves it inside one read and the block
// loop learns so a read or two later: a title other than the one read is
// the next place, not yet the one played.
int64_t DvdReader::GetLength()
{
    // The block loop stores a title's length before the title itself.
    if (m_titleBehind) {
        const uint32_t behind = m_sectorsBehind;
        if (behind)
            return static_cast<int64_t>(behind) * DvdNavigator::kBlockSize;
    }
    const int read = m_readTitle;
    const uint32_t readSectors = m_readSectors;
    int title = -1;
    uint32_t length = 0;
    const bool known = m_navigator.titleLength(&title, &length);
    if (read >= 1 && title >= 0 && title != read && readSectors)
        return static_cast<int64_t>(readSectors) * DvdNavigator::kBlockSize;
    return known ? static_cast<int64_t>(length) * DvdNavigator::kBlockSize : 0;
}

int DvdReader::QueryStreamLanguage(void *data, int type)
{
    const bool audio = type == INPUT_OPTIONAL_DATA_AUDIOLANG;
    if ((!audio && type != INPUT_OPTIONAL_DATA_SPULANG) || !data)
        return INPUT_OPTIONAL_UNSUPPORTED;
    if (!m_instance || !m_navigator.isOpen())
        return INPUT_OPTIONAL_UNSUPPORTED;
    int channel = 0;
    std::memcpy(&channel, data, sizeof channel);
    if (!validChannel(channel))
        return INPUT_OPTIONAL_UNSUPPORTED;

    const int inTitle = m_navigator.inTitle();
    if (inTitle < 0)
        return INPUT_OPTIONAL_UNSUPPORTED;
    if (inTitle == 0) {
        writeLanguage(data, "menu");
        return channel <= 0 ? INPUT_OPTIONAL_SUCCESS : INPUT_OPTIONAL_UNSUPPORTED;
    }

    int physical = channel;
    if (channel == -1)
        physical = audio ? m_instance->audio_channel_auto : m_instance->spu_channel_auto;
    int logical = -1;
    if (physical >= 0 && physical <= 31)
        logical = audio ? m_navigator.audioLogicalStream(physical)
                        : m_navigator.spuLogicalStream(physical);
    if (logical < 0) {
        writeLanguage(data, "none");
        return channel == -1 ? INPUT_OPTIONAL_SUCCESS : INPUT_OPTIONAL_UNSUPPORTED;
    }
    writeLanguageCode(data, audio ? m_navigator.audioLanguage(logical)
                                  : m_navigator.spuLanguage(logical));
    return INPUT_OPTIONAL_SUCCESS;
}

int DvdReader::UpdateTitleInfo(bool shownAtOnce)
{
    if (!m_instance)
        return 0;
    int title = -1, chapter = -1;
    m_navigator.titleInfo(&title, &chapter);
    if (m_mode == 2) {
        if (m_class->chapterOnly() && ((m_startTitle && m_startTitle != title) ||
                                       (m_startChapter && m_startChapter != chapter)))
            return 0;
        m_startTitle = title;
        m_startChapter = chapter;
    }
    if (shownAtOnce) {
        const TitleInfo place = describePlace();
        m_places.showNow(place);
        publishPlace(place);
    } else {
        notePlaceRead();
    }
    return 1;
}

TitleInfo DvdReader::describePlace()
{
    int title = -1, chapter = -1;
    m_navigator.titleInfo(&title, &chapter);
    const int titles = m_navigator.titleCount();
    int parts = 0, angle = 0, angles = 0;
    if (title >= 1) {
        parts = m_navigator.partCount(title);
        m_navigator.angleInfo(&angle, &angles);
    }
    return TitleInfo::describe(title, chapter, titles, parts, angle, angles, m_discName);
}

// From here on packets carry the place the navigator is at.
void DvdReader::notePlaceRead()
{
    m_places.read(describePlace());
}

void DvdReader::publishPlace(const TitleInfo &place)
{
    TarvexSetInfo(m_instance, TarvexInfoTitleNumber, place.title);
    TarvexSetInfo(m_instance, TarvexInfoTitleCount, place.titles);
    TarvexSetInfo(m_instance, TarvexInfoChapterNumber, place.chapter);
    TarvexSetInfo(m_instance, TarvexInfoChapterCount, place.chapters);
    TarvexSetInfo(m_instance, TarvexInfoAngleNumber, place.angle);
    TarvexSetInfo(m_instance, TarvexInfoAngleCount, place.angles);
    postTitleText(place.text);
}

bool DvdReader::shownPlace(int *title, int *chapter, int *chapters)
{
    TitleInfo shown;
    if (!m_places.shown(&shown))
        return false;
    *title = shown.title;
    *chapter = shown.chapter;
    *chapters = shown.chapters;
    return true;
}

void DvdReader::leaveStill()
{
    if (m_holding)
        restartStill();
}

void DvdReader::startWatcher()
{
    std::lock_guard<std::mutex> hold(m_watchLock);
    if (m_watching)
        return;
    m_watching = true;
    m_watcher = std::thread(&DvdReader::watchPicture, this);
}

void DvdReader::stopWatcher()
{
    {
        std::lock_guard<std::mutex> hold(m_watchLock);
        m_watching = false;
    }
    m_watchWake.notify_all();
    if (m_watcher.joinable())
        m_watcher.join();
}

// Watcher thread: the engine's current packet information is that of the
// frame (or sound) last put out; its frame_number is our tag, which only
// packs of pictures carry (sound leaves it as it was). Where a title
// ends, the first frame after it is reported for a moment up to half a second
// before it is due, then the title's last frames again: a frame counts once
// its time has come.
void DvdReader::watchPicture()
{
    constexpr auto kStep = std::chrono::milliseconds(20);
    constexpr int64_t kFrameTicks = 3600; // 40 ms at 90 kHz
    std::unique_lock<std::mutex> hold(m_watchLock);
    while (m_watching) {
        hold.unlock();
        TarvexPacketInfo current{};
        TarvexGetCurrentPacketInfo(m_instance, &current);
        const bool due = current.vpts <= TarvexGetCurrentClock(m_instance) + kFrameTicks;
        TitleInfo place;
        if (due && m_places.reached(current.frame_number, &place))
            publishPlace(place);
        hold.lock();
        m_watchWake.wait_for(hold, kStep, [this] { return !m_watching; });
    }
}

void DvdReader::postChannelsChanged()
{
    TarvexEvent event{};
    event.stream = m_instance;
    event.type = TarvexEventChannelsChanged;
    TarvexPostEvent(m_instance, &event);
}

void DvdReader::postTitleText(const std::string &text)
{
    TarvexTitleEventData data{};
    const size_t length = std::min(text.size(), TitleInfo::kMaxText);
    std::memcpy(data.str, text.data(), length);
    data.str_len = static_cast<int>(length) + 1;
    TarvexEvent event{};
    event.stream = m_instance;
    event.type = TarvexEventSetTitle;
    event.data = &data;
    event.data_length = sizeof data;
    TarvexPostEvent(m_instance, &event);
}

TarvexMrl **DvdReader::browseList(int *count)
{
    if (m_navigator.isOpen()) {
        try {
            rebuildBrowseList();
        } catch (const std::bad_alloc &) {
            m_browseList.clear();
        }
    }
    *count = m_browseList.empty() ? 0 : static_cast<int>(m_browseList.size()) - 1;
    return m_browseList.empty() ? nullptr : m_browseList.data();
}

void DvdReader::rebuildBrowseList()
{
    m_browseList.clear();
    std::vector<int> parts;
    const int titles = m_navigator.titleCount();
    for (int t = 1; t <= titles; ++t)
        parts.push_back(m_navigator.partCount(t));
    m_browseText = DvdUrl::browseItems(parts);
    m_browseItems.assign(m_browseText.size(), TarvexMrl{});
    for (size_t i = 0; i < m_browseText.size(); ++i) {
        m_browseItems[i].mrl = &m_browseText[i][0];
        m_browseItems[i].type = mrl_dvd;
        m_browseList.push_back(&m_browseItems[i]);
    }
    m_browseList.push_back(nullptr);
}

void DvdReader::Close()
{
    stopWatcher();
    if (m_eventQueue)
        TarvexDestroyEventQueue(m_eventQueue);
    m_eventQueue = nullptr;
    m_class->forget(this);
    {
        std::lock_guard<std::mutex> hold(m_class->lock());
        m_navigator.close();
    }
    delete this;
}
