// A fake kernel tree for the DVD drive probe, made of real files in a folder of
// its own: the DVD drives sr0 and sr1 (or none), their device nodes plain files
// (a drive status query on them fails, so a disc counts as maybe in). The probe
// looks there while the tree lives.
#pragma once

#include <filesystem>
#include <string>

#include "TempFolder.h"
#include "platform/DvdDrives.h"

class DriveTree {
public:
    explicit DriveTree(bool withDrives)
    {
        const std::string root = m_home.path();
        std::filesystem::create_directories(root + "/sys/block");
        std::filesystem::create_directories(root + "/proc/sys/dev/cdrom");
        std::filesystem::create_directories(root + "/dev");
        if (withDrives) {
            for (const char *name : {"sr0", "sr1"}) {
                const std::string device = root + "/sys/block/" + name + "/device";
                std::filesystem::create_directories(device);
                writeWholeFile(device + "/vendor", "ACME    \n");
                writeWholeFile(device + "/model", std::string("Writer ") + name + "\n");
                writeWholeFile(root + "/dev/" + name, "");
            }
            writeWholeFile(root + "/proc/sys/dev/cdrom/info",
                           "drive name:\tsr1\tsr0\nCan read DVD:\t1\t1\n");
        }
        SetDriveProbeRoots({root + "/sys", root + "/proc", root + "/dev"});
    }
    ~DriveTree()
    {
        SetDriveProbeRoots(DriveProbeRoots{});
    }
    std::string dev(const char *name) const
    {
        return m_home.path() + "/dev/" + name;
    }
    const std::string &root() const
    {
        return m_home.path();
    }

private:
    TempFolder m_home;
};
