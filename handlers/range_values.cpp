/*
 * Sets or shows one value per item, following the table row picked for the running command. A set
 * reads all fields, then stores through the walk; a show resolves one item to its byte and formats
 * it by the row. In both, the row's byte function turns the walk's target into an address.
 */
#include "handlers/range_values.h"

namespace {

uint8_t MaskOf(const RangeValueRow& row) { return row.mask != 0 ? row.mask : RunningCommand().bitMask; }

}  // namespace

uint8_t SetRangeValue(TerminalLine& line, const RangeValueSetting& setting) {
    const RangeValueRow* row = RowOfKind(std::span(setting.rows, setting.count));
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, setting.form);
    const uint8_t value = fields.Digits(range.dataAt, row->digits, row->low, row->high);
    if (fields.Refused() || !RangeEndsAllowed(setting.walk, range)) return HANDLER_BAD_INPUT;
    return WalkRange(range, setting.walk, [&](unsigned target) {
        uint8_t* byte = row->byte(target);
        // An item without a record counts as matched, so the walk goes on to the next.
        if (byte == nullptr) return true;
        const bool same =
            row->flag ? StoreMaskBits(byte, MaskOf(*row), value == 1) : StoreField(row->field, byte, value);
        // With readBack off, a difference never reaches the walk's result.
        return same || !row->readBack;
    });
}

uint8_t ShowRangeValue(TerminalLine& line, const RangeValueSetting& setting) {
    const RangeValueRow* row = RowOfKind(std::span(setting.rows, setting.count));
    if (row == nullptr) return HANDLER_BAD_INPUT;
    FieldReader fields(line);
    uint8_t target = 0;
    const uint8_t* byte = ReadShowTarget(fields, setting.form, setting.walk, target) ? row->byte(target) : nullptr;
    if (byte == nullptr) return HANDLER_BAD_INPUT;
    ShowWriter out(line);
    if (row->flag)
        out.Flag((*byte & MaskOf(*row)) != 0);
    else if (row->digits == 1)
        out.Digit(row->field.get(byte));
    else
        out.Number(row->field.get(byte), row->digits, 10);
    return HANDLER_OK;
}
