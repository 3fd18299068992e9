/*
 * Handles typed input for a list of digit entries, where entry number 0 means the whole list.
 * Decide classifies the input without changing anything, AnswerUnlessStore carries out the
 * refusals and clears, and Set stores the digits that remain.
 */
#include "handlers/dial_digit_lists.h"

namespace {

bool IsClearForm(const FieldReader& fields, uint8_t form, unsigned p) {
    if (form == NO_CLEAR_FORM) return false;
    if (form == CLEAR_WHEN_EMPTY) return fields.IsBlank(p);
    return fields.ZeroRun(p, form);
}

}  // namespace

DialListStep DialDigitList::Decide(const FieldReader& fields, uint8_t e, unsigned p) const {
    // The whole list can only be cleared; digits typed for it are refused.
    if (e == 0) return IsClearForm(fields, layout.clearAll, p) ? DialListStep::CLEAR_ALL : DialListStep::REFUSE;
    // Tested before the leading-zero rule, which would otherwise refuse a clear form made of
    // zeros.
    if (IsClearForm(fields, layout.clearOne, p)) return DialListStep::CLEAR_ONE;
    if (layout.leadingZeroRefused && fields.CharAt(p) == '0') return DialListStep::REFUSE;
    return DialListStep::STORE;
}

uint8_t DialDigitList::Clear(uint8_t e) const {
    const uint8_t firstEntry = e == 0 ? 1 : e;
    const uint8_t lastEntry = e == 0 ? layout.entries : e;
    ReadBack check;
    // The wider counter can pass 255, so the loop ends even if lastEntry is 255.
    for (unsigned n = firstEntry; n <= lastEntry; ++n) {
        uint8_t* bytes = Entry(static_cast<uint8_t>(n));
        for (unsigned i = 0; i < layout.clearBytes; ++i) {
            bytes[i] = 0;
            check.Expect(bytes[i] == 0);
        }
    }
    return layout.clearReadBack ? check.Result() : HANDLER_OK;
}

std::optional<uint8_t> DialDigitList::AnswerUnlessStore(const FieldReader& fields, uint8_t e, unsigned p) const {
    switch (Decide(fields, e, p)) {
        case DialListStep::REFUSE: return HANDLER_BAD_INPUT;
        case DialListStep::CLEAR_ALL: return Clear(0);
        case DialListStep::CLEAR_ONE: return Clear(e);
        case DialListStep::STORE: break;
    }
    return std::nullopt;
}

uint8_t DialDigitList::Set(const FieldReader& fields, uint8_t e, unsigned p) const {
    // Must come first: AnswerUnlessStore does not look at the refusal and could clear entries
    // after a failed read.
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    if (const std::optional<uint8_t> answer = AnswerUnlessStore(fields, e, p)) return *answer;
    ReadBack check;
    DigitsOf(e).Store(fields, p, check);
    return check.Result();
}
