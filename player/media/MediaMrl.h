// How a pending medium becomes the MRL handed to the engine.
#pragma once

#include <cstddef>
#include <string>

// Kinds of medium (the stored LastMediaType).
enum MediaType {
    kMediaDisc = 0,   // a disc in a drive
    kMediaFolder = 1, // a VIDEO_TS folder
    kMediaFile = 2,   // a VOB (or other) file
};

// The engine takes MRLs of at most this many bytes.
constexpr std::size_t kMaxMrlBytes = 255;
// Room a title and chapter suffix may add to a DVD MRL ("/99.999").
constexpr std::size_t kMaxMrlSuffixBytes = 7;

// The MRL of a medium. Disc: "dvd:/" + the drive's device path; folder: the
// stored "dvd:/..." string; file: the stored path. Discs and folders get
// "/<title+1>.<chapter+1>" unless title or chapter is -1. An empty folder or
// file string gives "" (nothing to open).
std::string BuildMediaMrl(int mediaType, const std::string &drive, const std::string &mediaString,
                          int title, int chapter);

// The path a folder's or file's stored string names, as the user gave it: a
// folder's without its "dvd:/".
std::string PathOfMediaString(int mediaType, const std::string &mediaString);

// The device or folder a "dvd:/" MRL names, without its title and chapter
// suffix ("dvd://dev/sr0/1.2" gives "/dev/sr0"); "" for other MRLs.
std::string DvdDeviceFromMrl(const std::string &mrl);

// True when the last component of the path is VIDEO_TS in any case; one
// trailing "/" is allowed.
bool IsVideoTsFolder(const std::string &path);

// What a path given to the program names.
struct PathMedium {
    int type;          // kMediaFolder or kMediaFile
    std::string value; // folder: "dvd:/" + the VIDEO_TS folder; file: the path
};

// A VIDEO_TS folder, or a folder holding one, opens as a folder medium;
// anything else as a file.
PathMedium MediumOfPath(const std::string &path);

// True when the path (its link followed) names something that is neither a
// regular file nor a folder: a named pipe, a socket or a device.
bool IsSpecialFile(const std::string &path);
