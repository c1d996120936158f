// A disc's IFO tables read the way libdvdnav reads them, ahead of it, so that
// a disc it would fail on is refused at the open and named by its file.
// libdvdnav says only that the disc did not open, or fails later inside a
// title set with nothing left to ask; and one of libdvdread's failures inside
// its open frees a table twice (see manager()). Each call opens the disc with
// libdvdread on its own and closes it again; the file concerned is a path
// inside a disc folder, else its bare name (an image or a drive).
#pragma once

#include <string>

namespace DiscTables {

enum class Problem {
    None,
    Unreadable, // there, but the navigator would fail on it
    Missing,    // neither the IFO nor its BUP is there
};

struct Finding {
    Problem problem = Problem::None;
    std::string file;
};

// The disc's own table, VIDEO_TS.IFO: its header (else the BUP's), then the
// first-play chain, the title table and the menu table, all from that one
// file, as libdvdnav needs them to open the disc. A disc with neither
// VIDEO_TS.IFO nor VIDEO_TS.BUP is no disc: that is left to the navigator.
Finding manager(const std::string &discPath);

// The first title set that the navigator would fail to enter: its IFO's
// header (else the BUP's), then its tables from the same file. Not for a
// drive, where reading every title set's tables would hold up the open.
Finding titleSets(const std::string &discPath);

// The first title set of a disc folder whose VOB is not there; None for a
// drive or an image, which have no files to lose.
Finding missingTitleVob(const std::string &discPath);

} // namespace DiscTables
