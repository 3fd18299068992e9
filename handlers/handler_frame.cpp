/*
 * Carries out the reading, storing and showing steps that the frame leaves out of line, and builds
 * the table of option bytes. Field readers turn a parser's invalid marker into a lasting refusal,
 * stores report whether they read back, and show methods write their separator before the value.
 * The option table is joined from six runs when the program is built and looked up by entry number
 * afterwards.
 */
#include "handlers/handler_frame.h"

#include <iterator>

#include "engine/line_writer.h"
#include "platform/ascii.h"

// The refused mark is only ever raised, so a good field read later does not hide an earlier bad
// one.
uint16_t FieldReader::Digits16(unsigned p, uint8_t count, uint16_t lo, uint16_t hi) {
    const uint16_t v = ParseDigitsField16(m_line, static_cast<uint8_t>(CommandTextPos(p)), count, lo, hi);
    if (v == FIELD_INVALID16) m_refused = true;
    return v;
}

uint32_t FieldReader::Digits32(unsigned p, uint8_t count, uint32_t lo, uint32_t hi) {
    const uint32_t v = ParseDigitsField32(m_line, static_cast<uint8_t>(CommandTextPos(p)), count, lo, hi);
    if (v == FIELD_INVALID32) m_refused = true;
    return v;
}

void ShowWriter::Port(PortNumber port) {
    Separate();
    AppendPositionCode(m_line, port);
}

void ShowWriter::Number(uint16_t value, uint8_t count, uint8_t base) {
    Separate();
    AppendNumber(m_line, value, count, base);
}

void ShowWriter::Number32(uint32_t value, uint8_t count, uint8_t base) {
    Separate();
    AppendNumber32(m_line, value, count, base);
}

// Turning on needs every mask bit to read back set, turning off needs all of them clear. With mask
// 0x05, byte 0x12 becomes 0x17 when on and 0x12 again when off.
bool StoreMaskBits(uint8_t* byte, uint8_t mask, bool on) {
    *byte = static_cast<uint8_t>(on ? (*byte | mask) : (*byte & ~mask));
    return on ? (*byte & mask) == mask : (*byte & mask) == 0;
}

namespace {

// The option bytes of each run in entry order (the unit's own order, which is
// not always the byte order).
constexpr uint8_t kRun003[] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                               17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 32, 33, 44, 45, 46};
// Order matters here: entry 38 (32 + 6) is byte 35 of the block and entry 39 is byte 11.
constexpr uint8_t kRun040[] = {0, 1, 4, 5, 8, 10, 35, 11};
constexpr uint8_t kRun055[] = {0, 1, 2, 3, 4, 5, 9, 11, 14, 15, 16, 17, 18, 19, 20, 21, 22, 8};
constexpr uint8_t kRun063[] = {0, 1, 2, 8, 11};
constexpr uint8_t kRunLooseB[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
constexpr uint8_t kRunLooseD[] = {36, 34, 35, 48, 49, 47};

// AreaAddress throws on an offset outside the area, which stops the build because the table is
// made in constant evaluation.
template <size_t N, size_t M>
constexpr void AddRun(std::array<uint8_t*, OPTION_BYTE_COUNT>& table, unsigned first, uint8_t (&area)[N],
                      const uint8_t (&bytes)[M]) {
    for (size_t i = 0; i < M; ++i) table[first + i] = AreaAddress(area, bytes[i]);
}

constexpr std::array<uint8_t*, OPTION_BYTE_COUNT> MakeOptionBytePointerTable() {
    std::array<uint8_t*, OPTION_BYTE_COUNT> table{};
    AddRun(table, OPTION_RUN_003, OptionBlock003, kRun003);
    AddRun(table, OPTION_RUN_040, OptionBlock040, kRun040);
    AddRun(table, OPTION_RUN_055, OptionBlock055, kRun055);
    AddRun(table, OPTION_RUN_063, OptionBlock063, kRun063);
    AddRun(table, OPTION_RUN_LOOSE_B, LooseOptionBytesB, kRunLooseB);
    AddRun(table, OPTION_RUN_LOOSE_D, LooseOptionBytesD, kRunLooseD);
    return table;
}

// 32 + 8 + 18 + 5 + 17 + 6 = 86; a shorter sum would leave null entries at the end.
static_assert(std::size(kRun003) + std::size(kRun040) + std::size(kRun055) + std::size(kRun063) +
                  std::size(kRunLooseB) + std::size(kRunLooseD) ==
              OPTION_BYTE_COUNT);
// Each run must start where the one before it ends, otherwise runs would overlap or leave null
// gaps.
static_assert(OPTION_RUN_040 == std::size(kRun003) && OPTION_RUN_055 == OPTION_RUN_040 + std::size(kRun040) &&
              OPTION_RUN_063 == OPTION_RUN_055 + std::size(kRun055) &&
              OPTION_RUN_LOOSE_B == OPTION_RUN_063 + std::size(kRun063) &&
              OPTION_RUN_LOOSE_D == OPTION_RUN_LOOSE_B + std::size(kRunLooseB));

}  // namespace

constinit const std::array<uint8_t*, OPTION_BYTE_COUNT> OptionBytePointerTable = MakeOptionBytePointerTable();

uint8_t* OptionByte(unsigned entry) { return entry < OPTION_BYTE_COUNT ? OptionBytePointerTable[entry] : nullptr; }

// With n = 1, "0" followed by a blank is a match, but "05" is not, because the digit after the run
// makes it a number.
bool FieldReader::ZeroRun(unsigned p, unsigned n) const {
    for (unsigned i = 0; i < n; ++i)
        if (CharAt(p + i) != '0') return false;
    return !IsDigit(CharAt(p + n));
}

uint8_t FieldReader::DigitCount(unsigned p, uint8_t max) const {
    const unsigned at = CommandTextPos(p);
    // Must come before the subtraction, which is unsigned and would wrap to a huge room.
    if (at >= TERMINAL_TEXT_SIZE) return 0;
    // The count never runs past the text, whatever follows it in the record.
    const unsigned room = TERMINAL_TEXT_SIZE - at;
    return CountLeadingDigits(m_line.text + at, static_cast<uint8_t>(max < room ? max : room));
}

// Packing and verifying take the same text position and digit count, so the check compares the
// stored bytes with what was typed.
void DialDigitField::Store(const FieldReader& fields, unsigned p, ReadBack& check) const {
    const unsigned at = CommandTextPos(p);
    PackDialDigits(fields.Line(), digits, at, first);
    check.Verified(VerifyDialDigits(fields.Line(), digits, at, first));
}

// Goes on after a byte that fails, so the rest is still cleared. Five digits take three bytes, and
// the unused last nibble is cleared too.
void DialDigitField::Clear(ReadBack& check) const {
    for (size_t i = 0; i < Bytes(); ++i) {
        first[i] = 0;
        check.Expect(first[i] == 0);
    }
}

void ShowWriter::DialDigits(const DialDigitField& field) { AppendDialDigits(Next(), field.digits, field.first); }

TerminalLine* StoredTerminal(uint8_t n) { return TerminalLineOf(n); }
