// The navigator over libdvdnav on a real disc folder, without an engine: a
// title set that does not read, and disc files that change under a copy of
// the machine (ours, or the one libdvdnav makes inside its next-program search
// and its menu call). In the sanitized build a handle used or freed after
// libdvdnav freed what the copies share, or freed twice, or left unfreed,
// fails the program.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <unistd.h>

#include "../support/TempFolder.h"
#include "DvdNavigator.h"

namespace fs = std::filesystem;

namespace {

// One 30 s title in three 10 s chapters, in title set 1.
const std::string kChapterDisc = LYR_CHAPTER_DISC;

std::string titleSetIfo(const std::string &disc)
{
    return disc + "/VIDEO_TS/VTS_01_0.IFO";
}

void cutTo(const std::string &file, uintmax_t size)
{
    fs::resize_file(file, size);
}

// A disc of three title sets, each holding the chapter disc's title, authored
// into `disc` as dvdauthor does from the command line.
void authorThreeTitleSets(const std::string &work, const std::string &disc)
{
    const std::string vob = kChapterDisc + "/VIDEO_TS/VTS_01_1.VOB";
    const std::string xml = work + "/three.xml";
    std::ofstream out(xml);
    out << "<dvdauthor dest=\"" << disc << "\" format=\"pal\"><vmgm/>";
    for (int set = 0; set < 3; ++set)
        out << "<titleset><titles><pgc><vob file=\"" << vob << "\"/></pgc></titles></titleset>";
    out << "</dvdauthor>\n";
    out.close();
    const std::string command = "VIDEO_FORMAT=PAL dvdauthor -x '" + xml + "' >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Reads blocks and events until `until` says so; stills and waits are skipped.
// False when the navigator fails first or nothing came in a whole disc's worth.
bool readUntil(DvdNavigator &navigator, const std::function<bool(int)> &until)
{
    uint8_t block[DvdNavigator::kBlockSize];
    for (int i = 0; i < 50000; ++i) {
        int event = 0, length = 0;
        if (!navigator.nextBlock(block, &event, &length))
            return false;
        if (event == DVDNAV_STILL_FRAME)
            navigator.stillSkip();
        if (event == DVDNAV_WAIT)
            navigator.waitSkip();
        if (until(event))
            return true;
    }
    return false;
}

bool intoTheTitle(DvdNavigator &navigator)
{
    return readUntil(navigator, [&](int event) {
        return event == DVDNAV_CELL_CHANGE && navigator.inTitle() == 1;
    });
}

// Every question answers "unknown" and reading fails, without reaching libdvdnav.
void expectAnswersUnknown(DvdNavigator &navigator)
{
    int title = 0, chapter = 0;
    EXPECT_FALSE(navigator.titleInfo(&title, &chapter));
    EXPECT_EQ(title, -1);
    EXPECT_EQ(navigator.titleCount(), 0);
    EXPECT_EQ(navigator.inTitle(), -1);
    EXPECT_EQ(navigator.audioLogicalStream(0), -1);
    EXPECT_FALSE(navigator.nextProgram());
    EXPECT_FALSE(navigator.menuCall(DVD_MENU_Root));
    uint8_t block[DvdNavigator::kBlockSize];
    int event = 0, length = 0;
    EXPECT_FALSE(navigator.nextBlock(block, &event, &length));
    EXPECT_FALSE(navigator.resumeKept());
}

class Navigator : public ::testing::Test {
protected:
    void SetUp() override
    {
        disc = temp.path() + "/disc";
        fs::copy(kChapterDisc, disc, fs::copy_options::recursive);
    }

    TempFolder temp;
    std::string disc;
};

// Loop passes restart the title again and again: the machine is copied (and
// the title set's IFO read again) when the title is entered, not at every
// cell and restart.
TEST_F(Navigator, ACopyIsMadeOnEnteringATitleNotAtEveryPassOfALoop)
{
    DvdNavigator navigator;
    ASSERT_TRUE(navigator.open(disc));
    ASSERT_TRUE(intoTheTitle(navigator));
    navigator.keepState();
    EXPECT_EQ(navigator.copiesMade(), 1);
    for (int pass = 0; pass < 5; ++pass) {
        ASSERT_TRUE(navigator.partPlay(1, 2));
        ASSERT_TRUE(readUntil(navigator, [](int event) { return event == DVDNAV_CELL_CHANGE; }));
        navigator.keepState();
    }
    EXPECT_EQ(navigator.copiesMade(), 1);
    EXPECT_TRUE(navigator.resumeKept());
    EXPECT_EQ(navigator.copiesMade(), 2);
}

// A title set cut short (an interrupted copy) from the start: libdvdnav accepts
// its IFO on the header alone and fails on a table after, leaving half-read
// tables that its later answers would be read from.
struct Damage {
    const char *name;
    uintmax_t (*size)(uintmax_t whole);
};

class TitleSetDamaged : public Navigator, public ::testing::WithParamInterface<Damage> {};

TEST_P(TitleSetDamaged, EnteringItLosesTheDisc)
{
    const std::string ifo = titleSetIfo(disc);
    cutTo(ifo, GetParam().size(fs::file_size(ifo)));
    DvdNavigator navigator;
    ASSERT_TRUE(navigator.open(disc));
    EXPECT_FALSE(intoTheTitle(navigator));
    EXPECT_TRUE(navigator.lost());
    expectAnswersUnknown(navigator);
}

INSTANTIATE_TEST_SUITE_P(
    Cuts, TitleSetDamaged,
    ::testing::Values(Damage{"FirstSector", [](uintmax_t) -> uintmax_t { return 2048; }},
                      Damage{"Half", [](uintmax_t whole) -> uintmax_t { return whole / 2; }}),
    [](const ::testing::TestParamInfo<Damage> &info) { return info.param.name; });

// The disc's own table, VIDEO_TS.IFO, cut short or zeroed (an interrupted
// copy) with its BUP whole. libdvdnav gives up at the open when a table it
// needs does not read, and where the title table's first bytes are missing
// libdvdread frees that table twice on the way out (an abort). Such a disc is
// refused before libdvdnav sees it, named by the file; a disc that lost only
// tables libdvdnav does without opens and plays. The three discs place their
// tables differently: the chapter disc has menus, in 6 sectors; the menus disc
// none, in 3; the third one three title sets, in 4.
struct OwnTableCase {
    const char *name;
    void (*make)(const std::string &work, const std::string &disc);
    void (*damage)(const std::string &ifo);
    bool refused;
};

void copyChapterDisc(const std::string &, const std::string &disc)
{
    fs::copy(kChapterDisc, disc, fs::copy_options::recursive);
}

void copyMenusDisc(const std::string &, const std::string &disc)
{
    fs::copy(LYR_MENUS_DISC, disc, fs::copy_options::recursive);
}

void cutToFirstSector(const std::string &ifo)
{
    cutTo(ifo, 2048);
}

void cutToTwoSectors(const std::string &ifo)
{
    cutTo(ifo, 4096);
}

void cutToHalf(const std::string &ifo)
{
    cutTo(ifo, fs::file_size(ifo) / 2);
}

void zeroAfterFirstSector(const std::string &ifo)
{
    const uintmax_t size = fs::file_size(ifo);
    std::fstream file(ifo, std::ios::in | std::ios::out | std::ios::binary);
    file.seekp(2048);
    file.write(std::string(size - 2048, '\0').data(), static_cast<std::streamsize>(size - 2048));
}

const OwnTableCase kOwnTableCases[] = {
    {"ChapterDiscCutToFirstSector", copyChapterDisc, cutToFirstSector, true},
    {"ChapterDiscCutToTwoSectors", copyChapterDisc, cutToTwoSectors, true},
    {"ChapterDiscCutToHalf", copyChapterDisc, cutToHalf, false},
    {"ChapterDiscZeroedAfterFirstSector", copyChapterDisc, zeroAfterFirstSector, true},
    {"MenusDiscCutToFirstSector", copyMenusDisc, cutToFirstSector, true},
    {"MenusDiscCutToHalf", copyMenusDisc, cutToHalf, true},
    {"MenusDiscZeroedAfterFirstSector", copyMenusDisc, zeroAfterFirstSector, true},
    {"ThreeTitleSetsCutToFirstSector", authorThreeTitleSets, cutToFirstSector, true},
    {"ThreeTitleSetsCutToHalf", authorThreeTitleSets, cutToHalf, false},
};

class OwnTableDamaged : public ::testing::TestWithParam<OwnTableCase> {};

TEST_P(OwnTableDamaged, TheDiscIsRefusedAndNamedOrPlays)
{
    const OwnTableCase &c = GetParam();
    TempFolder temp;
    const std::string disc = temp.path() + "/disc";
    c.make(temp.path(), disc);
    ASSERT_TRUE(fs::exists(disc + "/VIDEO_TS/VIDEO_TS.BUP"));
    const std::string ifo = disc + "/VIDEO_TS/VIDEO_TS.IFO";
    c.damage(ifo);

    DvdNavigator navigator;
    if (c.refused) {
        EXPECT_FALSE(navigator.open(disc));
        EXPECT_FALSE(navigator.isOpen());
        EXPECT_EQ(navigator.refused().problem, DiscTables::Problem::Unreadable);
        EXPECT_EQ(navigator.refused().file, ifo);
        // Opened again, the same: nothing of the first try is left over.
        EXPECT_FALSE(navigator.open(disc));
        EXPECT_EQ(navigator.refused().file, ifo);
    } else {
        ASSERT_TRUE(navigator.open(disc));
        EXPECT_EQ(navigator.refused().problem, DiscTables::Problem::None);
        EXPECT_TRUE(intoTheTitle(navigator));
    }

    // The whole file back: the disc opens.
    fs::copy_file(disc + "/VIDEO_TS/VIDEO_TS.BUP", ifo, fs::copy_options::overwrite_existing);
    ASSERT_TRUE(navigator.open(disc));
    EXPECT_EQ(navigator.refused().problem, DiscTables::Problem::None);
    EXPECT_TRUE(intoTheTitle(navigator));
}

INSTANTIATE_TEST_SUITE_P(Discs, OwnTableDamaged, ::testing::ValuesIn(kOwnTableCases),
                         [](const ::testing::TestParamInfo<OwnTableCase> &info) {
                             return std::string(info.param.name);
                         });

// A folder with no disc table at all is no disc: nothing is named.
TEST(OwnTable, AFolderWithoutOneIsNoDiscAndNothingIsNamed)
{
    TempFolder temp;
    fs::create_directories(temp.path() + "/VIDEO_TS");
    DvdNavigator navigator;
    EXPECT_FALSE(navigator.open(temp.path()));
    EXPECT_EQ(navigator.refused().problem, DiscTables::Problem::None);
}

// The disc's files change while it plays, before a call that copies the
// machine, or in the moment between the check before the copy and the copy.
// A failed copy leaves every handle pointing at the reader and tables that
// libdvdnav freed with it; closing such a handle would read them (libdvdread
// reads the reader to close a file), so they are set aside unfreed.
struct Change {
    const char *name;
    void (*apply)(const std::string &disc);
};

const Change kChanges[] = {
    {"FolderRemoved", [](const std::string &disc) { fs::remove_all(disc); }},
    {"TitleSetCut", [](const std::string &disc) { cutTo(titleSetIfo(disc), 2048); }},
};

struct CopyingCall {
    const char *name;
    void (*call)(DvdNavigator &navigator);
};

const CopyingCall kCalls[] = {
    {"ResumeKept", [](DvdNavigator &navigator) { navigator.resumeKept(); }},
    {"NextProgram", [](DvdNavigator &navigator) { navigator.nextProgram(); }},
    {"MenuCall", [](DvdNavigator &navigator) { navigator.menuCall(DVD_MENU_Root); }},
};

struct ChangeCase {
    Change change;
    CopyingCall call;
    bool betweenCheckAndCopy;
};

void PrintTo(const ChangeCase &c, std::ostream *out)
{
    *out << c.change.name << " " << c.call.name << (c.betweenCheckAndCopy ? " in the moment" : "");
}

class FilesChange : public Navigator, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(FilesChange, TheDiscIsLostAndEveryHandleIsLeftSafely)
{
    const ChangeCase &c = GetParam();
    DvdNavigator navigator;
    ASSERT_TRUE(navigator.open(disc));
    ASSERT_TRUE(intoTheTitle(navigator));
    // A copy kept from the title, as playback keeps one.
    navigator.keepState();
    ASSERT_EQ(navigator.copiesMade(), 1);
    ASSERT_TRUE(navigator.partPlay(1, 2));
    ASSERT_TRUE(readUntil(navigator, [](int event) { return event == DVDNAV_CELL_CHANGE; }));
    ASSERT_FALSE(navigator.lost());

    struct Hook {
        const ChangeCase *c;
        std::string disc;
    } hook{&c, disc};
    if (c.betweenCheckAndCopy)
        navigator.setBeforeCopy(
            [](void *data) {
                auto *h = static_cast<Hook *>(data);
                h->c->change.apply(h->disc);
            },
            &hook);
    else
        c.change.apply(disc);
    c.call.call(navigator);
    navigator.setBeforeCopy(nullptr, nullptr);

    EXPECT_TRUE(navigator.lost());
    expectAnswersUnknown(navigator);
    const int asideBefore = DvdNavigator::handlesSetAside();
    navigator.close();
    // Seen before the call, the change costs nothing: every handle is freed.
    // A copy that failed took what they share with it: they are set aside.
    if (c.betweenCheckAndCopy)
        EXPECT_GT(DvdNavigator::handlesSetAside(), asideBefore);
    else
        EXPECT_EQ(DvdNavigator::handlesSetAside(), asideBefore);
    // The path opens afresh once the disc is back.
    fs::remove_all(disc);
    fs::copy(kChapterDisc, disc, fs::copy_options::recursive);
    ASSERT_TRUE(navigator.open(disc));
    EXPECT_TRUE(intoTheTitle(navigator));
}

std::vector<ChangeCase> changeCases()
{
    std::vector<ChangeCase> cases;
    for (const Change &change : kChanges)
        for (const CopyingCall &call : kCalls)
            for (bool between : {false, true})
                cases.push_back({change, call, between});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Calls, FilesChange, ::testing::ValuesIn(changeCases()),
                         [](const ::testing::TestParamInfo<ChangeCase> &info) {
                             return std::string(info.param.change.name) + info.param.call.name +
                                    (info.param.betweenCheckAndCopy ? "InTheMoment"
                                                                    : "BeforeTheCall");
                         });

} // namespace
