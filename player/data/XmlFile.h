// The one way the player reads and writes its XML files (preferences,
// bookmarks, loops). Reading never blocks on or crashes over whatever sits at
// the path, and a file that cannot be used is kept aside as <file>.bad
// instead of being overwritten. Saving replaces the file atomically, so a cut
// write leaves the previous file whole. A save that fails is told once per
// file and run, and its document is kept until a later save of that file, or
// a retry after any other save, succeeds. GUI thread only.
#pragma once

#include <climits>
#include <functional>
#include <string>

class TiXmlDocument;
class TiXmlElement;

enum class XmlFileState {
    Loaded,  // parsed, and its root element has the expected name
    Missing, // no file at the path (or an empty path): a first visit
    Damaged, // unreadable, not XML, rootless or another root
};

struct XmlLoadResult {
    XmlFileState state = XmlFileState::Missing;
    // The XML library's description when the file could not be opened or
    // parsed; empty when it parsed but its root is wrong or missing.
    std::string error;
    // False when a damaged file could not be moved aside: the caller must not
    // write that path, or the damaged file would be lost.
    bool writable = true;
};

// Reads the file at `path` into `document` as UTF-8; a document whose save
// failed is read from memory instead. Only regular files of at most 16 MiB
// whose elements nest at most 32 deep are read; a deeper one counts as damaged
// before it is parsed, and so does one that reads on past 16 MiB whatever
// size it reports. A file in place of the path's folder means Missing. A
// damaged file is renamed to <path>.bad, or .bad2 ... .bad999 when those exist
// (an existing one is never replaced).
XmlLoadResult LoadXmlFile(const std::string &path, const std::string &rootName,
                          TiXmlDocument &document);

// Writes `document` to a temporary file beside `path` (named .lyrandel-save-
// and six letters or digits), syncs it and renames it over `path`; a symbolic
// link at `path` stays, and the file it leads to is replaced so. Only a
// regular file is replaced: a folder, a pipe or a device there (through links
// or not) fails the save and stays as it was. A document the reader above
// would refuse (over 16 MiB as written, or nested deeper) is not written: that
// save fails. The file replaced keeps its permission bits; a new one gets
// 0600, and its folder, when missing, is made (0700; not the levels above it).
// On failure the old file stays as it was, no temporary is left, the document
// is kept for a later try and the failure handler is told (the first time for
// this path). After a save that succeeds, the documents kept for other paths
// are tried again. Answers whether the new file is in place.
bool SaveXmlFile(const TiXmlDocument &document, const std::string &path);

// Told, once per path and run, that a save failed: the path as the caller
// named it and the system's reason ("Is a directory"; "File too large" for a
// file the reader would refuse; "Not a regular file" for a pipe or a device).
// Without a handler failures are only kept for a later try.
using SaveFailureHandler = std::function<void(const std::string &path, const std::string &reason)>;
void SetSaveFailureHandler(SaveFailureHandler handler);

// Removes from `folder` (its own entries only) the temporary files that saves
// cut short left there: the process ended between making one and renaming it.
// Only regular files named exactly as a save names them go, or as earlier
// versions named them (<file>.xml and six random letters or digits, not all
// small letters); links, folders and every other name stay, and a folder that
// is itself a link is not looked into.
// The caller makes sure that no save into that folder runs meanwhile, in this
// process or another, or its temporary could go before its rename.
void RemoveCutSaveTemporaries(const std::string &folder);

// The decimal integer at the start of the attribute's value ("2000ms" gives
// 2000); false, leaving *value alone, when the attribute is missing, does not
// start with a number or lies outside least..most (int's range by default).
bool ReadIntAttribute(const TiXmlElement &element, const char *name, int *value,
                      int least = INT_MIN, int most = INT_MAX);

// The real number at the start of the attribute's value, read as the XML
// library reads it ("1.5x" gives 1.5); false, leaving *value alone, when the
// attribute is missing, does not start with a number or is not finite ("nan",
// "inf", and "1e999", which overflows).
bool ReadDoubleAttribute(const TiXmlElement &element, const char *name, double *value);
