// The bookmark list and its file, on real files in the test's data folder.
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "../../support/DamagedFile.h"
#include "../../support/RunInChild.h"
#include "../../support/TempFolder.h"
#include "bookmarks/CBookMarks.h"
#include "data/DataFolder.h"
#include "data/XmlFile.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Runs CBookMarks against real XML files in the bookmarks folder. Load(key) reads <key>.xml into
// m_bookmarks, m_lastLocation, m_lastSelected and m_audioOffset, and Save, SaveNow and the
// destructor write them back. Save writes once per load, while SaveNow writes at once and still
// leaves that save due; loading a new key first saves the previous one. A file that cannot be read
// as the expected document is moved aside under a .bad name and replaced at the next save. A
// failed save is reported through the save-failure handler while the list keeps its records. Tests
// that leave a list alive set m_saved so its destructor does not overwrite the next case's file.
BookmarkRecord record(const wxString &name, int title, int chapter, int ms, int seekMode = 0,
                      int spu = -1, int audio = -1)
{
    BookmarkRecord r;
    r.Name = name;
    r.TitleNumber = title;
    r.ChapterNumber = chapter;
    r.StartTime = ms;
    r.SeekMode = seekMode;
    r.SPUChannel = spu;
    r.AudioChannel = audio;
    return r;
}

// Checks each of the seven fields separately, so a failure names the field that differs.
void expectSameRecord(const BookmarkRecord &a, const BookmarkRecord &b)
{
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.TitleNumber, b.TitleNumber);
    EXPECT_EQ(a.ChapterNumber, b.ChapterNumber);
    EXPECT_EQ(a.StartTime, b.StartTime);
    EXPECT_EQ(a.SeekMode, b.SeekMode);
    EXPECT_EQ(a.SPUChannel, b.SPUChannel);
    EXPECT_EQ(a.AudioChannel, b.AudioChannel);
}

class Bookmarks : public ::testing::Test {
protected:
    // Starts every test without the bookmarks folder. Asking for the path again after the removal
    // checks that the path does not depend on the folder existing.
    void SetUp() override
    {
        InitDataFolder();
        folder = BookmarksFilePath("");
        ASSERT_FALSE(folder.empty());
        std::filesystem::remove_all(folder);
        ASSERT_EQ(BookmarksFilePath(""), folder);
    }
    // Loads `key` in a list of its own, with standard output captured.
    std::string loadQuietly(CBookMarks &list, const std::string &key)
    {
        // Load prints its diagnostics to standard output, such as "CBookMarks TinyXML Failed to
        // open file" on a first visit, and the tests compare that text.
        CaptureStdout();
        list.Load(key);
        return GetCapturedStdout();
    }
    std::string fileOf(const std::string &key)
    {
        // This path must match m_filePath after Load(key), as the key test checks.
        return folder + key + ".xml";
    }

    std::string folder;
};

// The exact bytes a save must give: four-space indentation, a comment line, attributes in a fixed
// order, & written as &amp;, non-ASCII names as raw UTF-8, and bookmark elements numbered from 1
// in list order.
const char kGolden[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n"
    "<Golden_Disc>\n"
    "    <!-- Never edit this file!! -->\n"
    "    <AudioOffset int=\"-120\" />\n"
    "    <LastSelected Item=\"1\" />\n"
    "    <LastLocation>\n"
    "        <Data Name=\"LL\" TitleNumber=\"0\" ChapterNumber=\"2\" StartTime=\"61000\" "
    "SeekMode=\"1\" SPUChannel=\"-1\" AudioChannel=\"0\" />\n"
    "    </LastLocation>\n"
    "    <Bookmarks>\n"
    "        <Bookmark_1 Name=\"Intro\" TitleNumber=\"0\" ChapterNumber=\"0\" StartTime=\"0\" "
    "SeekMode=\"0\" SPUChannel=\"-1\" AudioChannel=\"-1\" />\n"
    "        <Bookmark_2 Name=\"Solo &amp; coda\" TitleNumber=\"1\" ChapterNumber=\"3\" "
    "StartTime=\"754000\" SeekMode=\"1\" SPUChannel=\"2\" AudioChannel=\"1\" />\n"
    "        <Bookmark_3 Name=\"Caf\xC3\xA9\" TitleNumber=\"2\" ChapterNumber=\"-1\" "
    "StartTime=\"-1\" SeekMode=\"0\" SPUChannel=\"-1\" AudioChannel=\"-1\" />\n"
    "    </Bookmarks>\n"
    "</Golden_Disc>\n";

TEST_F(Bookmarks, FirstVisitWritesTheFileInItsFormatAndReadsItBack)
{
    std::vector<BookmarkRecord> marks = {record("Intro", 0, 0, 0),
                                         record("Solo & coda", 1, 3, 754000, 1, 2, 1),
                                         record(wxString::FromUTF8("Caf\xC3\xA9"), 2, -1, -1)};
    {
        CBookMarks list;
        // There is no file yet, so the load prints the open failure and leaves the list to be
        // filled by hand.
        EXPECT_EQ(loadQuietly(list, "Golden_Disc"), "CBookMarks TinyXML Failed to open file\n");
        list.m_bookmarks = marks;
        list.m_lastLocation = record("LL", 0, 2, 61000, 1, -1, 0);
        list.m_lastSelected = 1;
        list.m_audioOffset = -120;
    } // the destructor saves
    EXPECT_EQ(readWholeFile(fileOf("Golden_Disc")), kGolden);
    // The save leaves no other file beside the disc's own.
    EXPECT_EQ(folderEntries(folder), std::set<std::string>{"Golden_Disc.xml"});

    CBookMarks again;
    // A file the list wrote itself loads without any message.
    EXPECT_EQ(loadQuietly(again, "Golden_Disc"), "");
    ASSERT_EQ(again.m_bookmarks.size(), 3u);
    for (std::size_t i = 0; i < marks.size(); ++i)
        expectSameRecord(again.m_bookmarks[i], marks[i]);
    expectSameRecord(again.m_lastLocation, record("LL", 0, 2, 61000, 1, -1, 0));
    EXPECT_EQ(again.m_lastSelected, 1);
    EXPECT_EQ(again.m_audioOffset, -120);
}

TEST_F(Bookmarks, NamesComeBackUnchanged)
{
    // Covers characters XML must escape, a tab, multibyte UTF-8, text resembling a CDATA end and a
    // comment start, and an empty name. The empty name is kept, unlike an element with no Name
    // attribute, which reading drops.
    const char *const names[] = {"&",
                                 "<b>",
                                 "say \"hi\"",
                                 "it's",
                                 "a\tb",
                                 "Caf\xC3\xA9",
                                 "\xE7\xB7\xB4\xE7\xBF\x92\xE6\x9B\xB2",
                                 "]]> & <!--",
                                 ""};
    {
        CBookMarks list;
        loadQuietly(list, "Names");
        for (const char *name : names)
            list.m_bookmarks.push_back(record(wxString::FromUTF8(name), 0, 0, 0));
        list.Save();
    }
    CBookMarks again;
    loadQuietly(again, "Names");
    ASSERT_EQ(again.m_bookmarks.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(again.m_bookmarks[i].Name.utf8_str(), std::string(names[i]));
}

TEST_F(Bookmarks, KeyNamesTheFileAndTheRootElement)
{
    const struct {
        const char *key;
        const char *root;
    } cases[] = {
        {"Disc_1_ABC-2", "Disc_1_ABC_2"}, {"Caf\xC3\xA9_\xC3\x9C", "Caf_____"}, {"A.b c", "A_b_c"}};
    for (const auto &c : cases) {
        CBookMarks list;
        loadQuietly(list, c.key);
        EXPECT_EQ(list.m_rootName, c.root);
        EXPECT_EQ(list.m_filePath, fileOf(c.key));
        list.Save();
        const std::string text = readWholeFile(fileOf(c.key));
        // The root element must stand on a line of its own, between newlines.
        EXPECT_NE(text.find(std::string("\n<") + c.root + ">\n"), std::string::npos) << text;
    }
}

// A file written by hand, read with its root named after the key "Disc".
std::string discFile(const std::string &inside)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Disc>\n" + inside + "</Disc>\n";
}

// Bookmarks are read from the children of Bookmarks, whatever their element names, in document
// order.
const char kThreeMarks[] = "<Bookmarks><A Name=\"a\"/><B Name=\"b\"/><C Name=\"c\"/></Bookmarks>";

// One hand-written file and the values a load must give for it. -1 and 0 are what an absent or
// rejected LastSelected and AudioOffset read as.
struct ReadCase {
    const char *what;
    std::string inside;
    int lastSelected;
    int audioOffset;
    std::vector<const char *> names;
};

TEST_F(Bookmarks, ReadingTakesWhatItCanAndDefaultsTheRest)
{
    // LastSelected is kept only as an index into the bookmarks read, so 5 of three and -7 become
    // -1, and with no bookmarks even 0 does. AudioOffset is clamped to -500..500, while a value
    // int cannot hold or text that is not a number gives 0. A Bookmarks element whose first child
    // is a comment yields no bookmarks at all, whereas a comment or text after the first element
    // is just skipped.
    const ReadCase cases[] = {
        {"selected in range",
         std::string("<LastSelected Item=\"2\"/>") + kThreeMarks,
         2,
         0,
         {"a", "b", "c"}},
        {"selected past the end",
         std::string("<LastSelected Item=\"5\"/>") + kThreeMarks,
         -1,
         0,
         {"a", "b", "c"}},
        {"selected negative",
         std::string("<LastSelected Item=\"-7\"/>") + kThreeMarks,
         -1,
         0,
         {"a", "b", "c"}},
        {"no audio offset", "<LastSelected Item=\"0\"/>", -1, 0, {}},
        {"audio offset", "<AudioOffset int=\"120\"/>", -1, 120, {}},
        {"least int offset", "<AudioOffset int=\"-2147483648\"/>", -1, -500, {}},
        {"largest int offset", "<AudioOffset int=\"2147483647\"/>", -1, 500, {}},
        {"offset past int", "<AudioOffset int=\"2147483648\"/>", -1, 0, {}},
        {"offset not a number", "<AudioOffset int=\"abc\"/>", -1, 0, {}},
        {"nameless dropped",
         "<Bookmarks><A Name=\"a\"/><B/><C Name=\"c\"/></Bookmarks>",
         -1,
         0,
         {"a", "c"}},
        {"other nodes skipped",
         "<Bookmarks><A Name=\"a\"/><!-- c -->text<C Name=\"c\"/></Bookmarks>",
         -1,
         0,
         {"a", "c"}},
        {"list opening with a comment",
         "<Bookmarks><!-- c --><A Name=\"a\"/></Bookmarks>",
         -1,
         0,
         {}},
    };
    for (const ReadCase &c : cases) {
        SCOPED_TRACE(c.what);
        writeWholeFile(fileOf("Disc"), discFile(c.inside));
        CBookMarks list;
        // Every case here is a well-formed file, so nothing is printed.
        EXPECT_EQ(loadQuietly(list, "Disc"), "");
        EXPECT_EQ(list.m_lastSelected, c.lastSelected);
        EXPECT_EQ(list.m_audioOffset, c.audioOffset);
        ASSERT_EQ(list.m_bookmarks.size(), c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(list.m_bookmarks[i].Name, c.names[i]);
        list.m_saved = true; // keep the next case's file as written
    }
}

TEST_F(Bookmarks, NumbersReadAsFarAsTheyAreNumbers)
{
    writeWholeFile(
        fileOf("Disc"),
        discFile("<LastLocation><Data Name=\"LL\" TitleNumber=\"3\" ChapterNumber=\"abc\" "
                 "StartTime=\"2000ms\" SeekMode=\"99999999999\" SPUChannel=\"-2\"/>"
                 "</LastLocation><Bookmarks><Any Name=\"m\" StartTime=\"x\" "
                 "TitleNumber=\"2147483647\"/></Bookmarks>"));
    CBookMarks list;
    loadQuietly(list, "Disc");
    // Leading digits are taken, so "2000ms" gives 2000. Text without leading digits leaves the
    // default, which is -1 for chapter and time. A value past int, such as SeekMode's, leaves its
    // default of 0, and absent attributes keep their defaults too.
    expectSameRecord(list.m_lastLocation, record("LL", 3, -1, 2000, 0, -2, -1));
    ASSERT_EQ(list.m_bookmarks.size(), 1u);
    expectSameRecord(list.m_bookmarks[0], record("m", 2147483647, -1, -1));
}

TEST_F(Bookmarks, LastLocationNeedsANamedElementFirst)
{
    const char *const insides[] = {"<LastLocation><!-- c --><Data Name=\"LL\" StartTime=\"5\"/>"
                                   "</LastLocation>",
                                   "<LastLocation><Data StartTime=\"5\"/></LastLocation>"};
    for (const char *inside : insides) {
        writeWholeFile(fileOf("Disc"), discFile(inside));
        CBookMarks list;
        loadQuietly(list, "Disc");
        // A comment before the first element, or a first element with no Name, leaves the last
        // location default-constructed.
        expectSameRecord(list.m_lastLocation, BookmarkRecord{});
        list.m_saved = true;
    }
}

TEST_F(Bookmarks, DroppedBookmarkLeavesNoGapAfterTheNextSave)
{
    writeWholeFile(fileOf("Disc"),
                   discFile("<Bookmarks><Bookmark_1 Name=\"a\"/><Bookmark_2/>"
                            "<Bookmark_3 Name=\"c\"/><Bookmark_4 Name=\"d\"/></Bookmarks>"));
    {
        CBookMarks list;
        loadQuietly(list, "Disc");
    }
    const std::string text = readWholeFile(fileOf("Disc"));
    EXPECT_NE(text.find("<Bookmark_1 Name=\"a\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Bookmark_2 Name=\"c\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Bookmark_3 Name=\"d\""), std::string::npos) << text;
    EXPECT_EQ(text.find("Bookmark_4"), std::string::npos) << text;
}

TEST_F(Bookmarks, WrittenOncePerLoad)
{
    CBookMarks list;
    loadQuietly(list, "Disc");
    list.m_bookmarks.push_back(record("one", 0, 0, 0));
    list.Save();
    ASSERT_EQ(access(fileOf("Disc").c_str(), F_OK), 0);
    // Deleting the file shows whether a later save writes. Only the first Save after a load does,
    // so the second one leaves the file missing.
    unlink(fileOf("Disc").c_str());
    list.m_bookmarks.push_back(record("two", 0, 0, 0));
    list.Save();
    EXPECT_EQ(access(fileOf("Disc").c_str(), F_OK), -1);
    {
        CBookMarks saved;
        loadQuietly(saved, "Other");
        saved.Save();
        unlink(fileOf("Other").c_str());
    } // the destructor after a save writes nothing
    EXPECT_EQ(access(fileOf("Other").c_str(), F_OK), -1);
}

// A change the user makes is written at once; the save due at the end still
// writes the last location then, and a save already made stays the only one.
TEST_F(Bookmarks, SavedNowAndStillDueAtTheEnd)
{
    CBookMarks list;
    loadQuietly(list, "Disc");
    list.m_bookmarks.push_back(record("added", 0, 0, 5000));
    // SaveNow writes the added record now without using up the one Save due for this load.
    list.SaveNow();
    EXPECT_NE(readWholeFile(fileOf("Disc")).find("Name=\"added\""), std::string::npos);
    list.m_lastLocation = record("LL", 1, 2, 61000);
    // This Save still writes, as the 61000 ms start time of the new last location in the file
    // shows.
    list.Save();
    EXPECT_NE(readWholeFile(fileOf("Disc")).find("StartTime=\"61000\""), std::string::npos)
        << readWholeFile(fileOf("Disc"));

    // Saved already (an eject): the edit is written, and nothing after it.
    list.m_bookmarks.push_back(record("edited", 0, 0, 0));
    list.SaveNow();
    EXPECT_NE(readWholeFile(fileOf("Disc")).find("Name=\"edited\""), std::string::npos);
    unlink(fileOf("Disc").c_str());
    // After that Save, an edit is still written by SaveNow, but no further Save writes, so the
    // deleted file stays deleted.
    list.Save();
    EXPECT_EQ(access(fileOf("Disc").c_str(), F_OK), -1);
}

// Where Save writes nothing, neither does SaveNow: over a damaged file that
// could not be kept aside, or for the previous disc after an empty key.
TEST_F(Bookmarks, SavedNowOnlyWhereASaveMayWrite)
{
    const std::string path = BookmarksFilePath("Disc.xml");
    writeWholeFile(path, "garbage");
    // With every aside name taken, the damaged file cannot be moved, so the list must not write
    // over it.
    takeEveryAsideName(path);
    {
        CBookMarks list;
        loadQuietly(list, "Disc");
        list.m_bookmarks.push_back(record("new", 0, 0, 0));
        list.SaveNow();
        EXPECT_EQ(readWholeFile(path), "garbage");
    }
    CBookMarks list;
    loadQuietly(list, "Other");
    list.m_bookmarks.push_back(record("kept", 0, 0, 0));
    // The empty key saves Other with "kept" and empties the list. A record added afterwards must
    // not reach Other's file.
    loadQuietly(list, "");
    list.m_bookmarks.push_back(record("lost", 0, 0, 0));
    list.SaveNow();
    EXPECT_EQ(readWholeFile(fileOf("Other")).find("Name=\"lost\""), std::string::npos)
        << readWholeFile(fileOf("Other"));
}

// A folder in the file's place fails the save for root too. The bookmarks
// stay, the next save tries again, and a disc opened meanwhile does not lose
// them: they come back when the disc does.
TEST_F(Bookmarks, AFailedSaveIsToldOnceAndTheBookmarksAreKeptForALaterSave)
{
    std::vector<std::string> told;
    // Collects the path of each reported failure. The handler is removed before told goes out of
    // scope.
    SetSaveFailureHandler(
        [&told](const std::string &path, const std::string &) { told.push_back(path); });
    CBookMarks list;
    loadQuietly(list, "Blocked");
    std::filesystem::create_directories(fileOf("Blocked"));
    list.m_bookmarks.push_back(record("kept", 1, 2, 3000));
    list.Save();
    // The second Save makes no second report for the same path.
    list.Save();
    EXPECT_EQ(told, std::vector<std::string>{fileOf("Blocked")});

    loadQuietly(list, "Other"); // saves "Blocked" once more, in vain
    EXPECT_EQ(told.size(), 1u);
    std::filesystem::remove_all(fileOf("Blocked"));
    loadQuietly(list, "Blocked"); // saves "Other", and then the one kept
    SetSaveFailureHandler(nullptr);
    ASSERT_EQ(list.m_bookmarks.size(), 1u);
    EXPECT_EQ(list.m_bookmarks[0].Name, "kept");
    // The record kept since the failed save reaches the disc's file once the way is clear.
    EXPECT_NE(readWholeFile(fileOf("Blocked")).find("Name=\"kept\""), std::string::npos);
}

// A disc's save fails as a medium without a key opens, which empties the
// list; then the way is free again. Whatever comes next, the disc's file gets
// the disc's own bookmarks (kept since the failed save and written with the
// first save that succeeds), never the emptied list.
TEST_F(Bookmarks, TheDiscsFileGetsItsOwnBookmarksAfterAFailedSaveAndAnEmptyKey)
{
    struct Case {
        const char *what;
        // What the list does after the failed save; other: a second disc's key.
        void (*next)(CBookMarks &list, const std::string &disc, const std::string &other);
        const char *listed; // what the list holds after it; null: nothing
    };
    // After the failed save, the list is either ended, reloaded with the same disc, or loaded with
    // a second disc. Only reloading the same disc brings "ours" back into the list.
    const Case cases[] = {
        {"the end",
         [](CBookMarks &list, const std::string &, const std::string &other) {
             list.Save();
             // Another file's save that succeeds, as the preferences' at the end.
             CBookMarks another;
             another.Load(other);
         },
         nullptr},
        {"the disc again",
         [](CBookMarks &list, const std::string &disc, const std::string &) {
             list.Load(disc);
             list.Save();
         },
         "ours"},
        {"another disc",
         [](CBookMarks &list, const std::string &, const std::string &other) {
             list.Load(other);
             list.Save();
         },
         nullptr},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each file is told once per run: a key of its own for each case.
        const std::string disc = "Disc" + std::to_string(++n);
        const std::string other = "Other" + std::to_string(n);
        std::vector<std::string> told;
        SetSaveFailureHandler(
            [&told](const std::string &path, const std::string &) { told.push_back(path); });
        CBookMarks list;
        loadQuietly(list, disc);
        list.m_bookmarks.push_back(record("ours", 1, 2, 3000));
        // A folder in the file's place: the save fails, for root too.
        std::filesystem::create_directories(fileOf(disc) + "/in-the-way");
        // The empty key first saves disc, which fails against the folder, and then empties the
        // list.
        loadQuietly(list, "");
        EXPECT_TRUE(list.m_bookmarks.empty());
        EXPECT_EQ(told, std::vector<std::string>{fileOf(disc)});
        // Clears the way so the next successful save can write the disc's file.
        std::filesystem::remove_all(fileOf(disc));

        // Hides what the loads in the case print.
        CaptureStdout();
        c.next(list, disc, other);
        GetCapturedStdout();
        // Removed before told goes out of scope, since the handler holds told by reference.
        SetSaveFailureHandler(nullptr);
        if (c.listed) {
            ASSERT_EQ(list.m_bookmarks.size(), 1u);
            EXPECT_EQ(list.m_bookmarks[0].Name, c.listed);
        } else {
            EXPECT_TRUE(list.m_bookmarks.empty());
        }
        EXPECT_NE(readWholeFile(fileOf(disc)).find("Name=\"ours\""), std::string::npos)
            << readWholeFile(fileOf(disc));
        EXPECT_EQ(readWholeFile(fileOf(other)).find("ours"), std::string::npos);
        // Only the first failure for the disc's path is reported.
        EXPECT_EQ(told.size(), 1u);
        list.m_saved = true;
    }
}

TEST_F(Bookmarks, TwoDiscsInARowEachKeepTheirOwn)
{
    CBookMarks list;
    loadQuietly(list, "First");
    list.m_bookmarks.push_back(record("first's", 0, 0, 0));
    list.m_audioOffset = 40;
    loadQuietly(list, "Second"); // saves the first disc
    EXPECT_TRUE(list.m_bookmarks.empty());
    // The first disc's audio offset does not carry over to the second.
    EXPECT_EQ(list.m_audioOffset, 0);
    list.m_bookmarks.push_back(record("second's", 0, 0, 0));
    list.Save();

    CBookMarks check;
    loadQuietly(check, "First");
    ASSERT_EQ(check.m_bookmarks.size(), 1u);
    EXPECT_EQ(check.m_bookmarks[0].Name, "first's");
    EXPECT_EQ(check.m_audioOffset, 40);
    loadQuietly(check, "Second");
    ASSERT_EQ(check.m_bookmarks.size(), 1u);
    EXPECT_EQ(check.m_bookmarks[0].Name, "second's");
    check.m_saved = true;
}

// A disc loaded after another keeps nothing of it: without a file of its own,
// or with a file that names none of them, it has no last location (so it
// starts from its beginning), no bookmark started and no audio offset.
TEST_F(Bookmarks, ADiscLoadedAfterAnotherKeepsNothingOfIt)
{
    struct Case {
        const char *what;
        const char *file; // null: none yet
        std::vector<const char *> names;
    };
    const Case cases[] = {
        {"first visit", nullptr, {}},
        {"a file with bookmarks alone", kThreeMarks, {"a", "b", "c"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Loading this file first gives a last location at 61000 ms and selected bookmark 1, which
        // the second load must clear.
        writeWholeFile(fileOf("Golden_Disc"), kGolden);
        // The first case needs Disc to have no file.
        std::filesystem::remove(fileOf("Disc"));
        if (c.file)
            writeWholeFile(fileOf("Disc"), discFile(c.file));
        CBookMarks list;
        loadQuietly(list, "Golden_Disc");
        ASSERT_EQ(list.m_lastLocation.StartTime, 61000);
        ASSERT_EQ(list.m_lastSelected, 1);
        loadQuietly(list, "Disc");
        expectSameRecord(list.m_lastLocation, BookmarkRecord{});
        EXPECT_EQ(list.m_lastSelected, -1);
        EXPECT_EQ(list.m_audioOffset, 0);
        ASSERT_EQ(list.m_bookmarks.size(), c.names.size());
        for (std::size_t i = 0; i < c.names.size(); ++i)
            EXPECT_EQ(list.m_bookmarks[i].Name, c.names[i]);
        list.m_saved = true;
    }
}

TEST_F(Bookmarks, EmptyKeySavesThePreviousDiscAndWritesNothingForItself)
{
    CBookMarks list;
    loadQuietly(list, "Disc");
    list.m_bookmarks.push_back(record("kept", 0, 0, 0));
    // Loading the empty key prints its message, saves Disc with "kept" and empties the list.
    EXPECT_EQ(loadQuietly(list, ""), "CBookMarks::Load() fileName.size() == 0\n");
    EXPECT_TRUE(list.m_bookmarks.empty());
    const std::string saved = readWholeFile(fileOf("Disc"));
    EXPECT_NE(saved.find("Name=\"kept\""), std::string::npos);
    list.m_bookmarks.push_back(record("lost", 0, 0, 0));
    list.Save();
    // With no key loaded, Save leaves Disc's file as it was and writes no file of its own.
    EXPECT_EQ(readWholeFile(fileOf("Disc")), saved);
    EXPECT_EQ(folderEntries(folder), std::set<std::string>{"Disc.xml"});

    CBookMarks fresh;
    // A list that has only ever loaded the empty key writes nothing either.
    EXPECT_EQ(loadQuietly(fresh, ""), "CBookMarks::Load() fileName.size() == 0\n");
    fresh.m_bookmarks.push_back(record("lost", 0, 0, 0));
    fresh.Save();
    EXPECT_EQ(folderEntries(folder), std::set<std::string>{"Disc.xml"});
}

// content is what placeDamage puts at the file's path. printsError says whether Load prints a line
// starting with "CBookMarks TinyXML ".
struct DamageCase {
    const char *what;
    const char *content; // null: a folder; "fifo": a FIFO
    bool printsError;
};

TEST_F(Bookmarks, DamagedFileIsKeptAsideAndReplacedAtTheNextSave)
{
    const std::string valid = discFile("<Bookmarks><A Name=\"a\"/></Bookmarks>");
    const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>";
    const DamageCase cases[] = {
        {"cut in the declaration", "<?xml version=\"1.0\" enc", false},
        {"cut in the root", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Di", true},
        {"cut before the last end tag",
         "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Disc>\n<Bookmarks><A Name=\"a\"/>"
         "</Bookmarks>\n",
         true},
        {"empty", "", true},
        {"garbage", "\x01\x02\xFF garbage \x80", true},
        {"another root",
         "<?xml version=\"1.0\" ?>\n<Other><Bookmarks><A Name=\"a\"/></Bookmarks>"
         "</Other>\n",
         false},
        {"a folder", nullptr, true},
        {"a FIFO", "fifo", true},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        const std::string path = BookmarksFilePath("Disc.xml");
        // Two rounds per case: the first damaged file must go to .bad, and the second, with .bad
        // taken, to .bad2.
        for (int round = 1; round <= 2; ++round) {
            ASSERT_TRUE(placeDamage(path, c.content));
            CBookMarks list;
            const std::string printed = loadQuietly(list, "Disc");
            // rfind with position 0 tests only whether the output starts with the prefix.
            EXPECT_EQ(printed.rfind("CBookMarks TinyXML ", 0) == 0, c.printsError) << printed;
            EXPECT_TRUE(list.m_bookmarks.empty());
            const std::string aside = path + (round == 1 ? ".bad" : ".bad2");
            struct stat st;
            // lstat checks that the aside entry exists, whatever kind of file it is.
            ASSERT_EQ(lstat(aside.c_str(), &st), 0) << aside;
            if (isFileDamage(c.content)) {
                EXPECT_EQ(readWholeFile(aside), c.content);
            }
            list.m_bookmarks.push_back(record("new", 0, 0, 0));
            // The save after the damage must write a fresh file that loads cleanly with the new
            // record.
            list.Save();
            CBookMarks again;
            EXPECT_EQ(loadQuietly(again, "Disc"), "");
            ASSERT_EQ(again.m_bookmarks.size(), 1u);
            EXPECT_EQ(again.m_bookmarks[0].Name, "new");
            again.m_saved = true;
            // Removed so the next round can put damage in its place.
            unlink(path.c_str());
        }
        if (isFileDamage(c.content)) {
            EXPECT_EQ(readWholeFile(path + ".bad"), c.content); // never replaced
        }
    }
}

TEST_F(Bookmarks, DamagedFileThatCannotBeMovedIsNotWritten)
{
    const std::string path = BookmarksFilePath("Disc.xml");
    writeWholeFile(path, "garbage");
    // Every aside name is occupied, so the damaged file cannot be moved and the destructor's save
    // must leave it untouched.
    takeEveryAsideName(path);
    {
        CBookMarks list;
        loadQuietly(list, "Disc");
        list.m_bookmarks.push_back(record("new", 0, 0, 0));
        list.Save();
    }
    EXPECT_EQ(readWholeFile(path), "garbage");
}

// With "Quorvel" a plain file there is no data folder: nothing is written,
// neither there nor in the working folder.
TEST(BookmarksWithoutDataFolder, NothingIsWrittenAnywhere)
{
    // Failures recorded through report come back as text, and an empty result means every
    // expectation held.
    const std::string failed = runInChild([](ChildReport &report, const std::string &home) {
        const std::string work = home + "/work";
        writeWholeFile(home + "/Quorvel", "");
        report.expect(mkdir(work.c_str(), 0700) == 0 && chdir(work.c_str()) == 0, "no work folder");
        InitDataFolder();
        report.expect(DataFolder().empty(), "a data folder was found");
        {
            CBookMarks list;
            list.Load("Disc");
            list.m_bookmarks.push_back(record("new", 0, 0, 0));
            list.Save();
            // Loading a second key also saves the first, which must write nothing either.
            list.Load("Other");
        }
        // Only the two entries the test made may be in the home folder.
        report.expect(folderEntries(home) == std::set<std::string>{"Quorvel", "work"},
                      "something was written in the home");
        report.expect(folderEntries(work).empty(), "something was written in the work folder");
    });
    EXPECT_EQ(failed, "");
}

// As a user who may not read the file.
TEST(BookmarksDenied, UnreadableFileIsKeptAside)
{
    const std::string failed = runInChild([](ChildReport &report, const std::string &) {
        InitDataFolder();
        const std::string path = BookmarksFilePath("Disc.xml");
        const std::string valid = discFile("<Bookmarks><A Name=\"a\"/></Bookmarks>");
        writeWholeFile(path, valid);
        // With mode 0, Load cannot open the file, so it must treat the file as damaged and move it
        // aside.
        chmod(path.c_str(), 0);
        {
            CBookMarks list;
            list.Load("Disc");
            report.expect(list.m_bookmarks.empty(), "an unreadable file was read");
        }
        // The aside copy kept mode 0, so it is made readable again to compare its bytes.
        chmod((path + ".bad").c_str(), 0600);
        report.expect(readWholeFile(path + ".bad") == valid, "the unreadable file was not kept");
        // The destructor's save wrote a new file whose Bookmarks element is empty.
        report.expect(readWholeFile(path).find("<Bookmarks />") != std::string::npos,
                      "no new file was written");
    });
    EXPECT_EQ(failed, "");
}

} // namespace
