/*
 * Stores, clears or shows one nibble value, with a blank after the first character marking the
 * clear form.
 */
#include "handlers/nibble_choices.h"

uint8_t SetNibbleChoice(FieldReader& fields, const NibbleChoice& choice, unsigned at) {
    if (fields.IsBlank(at + 1)) {
        if (fields.CharAt(at) != '0') return HANDLER_BAD_INPUT;
        *choice.byte = static_cast<uint8_t>(*choice.byte & ~choice.clearMask);
        return choice.clearReadBack && (*choice.byte & choice.clearMask) != 0 ? HANDLER_MISMATCH : HANDLER_OK;
    }
    const uint8_t v = fields.Digits(at, 2, 1, 15);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    // The on bits go first; if they do not read back, the value is not stored.
    const bool on = choice.onMask == 0 || StoreMaskBits(choice.byte, choice.onMask, true);
    return on && StoreField(choice.field, choice.byte, v) ? HANDLER_OK : HANDLER_MISMATCH;
}

void ShowNibbleChoice(ShowWriter& out, const NibbleChoice& choice) {
    const uint8_t v = choice.field.get(choice.byte);
    // Without on bits, the value itself decides: 0 counts as cleared.
    const bool on = choice.onMask != 0 ? (*choice.byte & choice.onMask) != 0 : v != 0;
    if (on)
        out.Number(v, 2, 10);
    else
        out.Digit(0);
}
