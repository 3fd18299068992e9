// Coded triples: a code C, typed as two digits, decides which of the two
// values D and E that follow it exist. A rule names the codes it covers and,
// for D and for E, the highest value taken (from 1), or that the field must
// be left empty (a blank at its position), or that it is not looked at.
//
// C is kept in the low nibble of its byte; D and E in nibbles of the bytes
// after it, as the rule places them. The show appends 'CC,DD,EE', with an
// empty place for a value the code does not have ('CC,DD,', 'CC,,').
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>

#include "handlers/handler_frame.h"

constexpr uint8_t TRIPLE_EMPTY = 0;        // the field must be left blank
constexpr uint8_t TRIPLE_NOT_READ = 0xFF;  // the field is not looked at

// A nibble `offset` bytes after the code's byte.
struct NibblePlace {
    uint8_t offset;
    BitField field;
};

// The set of codes c (0-15), bit c each.
constexpr uint16_t CodeSet(std::initializer_list<uint8_t> codes) {
    uint16_t set = 0;
    for (uint8_t c : codes) set = static_cast<uint16_t>(set | 1u << c);
    return set;
}

struct TripleRule {
    uint16_t codes;
    uint8_t dHigh;  // D is 1..dHigh, or TRIPLE_EMPTY / TRIPLE_NOT_READ
    uint8_t eHigh;  // the same for E
    // An empty value is stored as 0 (else only the values typed are stored).
    bool emptiesStored = true;
    NibblePlace d = {1, LOW_NIBBLE};
    NibblePlace e = {1, HIGH_NIBBLE};

    bool Covers(uint8_t c) const { return c < 16 && (codes >> c & 1u) != 0; }
    bool HasD() const { return dHigh != TRIPLE_EMPTY && dHigh != TRIPLE_NOT_READ; }
    bool HasE() const { return eHigh != TRIPLE_EMPTY && eHigh != TRIPLE_NOT_READ; }
};

// The rule that covers code c, or nullptr.
const TripleRule* TripleRuleOf(std::span<const TripleRule> rules, uint8_t c);

struct CodedTriple {
    const TripleRule* rule;  // nullptr when the reader refused
    uint8_t c, d, e;
};

// Reads C (two digits lo..hi at cAt), then D at dAt and E at eAt as the
// code's rule asks; a code without a rule refuses the reader.
CodedTriple ReadCodedTriple(FieldReader& fields, std::span<const TripleRule> rules, unsigned cAt, uint8_t lo,
                            uint8_t hi, unsigned dAt, unsigned eAt);

// Stores C into the low nibble of *codeByte and the values the rule stores
// into their places, each read back.
void StoreCodedTriple(uint8_t* codeByte, const CodedTriple& t, ReadBack& check);
// Only the values, placed as if the code stood at *codeByte (for a second
// copy of them elsewhere in the record).
void StoreTripleValues(uint8_t* codeByte, const CodedTriple& t, ReadBack& check);

// Appends the triple held at *codeByte as the rule of its code shows it; a
// code without a rule (rule nullptr) shows 'CC,,'.
void ShowCodedTriple(ShowWriter& out, const TripleRule* rule, const uint8_t* codeByte);
