/*
 * Builds the "Cannot open" message from the medium's path and a reason chosen by the reader's
 * message code, adding the reader's own text in parentheses when it adds something.
 */
#include "mainwindow/ReadErrorText.h"

std::string ReadErrorText(int message, const std::string &mediumPath, const std::string &readerText)
{
    std::string reason;
    switch (message) {
    case 6:
        reason = "It was not found.";
        break;
    case 12:
        reason = "Permission to read it was denied.";
        break;
    case 13:
        reason = "It is empty.";
        break;
    case 7:
        reason = "It could not be read.";
        break;
    case kReadErrorNotRegularFile:
        reason = "It is not a regular file.";
        break;
    // Codes not listed, 0 among them, get the general "not playable" reason.
    default:
        reason = "It is not a DVD, a VIDEO_TS folder or a VOB file that can be played.";
        break;
    }
    std::string text = "Cannot open\n" + mediumPath + "\n\n" + reason;
    // With the path "/media/a.vob" and reader text "a.vob", the text is found inside the path and
    // so is left out.
    const bool saysMore = !readerText.empty() && readerText != mediumPath &&
                          mediumPath.find(readerText) == std::string::npos;
    if (message != 0 && saysMore)
        text += "\n(" + readerText + ")";
    return text;
}
