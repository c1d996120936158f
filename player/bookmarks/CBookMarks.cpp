#include "bookmarks/CBookMarks.h"

#include <algorithm>
#include <cstdio>

#include <tinyxml.h>

#include "data/DataFolder.h"
#include "data/StringConvert.h"
#include "data/XmlFile.h"

namespace {

// The controller's audio offset range: a stored value beyond it would
// overflow the negation and the slider's arithmetic.
constexpr int kMaxAudioOffsetMs = 500;

// The six numbers of a record, in the file's attribute order.
struct IntAttribute {
    const char *name;
    int BookmarkRecord::*field;
};
const IntAttribute kIntAttributes[] = {{"TitleNumber", &BookmarkRecord::TitleNumber},
                                       {"ChapterNumber", &BookmarkRecord::ChapterNumber},
                                       {"StartTime", &BookmarkRecord::StartTime},
                                       {"SeekMode", &BookmarkRecord::SeekMode},
                                       {"SPUChannel", &BookmarkRecord::SPUChannel},
                                       {"AudioChannel", &BookmarkRecord::AudioChannel}};

std::string rootNameOf(const std::string &key)
{
    std::string name = key;
    for (char &c : name) {
        const bool letterOrDigit =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!letterOrDigit)
            c = '_';
    }
    return name;
}

// Name and the six numbers; false when the element has no "Name". A number
// that does not read leaves the record's default.
bool readRecord(const TiXmlElement &element, BookmarkRecord *record)
{
    const char *name = element.Attribute("Name");
    if (!name)
        return false;
    record->Name = FromStdString(name);
    for (const IntAttribute &a : kIntAttributes)
        ReadIntAttribute(element, a.name, &(record->*a.field));
    return true;
}

TiXmlElement recordElement(const std::string &value, const BookmarkRecord &record)
{
    TiXmlElement element(value);
    element.SetAttribute("Name", ToStdString(record.Name));
    for (const IntAttribute &a : kIntAttributes)
        element.SetAttribute(a.name, record.*a.field);
    return element;
}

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
    if (fileName.empty()) {
        std::printf("CBookMarks::Load() fileName.size() == 0\n");
        return;
    }
    m_rootName = rootNameOf(fileName);
    // Joined before the call, so that a missing folder gives "" and not a
    // file named ".xml".
    m_filePath = BookmarksFilePath(fileName + ".xml");
    m_saved = false;

    TiXmlDocument document;
    const XmlLoadResult result = LoadXmlFile(m_filePath, m_rootName, document);
    if (!result.writable)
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
            if (readRecord(*first->ToElement(), &record))
                m_lastLocation = record;
        }
    }
    if (const TiXmlElement *bookmarks = root->FirstChildElement("Bookmarks")) {
        const TiXmlNode *first = bookmarks->FirstChild();
        for (const TiXmlElement *element = first ? first->ToElement() : nullptr; element;
             element = element->NextSiblingElement()) {
            BookmarkRecord record;
            if (readRecord(*element, &record))
                m_bookmarks.push_back(record);
        }
    }
    if (m_lastSelected < 0 || m_lastSelected >= static_cast<int>(m_bookmarks.size()))
        m_lastSelected = -1;
}

void CBookMarks::Save()
{
    if (m_filePath.empty() || m_saved)
        return;
    m_saved = true;

    TiXmlDocument document;
    document.InsertEndChild(TiXmlDeclaration("1.0", "UTF-8", ""));
    TiXmlElement root(m_rootName);
    root.InsertEndChild(TiXmlComment(" Never edit this file!! "));
    root.InsertEndChild(intElement("AudioOffset", "int", m_audioOffset));
    root.InsertEndChild(intElement("LastSelected", "Item", m_lastSelected));
    TiXmlElement location("LastLocation");
    location.InsertEndChild(recordElement("Data", m_lastLocation));
    root.InsertEndChild(location);
    TiXmlElement bookmarks("Bookmarks");
    for (std::size_t i = 0; i < m_bookmarks.size(); ++i)
        bookmarks.InsertEndChild(
            recordElement("Bookmark_" + ToString(static_cast<unsigned>(i + 1)), m_bookmarks[i]));
    root.InsertEndChild(bookmarks);
    document.InsertEndChild(root);
    SaveXmlFile(document, m_filePath);
}
