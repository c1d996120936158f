// What the per-disc files (Bookmarks/ and Loops/) have in common: a root
// element named after the disc key that opens with a warning comment, and
// lists of records, each an element with "Name" first and then its integers
// in a fixed order. Names pass only through the XML library's attribute
// setter, which escapes them. GUI thread only.
#pragma once

#include <climits>
#include <string>
#include <vector>

#include <tinyxml.h>

#include "data/StringConvert.h"
#include "data/XmlFile.h"

// The disc key with every byte that is not an ASCII letter or digit (bytes of
// 0x80 and above included) turned into "_".
std::string DiscRootName(const std::string &discKey);

// The root element, named rootName, holding the comment " Never edit this file!! ".
TiXmlElement DiscFileRoot(const std::string &rootName);

// Writes the declaration (version 1.0, UTF-8) and root to path, through
// SaveXmlFile. Answers whether the new file is in place.
bool SaveDiscFile(const TiXmlElement &root, const std::string &path);

// One integer of a record: its attribute, its field and the values a file may
// give it (others keep the record's default).
template <class Record> struct IntAttribute {
    const char *name;
    int Record::*field;
    int least = INT_MIN;
    int most = INT_MAX;
};

// Name and the integers; false, the record untouched, without "Name".
template <class Record, std::size_t N>
bool ReadRecord(const TiXmlElement &element, const IntAttribute<Record> (&attributes)[N],
                Record *record)
{
    const char *name = element.Attribute("Name");
    if (!name)
        return false;
    record->Name = FromStdString(name);
    for (const IntAttribute<Record> &a : attributes)
        ReadIntAttribute(element, a.name, &(record->*a.field), a.least, a.most);
    return true;
}

// The records of a list element: its first child must be an element; from
// there every element sibling whatever its name, in order, each starting from
// a default Record; those without "Name" are skipped. A null list gives none.
template <class Record, std::size_t N>
std::vector<Record> ReadRecordList(const TiXmlElement *list,
                                   const IntAttribute<Record> (&attributes)[N])
{
    std::vector<Record> records;
    const TiXmlNode *first = list ? list->FirstChild() : nullptr;
    for (const TiXmlElement *element = first ? first->ToElement() : nullptr; element;
         element = element->NextSiblingElement()) {
        Record record;
        if (ReadRecord(*element, attributes, &record))
            records.push_back(record);
    }
    return records;
}

template <class Record, std::size_t N>
TiXmlElement RecordElement(const std::string &value, const Record &record,
                           const IntAttribute<Record> (&attributes)[N])
{
    TiXmlElement element(value);
    element.SetAttribute("Name", ToStdString(record.Name));
    for (const IntAttribute<Record> &a : attributes)
        element.SetAttribute(a.name, record.*a.field);
    return element;
}

// The list element `value` with one child per record, named prefix + the
// position counted from 1.
template <class Record, std::size_t N>
TiXmlElement RecordListElement(const char *value, const char *prefix,
                               const std::vector<Record> &records,
                               const IntAttribute<Record> (&attributes)[N])
{
    TiXmlElement list(value);
    for (std::size_t i = 0; i < records.size(); ++i)
        list.InsertEndChild(
            RecordElement(prefix + ToString(static_cast<unsigned>(i + 1)), records[i], attributes));
    return list;
}
