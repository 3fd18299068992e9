#include "platform/sjis.h"

#include <iconv.h>

#include <array>
#include <cerrno>
#include <map>

namespace {

class Converter {
public:
    Converter(const char* to, const char* from) : m_cd(iconv_open(to, from)) {}
    ~Converter() {
        if (Ok()) iconv_close(m_cd);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Converts the whole text; a sequence that cannot be converted is skipped
    // (one byte for an invalid sequence, one whole character for one that
    // has no form in the target) and `replacement` is put in its place.
    std::string Run(std::string_view text, std::string_view replacement, bool sourceIsUtf8) {
        std::string result;
        if (!Ok()) return result;
        iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        char buffer[4096];
        while (inLeft > 0) {
            char* out = buffer;
            size_t outLeft = sizeof buffer;
            size_t r = iconv(m_cd, &in, &inLeft, &out, &outLeft);
            result.append(buffer, static_cast<size_t>(out - buffer));
            if (r != static_cast<size_t>(-1)) continue;
            if (errno == E2BIG) continue;
            // EINVAL: a sequence cut by the end of the text, replaced once.
            size_t skip = inLeft;
            if (errno == EILSEQ) {
                skip = sourceIsUtf8 ? Utf8SequenceLength(in, inLeft) : Cp932SequenceLength(in, inLeft);
            }
            in += skip;
            inLeft -= skip;
            result.append(replacement);
            iconv(m_cd, nullptr, nullptr, nullptr, nullptr);
        }
        char* out = buffer;
        size_t outLeft = sizeof buffer;
        iconv(m_cd, nullptr, nullptr, &out, &outLeft);
        result.append(buffer, static_cast<size_t>(out - buffer));
        return result;
    }

private:
    // A well-formed UTF-8 character that the target cannot hold is skipped
    // whole; a malformed lead byte alone.
    static size_t Utf8SequenceLength(const char* p, size_t left) {
        unsigned char c = static_cast<unsigned char>(*p);
        size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
        if (n > left) return 1;
        for (size_t i = 1; i < n; ++i) {
            if ((static_cast<unsigned char>(p[i]) & 0xC0) != 0x80) return 1;
        }
        return n;
    }

    // A lead byte with a trail byte that makes no character: both go, unless
    // the trail byte is ASCII, which then stays to be read on its own.
    static size_t Cp932SequenceLength(const char* p, size_t left) {
        unsigned char c = static_cast<unsigned char>(*p);
        bool lead = IsShiftJisLeadByte(c);
        if (lead && left >= 2 && static_cast<unsigned char>(p[1]) >= 0x40 && static_cast<unsigned char>(p[1]) != 0x7F) {
            return 2;
        }
        return 1;
    }

    iconv_t m_cd;
};

// One character of UTF-8 in U+E000-U+F8FF: UTF-8 keeps the order of the
// code points, so its bytes lie between those of the two ends.
bool IsPrivateUseCharacter(const std::string& utf8) {
    return utf8.size() == 3 && utf8 >= "\xEE\x80\x80" && utf8 <= "\xEF\xA3\xBF";
}

}  // namespace

ShiftJisPair ClassifyShiftJisPair(uint8_t lead, uint8_t trail) {
    // The browser's encoder never gives a code with these leads: a
    // character of lead bytes 0xED-0xEE is sent as its code of lead bytes
    // 0xFA-0xFC.
    constexpr uint8_t FIRST_UNSENT_LEAD = 0xED, LAST_UNSENT_LEAD = 0xEF;
    static const std::array<ShiftJisPair, 65536> table = [] {
        std::array<ShiftJisPair, 65536> pairs{};
        std::map<std::string, int> firstCode;  // character (UTF-8) -> first pair sent for it
        for (int l = 0x81; l <= 0xFC; ++l) {
            for (int t = 0x40; t <= 0xFC; ++t) {
                if (!IsShiftJisLeadByte(uint8_t(l)) || !IsShiftJisTrailByte(uint8_t(t))) continue;
                const char bytes[2] = {char(l), char(t)};
                const std::string character = Cp932ToUtf8(std::string_view(bytes, 2));
                const int code = l << 8 | t;
                if (character.empty() || character.find("\xEF\xBF\xBD") != std::string::npos) continue;
                if (IsPrivateUseCharacter(character)) {
                    pairs[size_t(code)] = ShiftJisPair::PrivateUse;
                    continue;
                }
                const bool sent = l < FIRST_UNSENT_LEAD || l > LAST_UNSENT_LEAD;
                auto [at, added] = firstCode.emplace(character, sent ? code : -1);
                if (!added && at->second < 0 && sent) at->second = code;
                pairs[size_t(code)] = ShiftJisPair::Character;
            }
        }
        for (int code = 0; code < 65536; ++code) {
            if (pairs[size_t(code)] != ShiftJisPair::Character) continue;
            const char bytes[2] = {char(code >> 8), char(code & 0xFF)};
            if (firstCode[Cp932ToUtf8(std::string_view(bytes, 2))] != code)
                pairs[size_t(code)] = ShiftJisPair::SecondCode;
        }
        return pairs;
    }();
    return table[size_t(lead) << 8 | trail];
}

std::string Cp932ToUtf8(std::string_view text) {
    thread_local Converter converter("UTF-8", "CP932");
    return converter.Run(text, "\xEF\xBF\xBD", false);
}

std::string Utf8ToCp932(std::string_view text) {
    thread_local Converter converter("CP932", "UTF-8");
    return converter.Run(text, "?", true);
}

void Utf8Finder::Add(std::string_view bytes) {
    if (m_first && !bytes.empty()) {
        m_first = false;
        if (bytes.starts_with(UTF8_BYTE_ORDER_MARK)) {
            m_byteOrderMark = true;
            return;
        }
    }
    if (m_byteOrderMark || m_broken) return;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    const auto* const end = p + bytes.size();
    for (; p != end; ++p) {
        const uint8_t c = *p;
        if (m_open > 0) {
            // A byte of the open sequence: its second byte in the range that
            // rules out the overlong forms, the surrogates and the code
            // points past U+10FFFF, every later one 0x80-0xBF.
            if (c < m_low || c > m_high) {
                m_broken = true;
                return;
            }
            --m_open;
            m_low = 0x80;
            m_high = 0xBF;
            continue;
        }
        if (c < 0x80) continue;
        if (c >= 0xC2 && c <= 0xDF) {
            m_open = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            m_open = 2;
            if (c == 0xE0) m_low = 0xA0;
            if (c == 0xED) m_high = 0x9F;
            ++m_longSequences;
        } else if (c >= 0xF0 && c <= 0xF4) {
            m_open = 3;
            if (c == 0xF0) m_low = 0x90;
            if (c == 0xF4) m_high = 0x8F;
            ++m_longSequences;
        } else {
            m_broken = true;
            return;
        }
    }
}

void Utf8Finder::EndPiece(bool cut) {
    if (m_open > 0 && !cut) m_broken = true;
    m_open = 0;
    m_low = 0x80;
    m_high = 0xBF;
}

bool IsShiftJisText(std::string_view text, bool cut) {
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const auto* const end = p + text.size();
    while (p != end) {
        const uint8_t c = *p;
        if (c < 0x80 || IsHalfWidthKatakana(c)) {
            ++p;
            continue;
        }
        if (!IsShiftJisLeadByte(c)) return false;
        if (end - p < 2) return cut;
        if (ClassifyShiftJisPair(c, p[1]) == ShiftJisPair::NoCharacter) return false;
        p += 2;
    }
    return true;
}
