/*
 * Builds the disc key that names a disc's files, using its own UTF-8/UTF-16 conversion.
 * BuildDiscKey joins the name and identity, decodes them to UTF-16 units, replaces and recases
 * characters unit by unit, encodes back to UTF-8 and shortens the result if it is too long. The
 * conversions cap their output (999 units, 996 bytes), so very long names are truncated before
 * shortenKey adds its hash.
 */
#include "media/DiscKey.h"

#include <cstdint>
#include <cstdio>

namespace {

// The characters replaced by '_' in a key.
bool isForbidden(char16_t u)
{
    switch (u) {
    case u' ':
    case u'"':
    case u'*':
    case u'.':
    case u'/':
    case u':':
    case u'<':
    case u'>':
    case u'?':
    case u'\\':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Byte-wise xor then multiply over the whole key, before it is cut, so keys that share a prefix
// still get different suffixes.
std::uint64_t fnv1a64(const std::string &text)
{
    std::uint64_t hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Cuts a long key to a prefix that ends on a character boundary, then a hash
// of the full key.
std::string shortenKey(const std::string &key)
{
    if (key.size() <= kMaxDiscKeyBytes)
        return key;
    char suffix[24];
    std::snprintf(suffix, sizeof suffix, "_%016llx", static_cast<unsigned long long>(fnv1a64(key)));
    constexpr std::size_t kSuffixBytes = 17; // "_" and 16 hex digits
    // 240 - 17 leaves at most 223 bytes of prefix, so prefix plus suffix is at most 240.
    std::size_t cut = kMaxDiscKeyBytes - kSuffixBytes;
    // Steps back over bytes of the form 10xxxxxx so the cut never splits a multi-byte character.
    while (cut > 0 && (static_cast<unsigned char>(key[cut]) & 0xC0) == 0x80)
        --cut;
    return key.substr(0, cut) + suffix;
}

} // namespace

std::u16string Utf8ToUtf16(const std::string &text, std::size_t maxUnits)
{
    std::u16string units;
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && units.size() < maxUnits) {
        const unsigned b0 = static_cast<unsigned char>(text[i]);
        // A zero byte ends the text as a terminator would.
        if (b0 == 0)
            break;
        if (b0 < 0x80) {
            units.push_back(static_cast<char16_t>(b0));
            i += 1;
        } else if (b0 < 0xE0) {
            if (i + 1 >= n)
                break;
            const unsigned b1 = static_cast<unsigned char>(text[i + 1]);
            units.push_back(static_cast<char16_t>(((b0 & 0x1F) << 6) | (b1 & 0x7F)));
            i += 2;
        } else {
            if (i + 2 >= n)
                break;
            const unsigned b1 = static_cast<unsigned char>(text[i + 1]);
            const unsigned b2 = static_cast<unsigned char>(text[i + 2]);
            units.push_back(static_cast<char16_t>((b0 << 12) | ((b1 & 0x7F) << 6) | (b2 & 0x7F)));
            i += 3;
        }
    }
    return units;
}

std::string Utf16ToUtf8(const std::u16string &text)
{
    constexpr std::size_t kLimit = 996;
    std::string out;
    for (char16_t u : text) {
        // The size is found before writing, so a character is either written whole or not at all.
        const std::size_t need = u < 0x80 ? 1 : u < 0x800 ? 2 : 3;
        if (u == 0 || out.size() + need > kLimit)
            break;
        if (u < 0x80) {
            out.push_back(static_cast<char>(u));
        } else if (u < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (u >> 6)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xE0 | (u >> 12)));
            out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
        }
    }
    return out;
}

std::string BuildDiscKey(const char *discName, const char *discIdentity)
{
    std::string name;
    if (discName) {
        name = discName;
        name += '_';
    }
    if (discIdentity)
        name += discIdentity;

    std::u16string units = Utf8ToUtf16(name);
    for (std::size_t i = 0; i < units.size(); ++i) {
        char16_t &u = units[i];
        if (isForbidden(u))
            u = u'_';
        // Replaced characters count too, so "my disc" becomes "My_Disc" and "the movie" with
        // identity "ABC12" becomes "The_Movie_Abc12".
        const bool startsWord = i == 0 || units[i - 1] == u'_';
        if (startsWord && u >= u'a' && u <= u'z')
            u = static_cast<char16_t>(u - u'a' + u'A');
        else if (!startsWord && u >= u'A' && u <= u'Z')
            u = static_cast<char16_t>(u - u'A' + u'a');
    }
    if (!units.empty() && units[0] >= u'0' && units[0] <= u'9')
        units[0] = static_cast<char16_t>(units[0] + 17);
    return shortenKey(Utf16ToUtf8(units));
}
