#include "DvdNavigator.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

bool ok(dvdnav_status_t status)
{
    return status == DVDNAV_STATUS_OK;
}

pci_t *pci(void *record)
{
    return static_cast<pci_t *>(record);
}

// How often the block loop looks at the disc's files between the checks that
// come with every jump: soon enough after a folder goes or is rewritten that
// the navigator opens none of the new files.
constexpr std::chrono::milliseconds kLookEvery{200};

// What libdvdnav says when a title set does not open: in the machine in use it
// leaves half-read tables behind; in a copy it goes on to close the reader and
// the tables that every handle shares.
bool titleSetFailed(const char *text)
{
    static const char *const failures[] = {"ifoOpenVTSI failed",
                                           "ifoRead_VTS_PTT_SRPT failed",
                                           "ifoRead_PGCIT failed",
                                           "ifoRead_PGCI_UT failed",
                                           "ifoRead_VOBU_ADMAP vtsi failed",
                                           "ifoRead_TITLE_VOBU_ADMAP vtsi failed"};
    for (const char *failure : failures)
        if (std::strstr(text, failure))
            return true;
    return false;
}

// Handles whose shared reader and tables a failed copy freed. They cannot be
// freed in turn: closing a handle closes its files, and libdvdread reads the
// freed reader to do so. They stay here until the process ends (the list
// itself too: destroyed at exit, it would leave them unreachable).
std::mutex setAsideLock;
std::vector<dvdnav_t *> &setAsideHandles = *new std::vector<dvdnav_t *>;

} // namespace

DvdNavigator::~DvdNavigator()
{
    close();
}

bool DvdNavigator::open(const std::string &path)
{
    close();
    m_refused = DiscTables::Finding();
    // libdvdread 6.1 leaks its reader when the path does not exist, and says so
    // on stderr; the whole MRL is tried as a path first. It would fail anyway.
    DiscFiles files = DiscFiles::take(path);
    if (files.kind() == DiscFiles::Kind::Nothing || files.kind() == DiscFiles::Kind::Special)
        return false;
    m_refused = DiscTables::manager(path);
    if (m_refused.problem != DiscTables::Problem::None)
        return false;
    dvdnav_t *nav = nullptr;
    static const dvdnav_logger_cb logger{&DvdNavigator::log};
    if (!ok(dvdnav_open2(&nav, this, &logger, path.c_str())))
        return false;
    std::lock_guard<std::mutex> hold(m_callLock);
    m_nav = nav;
    m_disc = nav;
    m_files = std::move(files);
    m_nextLook = std::chrono::steady_clock::now() + kLookEvery;
    return true;
}

bool DvdNavigator::reset()
{
    std::lock_guard<std::mutex> hold(m_callLock);
    if (m_wrecked)
        return false;
    dropCopies();
    return m_nav && !m_lost && ok(dvdnav_reset(m_nav));
}

void DvdNavigator::close()
{
    std::lock_guard<std::mutex> hold(m_callLock);
    if (m_wrecked)
        setAside();
    dropCopies();
    if (m_disc)
        dvdnav_close(m_disc);
    m_disc = nullptr;
    m_nav = nullptr;
    m_lost = false;
    m_filesChanged = false;
    m_wrecked = false;
    m_files = DiscFiles();
}

// libdvdnav's and libdvdread's messages, on stderr as without a logger.
void DvdNavigator::log(void *self, dvdnav_logger_level_t level, const char *format, va_list args)
{
    if (level == DVDNAV_LOGGER_LEVEL_DEBUG)
        return;
    char text[512];
    std::vsnprintf(text, sizeof text, format, args);
    std::fprintf(stderr, "libdvdnav: %s\n", text);
    auto *navigator = static_cast<DvdNavigator *>(self);
    if (titleSetFailed(text))
        navigator->m_lost = true;
    else if (navigator->m_copying && std::strstr(text, "get_PGCN failed"))
        navigator->m_nothingToCopy = true;
}

bool DvdNavigator::filesUnchanged() const
{
    if (m_disc && !m_lost && !m_files.unchanged()) {
        m_filesChanged = true;
        m_lost = true;
    }
    m_nextLook = std::chrono::steady_clock::now() + kLookEvery;
    return !m_lost;
}

// Between jumps the files are looked at now and then only.
bool DvdNavigator::lookedAtFiles() const
{
    return std::chrono::steady_clock::now() < m_nextLook || filesUnchanged();
}

int DvdNavigator::handlesSetAside()
{
    std::lock_guard<std::mutex> aside(setAsideLock);
    return static_cast<int>(setAsideHandles.size());
}

bool DvdNavigator::sameDisc()
{
    std::lock_guard<std::mutex> hold(m_callLock);
    return m_disc && !m_lost && filesUnchanged();
}

// The disc's handles go aside unfreed, m_disc last; close() then has none.
void DvdNavigator::setAside()
{
    std::lock_guard<std::mutex> aside(setAsideLock);
    dvdnav_t *const used = m_nav;
    for (dvdnav_t *handle : {used == m_disc ? nullptr : used, m_kept, m_disc})
        if (handle)
            setAsideHandles.push_back(handle);
    m_nav = nullptr;
    m_kept = nullptr;
    m_disc = nullptr;
}

void DvdNavigator::dropCopies()
{
    dvdnav_t *const used = m_nav;
    m_nav = m_disc;
    for (dvdnav_t *copy : {used == m_disc ? nullptr : used, m_kept})
        if (copy)
            dvdnav_free_dup(copy);
    m_kept = nullptr;
    m_keptTitle = -1;
    m_keptAngle = -1;
}

// Runs a libdvdnav call that copies the machine, ours (nav null) or its own in
// nav (the next program's search, a menu call), under the lock, once the files
// were found unchanged. A copy re-opens the title set; when that fails, libdvdnav frees
// the disc's reader and tables with it, which every handle still points at:
// the disc is lost and its handles are set aside at close. A failed copy of a
// machine that has no chain to copy shares nothing and wrecks nothing.
template <typename Jump> bool DvdNavigator::copyingCall(dvdnav_t *nav, Jump jump)
{
    if (m_beforeCopy)
        m_beforeCopy(m_beforeCopyData);
    m_copying = true;
    m_nothingToCopy = false;
    const bool done = ok(jump());
    // dvdnav_dup fails only in its copy; the searches say so in their error.
    const char *error = done || !nav ? "" : dvdnav_err_to_string(nav);
    const bool copyFailed = (!done && !nav) || std::strcmp(error, "Unable to copy the VM.") == 0 ||
                            std::strcmp(error, "Unable to copy VM.") == 0;
    m_copying = false;
    if (copyFailed && !m_nothingToCopy) {
        m_wrecked = true;
        m_lost = true;
    }
    return done;
}

bool DvdNavigator::duplicate(dvdnav_t *from, dvdnav_t **copy)
{
    if (!filesUnchanged())
        return false;
    const bool copied = copyingCall(nullptr, [&] { return dvdnav_dup(copy, from); });
    if (copied)
        ++m_copiesMade;
    return copied;
}

void DvdNavigator::keepState()
{
    std::lock_guard<std::mutex> hold(m_callLock);
    if (!m_nav || m_lost || dvdnav_is_domain_vts(m_nav) != 1)
        return;
    int32_t title = -1, part = -1, angle = -1, angles = 0;
    if (!ok(dvdnav_current_title_info(m_nav, &title, &part)))
        return;
    dvdnav_get_angle_info(m_nav, &angle, &angles);
    if (m_kept && title == m_keptTitle && angle == m_keptAngle)
        return;
    dvdnav_t *copy = nullptr;
    if (!duplicate(m_nav, &copy))
        return;
    if (m_kept)
        dvdnav_free_dup(m_kept);
    m_kept = copy;
    m_keptTitle = title;
    m_keptAngle = angle;
}

// The kept copy itself is never read from, so it can be resumed again after
// the next stop. No call is under way in the copy left (calls hold the lock).
bool DvdNavigator::resumeKept()
{
    std::lock_guard<std::mutex> hold(m_callLock);
    dvdnav_t *copy = nullptr;
    if (!m_kept || m_lost || !duplicate(m_kept, &copy))
        return false;
    dvdnav_t *const left = m_nav;
    if (left != m_disc)
        dvdnav_free_dup(left);
    m_nav = copy;
    return true;
}

const char *DvdNavigator::errorText() const
{
    std::lock_guard<std::mutex> hold(m_callLock);
    if (m_lost)
        return m_filesChanged ? "The disc's files changed or went away."
                              : "A title set of the disc does not open.";
    return m_nav ? dvdnav_err_to_string(m_nav) : "";
}

// libdvdnav's own copying read keeps the cache block it failed on (a navigation
// pack that does not parse, a read error) marked as lent: the handle and its
// 1 MB cache then outlive dvdnav_close for good. The block is given back here
// whatever the outcome.
bool DvdNavigator::nextBlock(uint8_t *block, int *event, int *length)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav && lookedAtFiles() ? call.nav : nullptr;
    int32_t ev = 0, len = 0;
    uint8_t *cached = block;
    const bool result = nav && ok(dvdnav_get_next_cache_block(nav, &cached, &ev, &len));
    if (cached != block) {
        if (result)
            std::memcpy(block, cached, kBlockSize);
        dvdnav_free_cache_block(nav, cached);
    }
    *event = ev;
    *length = len;
    return result;
}

std::string DvdNavigator::titleString() const
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    const char *text = nullptr;
    if (!nav || !ok(dvdnav_get_title_string(nav, &text)) || !text)
        return {};
    return text;
}

std::string DvdNavigator::serialString() const
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    const char *text = nullptr;
    if (!nav || !ok(dvdnav_get_serial_string(nav, &text)) || !text)
        return {};
    return text;
}

void DvdNavigator::setRegionMask(int mask)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    if (nav)
        dvdnav_set_region_mask(nav, mask);
}

void DvdNavigator::setReadAhead(bool on)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    if (nav)
        dvdnav_set_readahead_flag(nav, on ? 1 : 0);
}

void DvdNavigator::setTitleBasedPositions(bool titleBased)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    if (nav)
        dvdnav_set_PGC_positioning_flag(nav, titleBased ? 1 : 0);
}

void DvdNavigator::selectLanguages(const char code[2])
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    if (!nav)
        return;
    char text[3] = {code[0], code[1], 0};
    dvdnav_menu_language_select(nav, text);
    dvdnav_audio_language_select(nav, text);
    dvdnav_spu_language_select(nav, text);
}

bool DvdNavigator::titlePlay(int title)
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_title_play(nav, title));
}

bool DvdNavigator::restartProgram()
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_top_pg_search(nav));
}

bool DvdNavigator::stillSkip()
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_still_skip(nav));
}

bool DvdNavigator::waitSkip()
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_wait_skip(nav));
}

uint8_t DvdNavigator::videoAspect()
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav ? dvdnav_get_video_aspect(nav) : 0;
}

uint8_t DvdNavigator::scalePermission()
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav ? dvdnav_get_video_scale_permission(nav) : 0;
}

bool DvdNavigator::sectorSearch(int64_t sector, int origin)
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_sector_search(nav, sector, origin));
}

bool DvdNavigator::timeSearch(uint64_t ticks)
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_time_search(nav, ticks));
}

bool DvdNavigator::position(uint32_t *position, uint32_t *length)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_get_position(nav, position, length));
}

bool DvdNavigator::titleLength(int *title, uint32_t *length)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    int32_t t = -1, c = -1;
    uint32_t position = 0;
    *title = nav && ok(dvdnav_current_title_info(nav, &t, &c)) ? t : -1;
    *length = 0;
    return nav && ok(dvdnav_get_position(nav, &position, length));
}

bool DvdNavigator::hasPosition()
{
    uint32_t at = 0, length = 0;
    return position(&at, &length);
}

int64_t DvdNavigator::currentTime()
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav ? dvdnav_get_current_time(nav) : 0;
}

uint32_t DvdNavigator::unitStart()
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    const pci_t *record = nav ? dvdnav_get_current_nav_pci(nav) : nullptr;
    return record ? record->pci_gi.vobu_s_ptm : 0;
}

std::vector<uint64_t> DvdNavigator::chapterEnds(int title)
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    std::vector<uint64_t> ends;
    uint64_t *times = nullptr;
    uint64_t duration = 0;
    const uint32_t count = nav ? dvdnav_describe_title_chapters(nav, title, &times, &duration) : 0;
    if (times)
        ends.assign(times, times + count);
    std::free(times);
    return ends;
}

int DvdNavigator::inTitle()
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    const int8_t answer = nav ? dvdnav_is_domain_vts(nav) : -1;
    return answer < 0 ? -1 : answer != 0;
}

int DvdNavigator::audioLogicalStream(int channel)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav ? dvdnav_get_audio_logical_stream(nav, static_cast<uint8_t>(channel)) : -1;
}

int DvdNavigator::spuLogicalStream(int channel)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav ? dvdnav_get_spu_logical_stream(nav, static_cast<uint8_t>(channel)) : -1;
}

uint16_t DvdNavigator::audioLanguage(int logical)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav ? dvdnav_audio_stream_to_lang(nav, static_cast<uint8_t>(logical)) : 0xffff;
}

uint16_t DvdNavigator::spuLanguage(int logical)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav ? dvdnav_spu_stream_to_lang(nav, static_cast<uint8_t>(logical)) : 0xffff;
}

bool DvdNavigator::titleInfo(int *title, int *chapter)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    int32_t t = -1, c = -1;
    if (!nav || !ok(dvdnav_current_title_info(nav, &t, &c))) {
        *title = -1;
        *chapter = -1;
        return false;
    }
    *title = t;
    *chapter = c;
    return true;
}

int DvdNavigator::titleCount()
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    int32_t titles = 0;
    return nav && ok(dvdnav_get_number_of_titles(nav, &titles)) ? titles : 0;
}

int DvdNavigator::partCount(int title)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    int32_t parts = 0;
    return nav && ok(dvdnav_get_number_of_parts(nav, title, &parts)) ? parts : 0;
}

bool DvdNavigator::angleInfo(int *angle, int *count)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    int32_t a = 0, n = 0;
    const bool result = nav && ok(dvdnav_get_angle_info(nav, &a, &n));
    *angle = a;
    *count = n;
    return result;
}

bool DvdNavigator::angleChange(int angle)
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_angle_change(nav, angle));
}

bool DvdNavigator::menuCall(int menu)
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav &&
           copyingCall(nav, [&] { return dvdnav_menu_call(nav, static_cast<DVDMenuID_t>(menu)); });
}

bool DvdNavigator::nextProgram()
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && copyingCall(nav, [&] { return dvdnav_next_pg_search(nav); });
}

bool DvdNavigator::previousProgram()
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_prev_pg_search(nav));
}

bool DvdNavigator::partPlay(int title, int chapter)
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_part_play(nav, title, chapter));
}

bool DvdNavigator::currentHighlight(int *button)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    int32_t b = 0;
    const bool result = nav && ok(dvdnav_get_current_highlight(nav, &b));
    *button = b;
    return result;
}

bool DvdNavigator::upperButton(void *record)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_upper_button_select(nav, pci(record)));
}

bool DvdNavigator::lowerButton(void *record)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_lower_button_select(nav, pci(record)));
}

bool DvdNavigator::leftButton(void *record)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_left_button_select(nav, pci(record)));
}

bool DvdNavigator::rightButton(void *record)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_right_button_select(nav, pci(record)));
}

bool DvdNavigator::buttonActivate(void *record)
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_button_activate(nav, pci(record)));
}

bool DvdNavigator::buttonSelect(void *record, int button)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_button_select(nav, pci(record), button));
}

bool DvdNavigator::buttonSelectAndActivate(void *record, int button)
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_button_select_and_activate(nav, pci(record), button));
}

bool DvdNavigator::mouseSelect(void *record, int x, int y)
{
    const Call call(*this);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_mouse_select(nav, pci(record), x, y));
}

bool DvdNavigator::mouseActivate(void *record, int x, int y)
{
    const Call call(*this, Check::Files);
    dvdnav_t *const nav = call.nav;
    return nav && ok(dvdnav_mouse_activate(nav, pci(record), x, y));
}
