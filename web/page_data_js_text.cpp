// A value of the page data as the inside of a JavaScript string, written so
// that the browser reads the bytes of the page as the value's Shift_JIS
// text (AppendJsStringText, WriteJsStringText).
//
// The direct and the plain way write every value alike: the script copies
// the plain bytes at the start of a value at once (CopyPlainJsBytes,
// web/page_data_internal.h) and hands the rest to WriteJsStringText, which
// copies plain bytes by the same table.
#include <string>

#include "platform/ascii.h"
#include "platform/sjis.h"
#include "web/page_data_internal.h"

namespace {

constexpr char REPLACEMENT_ESCAPE[] = "\\uFFFD";

}  // namespace

size_t WriteJsStringText(char* to, const char* text, size_t n, bool& faithful) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    char* const first = to;
    faithful = true;
    for (size_t i = 0; i < n;) {
        const uint8_t c = p[i];
        if (kPlainJsBytes[c]) {
            const size_t plain = CopyPlainJsBytes(to, text + i, n - i);
            to += plain;
            i += plain;
            continue;
        }
        if (IsShiftJisLeadByte(c) && i + 1 < n && IsShiftJisTrailByte(p[i + 1])) {
            const ShiftJisPair pair = ClassifyShiftJisPair(c, p[i + 1]);
            if (pair != ShiftJisPair::NoCharacter) {
                *to++ = static_cast<char>(c);
                *to++ = static_cast<char>(p[i + 1]);
                faithful = faithful && pair == ShiftJisPair::Character;
                i += 2;
                continue;
            }
            // No character: the browser's mark, and an ASCII trail byte is
            // read alone as the browser reads it, so that a backslash
            // cannot escape the closing quote.
            to = WriteText(to, REPLACEMENT_ESCAPE);
            faithful = false;
            i += p[i + 1] < 0x80 ? 1 : 2;
            continue;
        }
        if (c == '\\' || c == '"') {
            *to++ = '\\';
            *to++ = static_cast<char>(c);
        } else if (c == '<' || c < 0x20 || c == 0x7F || c == 0x80) {
            // 0x80 is U+0080 to the browser too, and goes back as 0x80.
            *to++ = '\\';
            *to++ = 'x';
            *to++ = HexDigitOf(c >> 4);
            *to++ = HexDigitOf(c & 0x0Fu);
        } else {
            // A lead byte without its trail byte, 0xA0, 0xFD-0xFF: no
            // character to the browser.
            to = WriteText(to, REPLACEMENT_ESCAPE);
            faithful = false;
        }
        ++i;
    }
    return static_cast<size_t>(to - first);
}

bool AppendJsStringText(std::string& out, const char* text, size_t n) {
    const size_t at = out.size();
    out.resize(at + JS_TEXT_ROOM * n);
    bool faithful = true;
    out.resize(at + WriteJsStringText(out.data() + at, text, n, faithful));
    return faithful;
}
