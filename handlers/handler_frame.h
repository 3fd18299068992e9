// The frame that every set/show handler follows.
//
// A set handler reads and checks every field first (FieldReader) and refuses
// with HANDLER_BAD_INPUT before anything is stored; it then stores, reads
// every stored field back (ReadBack) and answers HANDLER_MISMATCH on any
// difference (what was stored stays stored), else HANDLER_OK. A show handler
// reads its address fields the same way and appends the stored values at the
// line's cursor with "," between them (ShowWriter).
//
// Text positions: position 0 is the first character of the line's text. A
// handler names the positions of a three-digit command number; a four-digit
// number (first digit "9") moves every field one to the right, which
// CommandTextPos adds.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <span>
#include <utility>

#include "engine/bit_fields.h"
#include "engine/codecs.h"
#include "engine/command_descriptors.h"
#include "engine/dispatch.h"
#include "engine/field_parsers.h"
#include "engine/line_writer.h"
#include "engine/system_image.h"
#include "engine/terminal_line.h"

// Text position p of the running command (p as for a three-digit number).
inline unsigned CommandTextPos(unsigned p) { return p + g_commandLong; }

// The descriptor row of the running command.
inline const CommandDescriptor& RunningCommand() { return CommandDescriptorTable[g_commandIndex]; }

// The number of the running command (22 for 022, 9205 for 9205).
inline int RunningCommandNumber() { return CommandNumberOfRow(g_commandIndex); }

// The row of a handler's table whose `kind` is the running command's
// subKind; nullptr when no row has it.
template <typename Row>
const Row* RowOfKind(std::span<const Row> rows) {
    const auto kind = RunningCommand().subKind;
    for (const Row& row : rows)
        if (row.kind == kind) return &row;
    return nullptr;
}
template <typename Row, size_t N>
const Row* RowOfKind(const Row (&rows)[N]) {
    return RowOfKind(std::span<const Row>(rows));
}

// The place of the first row of each kind in a table of fewer than
// NO_ROW_OF_KIND rows; NO_ROW_OF_KIND for a kind that no row has.
constexpr uint8_t NO_ROW_OF_KIND = 0xFF;
template <typename Row, size_t N>
constexpr std::array<uint8_t, 256> FirstRowOfEachKind(const Row (&rows)[N]) {
    static_assert(N < NO_ROW_OF_KIND);
    std::array<uint8_t, 256> first{};
    first.fill(NO_ROW_OF_KIND);
    for (size_t i = N; i-- > 0;) {
        const auto kind = rows[i].kind;
        // A kind outside a subKind's range is no command's.
        if (std::in_range<uint8_t>(kind)) first[static_cast<uint8_t>(kind)] = static_cast<uint8_t>(i);
    }
    return first;
}

// RowOfKind of a long constexpr table known by its name: the rows of each
// kind are found when the program is built, and each call looks its kind up
// rather than walking the rows (for a table of a few rows the walk costs
// less).
template <const auto& rows>
const auto* RowOfKindIn() {
    static constexpr std::array<uint8_t, 256> first = FirstRowOfEachKind(rows);
    const uint8_t row = first[RunningCommand().subKind];
    return row == NO_ROW_OF_KIND ? nullptr : &rows[row];
}

// Reads the fields of the running command and remembers whether any of them
// was refused, so that a handler can read them all before deciding.
class FieldReader {
public:
    explicit FieldReader(const TerminalLine& line) : m_line(line) {}

    // `count` digits at position p in lo..hi; FIELD_INVALID8 (and the field
    // counts as refused) otherwise.
    uint8_t Digits(unsigned p, uint8_t count, uint8_t lo, uint8_t hi);
    // The same through the 16-bit and 32-bit readers (FIELD_INVALID16,
    // FIELD_INVALID32 and refused outside lo..hi).
    uint16_t Digits16(unsigned p, uint8_t count, uint16_t lo, uint16_t hi);
    uint32_t Digits32(unsigned p, uint8_t count, uint32_t lo, uint32_t hi);

    // A PositionCode at position p read by one of the position parsers;
    // FIELD_INVALID8 counts as refused.
    PositionIndex Position(PositionIndex (*parser)(const TerminalLine&, unsigned), unsigned p);

    // The character at position p; a position past the text reads as a blank.
    uint8_t CharAt(unsigned p) const;
    bool IsBlank(unsigned p) const { return CharAt(p) == ' '; }

    // Exactly n "0" characters at position p and no digit after them: the
    // clear form of a data field. Refuses nothing.
    bool ZeroRun(unsigned p, unsigned n) const;
    // The number of digits "0"-"9" from position p, at most max (0 past the
    // text). Refuses nothing.
    uint8_t DigitCount(unsigned p, uint8_t max) const;

    // An extra rule of the handler refused the command.
    void Refuse() { m_refused = true; }
    bool Refused() const { return m_refused; }

    const TerminalLine& Line() const { return m_line; }

private:
    const TerminalLine& m_line;
    bool m_refused = false;
};

// The readers that every handler calls for each field stand here, so that
// they cost no call of their own.
inline uint8_t FieldReader::Digits(unsigned p, uint8_t count, uint8_t lo, uint8_t hi) {
    const uint8_t v = ParseDigitsField(m_line, static_cast<uint8_t>(CommandTextPos(p)), count, lo, hi);
    if (v == FIELD_INVALID8) m_refused = true;
    return v;
}

inline PositionIndex FieldReader::Position(PositionIndex (*parser)(const TerminalLine&, unsigned), unsigned p) {
    const PositionIndex v = parser(m_line, CommandTextPos(p));
    if (v == FIELD_INVALID8) m_refused = true;
    return v;
}

inline uint8_t FieldReader::CharAt(unsigned p) const { return LineCharAt(m_line, CommandTextPos(p)); }

// Collects the read-back of every stored field.
class ReadBack {
public:
    void Expect(bool same) { m_mismatch = m_mismatch || !same; }
    // A verifier's answer: 0 for equal, anything else for different.
    void Verified(uint8_t verifierResult) { Expect(verifierResult == 0); }
    bool Failed() const { return m_mismatch; }
    uint8_t Result() const { return m_mismatch ? HANDLER_MISMATCH : HANDLER_OK; }

private:
    bool m_mismatch = false;
};

struct DialDigitField;

// Appends the values of a show at the line's cursor, "," between two values.
class ShowWriter {
public:
    explicit ShowWriter(TerminalLine& line) : m_line(line) {}

    void Digit(uint8_t value);  // one HexDigitChar
    void Flag(bool on);         // "1" or "0"
    void Port(PortNumber port);
    void Number(uint16_t value, uint8_t count, uint8_t base);
    void Number32(uint32_t value, uint8_t count, uint8_t base);
    // The digits of a dial-digit field, at most its count, up to its first
    // empty nibble (nothing for a cleared field).
    void DialDigits(const DialDigitField& field);
    // Starts a value that a codec appends itself (dial digits and the like):
    // writes the separator and hands out the line.
    TerminalLine& Next();

private:
    void Separate();

    TerminalLine& m_line;
    bool m_first = true;
};

// The writes of one character stand here, so that a show of one value costs
// no call of its own.
inline void ShowWriter::Separate() {
    if (!m_first) AppendLineChar(m_line, ',');
    m_first = false;
}

inline void ShowWriter::Digit(uint8_t value) {
    Separate();
    AppendLineChar(m_line, HexDigitChar(value));
}

inline void ShowWriter::Flag(bool on) {
    Separate();
    AppendLineChar(m_line, on ? '1' : '0');
}

inline TerminalLine& ShowWriter::Next() {
    Separate();
    return m_line;
}

// A run of packed DialDigitCode bytes (two digits a byte, the first in the
// high nibble), named by its first byte and the number of digits it holds.
struct DialDigitField {
    uint8_t* first;
    uint8_t digits;

    size_t Bytes() const { return (digits + 1u) / 2u; }
    // Packs `digits` characters from text position p of the running command
    // (p as for a three-digit number) and reads them back.
    void Store(const FieldReader& fields, unsigned p, ReadBack& check) const;
    // Sets every byte of the run to 0 and reads them back.
    void Clear(ReadBack& check) const;
};

// ---- Stored numbers -------------------------------------------------------------
//
// A terminal or port read from a stored byte may hold anything; it is used
// only through these, and a byte outside the range refuses (or is skipped).

// The line of terminal n (1-249), or nullptr for any other stored value.
TerminalLine* StoredTerminal(uint8_t n);
// True for a port 1-248, the ports that own a record in the per-port tables.
inline bool StoredPort(uint8_t p) { return p >= 1 && p <= 248; }

// A bit field of one byte, named by its accessor pair.
struct BitField {
    void (*set)(uint8_t value, uint8_t* p);
    uint8_t (*get)(const uint8_t* p);
};

inline constexpr BitField BITS_76{SetBits76, GetBits76};
inline constexpr BitField BITS_54{SetBits54, GetBits54};
inline constexpr BitField BITS_43{SetBits43, GetBits43};
inline constexpr BitField BITS_32{SetBits32, GetBits32};
inline constexpr BitField BITS_10{SetBits10, GetBits10};
inline constexpr BitField BITS_75{SetBits75, GetBits75};
inline constexpr BitField BITS_64{SetBits64, GetBits64};
inline constexpr BitField BITS_20{SetBits20, GetBits20};
inline constexpr BitField HIGH_NIBBLE{SetHighNibble, GetHighNibble};
inline constexpr BitField LOW_NIBBLE{SetLowNibble, GetLowNibble};
inline constexpr BitField WHOLE_BYTE{StoreByte, LoadByte};

// Stores a value into a field and tells whether it reads back the same.
inline bool StoreField(const BitField& field, uint8_t* byte, uint8_t value) {
    field.set(value, byte);
    return field.get(byte) == value;
}

// Sets (on) or clears the bits of mask in a byte, keeping the other bits, and
// tells whether the byte now has all of them set (on) or none of them.
bool StoreMaskBits(uint8_t* byte, uint8_t mask, bool on);

// ---- Option bytes -------------------------------------------------------------

// The OptionBytePointerTable: 86 option bytes of the image in six runs. A
// handler picks the run by its subKind and adds optionIndex to the run's
// first entry.
constexpr unsigned OPTION_BYTE_COUNT = 86;
constexpr uint8_t OPTION_RUN_003 = 0;       // OptionBlock003, entries 0-31
constexpr uint8_t OPTION_RUN_040 = 32;      // OptionBlock040, entries 32-39
constexpr uint8_t OPTION_RUN_055 = 40;      // OptionBlock055, entries 40-57
constexpr uint8_t OPTION_RUN_063 = 58;      // OptionBlock063, entries 58-62
constexpr uint8_t OPTION_RUN_LOOSE_B = 63;  // LooseOptionBytesB, entries 63-79
constexpr uint8_t OPTION_RUN_LOOSE_D = 80;  // LooseOptionBytesD, entries 80-85

extern const std::array<uint8_t*, OPTION_BYTE_COUNT> OptionBytePointerTable;

// Option byte `entry`, or nullptr past the table.
uint8_t* OptionByte(unsigned entry);

// Byte i of an area as a constant address; a byte outside the area cannot
// be named (the constant evaluation fails).
template <size_t N>
constexpr uint8_t* AreaAddress(uint8_t (&area)[N], size_t i) {
    if (i >= N) throw "byte outside its area";
    return area + i;
}

// ---- Handlers over a table of rows -----------------------------------------------
//
// A set or show half made of `handler` (line, row) run on the row of `rows`
// whose kind is the running command's subKind; HANDLER_BAD_INPUT for a
// subKind without a row.
template <const auto& rows, auto handler>
uint8_t RunRowOfKind(TerminalLine& line) {
    const auto* row = RowOfKind(rows);
    return row != nullptr ? handler(line, *row) : HANDLER_BAD_INPUT;
}

// The same for a constexpr table known by its name, with the row a constant
// of each call: the call of `handler` on each row is made when the program
// is built, so that what the row names (its form, its walk, its byte) folds
// into that call rather than being read at every command.
template <const auto& rows, auto handler>
uint8_t RunConstantRowOfKind(TerminalLine& line) {
    using Half = uint8_t (*)(TerminalLine&);
    static constexpr auto halves = []<size_t... I>(std::index_sequence<I...>) {
        return std::array<Half, sizeof...(I)>{[](TerminalLine& l) { return handler(l, rows[I]); }...};
    }
    (std::make_index_sequence<std::size(rows)>{});
    const auto* row = RowOfKindIn<rows>();
    return row != nullptr ? halves[static_cast<size_t>(row - rows)](line) : HANDLER_BAD_INPUT;
}
