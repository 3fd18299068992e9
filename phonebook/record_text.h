// Text rules shared by the phone-book record stores. All text is CP932 bytes.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "platform/byte_marks.h"
#include "platform/sjis.h"

// The decimal digits from the text's first character (at most `size` bytes),
// as a number; 0 when there are none.
int ReadTextAsNumber(const char* text, size_t size);

// True when p[i] and p[i + 1] (both below `size`) form one double-byte
// character: a lead byte 0x80-0x9F or 0xE0-0xFE followed by a trail byte
// 0x40-0x7E or 0x80-0xFC.
bool IsDoubleByteAt(const uint8_t* p, size_t i, size_t size);

// True for the bytes that a stored name or reading never holds: ',', '"',
// '\', '<', '>' and bytes below 0x20 other than NUL.
constexpr bool IsUnsafeTextByte(uint8_t c) {
    return c == ',' || c == '"' || c == '\\' || c == '<' || c == '>' || (c != 0 && c < 0x20);
}

// True for the bytes 0x80-0xA0, which a reading (single-byte text) never
// holds: a reading with one of them is unusable as a whole.
constexpr bool IsNonReadingByte(uint8_t c) { return c >= 0x80 && c <= 0xA0; }

// ---- The byte classes of the record texts ------------------------------------

// The classes a byte of a stored text can be in, as bits.
enum TextByteClass : uint8_t {
    TEXT_END = 1,          // NUL, the end of a text
    TEXT_UNSAFE = 2,       // IsUnsafeTextByte
    TEXT_NON_READING = 4,  // IsNonReadingByte
    TEXT_LEAD = 8,         // IsShiftJisLeadByteWide, as the name cleaning takes it
    TEXT_TRAIL = 16,       // IsShiftJisTrailByte
};

// For every byte the classes it is in: the stores clean and check each text
// with one look-up per byte rather than the tests one after the other.
inline constexpr std::array<uint8_t, 256> TEXT_BYTE_CLASSES = [] {
    std::array<uint8_t, 256> classes{};
    for (int i = 0; i < 256; ++i) {
        const uint8_t c = uint8_t(i);
        classes[c] = uint8_t((c == 0 ? TEXT_END : 0) | (IsUnsafeTextByte(c) ? TEXT_UNSAFE : 0) |
                             (IsNonReadingByte(c) ? TEXT_NON_READING : 0) |
                             (IsShiftJisLeadByteWide(c) ? TEXT_LEAD : 0) | (IsShiftJisTrailByte(c) ? TEXT_TRAIL : 0));
    }
    return classes;
}();

// ---- Eight bytes at a time ----------------------------------------------------
//
// The texts and lines are searched a word of eight bytes at a time where the
// machine stores the first byte lowest (WORD_SEARCH, platform/byte_marks.h),
// so that a search of a few bytes costs no branch per byte.

// A word with 1 in every byte.
constexpr uint64_t EACH_BYTE = 0x0101010101010101ull;

// The top bit of exactly those bytes of `word` that equal `byte` (a byte's
// low seven bits plus 0x7F carry into its top bit unless they are all 0).
constexpr uint64_t MatchingBytes(uint64_t word, uint8_t byte) {
    constexpr uint64_t LOW_SEVEN = EACH_BYTE * 0x7F;
    const uint64_t x = word ^ (EACH_BYTE * byte);
    return ~(((x & LOW_SEVEN) + LOW_SEVEN) | x | LOW_SEVEN);
}

// The eight bytes at p as one word, the first byte lowest.
inline uint64_t LoadWord64(const void* p) {
    uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The longest text whose words BytesBefore masks.
constexpr size_t MASKED_TEXT_LIMIT = 24;

// MASKED_TEXT_LIMIT bytes 0xFF, then as many 0: the word read from it at
// MASKED_TEXT_LIMIT + from - length has 0xFF in exactly the bytes that
// come before `length`.
inline constexpr std::array<uint8_t, 2 * MASKED_TEXT_LIMIT> BYTE_MASK_WINDOW = [] {
    std::array<uint8_t, 2 * MASKED_TEXT_LIMIT> window{};
    for (size_t i = 0; i < MASKED_TEXT_LIMIT; ++i) window[i] = 0xFF;
    return window;
}();

// The bytes of the word at byte `from` (0, 8 or 16) of a text that come
// before byte `length` of it (at most MASKED_TEXT_LIMIT): one load, with no
// branch on where the length lies.
inline uint64_t BytesBefore(size_t length, size_t from) {
    return LoadWord64(BYTE_MASK_WINDOW.data() + MASKED_TEXT_LIMIT + from - length);
}

// The `size` bytes (at most 8) at p as one word, the first byte lowest and
// the bytes after them 0.
inline uint64_t LoadBytes(const void* p, size_t size) {
    uint64_t word = 0;
    if constexpr (WORD_SEARCH) {
        std::memcpy(&word, p, size);
    } else {
        for (size_t i = 0; i < size; ++i) word |= uint64_t(static_cast<const uint8_t*>(p)[i]) << (8 * i);
    }
    return word;
}

// The place of the first byte marked in a mask of top bits of bytes (as
// MatchingBytes gives).
constexpr size_t FirstMatch(uint64_t mask) { return size_t(std::countr_zero(mask) / 8); }

// The length of a record's text field of `size` bytes (char or uint8_t): up
// to its first NUL, or all of it when it holds none. strnlen, inline: the
// stores and loads measure every field of every entry, each a few bytes long.
// Where the machine can (BLOCK_SEARCH), sixteen bytes are compared with NUL
// at once; the first NUL of a word is found by the borrow that it alone
// starts: of the mask below, the lowest bit marks it (the bits above may not).
template <typename Byte>
inline size_t TextLength(const Byte* text, size_t size) {
    size_t n = 0;
    if constexpr (BLOCK_SEARCH) {
        for (; n + 16 <= size; n += 16) {
            const uint32_t nul = ByteMarks<16>(text + n).Marks(0);
            if (nul != 0) return n + size_t(std::countr_zero(nul));
        }
    }
    if constexpr (WORD_SEARCH) {
        for (; n + 8 <= size; n += 8) {
            const uint64_t word = LoadWord64(text + n);
            const uint64_t nul = (word - EACH_BYTE) & ~word & (EACH_BYTE << 7);
            if (nul != 0) return n + FirstMatch(nul);
        }
    }
    while (n < size && text[n] != 0) ++n;
    return n;
}

// The text of a record's text field of `size` bytes: up to its first NUL, or
// all of it when it holds none.
std::string RecordFieldText(const char* text, size_t size);

// The largest length not above `limit` at which the text at p (`size` bytes
// long, NUL-terminated or not) can be cut without splitting a double-byte
// character.
size_t DoubleByteSafeLength(const uint8_t* p, size_t size, size_t limit);

// For every two bytes, first | second << 8, how far the name cleaning steps
// over them without changing either: 2 for a double-byte character, 1 for a
// first byte that stays as it is alone, 0 when the first byte ends the name
// or may change (an unsafe byte, a lead byte without its trail byte).
extern const std::array<uint8_t, 65536> NAME_PAIR_STEPS;

// Cleans a name of at most `size` bytes up to its first NUL: ',', '"', '\\',
// '<', '>' and bytes below 0x20 become blanks. A double-byte character is
// kept whole (its trail byte may be 0x5C); a lead byte without a valid trail
// byte inside the name becomes a blank. Answers the name's length: the
// place of its first NUL, or `size` (a trail byte is never NUL). Inline: the
// stores clean the name of every entry.
inline size_t CleanNameText(uint8_t* p, size_t size) {
    if (size == 0) return 0;
    uint8_t* at = p;
    uint8_t* const end = p + size;
    for (;;) {
        // Two bytes at a time by table while both lie inside the name.
        for (uint8_t step; at < end - 1 && (step = NAME_PAIR_STEPS[LoadBytes(at, 2)]) != 0;) at += step;
        if (at >= end) return size_t(at - p);
        // The name's end, or a byte that becomes a blank: an unsafe one, or
        // a lead byte without a trail byte inside the name.
        const uint8_t classes = TEXT_BYTE_CLASSES[*at];
        if (classes & TEXT_END) return size_t(at - p);
        if (classes & (TEXT_LEAD | TEXT_UNSAFE)) *at = ' ';
        ++at;
    }
}
