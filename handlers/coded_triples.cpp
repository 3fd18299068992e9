/*
 * Reads, stores and shows a code with up to two dependent values. The code selects a rule, and the
 * rule decides which values are read, where they are kept and whether an absent one is written as
 * 0. A reader's triple must have a rule before it is stored, because the store functions
 * dereference it unchecked.
 */
#include "handlers/coded_triples.h"

namespace {

// One value of a triple: 1..high, a blank, or nothing read.
uint8_t ReadTripleValue(FieldReader& fields, unsigned at, uint8_t high) {
    if (high == TRIPLE_NOT_READ) return 0;
    if (high == TRIPLE_EMPTY) {
        if (!fields.IsBlank(at)) fields.Refuse();
        return 0;
    }
    return fields.Digits(at, 2, 1, high);
}

void ShowTripleValue(ShowWriter& out, bool has, const NibblePlace& place, const uint8_t* codeByte) {
    if (has)
        out.Number(place.field.get(codeByte + place.offset), 2, 10);
    else
        out.Next();
}

}  // namespace

const TripleRule* TripleRuleOf(std::span<const TripleRule> rules, uint8_t c) {
    // The first match wins, so the order matters if two rules cover the same code.
    for (const TripleRule& rule : rules)
        if (rule.Covers(c)) return &rule;
    return nullptr;
}

CodedTriple ReadCodedTriple(FieldReader& fields, std::span<const TripleRule> rules, unsigned cAt, uint8_t lo,
                            uint8_t hi, unsigned dAt, unsigned eAt) {
    CodedTriple t{nullptr, fields.Digits(cAt, 2, lo, hi), 0, 0};
    if (fields.Refused()) return t;
    t.rule = TripleRuleOf(rules, t.c);
    if (t.rule == nullptr) {
        fields.Refuse();
        return t;
    }
    t.d = ReadTripleValue(fields, dAt, t.rule->dHigh);
    t.e = ReadTripleValue(fields, eAt, t.rule->eHigh);
    // A bad value also drops the rule, so callers can test the rule alone for any refusal.
    if (fields.Refused()) t.rule = nullptr;
    return t;
}

void StoreCodedTriple(uint8_t* codeByte, const CodedTriple& t, ReadBack& check) {
    check.Expect(StoreField(LOW_NIBBLE, codeByte, t.c));
    StoreTripleValues(codeByte, t, check);
}

void StoreTripleValues(uint8_t* codeByte, const CodedTriple& t, ReadBack& check) {
    const TripleRule& rule = *t.rule;
    // With emptiesStored an absent value arrives here as 0 and clears its nibble; without it the
    // old nibble stays.
    if (rule.HasD() || rule.emptiesStored) check.Expect(StoreField(rule.d.field, codeByte + rule.d.offset, t.d));
    if (rule.HasE() || rule.emptiesStored) check.Expect(StoreField(rule.e.field, codeByte + rule.e.offset, t.e));
}

void ShowCodedTriple(ShowWriter& out, const TripleRule* rule, const uint8_t* codeByte) {
    out.Number(GetLowNibble(codeByte), 2, 10);
    // Without a rule the default place only fills the argument; it is not read, because the flag
    // is false.
    ShowTripleValue(out, rule != nullptr && rule->HasD(), rule != nullptr ? rule->d : NibblePlace{}, codeByte);
    ShowTripleValue(out, rule != nullptr && rule->HasE(), rule != nullptr ? rule->e : NibblePlace{}, codeByte);
}
