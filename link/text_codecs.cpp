/*
 * Turns bytes into Base64 text and back, and undoes URL escapes. Encoding packs three bytes into
 * four characters through Base64Char; decoding reverses this through Base64Value, so those two
 * mappings must stay inverse. The three text functions read up to the terminating zero and return
 * an empty text for a null pointer.
 */
#include "link/text_codecs.h"

#include <cstring>

#include "platform/ascii.h"

namespace {

constexpr char BASE64_ALPHABET[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

char Base64Char(unsigned value) { return value < 64 ? BASE64_ALPHABET[value] : '='; }

uint8_t Base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c - 'A');
    // The offsets follow the order of BASE64_ALPHABET: small letters start at index 26 and digits
    // at 52, so 'b' gives 27.
    if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 'a' + 26);
    if (IsDigit(c)) return static_cast<uint8_t>(c - '0' + 52);
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 64;
    return 255;
}

std::string Base64Encode(const char* text) {
    std::string result;
    if (!text) return result;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    size_t n = std::strlen(text);
    result.reserve((n + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        // The first byte lands in the top bits, so "Man" is 0x4D616E, cut into 19, 22, 5, 46:
        // "TWFu".
        unsigned v = (p[i] << 16) | (p[i + 1] << 8) | p[i + 2];
        result += Base64Char((v >> 18) & 63);
        result += Base64Char((v >> 12) & 63);
        result += Base64Char((v >> 6) & 63);
        result += Base64Char(v & 63);
    }
    // The missing low bits count as zero: "Ma" gives "TWE=".
    if (n - i == 2) {
        unsigned v = (p[i] << 16) | (p[i + 1] << 8);
        result += Base64Char((v >> 18) & 63);
        result += Base64Char((v >> 12) & 63);
        result += Base64Char((v >> 6) & 63);
        result += '=';
    } else if (n - i == 1) {
        unsigned v = p[i] << 16;
        result += Base64Char((v >> 18) & 63);
        result += Base64Char((v >> 12) & 63);
        result += "==";
    }
    return result;
}

std::string Base64Decode(const char* text) {
    std::string result;
    if (!text) return result;
    size_t n = std::strlen(text);
    for (size_t at = 0; at < n; at += 4) {
        size_t k = n - at < 4 ? n - at : 4;
        const char* c = text + at;
        if (k < 2 || c[0] == '=' || c[1] == '=') break;
        // The mask keeps six bits, so the 255 of a byte outside the alphabet becomes 63, the value
        // of '/'.
        unsigned d0 = Base64Value(static_cast<unsigned char>(c[0])) & 63;
        unsigned d1 = Base64Value(static_cast<unsigned char>(c[1])) & 63;
        result += static_cast<char>((d0 << 2) | (d1 >> 4));
        if (k < 3 || c[2] == '=') break;
        unsigned d2 = Base64Value(static_cast<unsigned char>(c[2])) & 63;
        result += static_cast<char>(((d1 & 15) << 4) | (d2 >> 2));
        if (k < 4 || c[3] == '=') break;
        unsigned d3 = Base64Value(static_cast<unsigned char>(c[3])) & 63;
        result += static_cast<char>(((d2 & 3) << 6) | d3);
    }
    return result;
}

std::string UrlDecode(const char* text) {
    std::string result;
    if (!text) return result;
    for (const char* p = text; *p; ++p) {
        if (*p == '+') {
            result += ' ';
        } else if (*p == '%' && IsHexDigit(p[1]) && IsHexDigit(p[2])) {
            // p[1] is checked before p[2] is read, so the end is never passed.
            result += static_cast<char>(HexPairToByte(p + 1));
            // The loop's own step passes the third character. Decoded bytes are not scanned again,
            // so "%2541" gives "%41".
            p += 2;
        } else {
            result += *p;
        }
    }
    return result;
}
