// The XML file helper: numbers read from attributes, files nested too deep
// for the parser or reading on past the size limit kept aside, saving that
// leaves the old file whole when the write is cut, saves through symbolic
// links that keep the file's mode, failed saves told once and kept for a later
// try, no file written that the helper would not read back, no pipe or device
// replaced, and the temporary of a killed save removed later.
#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <random>
#include <csignal>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <tinyxml.h>

#include "../../support/RunInChild.h"
#include "../../support/TempFolder.h"
#include "CutSave.h"
#include "data/DataFolder.h"
#include "data/XmlFile.h"

namespace {

struct IntCase {
    const char *text; // null: no attribute
    bool read;
    int value;
    int least = INT_MIN;
    int most = INT_MAX;
};

TEST(XmlFile, IntegersReadWithinRangeOnly)
{
    const IntCase cases[] = {
        {"120", true, 120},
        {"-7", true, -7},
        {"2000ms", true, 2000},
        {" 12", true, 12},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"99999999999", false, 0}, // the library's own reading wraps this
        {"abc", false, 0},
        {"", false, 0},
        {nullptr, false, 0},
        {"0", true, 0, 0, 5},
        {"5", true, 5, 0, 5},
        {"6", false, 0, 0, 5},
        {"-1", false, 0, 0, 5},
        {"-1", true, -1, -1, 998},
    };
    for (const IntCase &c : cases) {
        TiXmlElement element("E");
        if (c.text)
            element.SetAttribute("n", c.text);
        int value = 42;
        EXPECT_EQ(ReadIntAttribute(element, "n", &value, c.least, c.most), c.read)
            << (c.text ? c.text : "(none)");
        EXPECT_EQ(value, c.read ? c.value : 42) << (c.text ? c.text : "(none)");
    }
}

struct RealCase {
    const char *text;
    bool read;
    double value;
};

TEST(XmlFile, RealsReadWhenFiniteOnly)
{
    const RealCase cases[] = {
        {"1.33333", true, 1.33333}, {"-0.5", true, -0.5},  {"1.5x", true, 1.5},
        {" 2e3", true, 2000.0},     {"1e-999", true, 0.0}, // underflows to a finite 0
        {"nan", false, 0},          {"-inf", false, 0},    {"1e999", false, 0},
        {"abc", false, 0},          {"", false, 0},        {nullptr, false, 0},
    };
    for (const RealCase &c : cases) {
        TiXmlElement element("E");
        if (c.text)
            element.SetAttribute("n", c.text);
        double value = 42.0;
        EXPECT_EQ(ReadDoubleAttribute(element, "n", &value), c.read)
            << (c.text ? c.text : "(none)");
        EXPECT_EQ(value, c.read ? c.value : 42.0) << (c.text ? c.text : "(none)");
    }
}

TiXmlDocument documentWith(int elements)
{
    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement root("Root");
    for (int i = 0; i < elements; ++i) {
        TiXmlElement element("Item");
        element.SetAttribute("Name", "a name long enough to fill the file quickly");
        root.InsertEndChild(element);
    }
    document.InsertEndChild(root);
    return document;
}

TEST(XmlFile, SaveThenLoad)
{
    TempFolder temp;
    const std::string path = temp.path() + "/file.xml";
    TiXmlDocument missing;
    const XmlLoadResult before = LoadXmlFile(path, "Root", missing);
    EXPECT_EQ(before.state, XmlFileState::Missing);
    EXPECT_EQ(before.error, "Failed to open file");
    EXPECT_TRUE(before.writable);

    ASSERT_TRUE(SaveXmlFile(documentWith(3), path));
    TiXmlDocument loaded;
    EXPECT_EQ(LoadXmlFile(path, "Root", loaded).state, XmlFileState::Loaded);
    EXPECT_EQ(loaded.RootElement()->FirstChildElement("Item")->Attribute("Name"),
              std::string("a name long enough to fill the file quickly"));
    EXPECT_EQ(folderEntries(temp.path()), std::set<std::string>{"file.xml"});
    EXPECT_FALSE(SaveXmlFile(documentWith(1), ""));
}

// The helper reads files of up to 16 MiB: one byte more is kept aside.
TEST(XmlFile, AFileOfTheLimitLoadsAndOneByteMoreIsKeptAside)
{
    constexpr std::size_t kLimit = 16 * 1024 * 1024;
    struct Case {
        std::size_t bytes;
        XmlFileState state;
    };
    const Case cases[] = {{kLimit, XmlFileState::Loaded}, {kLimit + 1, XmlFileState::Damaged}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.bytes);
        TempFolder temp;
        const std::string path = temp.path() + "/big.xml";
        const std::string head = "<?xml version=\"1.0\" ?>\n<Root><!-- ";
        const std::string tail = " --></Root>\n";
        writeWholeFile(path, head + std::string(c.bytes - head.size() - tail.size(), 'x') + tail);
        TiXmlDocument document;
        EXPECT_EQ(LoadXmlFile(path, "Root", document).state, c.state);
        const bool aside = c.state == XmlFileState::Damaged;
        EXPECT_EQ(folderEntries(temp.path()),
                  std::set<std::string>{aside ? "big.xml.bad" : "big.xml"});
    }
}

// The memory the process has mapped for data, as the kernel counts it for
// RLIMIT_DATA; 0 when unknown.
rlim_t dataBytes()
{
    const std::string status = readWholeFile("/proc/self/status");
    const std::size_t at = status.find("VmData:");
    return at == std::string::npos ? 0 : std::strtoull(status.c_str() + at + 7, nullptr, 10) * 1024;
}

// A file that reports a size of 0 and reads on and on (/proc/self/pagemap,
// through a link in the data folder) is read no further than the limit, and
// kept aside as a file over the limit is. In a child whose memory is capped,
// so that a read without end fails the case instead of taking the machine's
// memory; with root's rights, which the file needs.
TEST(XmlFile, AFileThatReadsOnPastItsSizeIsReadNoFurtherThanTheLimit)
{
    const std::string failed = runInChild(
        [](ChildReport &report, const std::string &home) {
            const std::string path = home + "/file.xml";
            report.expect(symlink("/proc/self/pagemap", path.c_str()) == 0, "no link");
            const rlim_t cap = dataBytes() + 512 * 1024 * 1024;
            const rlimit limit = {cap, cap};
            report.expect(dataBytes() > 0 && setrlimit(RLIMIT_DATA, &limit) == 0, "no cap");
            TiXmlDocument document;
            const XmlLoadResult result = LoadXmlFile(path, "Root", document);
            report.expect(result.state == XmlFileState::Damaged, "not taken as damaged");
            report.expect(result.error == "Failed to open file", "error " + result.error);
            struct stat st;
            report.expect(lstat((path + ".bad").c_str(), &st) == 0 && S_ISLNK(st.st_mode),
                          "the link was not kept aside");
            report.expect(lstat(path.c_str(), &st) != 0, "the link was left in place");
        },
        nullptr, ChildRights::TheTests);
    EXPECT_EQ(failed, "");
}

// `levels` elements, each inside the one before.
std::string nested(int levels)
{
    std::string open, close;
    for (int i = 0; i < levels; ++i) {
        open += "<a>";
        close += "</a>";
    }
    return open + close;
}

// `levels` start tags, none of them closed.
std::string opened(int levels)
{
    std::string open;
    for (int i = 0; i < levels; ++i)
        open += "<a>";
    return open;
}

// The parser recurses once per level: 300,000 of them overflowed the stack. A
// file nested deeper than any of the player's is damaged before it is parsed,
// also where a plain byte count reads the bytes before the levels otherwise
// than the parser: a '>' inside a quoted value of the declaration, a UTF-8
// lead byte that takes the '<' after it into its character. Each case runs in
// a child, so that a crash is that case's failure.
TEST(XmlFile, DeeplyNestedFilesOfThePlayerAreKeptAside)
{
    struct TextCase {
        const char *name;
        std::string (*text)(const std::string &root);
    };
    const TextCase texts[] = {
        {"plain",
         [](const std::string &root) {
             return "<?xml version=\"1.0\" ?>\n<" + root + ">" + nested(300000) + "</" + root +
                    ">\n";
         }},
        {"'>' quoted in the declaration",
         [](const std::string &root) {
             return "<?xml version=\"><!--\"?><" + root + ">" + opened(50000);
         }},
        {"lead byte before markup",
         [](const std::string &root) { return "<" + root + ">\xC3<!--" + opened(50000); }},
    };
    struct FileCase {
        const char *name;
        std::string (*path)();
        const char *root;
    };
    const FileCase files[] = {
        {"preferences", [] { return PreferencesFilePath(); }, "QuorvelDVDPlayer"},
        {"bookmarks", [] { return BookmarksFilePath("Disc.xml"); }, "Disc"},
        {"loops", [] { return LoopsFilePath("Disc.xml"); }, "Disc"}};
    for (const TextCase &t : texts) {
        for (const FileCase &f : files) {
            const std::string failed = runInChild([&](ChildReport &report, const std::string &) {
                InitDataFolder();
                const std::string path = f.path();
                report.expect(!path.empty(), "no path for the file");
                if (path.empty())
                    return;
                const std::string text = t.text(f.root);
                writeWholeFile(path, text);
                TiXmlDocument document;
                const XmlLoadResult result = LoadXmlFile(path, f.root, document);
                report.expect(result.state == XmlFileState::Damaged, "not taken as damaged");
                report.expect(result.error == "Error parsing Element.", "error " + result.error);
                report.expect(result.writable, "not writable");
                report.expect(document.RootElement() == nullptr, "a root was read");
                report.expect(readWholeFile(path + ".bad") == text, "no whole .bad copy");
                struct stat st;
                report.expect(lstat(path.c_str(), &st) != 0, "the file was left in place");
            });
            EXPECT_EQ(failed, "") << t.name << ", " << f.name;
        }
    }
}

// Levels are counted as the parser nests elements: 32 with the root load, 33
// do not; what holds no elements (comments, CDATA, quoted values, unknown
// tags, empty elements) adds none, and an end tag outside every element
// takes none away.
TEST(XmlFile, NestingIsCountedAsTheParserNests)
{
    struct DepthCase {
        const char *name;
        std::string inside; // the root's content
        std::string before; // what comes before the root
        XmlFileState state;
    };
    std::string deepText, siblings;
    for (int i = 0; i < 40; ++i) {
        deepText += "<a>";
        siblings += "<a x='>' />";
    }
    const DepthCase cases[] = {
        {"32 levels", nested(31), "", XmlFileState::Loaded},
        {"33 levels", nested(32), "", XmlFileState::Damaged},
        {"comment", "<!-- " + deepText + " -->", "", XmlFileState::Loaded},
        {"CDATA", "<![CDATA[" + deepText + "]]>", "", XmlFileState::Loaded},
        {"quoted value", "<b x=\"" + deepText + "\" y='" + deepText + "' />", "",
         XmlFileState::Loaded},
        {"empty elements", siblings, "", XmlFileState::Loaded},
        {"unknown tags", "<!x>< x>" + nested(31), "<!DOCTYPE Root>", XmlFileState::Loaded},
        {"end tags before the root", nested(32), "</a></a></a>", XmlFileState::Damaged},
    };
    for (const DepthCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string path = temp.path() + "/file.xml";
        writeWholeFile(path,
                       "<?xml version=\"1.0\" ?>\n" + c.before + "<Root>" + c.inside + "</Root>\n");
        TiXmlDocument document;
        EXPECT_EQ(LoadXmlFile(path, "Root", document).state, c.state) << document.ErrorDesc();
    }
}

// How deep the elements under `top` nest, found without recursion.
int elementDepth(const TiXmlNode &top)
{
    int deepest = 0;
    std::vector<std::pair<const TiXmlNode *, int>> pending{{&top, 0}};
    while (!pending.empty()) {
        const auto [node, depth] = pending.back();
        pending.pop_back();
        deepest = std::max(deepest, depth);
        for (const TiXmlElement *child = node->FirstChildElement(); child;
             child = child->NextSiblingElement())
            pending.emplace_back(child, depth + 1);
    }
    return deepest;
}

std::string printed(const TiXmlDocument &document)
{
    TiXmlPrinter printer;
    document.Accept(&printer);
    return printer.Str();
}

// A file of pieces that a plain byte count reads otherwise than the parser,
// mixed into elements nested 30 to 40 deep under a root named Root.
std::string generatedFile(std::mt19937 &random)
{
    using namespace std::string_literals;
    const auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    static const std::string prologs[] = {
        "",
        "<?xml version=\"1.0\" ?>\n",
        "<?xml version=\"><!--\"?>",
        "<?xml version='1.0' encoding=\"a>b\" standalone='<a>'?>",
        "<?xml version=\"1.0?>\n",
        "<?xml-stylesheet href=\"a>b\"?>",
        "<?pi <a> ?>",
        "<!DOCTYPE Root [ <!ELEMENT Root ANY> ]>",
        "<!DOCTYPE Root>",
        "<!-- <a> -->",
        "\xEF\xBB\xBF",
    };
    static const std::string pieces[] = {
        " words ",
        "<!-- <a><a> -->",
        "<!-- <a>",
        "<![CDATA[<a>]]>",
        "<![CDATA[<a>",
        "<!DOCTYPE a [ <!ENTITY e '<a>'> ]>",
        "<!x <a>>",
        "<?pi <a> ?>",
        "<?xml v=\">\"?>",
        "\xC3",
        "\xE2\x82",
        "\xF0\x9F\x8E",
        "\xC3<a>",
        "\xE2<a>",
        "\xF0<a>",
        "\xC3\"",
        "<b x=\"\xC3\">",
        "<b x='\xE2'' y='>'>",
        "<b x=\"\xF0\"<a>\">",
        "<b x=\"",
        "<b x='",
        "\"",
        "'",
        "<a/>",
        "<a x='/>' />",
        "<a x=\">\"/>",
        "</a>",
        "<a>",
        "&#60;&amp;",
        "\r\n",
        "\r",
        "   \0"s,
        "\xC3\0<a>"s,
    };
    // Some files hold a piece or two, others dozens.
    const std::size_t rarity = 3 + pick(150);
    const auto noise = [&]() {
        std::string text;
        while (pick(rarity) == 0)
            text += pieces[pick(std::size(pieces))];
        return text;
    };
    const int levels = 30 + static_cast<int>(pick(11));
    std::string text = prologs[pick(std::size(prologs))] + noise() + "<Root>";
    for (int i = 1; i < levels; ++i)
        text += noise() + (pick(2) ? "<a>" : "<a x='1' y=\"2\">");
    for (int i = 1; i < levels; ++i)
        text += noise() + "</a>";
    text += noise() + "</Root>" + noise();
    // The library's own loading reads past its buffer after a lead byte near
    // the end, and its joined line ends leave that many old bytes there.
    std::size_t joined = 0;
    for (std::size_t at = text.find("\r\n"); at != std::string::npos;
         at = text.find("\r\n", at + 1))
        ++joined;
    return text + std::string(joined + 4, '\n');
}

std::string escaped(const std::string &bytes)
{
    std::string text;
    for (const char c : bytes) {
        const unsigned char byte = static_cast<unsigned char>(c);
        if (byte >= 32 && byte < 127) {
            text += c;
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", byte);
            text += hex;
        }
    }
    return text;
}

// Each generated file is parsed by the library itself and its elements
// walked: the helper keeps it aside exactly when they nest deeper than 32
// levels, and otherwise reads it as the library's own loading does.
TEST(XmlFile, GeneratedFilesAreKeptAsideExactlyWhenTheParserNestsTooDeep)
{
    TempFolder temp;
    const std::string path = temp.path() + "/file.xml";
    std::mt19937 random(39);
    int deep = 0, loaded = 0, failures = 0;
    for (int n = 0; n < 3000 && failures < 5; ++n) {
        const std::string text = generatedFile(random);
        writeWholeFile(path, text);
        TiXmlDocument reference;
        reference.LoadFile(path.c_str(), TIXML_ENCODING_UTF8);
        const int depth = elementDepth(reference);
        const TiXmlElement *root = reference.RootElement();
        const bool usable = !reference.Error() && root && root->ValueStr() == "Root";

        TiXmlDocument document;
        const XmlLoadResult result = LoadXmlFile(path, "Root", document);
        std::string wrong;
        if (depth > 32) {
            ++deep;
            if (result.state != XmlFileState::Damaged || result.error != "Error parsing Element." ||
                readWholeFile(path + ".bad") != text)
                wrong = "not kept aside as nested too deep";
        } else if (usable) {
            ++loaded;
            if (result.state != XmlFileState::Loaded)
                wrong = "not loaded: " + result.error;
            else if (elementDepth(document) > 32 || printed(document) != printed(reference))
                wrong = "read otherwise than the library reads it";
        } else if (result.state != XmlFileState::Damaged ||
                   result.error != (reference.Error() ? reference.ErrorDesc() : "")) {
            wrong = "not damaged as the library finds it: " + result.error;
        }
        if (!wrong.empty()) {
            ++failures;
            ADD_FAILURE() << "file " << n << " (the library nests it " << depth
                          << " deep): " << wrong << "\n"
                          << escaped(text);
        }
        std::filesystem::remove(path);
        std::filesystem::remove(path + ".bad");
    }
    // The set reaches both sides of the limit.
    EXPECT_GT(deep, 600);
    EXPECT_GT(loaded, 150);
}

// Under a file-size limit the library's own save reports success and leaves
// a cut file; here the old file must survive and no temporary stay behind.
TEST(XmlFile, CutSaveKeepsTheOldFile)
{
    const std::string failed = runInChild([](ChildReport &report, const std::string &home) {
        const std::string path = home + "/file.xml";
        report.expect(SaveXmlFile(documentWith(5), path), "the first save failed");
        const std::string old = readWholeFile(path);
        // Writes past the limit fail with EFBIG instead of ending the child.
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        report.expect(!SaveXmlFile(documentWith(40), path), "the cut save reported success");
        report.expect(readWholeFile(path) == old, "the old file changed");
        report.expect(folderEntries(home) == std::set<std::string>{"file.xml"},
                      "a temporary was left");
    });
    EXPECT_EQ(failed, "");
}

// The items of the file a load gives; -1 when it gives none.
int itemsIn(const std::string &path)
{
    TiXmlDocument loaded;
    if (LoadXmlFile(path, "Root", loaded).state != XmlFileState::Loaded)
        return -1;
    int items = 0;
    for (const TiXmlElement *e = loaded.RootElement()->FirstChildElement("Item"); e;
         e = e->NextSiblingElement("Item"))
        ++items;
    return items;
}

// The symbolic links a user made to keep a file elsewhere stay links: the save
// replaces the file they lead to, whole, and leaves no temporary anywhere.
TEST(XmlFile, SaveThroughSymbolicLinksReplacesTheFileTheyLeadTo)
{
    struct LinkCase {
        const char *name;
        std::vector<std::pair<std::string, std::string>> links; // link, what it names
        bool targetExists;
    };
    const LinkCase cases[] = {
        {"relative", {{"data/file.xml", "../kept/file.xml"}}, true},
        {"absolute", {{"data/file.xml", "@/kept/file.xml"}}, true},
        {"chain", {{"data/file.xml", "link.xml"}, {"data/link.xml", "../kept/file.xml"}}, true},
        {"to nothing yet", {{"data/file.xml", "../kept/file.xml"}}, false},
    };
    for (const LinkCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string root = temp.path();
        std::filesystem::create_directories(root + "/data");
        std::filesystem::create_directories(root + "/kept");
        const std::string target = root + "/kept/file.xml";
        if (c.targetExists) {
            ASSERT_TRUE(SaveXmlFile(documentWith(1), target));
        }
        for (const auto &link : c.links) {
            const std::string named =
                link.second[0] == '@' ? root + link.second.substr(1) : link.second;
            ASSERT_EQ(symlink(named.c_str(), (root + "/" + link.first).c_str()), 0);
        }

        const std::string path = root + "/data/file.xml";
        ASSERT_TRUE(SaveXmlFile(documentWith(2), path));
        for (const auto &link : c.links) {
            struct stat st;
            ASSERT_EQ(lstat((root + "/" + link.first).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first << " is no longer a link";
        }
        EXPECT_EQ(itemsIn(target), 2);
        EXPECT_EQ(folderEntries(root + "/kept"), std::set<std::string>{"file.xml"});
        std::set<std::string> links;
        for (const auto &link : c.links)
            links.insert(link.first.substr(5));
        EXPECT_EQ(folderEntries(root + "/data"), links);
    }
}

// The file a save replaces keeps the permissions the user gave it, also
// through a symbolic link; a new file is the user's alone.
TEST(XmlFile, TheFileReplacedKeepsItsMode)
{
    struct ModeCase {
        const char *name;
        bool throughLink;
        mode_t before; // 0: no file yet
        mode_t after;
    };
    const ModeCase cases[] = {{"the file itself", false, 0644, 0644},
                              {"through a link", true, 0644, 0644},
                              {"read-only for the others", true, 0640, 0640},
                              {"a new file", false, 0, 0600}};
    for (const ModeCase &c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder temp;
        const std::string target = temp.path() + "/kept.xml";
        if (c.before != 0) {
            ASSERT_TRUE(SaveXmlFile(documentWith(1), target));
            ASSERT_EQ(chmod(target.c_str(), c.before), 0);
        }
        std::string path = target;
        if (c.throughLink) {
            path = temp.path() + "/file.xml";
            ASSERT_EQ(symlink("kept.xml", path.c_str()), 0);
        }
        ASSERT_TRUE(SaveXmlFile(documentWith(2), path));
        struct stat st;
        ASSERT_EQ(stat(target.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, c.after);
        EXPECT_EQ(itemsIn(target), 2);
    }
}

// A save killed while it writes leaves its temporary beside the file; the
// removal made at the next start takes that and nothing else: not names that
// only look alike (the former temporaries' form, <file>.XXXXXX, among them:
// it cannot be told from a user's file), not a link so named nor what it
// leads to, not a folder so named, and nothing inside a folder reached
// through a link.
TEST(XmlFile, OnlyTheTemporaryOfAKilledSaveIsRemoved)
{
    TempFolder temp;
    const std::string folder = temp.path() + "/data";
    std::filesystem::create_directories(folder);
    const std::string path = folder + "/file.xml";
    ASSERT_TRUE(SaveXmlFile(documentWith(3), path));
    ASSERT_TRUE(cutSave(path)) << "the save was not cut";
    ASSERT_EQ(folderEntries(folder).size(), 2u) << "no temporary left to remove";

    // An earlier version's leftover.
    writeWholeFile(folder + "/file.xml.nT97lo", "<?xml");
    std::set<std::string> kept = {"file.xml",
                                  "file.xml.backup",
                                  "file.xml.nT97l",
                                  "file.xmlnT97lo",
                                  "file.xml.n_97lo",
                                  ".xml.nT97lo",
                                  ".lyrandel-save-Ab12c",
                                  ".lyrandel-save-Ab12cd3",
                                  ".lyrandel-save-Ab_12c",
                                  "x.lyrandel-save-Ab12cd",
                                  ".lyrandel-save-Ab12cd.xml",
                                  "lyrandel-save-Ab12cd"};
    for (const std::string &name : kept)
        if (name != "file.xml")
            writeWholeFile(folder + "/" + name, "the user's\n");
    const std::string elsewhere = temp.path() + "/elsewhere.xml";
    writeWholeFile(elsewhere, "the user's\n");
    ASSERT_EQ(symlink("../elsewhere.xml", (folder + "/.lyrandel-save-Link01").c_str()), 0);
    ASSERT_EQ(mkdir((folder + "/.lyrandel-save-Fold01").c_str(), 0700), 0);
    kept.insert({".lyrandel-save-Link01", ".lyrandel-save-Fold01"});
    const std::string outside = temp.path() + "/outside";
    std::filesystem::create_directories(outside);
    ASSERT_TRUE(cutSave(outside + "/file.xml"));
    ASSERT_EQ(folderEntries(outside).size(), 1u);
    ASSERT_EQ(symlink("outside", (temp.path() + "/linked").c_str()), 0);

    RemoveCutSaveTemporaries(folder + "/");
    RemoveCutSaveTemporaries(temp.path() + "/linked/");
    EXPECT_EQ(folderEntries(folder), kept);
    EXPECT_EQ(itemsIn(path), 3);
    EXPECT_EQ(readWholeFile(elsewhere), "the user's\n");
    EXPECT_EQ(folderEntries(outside).size(), 1u) << "removed through a link to the folder";
}

// A path the save cannot replace, for root too: a folder stands there.
struct Failure {
    std::string path;
    std::string reason;
};

class FailedSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetSaveFailureHandler([this](const std::string &path, const std::string &reason) {
            told.push_back(Failure{path, reason});
        });
    }
    void TearDown() override
    {
        SetSaveFailureHandler(nullptr);
    }
    TempFolder temp;
    std::vector<Failure> told;
};

TEST_F(FailedSave, IsToldOncePerFileAndKeptUntilALaterSaveSucceeds)
{
    const std::string first = temp.path() + "/first.xml";
    const std::string second = temp.path() + "/second.xml";
    std::filesystem::create_directories(first + "/in-the-way");
    std::filesystem::create_directories(second);

    EXPECT_FALSE(SaveXmlFile(documentWith(3), first));
    EXPECT_FALSE(SaveXmlFile(documentWith(4), first)); // the same file: told once
    EXPECT_FALSE(SaveXmlFile(documentWith(5), second));
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[0].path, first);
    EXPECT_EQ(told[0].reason, "Is a directory");
    EXPECT_EQ(told[1].path, second);
    EXPECT_EQ(folderEntries(temp.path()), (std::set<std::string>{"first.xml", "second.xml"}))
        << "a temporary was left";

    // What could not be written is read back from memory meanwhile.
    EXPECT_EQ(itemsIn(first), 4);

    // Once the way is free, the next save of that file writes it ...
    std::filesystem::remove_all(first);
    std::filesystem::remove_all(second);
    ASSERT_TRUE(SaveXmlFile(documentWith(6), first));
    EXPECT_EQ(itemsIn(first), 6);
    // ... and any save that succeeds writes the others kept meanwhile.
    EXPECT_EQ(itemsIn(second), 5);
    struct stat st;
    ASSERT_EQ(stat(second.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(told.size(), 2u);
}

// What stands at a save's path, or at the end of its links, when it is not a
// regular file. Making a device needs root, as the tests have in CI.
bool makeNode(mode_t type, const std::string &path)
{
    if (type == S_IFDIR)
        return mkdir(path.c_str(), 0700) == 0;
    if (type == S_IFIFO)
        return mkfifo(path.c_str(), 0600) == 0;
    return mknod(path.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
}

// Only a regular file is replaced: a pipe or a device at the path or behind
// its links (/dev/null, for a save as root) fails the save, which is told,
// and stays what it was, links and all, with no temporary left beside.
TEST_F(FailedSave, APipeOrADeviceIsNotReplaced)
{
    struct NodeCase {
        const char *name;
        mode_t type;
        std::vector<std::pair<std::string, std::string>> links; // link, what it names
        const char *reason;
    };
    const NodeCase cases[] = {
        {"a pipe", S_IFIFO, {}, "Not a regular file"},
        {"a link to a pipe", S_IFIFO, {{"data/file.xml", "../kept/node"}}, "Not a regular file"},
        {"a chain of links to a pipe",
         S_IFIFO,
         {{"data/file.xml", "link.xml"}, {"data/link.xml", "@/kept/node"}},
         "Not a regular file"},
        {"a character device", S_IFCHR, {}, "Not a regular file"},
        {"a link to a character device",
         S_IFCHR,
         {{"data/file.xml", "../kept/node"}},
         "Not a regular file"},
        {"a link to a folder", S_IFDIR, {{"data/file.xml", "../kept/node"}}, "Is a directory"},
    };
    for (const NodeCase &c : cases) {
        SCOPED_TRACE(c.name);
        told.clear();
        // Each file is told once per run: a folder of its own for each case.
        TempFolder folder;
        const std::string root = folder.path();
        std::filesystem::create_directories(root + "/data");
        std::filesystem::create_directories(root + "/kept");
        const std::string path = root + "/data/file.xml";
        const std::string node = c.links.empty() ? path : root + "/kept/node";
        ASSERT_TRUE(makeNode(c.type, node)) << std::strerror(errno);
        for (const auto &link : c.links) {
            const std::string named =
                link.second[0] == '@' ? root + link.second.substr(1) : link.second;
            ASSERT_EQ(symlink(named.c_str(), (root + "/" + link.first).c_str()), 0);
        }
        const std::set<std::string> data = folderEntries(root + "/data");
        const std::set<std::string> kept = folderEntries(root + "/kept");

        EXPECT_FALSE(SaveXmlFile(documentWith(2), path));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].path, path);
        EXPECT_EQ(told[0].reason, c.reason);
        struct stat st;
        ASSERT_EQ(lstat(node.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << "replaced";
        if (c.type == S_IFCHR) {
            EXPECT_EQ(st.st_rdev, makedev(1, 3));
        }
        for (const auto &link : c.links) {
            ASSERT_EQ(lstat((root + "/" + link.first).c_str(), &st), 0);
            EXPECT_TRUE(S_ISLNK(st.st_mode)) << link.first << " is no longer a link";
        }
        EXPECT_EQ(folderEntries(root + "/data"), data);
        EXPECT_EQ(folderEntries(root + "/kept"), kept);
    }
}

// The bytes the library writes for the document.
std::size_t writtenSize(const TiXmlDocument &document)
{
    char *buffer = nullptr;
    std::size_t size = 0;
    FILE *memory = open_memstream(&buffer, &size);
    document.SaveFile(memory);
    std::fclose(memory);
    std::free(buffer);
    return size;
}

// A root named Root holding one comment, written in exactly `bytes`.
TiXmlDocument documentOfSize(std::size_t bytes)
{
    const auto make = [](std::size_t comment) {
        TiXmlDocument document;
        document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
        TiXmlElement root("Root");
        root.InsertEndChild(TiXmlComment(std::string(comment, 'x').c_str()));
        document.InsertEndChild(root);
        return document;
    };
    return make(bytes - writtenSize(make(0)));
}

// A root named Root and elements inside it, `levels` in all.
TiXmlDocument documentNested(int levels)
{
    TiXmlElement inner("a");
    for (int level = 2; level < levels; ++level) {
        TiXmlElement outer("a");
        outer.InsertEndChild(inner);
        inner = outer;
    }
    TiXmlElement root("Root");
    root.InsertEndChild(inner);
    TiXmlDocument document;
    document.InsertEndChild(root);
    return document;
}

// The helper never writes what it would not read back: more than the 16 MiB it
// reads (the indentation it writes adds bytes to a file it read), or elements
// nested deeper than it reads. Such a save fails and is told, and the file
// there stays as it was.
TEST_F(FailedSave, AFileTheReaderWouldRefuseIsNotWritten)
{
    constexpr std::size_t kLimit = 16 * 1024 * 1024;
    struct RefusalCase {
        const char *what;
        TiXmlDocument document;
        const char *reason; // null: written
    };
    const RefusalCase cases[] = {
        {"16 MiB", documentOfSize(kLimit), nullptr},
        {"one byte more", documentOfSize(kLimit + 1), "File too large"},
        {"32 levels", documentNested(32), nullptr},
        {"33 levels", documentNested(33), "Elements nested too deep"},
    };
    int n = 0;
    for (const RefusalCase &c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        // Each file is told once per run: a file of its own for each case.
        const std::string name = "file" + std::to_string(++n) + ".xml";
        const std::string path = temp.path() + "/" + name;
        ASSERT_TRUE(SaveXmlFile(documentWith(2), path));
        const std::string old = readWholeFile(path);
        EXPECT_EQ(SaveXmlFile(c.document, path), c.reason == nullptr);
        if (c.reason) {
            // Not EXPECT_EQ: a failure would print 16 MiB.
            EXPECT_TRUE(readWholeFile(path) == old) << "the file changed";
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].path, path);
            EXPECT_EQ(told[0].reason, c.reason);
        } else {
            EXPECT_TRUE(told.empty());
            TiXmlDocument loaded;
            EXPECT_EQ(LoadXmlFile(path, "Root", loaded).state, XmlFileState::Loaded);
        }
        EXPECT_TRUE(folderEntries(temp.path()).count(name));
        EXPECT_EQ(folderEntries(temp.path()).size(), static_cast<std::size_t>(n))
            << "a temporary was left";
    }
}

} // namespace
