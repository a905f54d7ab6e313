#pragma once
// File names as UTF-16 and as the bytes Linux keeps.
//
// A Linux file name is any bytes but '/' and NUL; most are UTF-8, some are not (a name written
// in another encoding, or cut in the middle of a character). Paths travel as UTF-16 through the
// program and the libraries' interfaces, so every byte of a name must have a UTF-16 form that
// comes back as the same byte. The convention (the one Python calls "surrogateescape"):
//
//   - well-formed UTF-8 is decoded as usual, so a UTF-8 name reads as the text it shows;
//   - each byte 0x80..0xFF that is not part of well-formed UTF-8 becomes the lone low surrogate
//     U+DC80..U+DCFF (U+DC00 + the byte), which well-formed text never holds;
//   - encoding turns such a lone surrogate back into its byte; any other lone surrogate (which
//     no name can have produced) becomes U+FFFD's bytes.
//
// So decoding and then encoding any bytes gives the same bytes, and for UTF-8 names both are
// what UTF-8 conversion gives.

#include <string>
#include <string_view>

namespace file_names {

// True for the UTF-16 unit that stands for one byte of a name that is not UTF-8.
constexpr bool IsEscapedByte(char16_t unit)
{
    return unit >= 0xDC80 && unit <= 0xDCFF;
}

inline void AppendUtf8(std::string &out, char32_t c)
{
    if (c < 0x80) {
        out += char(c);
    } else if (c < 0x800) {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    } else {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

// The length of the well-formed UTF-8 sequence at the start of `bytes` and its code point; 0
// when the first byte starts none (overlong forms, surrogates and values past U+10FFFF are not
// well-formed).
inline size_t WellFormedUtf8(std::string_view bytes, char32_t &point)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    const unsigned char lead = byte(0);
    if (lead < 0x80) {
        point = lead;
        return 1;
    }
    size_t length;
    char32_t least;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        least = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        least = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        least = 0x10000;
    } else {
        return 0;
    }
    if (bytes.size() < length)
        return 0;
    char32_t c = lead & (0x7F >> length);
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (byte(i) & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    point = c;
    return length;
}

} // namespace file_names

// The bytes of the file name that `path` (UTF-16) stands for.
inline std::string FileNameBytes(std::u16string_view path)
{
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        char32_t c = path[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < path.size() && path[i + 1] >= 0xDC00 && path[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (path[++i] - 0xDC00);
        } else if (file_names::IsEscapedByte(char16_t(c))) {
            out += char(c - 0xDC00);
            continue;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        file_names::AppendUtf8(out, c);
    }
    return out;
}

// The UTF-16 form of a file name's bytes; FileNameBytes gives the same bytes back.
inline std::u16string FileNameText(std::string_view bytes)
{
    std::u16string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t c = 0;
        const size_t length = file_names::WellFormedUtf8(bytes, c);
        if (length == 0) {
            out += char16_t(0xDC00 + static_cast<unsigned char>(bytes[0]));
            bytes.remove_prefix(1);
            continue;
        }
        if (c < 0x10000) {
            out += char16_t(c);
        } else {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
        bytes.remove_prefix(length);
    }
    return out;
}
