/*
 * Writes and reads 16-bit PCM WAV files, converting samples with toInt16 and fromInt16 from
 * Audio.h. write builds the 44-byte header in a byte vector with put16 and put32, then appends the
 * samples. read loads the whole file, walks its chunks, takes the format from the fmt chunk and
 * decodes the first data chunk, so the fmt chunk has to come before the data chunk.
 */
#include "Wav.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace Wav {

namespace {

// Writes the value least significant byte first, by shifting, so the header is little-endian
// whatever the host order.
void put32(std::vector<char> &b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<char>(v >> (8 * i)));
}

void put16(std::vector<char> &b, uint16_t v)
{
    b.push_back(static_cast<char>(v));
    b.push_back(static_cast<char>(v >> 8));
}

} // namespace

bool write(const std::string &path, const Audio &a)
{
    const std::vector<int16_t> samples = toInt16(a.data);
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::vector<char> b;
    b.insert(b.end(), {'R', 'I', 'F', 'F'});
    // The RIFF size counts everything after this field: 4 bytes for WAVE, 24 for the fmt chunk, 8
    // for the data header, then dataBytes.
    put32(b, 36 + dataBytes);
    b.insert(b.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    put32(b, 16);
    put16(b, 1);
    put16(b, static_cast<uint16_t>(a.channels));
    put32(b, static_cast<uint32_t>(a.rate));
    // Byte rate, then block align, for 2-byte samples: 48000 Hz stereo gives 192000 and 4.
    put32(b, static_cast<uint32_t>(a.rate * a.channels * 2));
    put16(b, static_cast<uint16_t>(a.channels * 2));
    put16(b, 16);
    b.insert(b.end(), {'d', 'a', 't', 'a'});
    put32(b, dataBytes);
    std::ofstream out(path, std::ios::binary);
    out.write(b.data(), static_cast<std::streamsize>(b.size()));
    out.write(reinterpret_cast<const char *>(samples.data()), dataBytes);
    // False if opening or writing the file failed.
    return static_cast<bool>(out);
}

bool read(const std::string &path, Audio *a)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                  std::istreambuf_iterator<char>());
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return false;
    auto u32 = [&](size_t at) {
        uint32_t v;
        std::memcpy(&v, &bytes[at], 4);
        return v;
    };
    auto u16 = [&](size_t at) {
        uint16_t v;
        std::memcpy(&v, &bytes[at], 2);
        return v;
    };
    int format = 0, bits = 0;
    size_t at = 12;
    // Each chunk is an 8-byte header (id, size) followed by size bytes, padded to an even length,
    // hence the (size & 1) in the step below.
    while (at + 8 <= bytes.size()) {
        const uint32_t size = u32(at + 4);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && at + 24 <= bytes.size()) {
            format = u16(at + 8);
            a->channels = u16(at + 10);
            a->rate = static_cast<int>(u32(at + 12));
            bits = u16(at + 22);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            // 1 is plain PCM and 0xfffe the extensible form; a data chunk met before any fmt chunk
            // fails here because format is still 0.
            if ((format != 1 && format != 0xfffe) || bits != 16 || a->channels <= 0)
                return false;
            // Writers that stream to a pipe leave the size unset: take what is there.
            size_t end = bytes.size();
            if (size != 0 && size != 0xffffffffu && at + 8 + size <= bytes.size())
                end = at + 8 + size;
            // Rounded down to whole frames: 10 bytes of stereo hold 5 samples, of which 4 are
            // kept.
            const size_t count = (end - at - 8) / 2 / a->channels * a->channels;
            std::vector<int16_t> samples(count);
            std::memcpy(samples.data(), &bytes[at + 8], count * 2);
            a->data = fromInt16(samples.data(), count);
            return true;
        }
        at += 8 + size + (size & 1);
    }
    return false;
}

} // namespace Wav
