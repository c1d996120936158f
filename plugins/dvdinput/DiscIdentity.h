// Meta descriptions 12 (name) and 13 (identity) of a disc or a plain file,
// from which the player builds the key of its per-disc bookmark and loop
// files. Text rules only; the readers gather the strings and file facts.
#pragma once

#include <cstdint>
#include <string>

namespace DiscIdentity {

// A path as a name: every ':', '/' and '\\' becomes '_'.
std::string pathAsName(const std::string &path);

// The file whose status identifies a folder disc without a serial string:
// VIDEO_TS.VOB inside the path when it ends with VIDEO_TS (its identity then
// adds the modification time), else VIDEO_TS/VIDEO_TS.VOB below it.
struct VobFile {
    std::string path;
    bool withTime = false;
};
VobFile vobFileFor(const std::string &discPath);

// "%x" of the size, or "%x_%x" of size and time; both taken as 32-bit values.
std::string identity(int64_t size, int64_t modified, bool withTime);

} // namespace DiscIdentity
