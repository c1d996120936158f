// The per-user data folder and the paths inside it. Everything the player
// writes lives there: Preferences.xml, and one file per disc in the
// sub-folders Bookmarks and Loops. Paths are bytes (std::string), never
// converted through the toolkit's strings, so a home folder that is not UTF-8
// still works. GUI thread only.
#pragma once

#include <string>

// Finds or makes <application data>/Quorvel/Lyrandel/ and remembers it. Called
// once, from a static initialiser of the program, before the toolkit starts.
// The application data folder is $XDG_DATA_HOME when it is absolute, else
// $HOME/.local/share, else the password database's home + /.local/share.
// Missing levels are made with mode 0700; existing ones are left as they are.
void InitDataFolder();

// Why the last InitDataFolder found no data folder: the folder it was to make
// (without a closing "/"; empty when there is no home) and the system's
// reason ("Not a directory"). Both empty when the data folder is there.
struct DataFolderFailure {
    std::string path;
    std::string reason;
};
const DataFolderFailure &DataFolderProblem();

// The data folder with its closing "/"; empty when there is no home or a level
// could not be made, and then no path builder answers anything but "".
const std::string &DataFolder();

// DataFolder() + "Preferences.xml"; makes nothing. "" without a data folder.
std::string PreferencesFilePath();

// A file in the sub-folder Bookmarks (Loops) of the data folder, which is made
// on each call when missing. An empty name gives the sub-folder with its "/".
// "" when there is no data folder or the name is not a single file name (it
// holds "/", is "." or "..", or is longer than 255 bytes). A sub-folder that
// cannot be made (a file named so is in the way) still gives the path: saving
// there fails and is told like any failed save, and the data is kept.
std::string BookmarksFilePath(const std::string &name);
std::string LoopsFilePath(const std::string &name);

// Removes the temporary files that saves cut short left in the data folder,
// Bookmarks and Loops (RemoveCutSaveTemporaries of XmlFile.h); makes nothing.
// Only while no save of the player can run.
void RemoveCutSaveLeftovers();

// A file beside the running executable; an empty name gives the executable's
// folder with its "/". "" when the executable's path cannot be read or the
// result would be longer than the system's path limit.
std::string ExeRelativePath(const std::string &name);

// The pieces the above are made of, for callers and tests that name their own
// folders.

// The application data folder for these environment values (null: unset),
// without a closing "/"; "" when none of them gives an absolute folder.
std::string ChooseApplicationDataFolder(const char *xdgDataHome, const char *home,
                                        const char *passwdHome);

// Makes each missing level of `folder` (absolute, no closing "/") with mode
// 0700. A level that exists must be a folder. Answers whether all exist now;
// when not, errno tells why the first level failed (ENOTDIR: not a folder).
bool MakeFolderLevels(const std::string &folder);

// `folder` (with its closing "/") + sub + "/" + name, trying to make the
// sub-folder when it is missing; "" for the names BookmarksFilePath refuses,
// and when `folder` is empty.
std::string FilePathInSubFolder(const std::string &folder, const std::string &sub,
                                const std::string &name);
