#pragma once
// PNG files of any size whose pixels are all zero bytes, made in a blink: the compressed data is
// written by hand as one literal zero followed by copies of 258 bytes, so a 16000 x 16000
// picture takes a few megabytes and no memory of its own size.

#include <QByteArray>

#include <array>
#include <cstdint>

namespace zero_png {

inline uint32_t Crc32(const QByteArray &bytes)
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t crc = 0xFFFFFFFFu;
    for (const char byte : bytes)
        crc = table[(crc ^ uint8_t(byte)) & 0xFF] ^ (crc >> 8);
    return crc ^ 0xFFFFFFFFu;
}

inline void AppendBigEndian(QByteArray &out, uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.append(char(value >> shift));
}

inline void AppendChunk(QByteArray &out, const char *type, const QByteArray &data)
{
    AppendBigEndian(out, uint32_t(data.size()));
    const QByteArray typed = QByteArray(type, 4) + data;
    out += typed;
    AppendBigEndian(out, Crc32(typed));
}

// A zlib stream of `count` zero bytes in one block of fixed Huffman codes.
inline QByteArray ZeroStream(qint64 count)
{
    QByteArray out("\x78\x01", 2);
    uint32_t pending = 0;
    int bits = 0;
    const auto put = [&](uint32_t value, int length) { // least significant bit first
        pending |= value << bits;
        for (bits += length; bits >= 8; bits -= 8, pending >>= 8)
            out.append(char(pending & 0xFF));
    };
    const auto code = [&](uint32_t value, int length) { // Huffman codes go most significant bit first
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i)
            reversed |= ((value >> i) & 1) << (length - 1 - i);
        put(reversed, length);
    };
    put(1, 1); // the last block
    put(1, 2); // fixed codes
    code(0x30, 8); // literal 0
    qint64 left = count - 1;
    for (; left >= 258; left -= 258) {
        code(0xC5, 8); // length 258
        code(0, 5);    // distance 1
    }
    for (; left > 0; --left)
        code(0x30, 8);
    code(0, 7); // end of block
    if (bits)
        put(0, 8 - bits);
    AppendBigEndian(out, uint32_t(count % 65521) << 16 | 1); // Adler-32 of zeros
    return out;
}

} // namespace zero_png

// An 8-bit PNG of width x height zero samples. colourType 2 is RGB (black), 6 RGBA (clear),
// 0 grey (black), 3 indexed with the one palette colour `paletteColour` (0xRRGGBB).
inline QByteArray ZeroPng(uint32_t width, uint32_t height, int colourType, bool interlaced = false,
                          uint32_t paletteColour = 0)
{
    using namespace zero_png;
    const int channels = colourType == 2 ? 3 : colourType == 6 ? 4 : 1;
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    QByteArray header;
    AppendBigEndian(header, width);
    AppendBigEndian(header, height);
    header += char(8);
    header += char(colourType);
    header += QByteArray(2, '\0');
    header += char(interlaced ? 1 : 0);
    AppendChunk(png, "IHDR", header);
    if (colourType == 3) {
        const char palette[] = {char(paletteColour >> 16), char(paletteColour >> 8), char(paletteColour)};
        AppendChunk(png, "PLTE", QByteArray(palette, 3));
    }
    // Each row (of each interlace pass) is a filter byte and its samples.
    qint64 total = 0;
    const int passes = interlaced ? 7 : 1;
    static const int x0[] = {0, 4, 0, 2, 0, 1, 0}, y0[] = {0, 0, 4, 0, 2, 0, 1};
    static const int dx[] = {8, 8, 4, 4, 2, 2, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
    for (int p = 0; p < passes; ++p) {
        const qint64 columns = interlaced ? (qint64(width) - x0[p] + dx[p] - 1) / dx[p] : width;
        const qint64 rows = interlaced ? (qint64(height) - y0[p] + dy[p] - 1) / dy[p] : height;
        if (columns > 0 && rows > 0)
            total += rows * (1 + columns * channels);
    }
    AppendChunk(png, "IDAT", ZeroStream(total));
    AppendChunk(png, "IEND", QByteArray());
    return png;
}
