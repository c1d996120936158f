// The saved loops of the open disc, kept in Loops/<disc key>.xml of the data
// folder. The loop window owns one for its whole life and reads and replaces
// `records` directly. Unlike the bookmark file, this one is written on every
// Save, also when nothing changed. GUI thread only.
#pragma once

#include <string>
#include <vector>

#include "loops/LoopRecord.h"

class CLoops {
public:
    CLoops() = default;
    // Saves the current disc's loops once more. The owner saves before its
    // windows go, so that a failure is told while they are whole.
    virtual ~CLoops();

    // Saves the previous disc's loops, then reads the disc of this key. An
    // empty key prints a line and leaves no file associated, so that nothing
    // is written until a disc with a key is loaded.
    void Load(std::string discKey);
    // Writes `records` to filePath, replacing the file in one step; nothing
    // without a path. A failed write is told by the file helper, which keeps
    // the document for a later try.
    void Save();

    // The disc key with every byte but ASCII letters and digits turned into
    // "_": the root element's name.
    std::string rootName;
    std::string filePath;            // UTF-8 bytes; empty until a disc key was loaded
    std::vector<LoopRecord> records; // in file order

private:
    // Set when a damaged file could not be moved aside: it is not written over
    // until the next load.
    bool m_keepFile = false;
};
