#include "handlers/range_forms.h"

#include "platform/ascii.h"

namespace {

bool AllDigits(const FieldReader& fields, unsigned p, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        const uint8_t c = fields.CharAt(p + i);
        if (!IsDigit(c)) return false;
    }
    return true;
}

// One item field at p; low is the lowest number accepted (a range's first
// item for its last one).
uint8_t ReadItem(FieldReader& fields, const RangeForm& form, unsigned p, uint8_t low) {
    if (form.parser == nullptr) return fields.Digits(p, 2, low, form.high);
    const PositionIndex v = fields.Position(form.parser, p);
    if (v == 0) fields.Refuse();  // "000" names no item
    return v;
}

}  // namespace

ItemRange ReadItemRange(FieldReader& fields, const RangeForm& form) {
    const unsigned w = form.width;
    const unsigned e = form.extraDigits;
    ItemRange r;
    // Single: the "-" right after the empty second field (or the third field).
    const unsigned singleDash = e == 0 ? 5 + w : 6 + w + e;
    r.single = fields.CharAt(singleDash) == '-';
    r.first = ReadItem(fields, form, 4, form.low);
    if (r.single) {
        // A third field follows an empty second field only.
        if (e != 0 && fields.CharAt(5 + w) != ',') fields.Refuse();
        r.last = r.first;
        r.extraAt = 6 + w;
        r.dataAt = singleDash + 1;
        return r;
    }
    // Range: a last field of full width, closed by its separator.
    const unsigned lastAt = 5 + w;
    const uint8_t closing = e == 0 ? '-' : ',';
    if (!AllDigits(fields, lastAt, w) || fields.CharAt(lastAt + w) != closing) {
        fields.Refuse();
        return r;
    }
    r.last = ReadItem(fields, form, lastAt, r.first);
    if (r.first != FIELD_INVALID8 && r.last != FIELD_INVALID8 && r.last < r.first) fields.Refuse();
    r.extraAt = lastAt + w + 1;
    r.dataAt = r.extraAt + e + (e == 0 ? 0 : 1);
    if (e != 0 && fields.CharAt(r.dataAt - 1) != '-') fields.Refuse();
    return r;
}

ItemRange ReadSingleItem(FieldReader& fields, const RangeForm& form) {
    ItemRange r = ReadItemRange(fields, form);
    if (!r.single) fields.Refuse();
    return r;
}

uint8_t WalkTarget(const RangeWalk& walk, uint8_t item) {
    switch (walk.map) {
        case ItemMap::LOW: return LowPositionIndexToPort(item);
        case ItemMap::FULL: return PositionIndexToPort(item);
        case ItemMap::NUMBER: break;
    }
    return item;
}

namespace {

// WalkSkips, given the walk's target of the item.
bool WalkSkipsTarget(const RangeWalk& walk, uint8_t item, PortNumber port) {
    if (walk.map == ItemMap::NUMBER) {
        const unsigned inFour = item % 4u;
        return (walk.skips & SKIP_LINES_1_2_OF_4) != 0 && inFour != 3 && inFour != 0;
    }
    if (port == 0 || port == FIELD_INVALID8) return true;
    if ((walk.skips & SKIP_POSITIONS_157_160) != 0 && ClassifyPositionIndex(item) == 0) return true;
    if ((walk.skips & SKIP_PORTS_TO_128) != 0 && port <= 128) return true;
    if ((walk.skips & SKIP_OUTSIDE_FIRST_PAIRS) != 0 && PortInFirstPairList(port) == FIELD_INVALID8) return true;
    return false;
}

}  // namespace

bool WalkSkips(const RangeWalk& walk, uint8_t item) { return WalkSkipsTarget(walk, item, WalkTarget(walk, item)); }

bool RangeEndsAllowed(const RangeWalk& walk, const ItemRange& range) {
    if (!walk.refuseSkippedEnds) return true;
    return !WalkSkips(walk, range.first) && !WalkSkips(walk, range.last);
}

bool ReadShowTarget(FieldReader& fields, const RangeForm& form, const RangeWalk& walk, uint8_t& target) {
    ItemRange r;
    return ReadShowTarget(fields, form, walk, target, r);
}

bool ReadShowTarget(FieldReader& fields, const RangeForm& form, const RangeWalk& walk, uint8_t& target, ItemRange& r) {
    r = ReadSingleItem(fields, form);
    if (fields.Refused()) return false;
    const PortNumber port = WalkTarget(walk, r.first);
    if (WalkSkipsTarget(walk, r.first, port)) {
        fields.Refuse();
        return false;
    }
    target = port;
    return true;
}

ValuePair ReadValuePair(FieldReader& fields, unsigned p, uint8_t lo, uint8_t hi) {
    const uint8_t first = fields.Digits(p, 1, lo, hi);
    return {first, fields.IsBlank(p + 2) ? first : fields.Digits(p + 2, 1, lo, hi)};
}

namespace {

constexpr std::array<PortNumber, FIRST_PAIR_PORT_COUNT> MakeFirstPairPortList() {
    std::array<PortNumber, FIRST_PAIR_PORT_COUNT> list{};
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
        SetBitmapBit(line, n - 1u, v, bitmap);
        return VerifyBitmapBit(n - 1u, v, bitmap) == 0;
    });
}
