/*
 * Probes the drives through the kernel's sysfs and procfs tables and asks the drives through the
 * CD-ROM ioctls; GIO's volume monitor ejects a drive the desktop holds. probeDrives is the one
 * walk of the drives: it lists the sr<N> entries, opens each device without blocking and asks
 * QueryDeviceProperties whether it reads DVDs. It then closes the device and hands each DVD drive
 * to a callback. The first-drive, list, count and index lookups are callbacks on that walk, so
 * every call rereads the tables. Every path read starts with a root from g_roots.
 */
#include "platform/DvdDrives.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include <dirent.h>
#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gio/gio.h>

namespace {

// The values QueryMediaType answers.
constexpr int kTypeCdRom = 2;
constexpr int kTypeDvd = 51;
// sysfs identity strings are short; a longer file is cut here.
constexpr std::size_t kMaxIdentityBytes = 64;
// Nothing in the program raises it: the probe's diagnostics stay silent.
constexpr int kDebugThreshold = 0;

// Replaced by SetDriveProbeRoots; read on every probe without a lock.
DriveProbeRoots g_roots;

// The numbers N of the entries sr<N> of <sys>/block, ascending.
std::vector<int> opticalDriveNumbers()
{
    std::vector<int> numbers;
    DIR *dir = opendir((g_roots.sys + "/block").c_str());
    if (!dir)
        return numbers;
    while (const dirent *entry = readdir(dir)) {
        const char *name = entry->d_name;
        // Skips ".", "..", other devices and a bare "sr".
        if (std::strncmp(name, "sr", 2) != 0 || !name[2])
            continue;
        char *end = nullptr;
        errno = 0;
        const long n = std::strtol(name + 2, &end, 10);
        // strtol accepts a leading sign or space and trailing text: the isdigit and *end checks
        // reject "sr+1" and "sr0x". The 0 to 9999 bound keeps the int cast exact.
        if (*end || errno || n < 0 || n > 9999 ||
            !std::isdigit(static_cast<unsigned char>(name[2])))
            continue;
        numbers.push_back(static_cast<int>(n));
    }
    closedir(dir);
    // readdir gives no order; the numeric sort puts sr2 before sr10.
    std::sort(numbers.begin(), numbers.end());
    return numbers;
}

// A sysfs identity string: at most 64 bytes, up to a NUL, without its closing
// newline, other control bytes shown as "?".
std::string readIdentity(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    char buffer[kMaxIdentityBytes] = {};
    in.read(buffer, sizeof buffer);
    // gcount is what was read, up to 64 bytes; a missing file gives an empty string.
    std::string text(buffer, static_cast<std::size_t>(in.gcount()));
    // npos keeps the whole text when there is no NUL.
    text = text.substr(0, text.find('\0'));
    if (!text.empty() && text.back() == '\n')
        text.pop_back();
    for (char &c : text)
        if (!std::isprint(static_cast<unsigned char>(c)))
            c = '?';
    return text;
}

// The value of row `label` of the kernel's CD-ROM table in the column of
// `drive`; -1 when the table, the row or the column is missing. Columns
// follow the "drive name:" row, which lists the newest drive first.
int cdromTableValue(const std::string &drive, const std::string &label)
{
    std::ifstream in(g_roots.proc + "/sys/dev/cdrom/info");
    std::vector<std::string> names;
    std::string line;
    int answer = -1;
    while (std::getline(in, line)) {
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        const std::string row = line.substr(0, colon);
        std::istringstream fields(line.substr(colon + 1));
        std::vector<std::string> values;
        for (std::string v; fields >> v;)
            values.push_back(v);
        // Each later row is read against the most recent names row.
        if (row == "drive name")
            names = values;
        else if (row == label) {
            const auto it = std::find(names.begin(), names.end(), drive);
            // A short row yields -1 rather than another drive's column.
            if (it != names.end() && static_cast<std::size_t>(it - names.begin()) < values.size())
                answer = std::atoi(values[it - names.begin()].c_str());
        }
    }
    return answer;
}

// Runs `found` for every DVD drive in order until it answers false.
template <typename Found> void probeDrives(Found found)
{
    for (const int n : opticalDriveNumbers()) {
        DriveHandle drive;
        drive.name = "sr" + std::to_string(n);
        drive.device = g_roots.dev + "/" + drive.name;
        // O_NONBLOCK lets the open succeed with no disc or an open tray.
        drive.fd = open(drive.device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (drive.fd < 0)
            continue;
        DebugPrintf(1, "%s\n", drive.device.c_str());
        std::string description;
        const bool dvd = QueryDeviceProperties(drive, description);
        // Closed before the callback, so a callback that stops the walk leaves nothing open.
        close(drive.fd);
        if (dvd && !found(drive.device, description))
            return;
    }
}

// The index-th DVD drive's device path or description, "???" past the count.
std::string driveField(int index, bool description)
{
    std::vector<std::string> names, descriptions;
    // Probes all drives again on each call, even to answer one index.
    ListDvdDrives(names, descriptions);
    if (index < 0 || index >= static_cast<int>(names.size()))
        return "???";
    return description ? descriptions[index] : names[index];
}

// A drive the desktop has mounted refuses CDROMEJECT (EBUSY): its volume
// service unmounts first. Waits for the answer on a private main context, at
// most 20 s.
bool ejectThroughDesktop(const std::string &devicePath)
{
    GMainContext *context = g_main_context_new();
    // As the thread default, this context receives the eject's callback, and only the loop below
    // dispatches it.
    g_main_context_push_thread_default(context);
    GVolumeMonitor *monitor = g_volume_monitor_get();
    GDrive *target = nullptr;
    GList *drives = g_volume_monitor_get_connected_drives(monitor);
    for (GList *d = drives; d; d = d->next) {
        GDrive *drive = G_DRIVE(d->data);
        char *device = g_drive_get_identifier(drive, G_DRIVE_IDENTIFIER_KIND_UNIX_DEVICE);
        if (!target && device && devicePath == device)
            target = G_DRIVE(g_object_ref(drive));
        g_free(device);
    }
    g_list_free_full(drives, g_object_unref);

    struct Outcome {
        bool done = false;
        bool ok = false;
    } outcome;
    if (target && g_drive_can_eject(target)) {
        // The callback writes to the stack's outcome, so the wait must not return while it is
        // pending.
        g_drive_eject_with_operation(
            target, G_MOUNT_UNMOUNT_NONE, nullptr, nullptr,
            [](GObject *source, GAsyncResult *result, gpointer data) {
                auto *out = static_cast<Outcome *>(data);
                out->ok = g_drive_eject_with_operation_finish(G_DRIVE(source), result, nullptr);
                out->done = true;
            },
            &outcome);
        const gint64 deadline = g_get_monotonic_time() + 20 * G_TIME_SPAN_SECOND;
        // Returning at the deadline answers ok as false.
        while (!outcome.done && g_get_monotonic_time() < deadline)
            if (!g_main_context_iteration(context, FALSE))
                g_usleep(10000);
    }
    if (target)
        g_object_unref(target);
    g_object_unref(monitor);
    g_main_context_pop_thread_default(context);
    g_main_context_unref(context);
    return outcome.ok;
}

} // namespace

void SetDriveProbeRoots(const DriveProbeRoots &roots)
{
    g_roots = roots;
}

int DebugPrintf(int level, const char *format, ...)
{
    char buffer[132];
    va_list args;
    va_start(args, format);
    // Truncates to 131 characters plus the NUL.
    std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    // Levels 1 and 2, the only ones used here, stay above the threshold of 0, so nothing prints.
    if (level <= kDebugThreshold) {
        std::printf("%s", buffer);
        std::fflush(stdout);
    }
    return level;
}

int QueryMediaType(const DriveHandle &drive, char name[8])
{
    // A missing table, row or column gives -1, the default case.
    switch (cdromTableValue(drive.name, "Can read DVD")) {
    case 1:
        std::snprintf(name, 8, "DVD");
        return kTypeDvd;
    case 0:
        std::snprintf(name, 8, "CD-ROM");
        return kTypeCdRom;
    default:
        std::snprintf(name, 8, "Unknown");
        return 0;
    }
}

bool QueryDeviceProperties(const DriveHandle &drive, std::string &description)
{
    char typeName[8];
    const int type = QueryMediaType(drive, typeName);
    const std::string folder = g_roots.sys + "/block/" + drive.name + "/device/";
    const std::string vendor = readIdentity(folder + "vendor");
    const std::string model = readIdentity(folder + "model");
    DebugPrintf(2, "\nDevice Properties\n-----------------\n");
    if (type)
        DebugPrintf(2, "Media Type      : %s (0x%x)\n", typeName, type);
    if (!vendor.empty()) {
        DebugPrintf(2, "Vendor ID       : %s\n", vendor.c_str());
        // The vendor then a space, so an empty model leaves a trailing space and an empty vendor
        // leaves the model alone.
        description += vendor + " ";
    }
    if (!model.empty()) {
        DebugPrintf(2, "Product ID      : %s\n", model.c_str());
        description += model;
    }
    DebugPrintf(2, "Product Revision: %s\n", readIdentity(folder + "rev").c_str());
    // False for type 0 too, so a drive the table lacks is no DVD drive.
    return type == kTypeDvd;
}

int FindFirstDvdDrive()
{
    // Drive numbers count from 0 here; there are no drive letters.
    int first = -1;
    probeDrives([&](const std::string &, const std::string &) {
        // The first DVD drive found has index 0, and the walk stops there.
        first = 0;
        return false;
    });
    return first;
}

std::vector<std::string> &ListDvdDrives(std::vector<std::string> &names,
                                        std::vector<std::string> &descriptions)
{
    probeDrives([&](const std::string &device, const std::string &description) {
        names.push_back(device);
        descriptions.push_back(description);
        return true;
    });
    return names;
}

int CountDvdDrives()
{
    std::vector<std::string> names, descriptions;
    return static_cast<int>(ListDvdDrives(names, descriptions).size());
}

std::string GetDvdDriveLetter(int index)
{
    return driveField(index, false);
}

std::string GetDvdDriveDescription(int index)
{
    return driveField(index, true);
}

bool DriveMayHoldDisc(const std::string &devicePath)
{
    const int fd = open(devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    // An ioctl failure gives -1, which matches none of the three states, so it answers true.
    const int status = ioctl(fd, CDROM_DRIVE_STATUS, CDSL_CURRENT);
    close(fd);
    return status != CDS_NO_DISC && status != CDS_TRAY_OPEN && status != CDS_DRIVE_NOT_READY;
}

bool EjectDrive(const std::string &devicePath)
{
    const int fd = open(devicePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ioctl(fd, CDROMEJECT, 0) == 0;
    // Saved before close, which may change errno.
    const int error = errno;
    close(fd);
    if (ok)
        return true;
    // Only EBUSY tries the desktop; other errors answer false.
    return error == EBUSY && ejectThroughDesktop(devicePath);
}
