// What the main window tells the user when a medium cannot be opened or read.
#pragma once

#include <string>

// The main window's own code for a file medium that is a named pipe, a socket
// or a device: the file reader refuses one without a message.
enum { kReadErrorNotRegularFile = -1 };

// The message for a reader's message code (6, 7, 12, 13, kReadErrorOpenFailed
// of the media controller, or kReadErrorNotRegularFile), naming the medium's path as
// the user gave it; the reader's own text is added when it says more than the
// path (the navigator's error).
std::string ReadErrorText(int message, const std::string &mediumPath,
                          const std::string &readerText);
