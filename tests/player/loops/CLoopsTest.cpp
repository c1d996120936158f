// The loop list and its file, on real files in the test's data folder.
#include <csignal>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "../../support/DamagedFile.h"
#include "../../support/RunInChild.h"
#include "../../support/TempFolder.h"
#include "data/DataFolder.h"
#include "data/XmlFile.h"
#include "loops/CLoops.h"

namespace {

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

// Compares all six fields one by one, so a round trip through the file that loses or swaps any
// field fails and names that field.
void expectSameLoop(const LoopRecord &a, const LoopRecord &b)
{
    EXPECT_EQ(a.Name, b.Name);
    EXPECT_EQ(a.StartTime, b.StartTime);
    EXPECT_EQ(a.EndTime, b.EndTime);
    EXPECT_EQ(a.TotalTime, b.TotalTime);
    EXPECT_EQ(a.Title, b.Title);
    EXPECT_EQ(a.Chapter, b.Chapter);
}

// Gives the names as UTF-8 in list order, so comparing with a vector also checks order and count,
// not just which names are present.
std::vector<std::string> namesOf(const std::vector<LoopRecord> &records)
{
    std::vector<std::string> names;
    for (const LoopRecord &r : records)
        names.push_back(r.Name.utf8_str().data());
    return names;
}

// Loads `key` with standard output captured; answers what was printed.
std::string loadQuietly(CLoops &loops, const std::string &key)
{
    // Load reports open and parse errors on standard output; capturing it keeps the run quiet and
    // lets tests compare the exact line, or "" when nothing was printed.
    CaptureStdout();
    loops.Load(key);
    return GetCapturedStdout();
}

// The loops of a key, read by a list of their own that writes nothing.
std::vector<LoopRecord> loopsOf(const std::string &key)
{
    CLoops loops;
    loadQuietly(loops, key);
    // With an empty path the destructor's save writes nothing, as the empty-key test shows, so
    // reading a key here never rewrites the file being checked.
    loops.filePath.clear();
    return loops.records;
}

class Loops : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The data folder is set up before LoopsFilePath is asked for it; with an empty name
        // LoopsFilePath gives the folder itself, in a form that key + ".xml" can be appended to.
        InitDataFolder();
        folder = LoopsFilePath("");
        ASSERT_FALSE(folder.empty());
        // Each test starts without the loops folder, so files left by an earlier test cannot be
        // read as this one's.
        std::filesystem::remove_all(folder);
        // The path must not depend on the folder existing, or the folder computed above would no
        // longer match after the removal.
        ASSERT_EQ(LoopsFilePath(""), folder);
    }
    std::string fileOf(const std::string &key)
    {
        // Matches the path a CLoops takes for that key, which the first test checks against
        // filePath.
        return folder + key + ".xml";
    }

    std::string folder;
};

// A file written by hand, with its root named after the key "Disc".
std::string discFile(const std::string &inside)
{
    // The root matches the key "Disc" that the tests load, so such a file counts as intact rather
    // than damaged.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Disc>\n" + inside + "</Disc>\n";
}

using Attributes = std::vector<std::pair<std::string, std::string>>;

Attributes attributesOf(const TiXmlElement &element)
{
    // Attributes are gathered in document order, so comparing lists checks the order of writing as
    // well as names and values.
    Attributes list;
    for (const TiXmlAttribute *a = element.FirstAttribute(); a; a = a->Next())
        list.emplace_back(a->Name(), a->Value());
    return list;
}

TEST_F(Loops, ThreeLoopsMakeTheFilesNodes)
{
    // The constructor takes Name, Title, Chapter, StartTime, EndTime, TotalTime, an order unlike
    // the file's; "Intro" is Title 0, Chapter -1, from 0 to 15 of 3725.
    const std::vector<LoopRecord> three = {LoopRecord("Intro", 0, -1, 0, 15, 3725),
                                           LoopRecord("Solo", 1, 4, 62, 3725, 4000),
                                           LoopRecord("Riff", -1, -1, 7, 9, 600)};
    {
        CLoops loops;
        // A key with no file yet prints the open failure, but the path is still set, so the
        // destructor below creates the file.
        EXPECT_EQ(loadQuietly(loops, "Movie_9f21"), "CLoops TinyXML Failed to open file\n");
        EXPECT_EQ(loops.filePath, fileOf("Movie_9f21"));
        loops.records = three;
    } // the destructor saves
    EXPECT_EQ(folderEntries(folder), std::set<std::string>{"Movie_9f21.xml"});

    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(fileOf("Movie_9f21")));
    const TiXmlDeclaration *declaration = document.FirstChild()->ToDeclaration();
    ASSERT_TRUE(declaration);
    EXPECT_STREQ(declaration->Version(), "1.0");
    EXPECT_STREQ(declaration->Encoding(), "UTF-8");
    // An empty standalone means the declaration is written without a standalone attribute.
    EXPECT_STREQ(declaration->Standalone(), "");
    const TiXmlElement *root = declaration->NextSibling()->ToElement();
    ASSERT_TRUE(root);
    EXPECT_EQ(root->ValueStr(), "Movie_9f21");
    EXPECT_FALSE(root->NextSibling());
    const TiXmlComment *comment = root->FirstChild()->ToComment();
    ASSERT_TRUE(comment);
    EXPECT_EQ(comment->ValueStr(), " Never edit this file!! ");
    const TiXmlElement *list = comment->NextSibling()->ToElement();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->ValueStr(), "Loops");
    EXPECT_FALSE(list->NextSibling());

    // Each loop's attributes in the order written: Name, StartTime, EndTime, TotalTime, Title,
    // Chapter.
    const Attributes expected[] = {{{"Name", "Intro"},
                                    {"StartTime", "0"},
                                    {"EndTime", "15"},
                                    {"TotalTime", "3725"},
                                    {"Title", "0"},
                                    {"Chapter", "-1"}},
                                   {{"Name", "Solo"},
                                    {"StartTime", "62"},
                                    {"EndTime", "3725"},
                                    {"TotalTime", "4000"},
                                    {"Title", "1"},
                                    {"Chapter", "4"}},
                                   {{"Name", "Riff"},
                                    {"StartTime", "7"},
                                    {"EndTime", "9"},
                                    {"TotalTime", "600"},
                                    {"Title", "-1"},
                                    {"Chapter", "-1"}}};
    const TiXmlNode *node = list->FirstChild();
    // Elements are named Loop_1, Loop_2, Loop_3 in list order, numbered from 1.
    for (int i = 0; i < 3; ++i, node = node->NextSibling()) {
        ASSERT_TRUE(node && node->ToElement());
        EXPECT_EQ(node->ValueStr(), "Loop_" + std::to_string(i + 1));
        EXPECT_EQ(attributesOf(*node->ToElement()), expected[i]);
    }
    EXPECT_FALSE(node);

    // Read back with a list that writes nothing, every field of every loop must survive.
    const std::vector<LoopRecord> again = loopsOf("Movie_9f21");
    ASSERT_EQ(again.size(), three.size());
    for (std::size_t i = 0; i < three.size(); ++i)
        expectSameLoop(again[i], three[i]);
}

TEST_F(Loops, KeyNamesTheFileAndTheRoot)
{
    // The root name is the key with each byte that is not a letter, digit or underscore turned
    // into "_": the two UTF-8 bytes and the hyphen each become one underscore, while the file name
    // keeps the key as given.
    const struct {
        const char *key;
        const char *root;
    } cases[] = {{"Movie_9f21", "Movie_9f21"},
                 {"Caf\xC3\xA9_Live", "Caf___Live"},
                 {"Disc_1_ABC-2", "Disc_1_ABC_2"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.key);
        {
            CLoops loops;
            loadQuietly(loops, c.key);
            // Loading alone sets rootName; the destructor then writes the file checked below.
            EXPECT_EQ(loops.rootName, c.root);
        }
        TiXmlDocument document;
        ASSERT_TRUE(document.LoadFile(fileOf(c.key)));
        EXPECT_EQ(document.RootElement()->ValueStr(), c.root);
    }
}

TEST_F(Loops, NamesComeBackUnchanged)
{
    std::string longName;
    // Each piece is 7 bytes, so the loop stops at 1429 pieces, 10003 bytes, mixing markup
    // characters with multi-byte text.
    while (longName.size() < 10000)
        longName += "a&b<\xC3\xA9>";
    // Names that XML must escape, text shaped like entity references or a CDATA end, a tab and a
    // newline, an empty name and a very long one; all must come back byte for byte.
    const std::string names[] = {
        "a&b<c>\"'", "&#x41;",      "R&#x",        "]]>",
        "tab\there", "line\nbreak", "Caf\xC3\xA9", "\xE7\xB7\xB4\xE7\xBF\x92",
        "",          longName};
    {
        CLoops loops;
        loadQuietly(loops, "Names");
        for (const std::string &name : names)
            loops.records.emplace_back(wxString::FromUTF8(name), 0, -1, 1, 2, 3);
    }
    const std::vector<LoopRecord> again = loopsOf("Names");
    ASSERT_EQ(again.size(), std::size(names));
    for (std::size_t i = 0; i < std::size(names); ++i)
        EXPECT_EQ(again[i].Name.utf8_str().data(), names[i]) << i;
}

// One way a loop file can be damaged, with the exact line loading it should print.
struct DamageCase {
    const char *what;
    const char *content; // null: a folder; "fifo": a FIFO
    const char *printed; // the load's line, or "" when it prints none
};

// A file that loads as one loop named "a"; two damaged cases are cut from it.
const char kValid[] = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Disc>\n"
                      "    <Loops>\n        <Loop_1 Name=\"a\" StartTime=\"1\" />\n"
                      "    </Loops>\n</Disc>\n";

TEST_F(Loops, DamagedFileIsKeptAsideAndReplacedAtTheNextSave)
{
    const std::string valid = kValid;
    // Ends inside Loop_1's start tag, just before its second attribute.
    const std::string cutInLoop = valid.substr(0, valid.find("StartTime"));
    const std::string cutBeforeRootEnd = valid.substr(0, valid.find("</Disc>"));
    const DamageCase cases[] = {
        {"empty", "", "CLoops TinyXML Error document empty.\n"},
        {"declaration only", "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n", ""},
        {"cut inside an element", cutInLoop.c_str(), "CLoops TinyXML Error reading Attributes.\n"},
        {"cut before the root's end tag", cutBeforeRootEnd.c_str(),
         "CLoops TinyXML Error reading end tag.\n"},
        {"another root",
         "<?xml version=\"1.0\" ?>\n<Other><Loops><A Name=\"a\"/></Loops></Other>\n", ""},
        {"a folder", nullptr, "CLoops TinyXML Failed to open file\n"},
        {"a FIFO", "fifo", "CLoops TinyXML Failed to open file\n"},
    };
    for (const DamageCase &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        const std::string path = LoopsFilePath("Disc.xml");
        // Only regular files have content to compare; folders and FIFOs are checked by their
        // presence alone.
        const bool regular = isFileDamage(c.content);
        // The second round finds ".bad" already taken by the first round's file, so its damage
        // must go to ".bad2".
        for (int round = 1; round <= 2; ++round) {
            ASSERT_TRUE(placeDamage(path, c.content));
            {
                CLoops loops;
                EXPECT_EQ(loadQuietly(loops, "Disc"), c.printed);
                EXPECT_TRUE(loops.records.empty());
                // Whatever the damage, including an empty file, a declaration only or a root not
                // named after the key, the load moves it aside and starts with no loops.
                const std::string aside = path + (round == 1 ? ".bad" : ".bad2");
                struct stat st;
                // lstat finds a folder or FIFO moved aside without opening it.
                ASSERT_EQ(lstat(aside.c_str(), &st), 0) << aside;
                if (regular) {
                    EXPECT_EQ(readWholeFile(aside), c.content);
                }
                // The destructor's save must now write a fresh file in the damaged one's place.
                loops.records.emplace_back("new", 0, -1, 1, 2, 3);
            }
            EXPECT_EQ(namesOf(loopsOf("Disc")), std::vector<std::string>{"new"});
            // Removes the good file so the next round can place its damage at the same path.
            unlink(path.c_str());
        }
        if (regular) {
            // The second round's damage went to ".bad2", leaving the first kept copy as it was.
            EXPECT_EQ(readWholeFile(path + ".bad"), c.content); // never replaced
        }
    }
}

TEST_F(Loops, DamagedFileThatCannotBeMovedIsNotWritten)
{
    const std::string path = LoopsFilePath("Disc.xml");
    writeWholeFile(path, "garbage");
    // With every name a damaged file could be moved to already in use, the damaged file has to
    // stay where it is.
    takeEveryAsideName(path);
    {
        CLoops loops;
        loadQuietly(loops, "Disc");
        loops.records.emplace_back("new", 0, -1, 1, 2, 3);
        // Neither this save nor the destructor's may overwrite a damaged file that could not be
        // kept aside.
        loops.Save();
    }
    EXPECT_EQ(readWholeFile(path), "garbage");
}

TEST_F(Loops, IntactFileWithoutLoopsGivesNone)
{
    // A root named after the key with no list, an empty list, text only, or a list whose first
    // child is a comment: none yields a loop, yet none counts as damage, though a comment later in
    // a list is passed over in the next test.
    const char *const insides[] = {"", "<Other><Loop_1 Name=\"a\"/></Other>", "<Loops/>",
                                   "<Loops>just text</Loops>",
                                   "<Loops><!-- c --><Loop_1 Name=\"a\"/></Loops>"};
    for (const char *inside : insides) {
        SCOPED_TRACE(inside);
        writeWholeFile(fileOf("Disc"), discFile(inside));
        CLoops loops;
        EXPECT_EQ(loadQuietly(loops, "Disc"), "");
        EXPECT_TRUE(loops.records.empty());
        // Nothing was moved aside; checked before the destructor saves.
        EXPECT_EQ(folderEntries(folder), std::set<std::string>{"Disc.xml"});
    }
}

TEST_F(Loops, EveryNamedElementIsReadAndRenumberedAtTheNextSave)
{
    // Loop_2 has no Name, text and a comment sit between elements, and a second Loops list follows
    // the first.
    writeWholeFile(fileOf("Disc"),
                   discFile("<Loops><Loop_1 Name=\"a\"/><Loop_2 StartTime=\"5\"/>text"
                            "<Bookmark_1 Name=\"c\"/><!-- c --><Data Name=\"d\"/></Loops>"
                            "<Loops><Loop_1 Name=\"second list\"/></Loops>"));
    {
        CLoops loops;
        loadQuietly(loops, "Disc");
        // Elements are read whatever their tag, as long as they carry a Name; the nameless one is
        // dropped and only the first list is read.
        EXPECT_EQ(namesOf(loops.records), (std::vector<std::string>{"a", "c", "d"}));
    }
    TiXmlDocument document;
    ASSERT_TRUE(document.LoadFile(fileOf("Disc")));
    std::vector<std::string> written;
    for (const TiXmlElement *e =
             document.RootElement()->FirstChildElement("Loops")->FirstChildElement();
         e; e = e->NextSiblingElement())
        written.push_back(e->ValueStr() + "=" + e->Attribute("Name"));
    // The save renumbers by position, so "c" and "d" become Loop_2 and Loop_3, and the second list
    // is gone.
    EXPECT_EQ(written, (std::vector<std::string>{"Loop_1=a", "Loop_2=c", "Loop_3=d"}));
}

TEST_F(Loops, NumbersOutsideTheirRangeKeepTheDefault)
{
    // Each case puts one attribute on one loop and names the field it should land in and the value
    // expected there.
    const struct {
        const char *attribute;
        const char *text;
        int LoopRecord::*field;
        int value;
    } cases[] = {
        {"StartTime", "2000ms", &LoopRecord::StartTime, 2000},
        {"StartTime", "abc", &LoopRecord::StartTime, 0},
        {"StartTime", "", &LoopRecord::StartTime, 0},
        {"StartTime", "99999999999", &LoopRecord::StartTime, 0},
        {"StartTime", "2147483648", &LoopRecord::StartTime, 0},
        {"StartTime", "-5", &LoopRecord::StartTime, 0},
        {"StartTime", "2147483", &LoopRecord::StartTime, 2147483},
        {"EndTime", "2147484", &LoopRecord::EndTime, 0},
        {"EndTime", "3725", &LoopRecord::EndTime, 3725},
        {"TotalTime", "-1", &LoopRecord::TotalTime, 0},
        {"TotalTime", "4000", &LoopRecord::TotalTime, 4000},
        {"Title", "-1", &LoopRecord::Title, -1},
        {"Title", "998", &LoopRecord::Title, 998},
        {"Title", "1000", &LoopRecord::Title, -1},
        {"Title", "-2", &LoopRecord::Title, -1},
        {"Chapter", "4", &LoopRecord::Chapter, 4},
        {"Chapter", "999", &LoopRecord::Chapter, -1},
    };
    // Per the table, a leading number is read with trailing text ignored ("2000ms" gives 2000);
    // text, empty, overflowing or negative times keep 0; EndTime refuses 2147484 while StartTime
    // takes 2147483; Title takes -1 to 998 and otherwise stays -1, and Chapter 999 also gives -1.
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.attribute) + "=" + c.text);
        writeWholeFile(fileOf("Disc"), discFile(std::string("<Loops><Loop_1 Name=\"n\" ") +
                                                c.attribute + "=\"" + c.text + "\"/></Loops>"));
        CLoops loops;
        loadQuietly(loops, "Disc");
        ASSERT_EQ(loops.records.size(), 1u);
        EXPECT_EQ(loops.records[0].*c.field, c.value);
        loops.filePath.clear(); // keeps the next case's file as written
    }
}

TEST_F(Loops, LoadingTheSameKeyAgainWritesThenRereads)
{
    CLoops loops;
    loadQuietly(loops, "Disc");
    // Loading a key with no file creates nothing until a save.
    EXPECT_EQ(access(fileOf("Disc").c_str(), F_OK), -1); // a load writes nothing
    loops.records.emplace_back("kept", 2, 3, 10, 20, 30);
    // Loading the same key again first saves the list, then reads it back, so the added loop
    // survives, and nothing is printed since the file now exists.
    EXPECT_EQ(loadQuietly(loops, "Disc"), "");
    ASSERT_EQ(loops.records.size(), 1u);
    expectSameLoop(loops.records[0], LoopRecord("kept", 2, 3, 10, 20, 30));
}

TEST_F(Loops, EverySaveWritesEvenWithoutAChange)
{
    CLoops loops;
    loadQuietly(loops, "Disc");
    loops.Save();
    // A save of an empty list still writes a readable file with no loops.
    EXPECT_EQ(namesOf(loopsOf("Disc")), std::vector<std::string>{});
    unlink(fileOf("Disc").c_str());
    // The save writes again even though nothing changed, recreating the file deleted just before.
    loops.Save();
    EXPECT_EQ(access(fileOf("Disc").c_str(), F_OK), 0);
}

TEST_F(Loops, EmptyKeySavesThePreviousDiscAndWritesNothingForItself)
{
    CLoops loops;
    loadQuietly(loops, "Disc");
    loops.records.emplace_back("kept", 0, -1, 1, 2, 3);
    // An empty key still saves the previous disc, then prints this line, empties the list and
    // clears filePath.
    EXPECT_EQ(loadQuietly(loops, ""), "CLoops::Load() fileName.size() == 0\n");
    EXPECT_TRUE(loops.records.empty());
    EXPECT_EQ(loops.filePath, "");
    const std::string saved = readWholeFile(fileOf("Disc"));
    loops.records.emplace_back("lost", 0, -1, 1, 2, 3);
    // Without a path this save writes nothing: the disc's file keeps "kept" and no other file
    // appears.
    loops.Save();
    EXPECT_EQ(readWholeFile(fileOf("Disc")), saved);
    EXPECT_EQ(folderEntries(folder), std::set<std::string>{"Disc.xml"});
    EXPECT_EQ(namesOf(loopsOf("Disc")), std::vector<std::string>{"kept"});
}

// A disc's save fails as a medium without a key opens, which empties the
// list; then the way is free again. Whatever comes next, the disc's file gets
// the disc's own loops, never the emptied list.
TEST_F(Loops, TheDiscsFileGetsItsOwnLoopsAfterAFailedSaveAndAnEmptyKey)
{
    // Each case is one course of events after the failed save, with what the list must hold once
    // it has run.
    struct Case {
        const char *what;
        // What the list does after the failed save; other: a second disc's key.
        void (*next)(CLoops &loops, const std::string &disc, const std::string &other);
        std::vector<std::string> listed; // what the list holds after it
    };
    const Case cases[] = {
        {"the end",
         [](CLoops &loops, const std::string &, const std::string &other) {
             // After the empty key this save has no path, and the emptied list must not reach the
             // disc's file.
             loops.Save();
             // Another file's save that succeeds, as the preferences' at the end.
             CLoops another;
             // Another list whose destructor saves a different key's file successfully.
             another.Load(other);
         },
         {}},
        {"the disc again",
         [](CLoops &loops, const std::string &disc, const std::string &) {
             loops.Load(disc);
             loops.Save();
         },
         {"ours"}},
        {"another disc",
         [](CLoops &loops, const std::string &, const std::string &other) {
             loops.Load(other);
             loops.Save();
         },
         {}},
    };
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each file is told once per run: a key of its own for each case.
        const std::string disc = "Disc" + std::to_string(++n);
        const std::string other = "Other" + std::to_string(n);
        std::vector<std::string> told;
        // Records every path a save failure is reported for, so the disc's report can be counted.
        SetSaveFailureHandler(
            [&told](const std::string &path, const std::string &) { told.push_back(path); });
        CLoops loops;
        loadQuietly(loops, disc);
        loops.records.emplace_back("ours", 0, -1, 1, 2, 3);
        // A folder in the file's place: the save fails, for root too.
        std::filesystem::create_directories(fileOf(disc) + "/in-the-way");
        // The empty key sets off the disc's save, which fails and is reported, and then empties
        // the list.
        loadQuietly(loops, "");
        EXPECT_TRUE(loops.records.empty());
        EXPECT_EQ(told, std::vector<std::string>{fileOf(disc)});
        // Clearing the way lets a later save of the disc succeed.
        std::filesystem::remove_all(fileOf(disc));

        CaptureStdout();
        c.next(loops, disc, other);
        GetCapturedStdout();
        SetSaveFailureHandler(nullptr);
        // In every case the disc's file ends up with "ours" even though the list no longer holds
        // it, and the other key's file never receives it.
        EXPECT_EQ(namesOf(loops.records), c.listed);
        EXPECT_NE(readWholeFile(fileOf(disc)).find("Name=\"ours\""), std::string::npos)
            << readWholeFile(fileOf(disc));
        EXPECT_EQ(readWholeFile(fileOf(other)).find("ours"), std::string::npos);
        // The failure is reported once, not again at the later saves.
        EXPECT_EQ(told.size(), 1u);
        // Keeps the destructor from saving whatever key the case left loaded.
        loops.filePath.clear();
    }
}

TEST_F(Loops, TwoDiscsInARowEachKeepTheirOwn)
{
    {
        CLoops loops;
        loadQuietly(loops, "First");
        loops.records.emplace_back("first's", 0, -1, 1, 2, 3);
        // Loading a new key saves the old key's list under the old name before reading the new
        // one.
        loadQuietly(loops, "Second"); // saves the first disc
        EXPECT_TRUE(loops.records.empty());
        loops.records.emplace_back("second's", 0, -1, 1, 2, 3);
    }
    EXPECT_EQ(namesOf(loopsOf("First")), std::vector<std::string>{"first's"});
    EXPECT_EQ(namesOf(loopsOf("Second")), std::vector<std::string>{"second's"});
}

// A disc visited again, its loops deleted in part or all, then another disc:
// the first disc's file keeps what was left, nothing included.
TEST_F(Loops, TheNextDiscSavesWhatIsLeftOfThePrevious)
{
    const struct {
        const char *what;
        std::vector<std::string> kept;
    } cases[] = {{"one of two deleted", {"b"}}, {"every loop deleted", {}}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        {
            CLoops earlier;
            loadQuietly(earlier, "First");
            earlier.records = {LoopRecord("a", 0, -1, 1, 2, 3), LoopRecord("b", 0, -1, 4, 6, 9)};
        }
        CLoops loops;
        loadQuietly(loops, "First");
        ASSERT_EQ(namesOf(loops.records), (std::vector<std::string>{"a", "b"}));
        // Erases all but the last kept.size() loops: with two loops and {"b"} it erases one,
        // leaving "b"; with {} it erases both.
        loops.records.erase(loops.records.begin(), loops.records.end() - c.kept.size());
        loadQuietly(loops, "Second");
        // Loading "Second" saved "First" as it stood then, so an emptied list must give an empty
        // file, not the loops read earlier.
        EXPECT_EQ(namesOf(loopsOf("First")), c.kept);
    }
}

// Under a file-size limit (which holds for root too, unlike a mode) the save
// fails; the old file must survive and no temporary stay behind.
TEST(LoopsCutSave, OldFileSurvives)
{
    // runInChild runs the lambda in a separate process and answers the failed expectations as
    // text, "" when all held; the file-size limit set below ends with the child.
    const std::string failed = runInChild([](ChildReport &report, const std::string &) {
        InitDataFolder();
        const std::string path = LoopsFilePath("Disc.xml");
        CLoops loops;
        loops.Load("Disc");
        loops.records.emplace_back("old", 0, -1, 1, 2, 3);
        loops.Save();
        const std::string old = readWholeFile(path);
        report.expect(old.find("Name=\"old\"") != std::string::npos, "the first save failed");
        for (int i = 0; i < 100; ++i)
            loops.records.emplace_back("a name long enough to pass the limit", 0, -1, 1, 2, 3);
        // Ignoring SIGXFSZ turns writing past the limit into a failed write instead of the
        // signal's default end of the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // 200 bytes over the old file are far fewer than a hundred 36-character names need, so the
        // second save cannot fit.
        const rlimit limit = {old.size() + 200, old.size() + 200};
        report.expect(setrlimit(RLIMIT_FSIZE, &limit) == 0, "no limit");
        loops.Save();
        // The failed save must leave the previous file byte for byte.
        report.expect(readWholeFile(path) == old, "the old file changed");
        report.expect(folderEntries(LoopsFilePath("")) == std::set<std::string>{"Disc.xml"},
                      "a temporary was left");
    });
    EXPECT_EQ(failed, "");
}

// A loop file of 161,815 loops written without indentation fits the 16 MiB
// the reader takes; the player writes it with indentation, which would be more
// than that. The save fails and is told, and the file stays as it was, so that
// the next start reads it again. In a child, where the kept copy goes with it.
TEST(LoopsTooLargeToWrite, TheFileStaysAsItWas)
{
    const std::string failed = runInChild([](ChildReport &report, const std::string &) {
        InitDataFolder();
        const std::string path = LoopsFilePath("Disc.xml");
        constexpr int kLoops = 161815;
        std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\" ?>\n<Disc>\n"
                           "<!-- Never edit this file!! -->\n<Loops>\n";
        for (int i = 1; i <= kLoops; ++i) {
            const std::string n = std::to_string(i);
            // Start times are i*7 modulo 600 and each loop lasts 5: loop 1 runs from 7 to 12, loop
            // 86 from 2 to 7.
            const std::string start = std::to_string(i * 7 % 600);
            const std::string end = std::to_string(i * 7 % 600 + 5);
            text += "<Loop_" + n + " Name=\"Riff " + n + "\" StartTime=\"" + start +
                    "\" EndTime=\"" + end + "\" TotalTime=\"600\" Title=\"0\" Chapter=\"-1\" />\n";
        }
        text += "</Loops>\n</Disc>\n";
        // Without indentation the text must fit the 16 MiB the reader takes, or the load below
        // would not be the case under test.
        report.expect(text.size() <= 16 * 1024 * 1024, "the file is over the limit itself");
        writeWholeFile(path, text);
        std::vector<std::string> told;
        SetSaveFailureHandler([&told](const std::string &at, const std::string &reason) {
            told.push_back(at + ": " + reason);
        });
        {
            CLoops loops;
            loops.Load("Disc");
            report.expect(loops.records.size() == kLoops, "the file was not read whole");
            // The indented form would exceed that limit, so this save fails; the destructor tries
            // again.
            loops.Save();
        } // and once more at the end
        SetSaveFailureHandler(nullptr);
        // Two saves, but only one report, with "File too large" as its reason.
        report.expect(told == std::vector<std::string>{path + ": File too large"},
                      "not told once as too large");
        report.expect(readWholeFile(path) == text, "the file changed");
        report.expect(folderEntries(LoopsFilePath("")) == std::set<std::string>{"Disc.xml"},
                      "a temporary was left");
    });
    EXPECT_EQ(failed, "");
}

// With "Quorvel" a plain file there is no data folder: nothing is written,
// neither there nor in the working folder.
TEST(LoopsWithoutDataFolder, NothingIsWrittenAnywhere)
{
    const std::string failed = runInChild([](ChildReport &report, const std::string &home) {
        const std::string work = home + "/work";
        writeWholeFile(home + "/Quorvel", "");
        // An empty working folder is made current, so a save falling back to a relative path would
        // show up there.
        report.expect(mkdir(work.c_str(), 0700) == 0 && chdir(work.c_str()) == 0, "no work folder");
        InitDataFolder();
        {
            CLoops loops;
            loops.Load("Disc");
            // Without a data folder the list gets no path at all, so its saves have nowhere to
            // write.
            report.expect(loops.filePath.empty(), "a path without a data folder");
            loops.records.emplace_back("new", 0, -1, 1, 2, 3);
            loops.Save();
            // Loading another key saves "Disc" first, and the destructor saves "Other"; neither
            // may write anything.
            loops.Load("Other");
        }
        report.expect(folderEntries(home) == std::set<std::string>{"Quorvel", "work"},
                      "something was written in the home");
        report.expect(folderEntries(work).empty(), "something was written in the work folder");
    });
    EXPECT_EQ(failed, "");
}

} // namespace
