/*
 * Holds the out-of-line parts of the range commands: the skip tests, the optional second value,
 * the list of first-pair ports and the ready-made bitmap set. WalkRange asks WalkSkips about each
 * item but does not check the ends, so a handler that refuses skipped ends calls RangeEndsAllowed
 * before the walk.
 */
#include "handlers/range_forms.h"

#include "platform/ascii.h"

bool WalkSkips(const RangeWalk& walk, uint8_t item) { return WalkSkipsTarget(walk, item, WalkTarget(walk, item)); }

bool RangeEndsAllowed(const RangeWalk& walk, const ItemRange& range) {
    if (!walk.refuseSkippedEnds) return true;
    return !WalkSkips(walk, range.first) && !WalkSkips(walk, range.last);
}

ValuePair ReadValuePair(FieldReader& fields, unsigned p, uint8_t lo, uint8_t hi) {
    const uint8_t first = fields.Digits(p, 1, lo, hi);
    return {first, fields.IsBlank(p + 2) ? first : fields.Digits(p + 2, 1, lo, hi)};
}

namespace {

constexpr std::array<PortNumber, FIRST_PAIR_PORT_COUNT> MakeFirstPairPortList() {
    std::array<PortNumber, FIRST_PAIR_PORT_COUNT> list{};
    // i = 2 gives 8 * 1 + 1 + 0 = 9 and i = 25 gives 98, so the list runs 1, 2, 9, 10 up to 97,
    // 98.
    for (unsigned i = 0; i < FIRST_PAIR_PORT_COUNT; ++i) list[i] = static_cast<PortNumber>(8 * (i / 2) + 1 + i % 2);
    return list;
}

}  // namespace

constinit const std::array<PortNumber, FIRST_PAIR_PORT_COUNT> FirstPairPortList = MakeFirstPairPortList();

PortNumber PortInFirstPairList(PortNumber p) {
    for (PortNumber q : FirstPairPortList)
        if (q == p) return p;
    return FIELD_INVALID8;
}

uint8_t SetRangeBitmapBit(TerminalLine& line, const RangeForm& form, const RangeWalk& walk, uint8_t* bitmap) {
    FieldReader fields(line);
    const ItemRange range = ReadItemRange(fields, form);
    const uint8_t v = fields.Digits(range.dataAt, 1, 0, 1);
    if (fields.Refused()) return HANDLER_BAD_INPUT;
    return WalkRange(range, walk, [&](uint8_t n) {
        // Items count from 1, bits from 0.
        SetBitmapBit(line, n - 1u, v, bitmap);
        return VerifyBitmapBit(n - 1u, v, bitmap) == 0;
    });
}
