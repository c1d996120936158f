// The computer's DVD drives, probed afresh on every call (nothing is cached,
// so a drive added or removed is seen at the next call). A drive is named by
// its device path, e.g. "/dev/sr0"; drives are listed in device order.
#pragma once

#include <string>

// Number of DVD drives.
int CountDvdDrives();

// Index of the first DVD drive, -1 when there is none.
int FindFirstDvdDrive();

// Device path of drive `index`; "???" when index is not below the count.
std::string GetDvdDriveLetter(int index);

// Ejects the medium of the drive at `devicePath`; true on success.
bool EjectDrive(const std::string &devicePath);
