// Dial-digit lists: tables of numbered entries, each holding a dial number as
// packed DialDigitCode digits, typed as an entry number and the number.
//
// One row describes a list: where entry 1 lies, how many entries there are,
// how far apart they stand, how many digits an entry holds and how many of
// its bytes a clear sets to 0, the data that clears one entry and the data
// that clears the whole list, whether a number may start with "0", and
// whether a clear is read back. Entry numbers start at 1: entry 0 names the
// whole list and is taken only with the clear-all form.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

#include "handlers/handler_frame.h"

// The data that clears instead of storing, as a row gives it.
constexpr uint8_t NO_CLEAR_FORM = 0xFF;  // the list has no such form
constexpr uint8_t CLEAR_WHEN_EMPTY = 0;  // nothing typed at the data position
// Any other value n: exactly n "0" characters and no digit after them.
constexpr uint8_t CLEAR_SINGLE_ZERO = 1;

struct DialListLayout {
    uint8_t entries = 0;     // entries 1..entries; left out when a table's records give them
    uint8_t entryBytes = 0;  // from the first byte of one entry to the next; the same
    uint8_t digits;          // digits packed from the entry's first byte
    uint8_t clearBytes;      // bytes a clear sets to 0, from the entry's first byte
    uint8_t clearOne = CLEAR_SINGLE_ZERO;
    uint8_t clearAll = CLEAR_SINGLE_ZERO;
    bool leadingZeroRefused = false;
    bool clearReadBack = true;
};

// What the typed data asks of a list.
enum class DialListStep : uint8_t { REFUSE, CLEAR_ALL, CLEAR_ONE, STORE };

struct DialDigitList {
    uint8_t* first;  // entry 1
    DialListLayout layout;

    // Entry e (1..entries).
    uint8_t* Entry(uint8_t e) const { return first + size_t(e - 1u) * layout.entryBytes; }
    DialDigitField DigitsOf(uint8_t e) const { return {Entry(e), layout.digits}; }

    // The same list starting at another first entry: the lists that repeat
    // in every record of a table.
    DialDigitList StartingAt(uint8_t* entry1) const { return {entry1, layout}; }

    // The step that the data at text position p asks for entry e (0..entries,
    // already read): a clear form of the entry or of the whole list, a store,
    // or a refusal (entry 0 without the clear-all form, a refused leading
    // "0").
    DialListStep Decide(const FieldReader& fields, uint8_t e, unsigned p) const;

    // Clears entry e, or every entry for e = 0; the result is HANDLER_OK, or
    // HANDLER_MISMATCH when a read-back clear leaves a byte set.
    uint8_t Clear(uint8_t e) const;

    // The answer to the data at p when it asks for no store: HANDLER_BAD_INPUT
    // for a refusal, the result of the clear for a clear form; nothing for a
    // store, which the caller then makes.
    std::optional<uint8_t> AnswerUnlessStore(const FieldReader& fields, uint8_t e, unsigned p) const;

    // The whole set of a plain list: the step of the data at p, then the
    // clear or the store of the digits from p with their read-back.
    uint8_t Set(const FieldReader& fields, uint8_t e, unsigned p) const;

    // Appends the digits of entry e (1..entries).
    void Show(ShowWriter& out, uint8_t e) const { out.DialDigits(DigitsOf(e)); }
};

// A list whose entry 1 lies at byte `offset` of an area; a list that does not
// fit in its area cannot be named (the constant evaluation fails).
template <size_t N>
constexpr DialDigitList DialListIn(uint8_t (&area)[N], size_t offset, const DialListLayout& layout) {
    const size_t digitBytes = (layout.digits + 1u) / 2u;
    const size_t used = digitBytes > layout.clearBytes ? digitBytes : layout.clearBytes;
    if (layout.entries == 0 || offset + size_t(layout.entries - 1u) * layout.entryBytes + used > N)
        throw "dial-digit list outside its area";
    return {area + offset, layout};
}

// A list of one entry per record of a table, entry e at byte `byte` of record
// e-1: the table gives the number of entries and their distance, which the
// layout leaves out.
constexpr DialDigitList DialListOf(const RecordView& table, size_t byte, DialListLayout layout) {
    if (layout.entries != 0 || layout.entryBytes != 0) throw "the table gives the entries";
    layout.entries = static_cast<uint8_t>(table.Count());
    layout.entryBytes = static_cast<uint8_t>(table.Size());
    const size_t digitBytes = (layout.digits + 1u) / 2u;
    const size_t used = digitBytes > layout.clearBytes ? digitBytes : layout.clearBytes;
    if (table.Count() == 0 || table.Count() > 0xFF || table.Size() > 0xFF || byte + used > table.Size())
        throw "dial-digit list outside its records";
    return {table[0] + byte, layout};
}
