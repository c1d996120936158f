// What a folder picked for "VIDEO_TS folder:" stands for. Folder names are
// compared as whole path components, in exact case.
#pragma once

#include <string>

// The disc folder of a picked folder: a last component VIDEO_TS is cut, then
// a last component AUDIO_TS, so the disc folder itself, its VIDEO_TS and its
// AUDIO_TS folder all give the disc folder. One closing "/" is ignored.
std::string DiscFolderOfChoice(const std::string &chosen);

// The value stored for a picked folder: its disc folder followed by
// "/VIDEO_TS" when that folder exists; "" when it does not.
std::string VideoTsPathOfChoice(const std::string &chosen);

// True when the last component of path is VIDEO_TS (exact case); one closing
// "/" is ignored.
bool EndsWithVideoTsFolder(const std::string &path);
