/*
 * Turns file bytes into UTF-8 text for the history window. LoadStyledTextFile picks a reader by
 * the lowercased extension and reads the whole regular file through readRegularFile. It then hands
 * RTF bytes to ConvertRtf and other bytes to DecodePlainText. The plain reader keeps bytes that
 * pass the strict UTF-8 check unchanged; otherwise it re-encodes each byte as a Windows-1252
 * character through Cp1252ToUnicode and AppendUtf8.
 */
#include "about/StyledText.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "about/RtfText.h"

namespace {

// Windows-1252 bytes 0x80-0x9F; 0 where the code page leaves a byte unassigned.
constexpr char16_t kHighControls[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Length of the valid UTF-8 sequence at `at`, 0 when there is none.
size_t utf8SequenceLength(std::string_view bytes, size_t at)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(at);
    if (lead < 0x80)
        return 1;
    size_t length;
    char32_t minimum;
    char32_t c;
    // The lead byte's top bits give the sequence length and the smallest code point that length
    // may carry; a continuation byte (10xxxxxx) or 11111xxx used as a lead falls to the final else
    // and is refused.
    if ((lead & 0xE0) == 0xC0) {
        length = 2, minimum = 0x80, c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3, minimum = 0x800, c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4, minimum = 0x10000, c = lead & 0x07;
    } else {
        return 0;
    }
    // Checked before any continuation byte is read, so a sequence cut off by the end of the input
    // never indexes past it.
    if (at + length > bytes.size())
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(at + i) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: C0 80 gives c = 0, below the
    // minimum 0x80, so it is invalid.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

bool isValidUtf8(std::string_view bytes)
{
    for (size_t at = 0; at < bytes.size();) {
        const size_t length = utf8SequenceLength(bytes, at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

} // namespace

void AppendUtf8(std::string &out, char32_t c)
{
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        c = 0xFFFD;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

char32_t Cp1252ToUnicode(unsigned char b)
{
    // Only the 32 bytes 0x80-0x9F are looked up; a zero entry and every other byte map to the code
    // point of the same value.
    if (b >= 0x80 && b < 0xA0 && kHighControls[b - 0x80] != 0)
        return kHighControls[b - 0x80];
    return b;
}

std::string DecodePlainText(std::string_view bytes)
{
    // The byte order mark is dropped only on the UTF-8 path; a valid file otherwise keeps its
    // bytes exactly.
    if (isValidUtf8(bytes)) {
        if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
            bytes.remove_prefix(3);
        return std::string(bytes);
    }
    std::string out;
    // Each byte becomes one to three UTF-8 bytes: 0xE9 maps to U+00E9 and is written as C3 A9.
    // Half again the input size is reserved up front.
    out.reserve(bytes.size() + bytes.size() / 2);
    for (unsigned char b : bytes)
        AppendUtf8(out, Cp1252ToUnicode(b));
    return out;
}

namespace {

std::string lowerExtension(const std::string &path)
{
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder name: a/b.c/notes gives no extension, while
    // a/Notes.RTF gives .rtf.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return "";
    std::string extension = path.substr(dot);
    for (char &c : extension)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return extension;
}

// The whole of a regular file of bounded size; false otherwise. O_NONBLOCK
// keeps a FIFO from blocking the open; it is then refused as not regular.
bool readRegularFile(const std::string &path, std::string &bytes)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat info {};
    bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
              static_cast<unsigned long long>(info.st_size) <= kMaxStyledTextFileBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(info.st_size));
        size_t done = 0;
        // Loops because read may return fewer bytes than asked; a zero return (end of file) or an
        // error other than EINTR ends the loop.
        while (done < bytes.size()) {
            const ssize_t n = read(fd, &bytes[done], bytes.size() - done);
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0)
                break;
            done += static_cast<size_t>(n);
        }
        // A file that shrank while being read gives what was there.
        bytes.resize(done);
        // An empty file succeeds with no bytes, but a non-empty file of which nothing could be
        // read fails.
        ok = done > 0 || info.st_size == 0;
    }
    close(fd);
    return ok;
}

} // namespace

bool LoadStyledTextFile(const std::string &path, StyledText &out)
{
    out.text.clear();
    out.runs.clear();
    const std::string extension = lowerExtension(path);
    if (extension != ".txt" && extension != ".rtf")
        return false;
    std::string bytes;
    if (!readRegularFile(path, bytes))
        return false;
    if (extension == ".rtf")
        return ConvertRtf(bytes, out);
    out.text = DecodePlainText(bytes);
    return true;
}
