// What the main window tells the user when a medium cannot be opened or read.
#pragma once

#include <string>

// The message for a reader's message code (6, 7, 12, 13, or
// kReadErrorOpenFailed of the media controller), naming the medium's path as
// the user gave it; the reader's own text is added when it says more than the
// path (the navigator's error).
std::string ReadErrorText(int message, const std::string &mediumPath,
                          const std::string &readerText);
