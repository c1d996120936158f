#include "bookmarks/CBookMarks.h"

#include <algorithm>
#include <cstdio>

#include <tinyxml.h>

#include "data/DataFolder.h"
#include "data/DiscFile.h"

namespace {

// The controller's audio offset range: a stored value beyond it would
// overflow the negation and the slider's arithmetic.
constexpr int kMaxAudioOffsetMs = 500;

// The six numbers of a record, in the file's attribute order.
const IntAttribute<BookmarkRecord> kIntAttributes[] = {
    {"TitleNumber", &BookmarkRecord::TitleNumber},
    {"ChapterNumber", &BookmarkRecord::ChapterNumber},
    {"StartTime", &BookmarkRecord::StartTime},
    {"SeekMode", &BookmarkRecord::SeekMode},
    {"SPUChannel", &BookmarkRecord::SPUChannel},
    {"AudioChannel", &BookmarkRecord::AudioChannel}};

TiXmlElement intElement(const char *value, const char *attribute, int number)
{
    TiXmlElement element(value);
    element.SetAttribute(attribute, number);
    return element;
}

} // namespace

CBookMarks::CBookMarks() : m_lastSelected(-1), m_saved(false), m_audioOffset(0) {}

CBookMarks::~CBookMarks()
{
    if (!m_saved)
        Save();
}

void CBookMarks::Clear()
{
    m_bookmarks.clear();
    m_lastLocation = BookmarkRecord{};
    m_lastSelected = -1;
    m_audioOffset = 0;
}

void CBookMarks::Load(const std::string &fileName)
{
    if (!m_filePath.empty() && !m_saved)
        Save();
    Clear();
    // The emptied list is not the previous disc's: no later save may write it
    // there. A failed save of that disc is kept, and written, by the file
    // helper.
    m_filePath.clear();
    m_rootName.clear();
    m_keepFile = false;
    if (fileName.empty()) {
        std::printf("CBookMarks::Load() fileName.size() == 0\n");
        return;
    }
    m_rootName = DiscRootName(fileName);
    // Joined before the call, so that the name the builder checks is the
    // file's own.
    m_filePath = BookmarksFilePath(fileName + ".xml");
    m_saved = false;

    TiXmlDocument document;
    const XmlLoadResult result = LoadXmlFile(m_filePath, m_rootName, document);
    m_keepFile = !result.writable;
    if (m_keepFile)
        m_saved = true; // a damaged file that could not be kept aside stays untouched
    if (result.state != XmlFileState::Loaded) {
        if (!result.error.empty())
            std::printf("CBookMarks TinyXML %s\n", result.error.c_str());
        return;
    }
    const TiXmlElement *root = document.RootElement();

    if (const TiXmlElement *offset = root->FirstChildElement("AudioOffset")) {
        int value = 0;
        if (ReadIntAttribute(*offset, "int", &value))
            m_audioOffset = std::clamp(value, -kMaxAudioOffsetMs, kMaxAudioOffsetMs);
    }
    if (const TiXmlElement *selected = root->FirstChildElement("LastSelected"))
        ReadIntAttribute(*selected, "Item", &m_lastSelected);
    if (const TiXmlElement *location = root->FirstChildElement("LastLocation")) {
        const TiXmlNode *first = location->FirstChild();
        if (first && first->ToElement()) {
            BookmarkRecord record;
            if (ReadRecord(*first->ToElement(), kIntAttributes, &record))
                m_lastLocation = record;
        }
    }
    m_bookmarks = ReadRecordList(root->FirstChildElement("Bookmarks"), kIntAttributes);
    if (m_lastSelected < 0 || m_lastSelected >= static_cast<int>(m_bookmarks.size()))
        m_lastSelected = -1;
}

void CBookMarks::Save()
{
    if (m_filePath.empty() || m_saved)
        return;

    TiXmlElement root = DiscFileRoot(m_rootName);
    root.InsertEndChild(intElement("AudioOffset", "int", m_audioOffset));
    root.InsertEndChild(intElement("LastSelected", "Item", m_lastSelected));
    TiXmlElement location("LastLocation");
    location.InsertEndChild(RecordElement("Data", m_lastLocation, kIntAttributes));
    root.InsertEndChild(location);
    root.InsertEndChild(RecordListElement("Bookmarks", "Bookmark_", m_bookmarks, kIntAttributes));
    // A failed write is told by the file helper; the next Save tries again.
    m_saved = SaveDiscFile(root, m_filePath);
}

void CBookMarks::SaveNow()
{
    if (m_keepFile)
        return;
    const bool saved = m_saved;
    m_saved = false;
    Save();
    m_saved = saved;
}
