/*
 * Stores or shows one field of a per-port record byte for the ports that typed position codes
 * name. Both halves take form and walk from the row's codes, so they agree on which positions
 * count.
 */
#include "handlers/port_values.h"

uint8_t SetPortValue(TerminalLine& line, const PortValue& row) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, row.codes.form);
    const uint8_t v = fields.Digits(range.dataAt, row.digits, 0, row.high);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, row.codes.walk, [&](PortNumber p) {
        // A port without a record passes as matched and is left out.
        uint8_t* byte = row.byte.Of(p);
        return byte == nullptr || StoreField(row.field, byte, v);
    });
}

uint8_t ShowPortValue(TerminalLine& line, const PortValue& row) {
    FieldReader fields(line);
    PortNumber p = 0;
    const uint8_t* byte = ReadShowTarget(fields, row.codes.form, row.codes.walk, p) ? row.byte.Of(p) : nullptr;
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    if (row.digits == 1)
        out.Digit(row.field.get(byte));
    else
        out.Number(row.field.get(byte), row.digits, 10);
    return HANDLER_OK;
}
