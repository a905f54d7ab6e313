/*
 * Converts between null-terminated UTF-16 and UTF-8 text, replacing unpaired surrogates and
 * malformed bytes with U+FFFD rather than failing, and copies converted text into a fixed char16_t
 * field with a terminator.
 */
#include "TextConversion.h"

#include "FileNameBytes.h"

#include <algorithm>

namespace {

void AppendUtf16(std::u16string &out, char32_t c)
{
    if (c < 0x10000) {
        out += char16_t(c);
    } else {
        // Example: U+1F600 minus 0x10000 is 0xF600, giving the pair 0xD83D, 0xDE00.
        c -= 0x10000;
        out += char16_t(0xD800 | (c >> 10));
        out += char16_t(0xDC00 | (c & 0x3FF));
    }
}

constexpr char32_t kReplacement = 0xFFFD;

} // namespace

std::string Utf16ToUtf8(const char16_t *text)
{
    std::string out;
    if (!text)
        return out;
    for (const char16_t *p = text; *p; ++p) {
        char32_t c = *p;
        // p[1] is readable because *p is non-zero, so at worst it is the terminator, which fails
        // the low-surrogate test.
        if (c >= 0xD800 && c < 0xDC00 && p[1] >= 0xDC00 && p[1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
            ++p;
        } else if (c >= 0xD800 && c < 0xE000) {
            c = kReplacement;
        }
        file_names::AppendUtf8(out, c);
    }
    return out;
}

std::u16string Utf8ToUtf16(std::string_view text)
{
    std::u16string out;
    size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = text[i];
        const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
        // The whole sequence must lie inside text; on any failure only the lead byte is consumed,
        // so the following bytes are decoded afresh.
        bool ok = extra >= 0 && i + extra < text.size();
        char32_t c = ok ? char32_t(lead & (0x7F >> extra)) : 0;
        for (int k = 1; ok && k <= extra; ++k) {
            const unsigned char next = text[i + k];
            ok = (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        if (!ok || (c >= 0xD800 && c < 0xE000) || c > 0x10FFFF) {
            // A stray continuation byte, an invalid lead or a sequence cut short.
            out += char16_t(kReplacement);
            ++i;
            continue;
        }
        AppendUtf16(out, c);
        i += extra + 1;
    }
    return out;
}

void CopyToUtf16Field(std::string_view text, size_t maxChars, char16_t *field, size_t fieldSize)
{
    const std::u16string wide = Utf8ToUtf16(text);
    // n leaves one slot in field for the terminating zero.
    size_t n = std::min({wide.size(), maxChars, fieldSize - 1});
    wide.copy(field, n);
    field[n] = 0;
}
