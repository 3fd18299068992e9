/*
 * Turns test text into the bytes of other encodings. The Japanese ones share one whole-string
 * iconv conversion from CP932; the single-byte ones widen each byte to UTF-8 on its own, and the
 * Windows-1252 one falls back on the Latin-1 one for a byte that iconv refuses.
 */
#include "tests/support/other_encodings.h"

#include <gtest/gtest.h>
#include <iconv.h>

#include <cstdint>

std::string ConvertedFromCp932(const std::string& text, const char* to) {
    iconv_t converter = iconv_open(to, "CP932");
    EXPECT_NE(converter, iconv_t(-1)) << to;
    if (converter == iconv_t(-1)) return {};
    std::string in = text, out(text.size() * 4 + 16, '\0');
    char* from = in.data();
    char* into = out.data();
    size_t left = in.size(), room = out.size();
    EXPECT_NE(iconv(converter, &from, &left, &into, &room), size_t(-1)) << to;
    // Without input, iconv writes just the return to the initial shift state; a text ending in
    // kanji would otherwise stay in two-byte mode.
    iconv(converter, nullptr, nullptr, &into, &room);
    iconv_close(converter);
    // iconv lowered `room` by what it wrote, so the difference is the length used.
    out.resize(out.size() - room);
    return out;
}

std::string AsEucJp(const std::string& text) { return ConvertedFromCp932(text, "EUC-JP-MS"); }

std::string AsIso2022Jp(const std::string& text) { return ConvertedFromCp932(text, "ISO-2022-JP-3"); }

std::string AsUtf8OfLatin1(const std::string& text) {
    std::string utf8;
    for (char c : text) {
        const uint8_t byte = uint8_t(c);
        if (byte < 0x80) {
            utf8 += c;
        } else {
            // Two-byte UTF-8: 0xE9 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x29 = 0xA9.
            utf8 += char(0xC0 | (byte >> 6));
            utf8 += char(0x80 | (byte & 0x3F));
        }
    }
    return utf8;
}

std::string AsUtf8OfWindows1252(const std::string& text) {
    iconv_t converter = iconv_open("UTF-8", "WINDOWS-1252");
    EXPECT_NE(converter, iconv_t(-1));
    if (converter == iconv_t(-1)) return {};
    std::string utf8;
    for (char c : text) {
        // One byte per call, so that a refusal concerns this byte alone.
        char in[1] = {c}, out[4];
        char* from = in;
        char* into = out;
        size_t left = 1, room = sizeof out;
        if (iconv(converter, &from, &left, &into, &room) == size_t(-1))
            utf8 += AsUtf8OfLatin1(std::string(1, c));
        else
            utf8.append(out, sizeof out - room);
    }
    iconv_close(converter);
    return utf8;
}
