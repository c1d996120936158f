/*
 * Puts a read() in front of the C library's: while a FailingReads object is active, reads of the
 * file matched by device and inode that overlap the chosen byte range fail with EIO and are
 * counted, and all other reads go to the next read() in link order. The constructor fills the
 * shared range and activates it last; the destructor deactivates it.
 */
#include "FailingReads.h"

#include <atomic>
#include <cerrno>

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::atomic<bool> s_active{false};
dev_t s_device = 0;
ino_t s_inode = 0;
off_t s_from = 0, s_to = 0; // bytes, the end excluded
std::atomic<int> s_failed{0};

using ReadFunction = ssize_t (*)(int, void *, size_t);

ReadFunction realRead()
{
    // Resolved once, on the first call, and reused after that.
    static const ReadFunction next = reinterpret_cast<ReadFunction>(dlsym(RTLD_NEXT, "read"));
    return next;
}

bool touchesRun(int fd, size_t count)
{
    struct stat status {};
    if (fstat(fd, &status) != 0 || status.st_ino != s_inode || status.st_dev != s_device)
        return false;
    const off_t at = lseek(fd, 0, SEEK_CUR);
    // This is a half-open overlap test: for sectors 2..3, bytes 4096..8191, a 200-byte read at
    // offset 4000 fails because 4200 > 4096.
    return at >= 0 && at < s_to && at + static_cast<off_t>(count) > s_from;
}

} // namespace

extern "C" ssize_t read(int fd, void *buffer, size_t count)
{
    if (s_active.load() && count > 0 && touchesRun(fd, count)) {
        s_failed.fetch_add(1);
        errno = EIO;
        return -1;
    }
    return realRead()(fd, buffer, count);
}

FailingReads::FailingReads(const std::string &path, int64_t firstSector, int64_t lastSector)
{
    realRead(); // looked up now, not inside a read
    struct stat status {};
    // If stat fails, nothing is set and reads stay unaffected.
    if (stat(path.c_str(), &status) != 0)
        return;
    s_device = status.st_dev;
    s_inode = status.st_ino;
    s_from = static_cast<off_t>(firstSector) * 2048;
    // Adding one turns the inclusive last sector into an exclusive end.
    s_to = static_cast<off_t>(lastSector + 1) * 2048;
    s_failed = 0;
    s_active = true;
}

FailingReads::~FailingReads()
{
    s_active = false;
}

int FailingReads::failed()
{
    return s_failed.load();
}
