// The disc key: the name of a disc's bookmark and loop files and the root
// element inside them, made from the disc name (meta 12) and the disc
// identity (meta 13) that the input sets.
#pragma once

#include <cstddef>
#include <string>

// Keys are kept short enough that the key plus ".xml" is a valid file name.
constexpr std::size_t kMaxDiscKeyBytes = 240;

// Builds the key: name + "_" + identity (either may be null), every character
// a file or element name cannot hold turned into "_", a capital after each
// "_" and lower case elsewhere, a leading digit turned into a letter. A key
// longer than kMaxDiscKeyBytes is cut on a character boundary and ends in "_"
// and 16 hex digits of a hash of the whole key, so that two discs never share
// a file.
std::string BuildDiscKey(const char *discName, const char *discIdentity);

// The UTF-8 to UTF-16 decoding the key is made with: 1- to 3-byte sequences,
// no validation, no surrogates, at most maxUnits units; a sequence cut short
// by the end of the text ends it.
std::u16string Utf8ToUtf16(const std::string &text, std::size_t maxUnits = 999);

// The matching encoder: stops at a zero unit or before a character that would
// not fit, so the result is at most 996 bytes.
std::string Utf16ToUtf8(const std::u16string &text);
