// The computer's DVD drives, probed afresh on every call (nothing is cached,
// so a drive added or removed is seen at the next call). A drive is named by
// its device path, e.g. "/dev/sr0" (so a disc's MRL reads "dvd://dev/sr0/1.3");
// drives are listed in device-number order (sr2 before sr10).
//
// The probe reads the kernel's own tables: the optical drives are the entries
// sr<N> of <sys>/block; a drive is a DVD drive when its column of "Can read
// DVD:" in <proc>/sys/dev/cdrom/info says 1; its description is the vendor and
// model of <sys>/block/sr<N>/device. A drive whose device <dev>/sr<N> cannot
// be opened is left out. GUI thread; not thread-safe against SetDriveProbeRoots.
#pragma once

#include <string>
#include <vector>

// Where the probe looks; tests point it at a fake tree.
struct DriveProbeRoots {
    std::string sys = "/sys";
    std::string proc = "/proc";
    std::string dev = "/dev";
};
void SetDriveProbeRoots(const DriveProbeRoots &roots);

// An opened optical drive for the queries below: its kernel name ("sr0"), its
// device path and the descriptor the probe holds while it asks.
struct DriveHandle {
    std::string name;
    std::string device;
    int fd = -1;
};

// Diagnostic print: formats into 132 bytes (longer text is cut) and writes it
// to standard output when level is at most the diagnostic threshold, which is
// 0. Answers level.
int DebugPrintf(int level, const char *format, ...) __attribute__((format(printf, 2, 3)));

// The drive's device type: 51 for a DVD drive ("DVD" in name), 2 for a drive
// that reads CDs only ("CD-ROM"); 0 and "Unknown" when the kernel's table
// lacks the drive.
int QueryMediaType(const DriveHandle &drive, char name[8]);

// True when the drive is a DVD drive; appends its description, vendor, a
// space and model as the drive reports them (often space-padded).
bool QueryDeviceProperties(const DriveHandle &drive, std::string &description);

// Index of the first DVD drive, -1 when there is none.
int FindFirstDvdDrive();
// All DVD drives: device paths and descriptions; answers the names.
std::vector<std::string> &ListDvdDrives(std::vector<std::string> &names,
                                        std::vector<std::string> &descriptions);
int CountDvdDrives();
// Device path and description of drive `index`; "???" when index is not below
// the count.
std::string GetDvdDriveLetter(int index);
std::string GetDvdDriveDescription(int index);

// Whether the drive at devicePath may hold a disc: false when the drive says
// its tray is open, it has no disc or it is not ready, or it cannot be opened;
// true when it has a disc or cannot tell. Asked before the disc is opened,
// since the blocking open of the DVD reader would pull an open tray in.
bool DriveMayHoldDisc(const std::string &devicePath);

// Ejects the medium of the drive at devicePath; true on success. A drive
// another program holds (a desktop automount) is unmounted and ejected
// through the desktop's volume service instead.
bool EjectDrive(const std::string &devicePath);
