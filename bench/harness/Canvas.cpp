/*
 * Draws plots into an RGB pixel buffer and writes it as a PNG with its own encoder, with no image
 * library. Canvas::set is the one place pixels change and the one place coordinates are clipped,
 * so line, disc and text may draw partly outside the image. writePng turns the pixels into
 * filtered scanlines, compresses them with deflateFixed through a BitWriter, appends the Adler-32,
 * and wraps the result in length-prefixed chunks whose CRC comes from crc32. The font is a 5 × 7
 * bitmap looked up case-insensitively, so lowercase text is drawn in capitals.
 */
#include "Canvas.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>

namespace {

struct Glyph {
    char c;
    // Each of the seven rows is tested with 0x10 >> col for columns 0 to 4.
    uint8_t rows[7]; // bit 4 is the leftmost column
};

const Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}},
    {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}},
    {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}},
    {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
    {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11}},
    {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}},
    {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}},
    {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}},
    {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}},
    {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}},
    {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}},
    {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}},
    {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}},
    {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}},
    {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}},
    {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {',', {0x00, 0x00, 0x00, 0x00, 0x0C, 0x04, 0x08}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}},
    {'+', {0x00, 0x04, 0x04, 0x1F, 0x04, 0x04, 0x00}},
    {'(', {0x02, 0x04, 0x08, 0x08, 0x08, 0x04, 0x02}},
    {')', {0x08, 0x04, 0x02, 0x02, 0x02, 0x04, 0x08}},
    {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
    {'%', {0x18, 0x19, 0x02, 0x04, 0x08, 0x13, 0x03}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}},
    {'=', {0x00, 0x00, 0x1F, 0x00, 0x1F, 0x00, 0x00}},
    {'_', {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x1F}},
};

const Glyph *glyphFor(char c)
{
    // Letters are folded to upper case first; a character with no glyph gives nullptr and is drawn
    // as a blank cell.
    const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph &g : kFont)
        if (g.c == upper)
            return &g;
    return nullptr;
}

uint32_t crc32(const uint8_t *data, size_t n, uint32_t crc = 0)
{
    // The table is built on the first call and reused; the loop is the usual reflected CRC-32 used
    // by PNG.
    static uint32_t table[256];
    static bool ready = false;
    if (!ready) {
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            table[i] = c;
        }
        ready = true;
    }
    // The CRC is inverted before and after, so passing a previous result as crc continues a
    // running checksum.
    crc = ~crc;
    for (size_t i = 0; i < n; ++i)
        crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

void putBig32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 3; i >= 0; --i)
        b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void chunk(std::vector<uint8_t> &png, const char *type, const std::vector<uint8_t> &data)
{
    // Length counts the data only, while the CRC covers the type and the data but not the length.
    putBig32(png, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    png.insert(png.end(), body.begin(), body.end());
    putBig32(png, crc32(body.data(), body.size()));
}

// Writes bits least significant first, as deflate packs them.
class BitWriter {
public:
    explicit BitWriter(std::vector<uint8_t> &out) : m_out(out) {}
    // Each bit goes into the next free position of the accumulator, and a full byte is written out
    // at once.
    void bits(uint32_t value, int count)
    {
        for (int i = 0; i < count; ++i) {
            m_acc |= ((value >> i) & 1u) << m_used;
            if (++m_used == 8)
                flush();
        }
    }
    // Huffman codes go most significant bit first.
    void code(uint32_t value, int count)
    {
        // Huffman codes are sent most significant bit first, unlike the extra bits, so they are
        // fed one bit at a time in reverse.
        for (int i = count - 1; i >= 0; --i)
            bits((value >> i) & 1u, 1);
    }
    void flush()
    {
        // Pads the last partial byte with zero bits; called once, after the end-of-block code.
        if (m_used == 0)
            return;
        m_out.push_back(static_cast<uint8_t>(m_acc));
        m_acc = 0;
        m_used = 0;
    }

private:
    std::vector<uint8_t> &m_out;
    uint32_t m_acc = 0;
    int m_used = 0;
};

void literalOrLength(BitWriter &w, int symbol)
{
    // The fixed code's four ranges: 0–143 in 8 bits, 144–255 in 9, 256–279 in 7 and 280–287 in 8.
    if (symbol < 144)
        w.code(0x30 + symbol, 8);
    else if (symbol < 256)
        w.code(0x190 + symbol - 144, 9);
    else if (symbol < 280)
        w.code(symbol - 256, 7);
    else
        w.code(0xC0 + symbol - 280, 8);
}

// Deflate with the fixed codes, matching only runs that repeat the pixel before or the row
// above: plots are mostly runs of one colour and straight lines.
void deflateFixed(const std::vector<uint8_t> &raw, size_t rowStride, std::vector<uint8_t> &out)
{
    // Base length and extra bits for each length symbol 257 + k, and base distance for each
    // distance code; the extra bits per distance code follow a rule and are computed below.
    static const int kLengthBase[] = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                      15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                      67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                       2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int kDistanceBase[] = {
        1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
        193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    BitWriter w(out);
    w.bits(1, 1); // final block
    w.bits(1, 2); // fixed codes
    // Counts how many bytes from i equal those distance bytes back, up to deflate's 258 limit; the
    // run may overlap what it copies, so a colour run of any length matches at distance 3.
    auto runAt = [&](size_t i, size_t distance) {
        size_t run = 0;
        if (i >= distance)
            while (run < 258 && i + run < raw.size() && raw[i + run] == raw[i + run - distance])
                ++run;
        return run;
    };
    for (size_t i = 0; i < raw.size();) {
        size_t distance = 3;
        size_t run = runAt(i, 3);
        // Deflate distances reach at most 32768, so the row above is tried only for rows of up to
        // about 10900 pixels; it replaces the previous pixel only when strictly longer.
        if (rowStride <= 32768) {
            const size_t above = runAt(i, rowStride);
            if (above > run) {
                run = above;
                distance = rowStride;
            }
        }
        // Runs under 3 bytes cannot be coded as matches, so the byte goes out as a literal.
        if (run < 3) {
            literalOrLength(w, raw[i]);
            ++i;
            continue;
        }
        // Largest base not above the run: a run of 12 takes k = 8 (base 11), symbol 265 and one
        // extra bit of value 1.
        int k = 28;
        while (kLengthBase[k] > static_cast<int>(run))
            --k;
        literalOrLength(w, 257 + k);
        w.bits(static_cast<uint32_t>(run - kLengthBase[k]), kLengthExtra[k]);
        // A row of 800 pixels has stride 2401, giving d = 22 (base 2049) with 10 extra bits of
        // value 352; the pixel before, distance 3, gives d = 2 with no extra bits.
        int d = 29;
        while (kDistanceBase[d] > static_cast<int>(distance))
            --d;
        w.code(static_cast<uint32_t>(d), 5);
        w.bits(static_cast<uint32_t>(distance - kDistanceBase[d]), d < 4 ? 0 : d / 2 - 1);
        i += run;
    }
    literalOrLength(w, 256);
    w.flush();
}

} // namespace

Canvas::Canvas(int width, int height, Rgb background)
    : m_width(width), m_height(height), m_pixels(static_cast<size_t>(width) * height * 3)
{
    // Pixels are stored row-major, three bytes per pixel.
    for (size_t i = 0; i < m_pixels.size(); i += 3) {
        m_pixels[i] = background.r;
        m_pixels[i + 1] = background.g;
        m_pixels[i + 2] = background.b;
    }
}

void Canvas::set(int x, int y, Rgb c)
{
    // Drawing outside the image is silently ignored, so shapes are clipped pixel by pixel.
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return;
    uint8_t *p = &m_pixels[(static_cast<size_t>(y) * m_width + x) * 3];
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
}

void Canvas::line(int x0, int y0, int x1, int y1, Rgb c)
{
    // Bresenham's line with a combined error term, which handles every direction and slope and
    // draws both end points.
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    for (;;) {
        set(x0, y0, c);
        if (x0 == x1 && y0 == y1)
            return;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

void Canvas::disc(int cx, int cy, int radius, Rgb c)
{
    // Every pixel within radius, boundary included, is drawn; radius 0 gives a single pixel.
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            if (x * x + y * y <= radius * radius)
                set(cx + x, cy + y, c);
}

int Canvas::textWidth(const std::string &s, int scale)
{
    // Six columns per character, five of glyph and one of gap, times the scale; equal to what
    // text() returns for the same string.
    return static_cast<int>(s.size()) * 6 * scale;
}

int Canvas::text(int x, int y, const std::string &s, Rgb c, int scale)
{
    int at = x;
    for (char ch : s) {
        if (const Glyph *g = glyphFor(ch)) {
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (g->rows[row] & (0x10 >> col))
                        for (int dy = 0; dy < scale; ++dy)
                            for (int dx = 0; dx < scale; ++dx)
                                set(at + col * scale + dx, y + row * scale + dy, c);
        }
        // The pen advances even for a character without a glyph, which keeps textWidth exact.
        at += 6 * scale;
    }
    return at - x;
}

bool Canvas::writePng(const std::string &path) const
{
    // Raw scanlines, each led by filter type 0.
    std::vector<uint8_t> raw;
    const size_t rowBytes = static_cast<size_t>(m_width) * 3;
    for (int y = 0; y < m_height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), m_pixels.begin() + y * rowBytes,
                   m_pixels.begin() + (y + 1) * rowBytes);
    }
    // zlib stream: one deflate block with the fixed codes, then the Adler-32.
    std::vector<uint8_t> z = {0x78, 0x01};
    // The stride passed includes the filter byte, so a row-above match lines up with the same byte
    // of the previous scanline.
    deflateFixed(raw, rowBytes + 1, z);
    // Adler-32 over the uncompressed scanlines, filter bytes included, reduced modulo 65521 after
    // every byte so neither sum overflows.
    uint32_t a = 1, b = 0;
    for (uint8_t v : raw) {
        a = (a + v) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(z, (b << 16) | a);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBig32(header, static_cast<uint32_t>(m_width));
    putBig32(header, static_cast<uint32_t>(m_height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    chunk(png, "IHDR", header);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char *>(png.data()), static_cast<std::streamsize>(png.size()));
    // False if the file could not be opened or written.
    return static_cast<bool>(out);
}
