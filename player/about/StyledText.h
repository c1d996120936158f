// Text with bold, italic and underlined stretches, as the history window
// shows it: what the RTF reader and the plain-text reader produce.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A stretch of text in one style. Positions count characters (Unicode code
// points) of StyledText::text, as a text control counts them.
struct TextRun {
    size_t start = 0;
    size_t length = 0;
    bool bold = false;
    bool italic = false;
    bool underline = false;
};

struct StyledText {
    std::string text;          // UTF-8
    std::vector<TextRun> runs; // only styled stretches, in order, not overlapping
};

// Appends code point `c` to `out` as UTF-8 (surrogates and values past
// U+10FFFF become U+FFFD).
void AppendUtf8(std::string &out, char32_t c);

// The Windows-1252 character of byte `b` (its five unassigned bytes map to
// the C1 controls of the same value, as Windows does).
char32_t Cp1252ToUnicode(unsigned char b);

// Text of a plain file: kept as it is when it is valid UTF-8 (a leading byte
// order mark dropped), else read as Windows-1252.
std::string DecodePlainText(std::string_view bytes);

// The largest file the history window reads.
constexpr size_t kMaxStyledTextFileBytes = 8u << 20;

// Reads a regular file by its extension, in any case: ".txt" as plain text,
// ".rtf" as RTF. False (and `out` empty) for any other extension, a file
// that is missing, not a regular file, larger than kMaxStyledTextFileBytes or
// unreadable, and an RTF file without its header.
bool LoadStyledTextFile(const std::string &path, StyledText &out);
