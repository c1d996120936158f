// Reads the text of an RTF document, as a word processor saves release notes,
// with its bold, italic and underlined stretches; everything else (fonts,
// colours, paragraph layout, pictures, fields' instructions) is dropped.
//
// The reader is meant for files of untrusted shape: it keeps its group state
// on a stack of bounded depth, bounds control words and numbers, skips binary
// data only within the input, and never reads past the end. A truncated
// document gives what was read up to the cut.
#pragma once

#include <string_view>

#include "about/StyledText.h"

// Converts `rtf` into `out` (replacing its contents). False, with `out`
// empty, when the input does not begin with "{\rtf".
bool ConvertRtf(std::string_view rtf, StyledText &out);
