// The sample media built by scripts/make-sample-disc.sh, checked the way the DVD input
// will meet them: through libdvdnav and libdvdread. Other tests rely on these facts
// (titles, chapter times, streams, button rectangles, subtitle timing, the VOB's mux rate).

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <gtest/gtest.h>

namespace {

constexpr int64_t kTicksPerSecond = 90000;
constexpr int64_t kFrameTicks = kTicksPerSecond / 25;

std::string langOf(uint16_t code)
{
    if (code == 0xffff) {
        return "none";
    }
    return {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
}

uint16_t be16(const uint8_t *p)
{
    return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

// Owns a libdvdnav handle and feeds it block by block. Stills and waits that the
// caller does not stop at are skipped, so playback moves through menus by itself.
class Navigator {
public:
    explicit Navigator(const char *path)
    {
        if (dvdnav_open(&m_nav, path) != DVDNAV_STATUS_OK) {
            m_nav = nullptr;
        }
    }
    ~Navigator()
    {
        if (m_nav) {
            dvdnav_close(m_nav);
        }
    }
    Navigator(const Navigator &) = delete;
    Navigator &operator=(const Navigator &) = delete;

    dvdnav_t *get() const
    {
        return m_nav;
    }

    // Reads until done(event, block, length) answers true. False when the navigator
    // fails, stops, or maxBlocks pass without it.
    template <typename Done> bool runUntil(Done done, int maxBlocks = 20000)
    {
        for (int i = 0; i < maxBlocks; ++i) {
            int32_t event = 0;
            int32_t len = 0;
            if (dvdnav_get_next_block(m_nav, m_block, &event, &len) != DVDNAV_STATUS_OK) {
                return false;
            }
            if (done(event, m_block, len)) {
                return true;
            }
            if (event == DVDNAV_STILL_FRAME) {
                dvdnav_still_skip(m_nav);
            } else if (event == DVDNAV_WAIT) {
                dvdnav_wait_skip(m_nav);
            } else if (event == DVDNAV_STOP) {
                return false;
            }
        }
        return false;
    }

private:
    dvdnav_t *m_nav = nullptr;
    uint8_t m_block[DVD_VIDEO_LB_LEN];
};

// Subpicture packets (private stream 1, sub-stream 0x20) of one 2048-byte pack:
// appends their payload to `out` and stores the PTS of the first one that has one.
void collectSpu(const uint8_t *pack, int len, std::vector<uint8_t> &out, int64_t &pts)
{
    if (len < 14 || be16(pack) != 0 || be16(pack + 2) != 0x01ba) {
        return;
    }
    int pos = 14 + (pack[13] & 7);
    while (pos + 9 <= len && be16(pack + pos) == 0 && pack[pos + 2] == 1) {
        const uint8_t id = pack[pos + 3];
        const int end = pos + 6 + be16(pack + pos + 4);
        if (id == 0xbd && end <= len) {
            const uint8_t *h = pack + pos;
            const int payload = pos + 9 + h[8];
            if (payload < end && pack[payload] == 0x20) {
                if (pts < 0 && (h[7] & 0x80)) {
                    pts = (int64_t(h[9] & 0x0e) << 29) | (int64_t(be16(h + 10)) >> 1) << 15 |
                          (int64_t(be16(h + 12)) >> 1);
                }
                out.insert(out.end(), pack + payload + 1, pack + end);
            }
        }
        pos = end;
    }
}

// Display dates (1024/90000 s units) of the start (0x01) and stop (0x02) commands
// in a complete subpicture unit; -1 where absent.
void spuDates(const std::vector<uint8_t> &spu, int &start, int &stop)
{
    start = stop = -1;
    size_t off = be16(spu.data() + 2);
    for (int seq = 0; seq < 8 && off + 4 <= spu.size(); ++seq) {
        const int date = be16(spu.data() + off);
        const size_t next = be16(spu.data() + off + 2);
        for (size_t p = off + 4; p < spu.size() && spu[p] != 0xff;) {
            switch (spu[p]) {
            case 0x01:
                start = date;
                p += 1;
                break;
            case 0x02:
                stop = date;
                p += 1;
                break;
            case 0x03:
            case 0x04:
                p += 3;
                break;
            case 0x05:
                p += 7;
                break;
            case 0x06:
                p += 5;
                break;
            default:
                p += 1;
                break;
            }
        }
        if (next == off) {
            break;
        }
        off = next;
    }
}

TEST(SampleDisc, HasTwoTitlesWithChaptersOnTwoSecondMarks)
{
    struct Case {
        int title;
        int parts;
        int64_t length;
        std::vector<int64_t> starts;
    };
    const Case cases[] = {
        {1, 3, 6 * kTicksPerSecond, {0, 2 * kTicksPerSecond, 4 * kTicksPerSecond}},
        {2, 2, 4 * kTicksPerSecond, {0, 2 * kTicksPerSecond}},
    };
    Navigator nav(LYR_SAMPLE_DISC);
    ASSERT_NE(nav.get(), nullptr) << LYR_SAMPLE_DISC;
    int32_t titles = 0;
    ASSERT_EQ(dvdnav_get_number_of_titles(nav.get(), &titles), DVDNAV_STATUS_OK);
    EXPECT_EQ(titles, 2);

    for (const Case &c : cases) {
        SCOPED_TRACE("title " + std::to_string(c.title));
        int32_t parts = 0;
        ASSERT_EQ(dvdnav_get_number_of_parts(nav.get(), c.title, &parts), DVDNAV_STATUS_OK);
        EXPECT_EQ(parts, c.parts);

        // The times are chapter ends; a chapter starts where the one before ends.
        uint64_t *ends = nullptr;
        uint64_t duration = 0;
        const uint32_t n = dvdnav_describe_title_chapters(nav.get(), c.title, &ends, &duration);
        ASSERT_EQ(n, c.starts.size());
        EXPECT_NEAR(static_cast<int64_t>(duration), c.length, kFrameTicks);
        for (uint32_t i = 0; i < n; ++i) {
            const int64_t start = i == 0 ? 0 : static_cast<int64_t>(ends[i - 1]);
            EXPECT_NEAR(start, c.starts[i], kFrameTicks) << "chapter " << i + 1;
        }
        std::free(ends);
    }
}

TEST(SampleDisc, TitleSetDeclaresTwoAc3TracksAndOneSubtitle)
{
    dvd_reader_t *dvd = DVDOpen(LYR_SAMPLE_DISC);
    ASSERT_NE(dvd, nullptr);
    ifo_handle_t *ifo = ifoOpen(dvd, 1);
    ASSERT_NE(ifo, nullptr);
    const vtsi_mat_t *mat = ifo->vtsi_mat;
    ASSERT_NE(mat, nullptr);

    ASSERT_EQ(mat->nr_of_vts_audio_streams, 2);
    const char *audioLangs[] = {"en", "de"};
    for (int i = 0; i < 2; ++i) {
        const audio_attr_t &a = mat->vts_audio_attr[i];
        EXPECT_EQ(langOf(a.lang_code), audioLangs[i]) << "audio " << i;
        EXPECT_EQ(a.audio_format, 0) << "audio " << i << " is not AC-3";
        EXPECT_EQ(a.sample_frequency, 0) << "audio " << i << " is not 48 kHz";
    }
    ASSERT_EQ(mat->nr_of_vts_subp_streams, 1);
    EXPECT_EQ(langOf(mat->vts_subp_attr[0].lang_code), "en");

    ifoClose(ifo);
    DVDClose(dvd);
}

// The navigator knows a title's streams only once its machine runs inside the title.
TEST(SampleDisc, NavigatorReportsStreamLanguagesInTitleOne)
{
    Navigator nav(LYR_SAMPLE_DISC);
    ASSERT_NE(nav.get(), nullptr);
    ASSERT_EQ(dvdnav_title_play(nav.get(), 1), DVDNAV_STATUS_OK);
    ASSERT_TRUE(nav.runUntil([&](int32_t event, const uint8_t *, int32_t) {
        return event == DVDNAV_NAV_PACKET && dvdnav_is_domain_vts(nav.get());
    }));

    EXPECT_EQ(langOf(dvdnav_audio_stream_to_lang(nav.get(), 0)), "en");
    EXPECT_EQ(langOf(dvdnav_audio_stream_to_lang(nav.get(), 1)), "de");
    EXPECT_EQ(langOf(dvdnav_audio_stream_to_lang(nav.get(), 2)), "none");
    EXPECT_EQ(langOf(dvdnav_spu_stream_to_lang(nav.get(), 0)), "en");
    EXPECT_EQ(langOf(dvdnav_spu_stream_to_lang(nav.get(), 1)), "none");
}

TEST(SampleDisc, SubtitleShowsFromHalfASecondToThreeAndAHalf)
{
    Navigator nav(LYR_SAMPLE_DISC);
    ASSERT_NE(nav.get(), nullptr);
    ASSERT_EQ(dvdnav_title_play(nav.get(), 1), DVDNAV_STATUS_OK);

    int64_t titleStart = -1;
    int64_t pts = -1;
    std::vector<uint8_t> spu;
    ASSERT_TRUE(nav.runUntil([&](int32_t event, const uint8_t *block, int32_t len) {
        if (!dvdnav_is_domain_vts(nav.get())) {
            return false;
        }
        if (event == DVDNAV_NAV_PACKET && titleStart < 0) {
            titleStart = dvdnav_get_current_nav_pci(nav.get())->pci_gi.vobu_s_ptm;
        } else if (event == DVDNAV_BLOCK_OK) {
            collectSpu(block, len, spu, pts);
        }
        return spu.size() >= 4 && spu.size() >= be16(spu.data());
    })) << "no complete subpicture unit in title 1";

    ASSERT_GE(titleStart, 0);
    EXPECT_NEAR(pts - titleStart, kTicksPerSecond / 2, kFrameTicks);
    int start = 0;
    int stop = 0;
    spuDates(spu, start, stop);
    EXPECT_EQ(start, 0);
    ASSERT_GT(stop, 0);
    EXPECT_NEAR(stop * 1024, 3 * kTicksPerSecond, kFrameTicks);
}

// First play lands in a still menu whose two buttons start titles 1 and 2.
TEST(SampleDisc, MenuButtonsSitWhereDrawnAndStartTheirTitles)
{
    struct Case {
        int button;
        // As the highlight information stores them: the drawn box is 120..319 x 360..439
        // for button 1, and spumux writes the box's exclusive right and bottom edges.
        int x0, y0, x1, y1;
    };
    const Case cases[] = {
        {1, 120, 360, 320, 440},
        {2, 400, 360, 600, 440},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE("button " + std::to_string(c.button));
        Navigator nav(LYR_SAMPLE_DISC);
        ASSERT_NE(nav.get(), nullptr);
        ASSERT_TRUE(nav.runUntil([&](int32_t event, const uint8_t *, int32_t) {
            return event == DVDNAV_STILL_FRAME && dvdnav_is_domain_vmgm(nav.get());
        })) << "no still menu after first play";

        pci_t *pci = dvdnav_get_current_nav_pci(nav.get());
        ASSERT_NE(pci, nullptr);
        ASSERT_EQ(pci->hli.hl_gi.btn_ns, 2);
        const btni_t &b = pci->hli.btnit[c.button - 1];
        EXPECT_EQ(int(b.x_start), c.x0);
        EXPECT_EQ(int(b.y_start), c.y0);
        EXPECT_EQ(int(b.x_end), c.x1);
        EXPECT_EQ(int(b.y_end), c.y1);

        ASSERT_EQ(dvdnav_button_select_and_activate(nav.get(), pci, c.button), DVDNAV_STATUS_OK);
        ASSERT_TRUE(nav.runUntil([&](int32_t event, const uint8_t *, int32_t) {
            return event == DVDNAV_CELL_CHANGE && dvdnav_is_domain_vts(nav.get());
        })) << "activating the button started no title";
        int32_t title = 0;
        int32_t part = 0;
        ASSERT_EQ(dvdnav_current_title_info(nav.get(), &title, &part), DVDNAV_STATUS_OK);
        EXPECT_EQ(title, c.button);
        EXPECT_EQ(part, 1);
    }
}

// A reader that estimates a program stream's length from size / mux rate must get ~4 s.
TEST(SampleDisc, PlainVobCarriesItsRealMuxRate)
{
    std::ifstream in(LYR_SAMPLE_VOB, std::ios::binary);
    ASSERT_TRUE(in) << LYR_SAMPLE_VOB;
    const std::vector<uint8_t> data{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    ASSERT_GE(data.size(), 2048u);
    ASSERT_EQ(be16(data.data()), 0);
    ASSERT_EQ(be16(data.data() + 2), 0x01ba) << "no pack header";
    ASSERT_EQ(data[4] & 0xc0, 0x40) << "not an MPEG-2 pack";

    const uint32_t muxRate =
        (uint32_t(data[10]) << 14) | (uint32_t(data[11]) << 6) | (data[12] >> 2);
    ASSERT_GT(muxRate, 0u);
    const double seconds = double(data.size()) / (muxRate * 50.0);
    EXPECT_NEAR(seconds, 4.0, 0.2);
}

} // namespace
