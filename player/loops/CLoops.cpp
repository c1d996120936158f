#include "loops/CLoops.h"

#include <cstdio>

#include <tinyxml.h>

#include "data/DataFolder.h"
#include "data/DiscFile.h"

namespace {

// Times stay small enough that the loop window's milliseconds fit an int;
// titles and chapters within what a disc can hold, so that adding 1 for
// display cannot overflow.
constexpr int kMaxSeconds = 2147483;
constexpr int kMaxTitleOrChapter = 998;

const IntAttribute<LoopRecord> kIntAttributes[] = {
    {"StartTime", &LoopRecord::StartTime, 0, kMaxSeconds},
    {"EndTime", &LoopRecord::EndTime, 0, kMaxSeconds},
    {"TotalTime", &LoopRecord::TotalTime, 0, kMaxSeconds},
    {"Title", &LoopRecord::Title, -1, kMaxTitleOrChapter},
    {"Chapter", &LoopRecord::Chapter, -1, kMaxTitleOrChapter}};

} // namespace

CLoops::~CLoops()
{
    Save();
}

void CLoops::Load(std::string discKey)
{
    if (!filePath.empty())
        Save();
    records.clear();
    m_keepFile = false;
    if (discKey.empty()) {
        std::printf("CLoops::Load() fileName.size() == 0\n");
        filePath.clear();
        return;
    }
    rootName = DiscRootName(discKey);
    // Joined before the call, so that the name the builder checks is the
    // file's own.
    filePath = LoopsFilePath(discKey + ".xml");

    TiXmlDocument document;
    const XmlLoadResult result = LoadXmlFile(filePath, rootName, document);
    m_keepFile = !result.writable;
    if (result.state != XmlFileState::Loaded) {
        if (!result.error.empty())
            std::printf("CLoops TinyXML %s\n", result.error.c_str());
        return;
    }
    records = ReadRecordList(document.RootElement()->FirstChildElement("Loops"), kIntAttributes);
}

void CLoops::Save()
{
    if (filePath.empty() || m_keepFile)
        return;
    TiXmlElement root = DiscFileRoot(rootName);
    root.InsertEndChild(RecordListElement("Loops", "Loop_", records, kIntAttributes));
    SaveDiscFile(root, filePath);
}
