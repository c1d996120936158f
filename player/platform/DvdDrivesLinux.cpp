#include "platform/DvdDrives.h"

#include <string>
#include <vector>

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// The optical drives whose capabilities include reading DVDs. O_NONBLOCK lets
// a drive without a disc open.
std::vector<std::string> listDvdDrives()
{
    std::vector<std::string> drives;
    for (int n = 0; n < 16; ++n) {
        const std::string path = "/dev/sr" + std::to_string(n);
        const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        const int capability = ioctl(fd, CDROM_GET_CAPABILITY, 0);
        close(fd);
        if (capability >= 0 && (capability & CDC_DVD))
            drives.push_back(path);
    }
    return drives;
}

} // namespace

int CountDvdDrives()
{
    return static_cast<int>(listDvdDrives().size());
}

int FindFirstDvdDrive()
{
    return listDvdDrives().empty() ? -1 : 0;
}

std::string GetDvdDriveLetter(int index)
{
    const std::vector<std::string> drives = listDvdDrives();
    if (index < 0 || index >= static_cast<int>(drives.size()))
        return "???";
    return drives[index];
}

bool EjectDrive(const std::string &devicePath)
{
    const int fd = open(devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ioctl(fd, CDROMEJECT, 0) == 0;
    close(fd);
    return ok;
}
