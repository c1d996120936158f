// Reads of one file that fail with EIO over a run of its 2048-byte sectors, as
// a drive's reads fail on a scratch, without a device. libdvdread reads a
// disc's files (and a drive) with lseek and read: the test program that links
// FailingReads.cpp puts its own read() in front of the C library's for the
// whole process, plug-in files included, and fails each read that touches the
// run. One run at a time.
#pragma once

#include <cstdint>
#include <string>

class FailingReads {
public:
    // From now until the object goes, reads of the file at `path` that touch
    // sectors first to last (inclusive) fail.
    FailingReads(const std::string &path, int64_t firstSector, int64_t lastSector);
    ~FailingReads();
    FailingReads(const FailingReads &) = delete;
    FailingReads &operator=(const FailingReads &) = delete;

    // Reads failed so far by this object.
    static int failed();
};
