// Range forms and range walks: the commands that take one item or a whole
// range of items in one line.
//
// The first address field names an item; a second address field of no digits
// or of full width names the last item of a range, and a third address field
// may follow. The console closes the address part with "-", so the two forms
// are told apart by where that "-" stands:
//   single  NN,-data     NN,,xx-data
//   range   NN,MM-data   NN,MM,xx-data
// Items are two-digit numbers (CO lines, numbered records) or three-digit
// PositionCodes. A last field shorter than full width is refused, so that a
// short field never reads as a valid range, and so is a range that runs
// backwards. A show takes the single form only.
//
// A walk visits first..last in ascending order: it maps each PositionIndex to
// its port, skips the items that its rules name, and reports a read-back
// difference either at once or after every item is written.
#pragma once

#include <array>
#include <cstdint>

#include "handlers/handler_frame.h"
#include "platform/ascii.h"

// How a command writes its item fields.
struct RangeForm {
    uint8_t width;        // 2 (numbers) or 3 (PositionCodes)
    uint8_t extraDigits;  // digits of a third address field; 0 for none
    // The PositionCode parser; nullptr for numbers in low..high.
    PositionIndex (*parser)(const TerminalLine&, unsigned);
    uint8_t low = 1, high = 0;
};

// The items that a line names, and where its later fields stand (positions
// as for a three-digit command).
struct ItemRange {
    uint8_t first = 0;
    uint8_t last = 0;
    bool single = true;
    unsigned extraAt = 0;  // the third address field
    unsigned dataAt = 0;   // the first data field
};

// Reads one item or a range; a refused field or form refuses the reader.
inline ItemRange ReadItemRange(FieldReader& fields, const RangeForm& form);
// The single form only, as a show takes it; a range refuses the reader.
inline ItemRange ReadSingleItem(FieldReader& fields, const RangeForm& form);

// ---- Walks ------------------------------------------------------------------

enum class ItemMap : uint8_t {
    NUMBER,  // the item is what the handler addresses (a CO line, a record)
    LOW,     // LowPositionIndexToPort
    FULL,    // PositionIndexToPort
};

// Skip rules of a walk; the ports 0 and 255 are always skipped.
constexpr uint8_t SKIP_POSITIONS_157_160 = 0x01;
constexpr uint8_t SKIP_PORTS_TO_128 = 0x02;
constexpr uint8_t SKIP_OUTSIDE_FIRST_PAIRS = 0x04;
constexpr uint8_t SKIP_LINES_1_2_OF_4 = 0x08;  // only lines 3 and 4 of each four carry it

struct RangeWalk {
    ItemMap map;
    uint8_t skips = 0;
    bool refuseSkippedEnds = false;  // an end that the rules skip refuses the command
    bool finishOnMismatch = false;   // write every item, then report a difference
};

// The port (or number) that item i addresses.
inline uint8_t WalkTarget(const RangeWalk& walk, uint8_t item);
// True when the walk passes over item i.
bool WalkSkips(const RangeWalk& walk, uint8_t item);
// False when the walk refuses an end of the range.
bool RangeEndsAllowed(const RangeWalk& walk, const ItemRange& range);

// Visits every item of the range that the walk does not skip; visit(target)
// stores and answers whether the read-back matched.
template <class Visit>
uint8_t WalkRange(const ItemRange& range, const RangeWalk& walk, Visit visit) {
    ReadBack check;
    for (unsigned i = range.first; i <= range.last; ++i) {
        const uint8_t item = static_cast<uint8_t>(i);
        if (WalkSkips(walk, item)) continue;
        check.Expect(visit(WalkTarget(walk, item)));
        if (check.Failed() && !walk.finishOnMismatch) break;
    }
    return check.Result();
}

// Reads the single item of a show and the target it addresses; false (the
// reader refused) for a range, a bad field or an item the walk skips.
inline bool ReadShowTarget(FieldReader& fields, const RangeForm& form, const RangeWalk& walk, uint8_t& target);
// The same, with the item range that was read.
inline bool ReadShowTarget(FieldReader& fields, const RangeForm& form, const RangeWalk& walk, uint8_t& target,
                           ItemRange& range);

// ---- The first two ports of every run of eight ------------------------------

constexpr unsigned FIRST_PAIR_PORT_COUNT = 26;
extern const std::array<PortNumber, FIRST_PAIR_PORT_COUNT> FirstPairPortList;

// p when p is in FirstPairPortList, else FIELD_INVALID8.
PortNumber PortInFirstPairList(PortNumber p);

// ---- Numbered records ----------------------------------------------------------

// Byte `byte` of the record of item n in a table whose record 0 belongs to
// item `first`; nullptr for an item without a record there.
inline uint8_t* NumberedRecordByte(const RecordView& table, unsigned n, size_t byte, unsigned first = 1) {
    if (n < first || byte >= table.Size()) return nullptr;
    const size_t index = n - first;
    if (index >= table.Count()) return nullptr;
    return table[index] + byte;
}

// The same for a port: only the ports 1-248 own a record.
inline uint8_t* PortRecordByte(const RecordView& table, PortNumber p, size_t byte, PortNumber firstPort = 1) {
    return StoredPort(p) ? NumberedRecordByte(table, p, byte, firstPort) : nullptr;
}

// ---- Value pairs -----------------------------------------------------------------

struct ValuePair {
    uint8_t first, second;
};

// One digit in lo..hi at p and a second at p + 2; a second left out (a blank
// there) takes the first.
ValuePair ReadValuePair(FieldReader& fields, unsigned p, uint8_t lo, uint8_t hi);

// The set of a bit per item: the typed 0 or 1 goes into bit n-1 of `bitmap`
// for every item n of the range, each read back as the walk's row says.
uint8_t SetRangeBitmapBit(TerminalLine& line, const RangeForm& form, const RangeWalk& walk, uint8_t* bitmap);

// ---- The readers and walks, inline ----------------------------------------------
//
// Every show of an item runs them, and most forms and walks are constants
// that they fold away.

inline bool AllItemDigits(const FieldReader& fields, unsigned p, unsigned n) {
    for (unsigned i = 0; i < n; ++i) {
        const uint8_t c = fields.CharAt(p + i);
        if (!IsDigit(c)) return false;
    }
    return true;
}

// One item field at p; low is the lowest number accepted (a range's first
// item for its last one).
inline uint8_t ReadItemField(FieldReader& fields, const RangeForm& form, unsigned p, uint8_t low) {
    if (form.parser == nullptr) return fields.Digits(p, 2, low, form.high);
    const PositionIndex v = fields.Position(form.parser, p);
    if (v == 0) fields.Refuse();  // "000" names no item
    return v;
}

inline ItemRange ReadItemRange(FieldReader& fields, const RangeForm& form) {
    const unsigned w = form.width;
    const unsigned e = form.extraDigits;
    ItemRange r;
    // Single: the "-" right after the empty second field (or the third field).
    const unsigned singleDash = e == 0 ? 5 + w : 6 + w + e;
    r.single = fields.CharAt(singleDash) == '-';
    r.first = ReadItemField(fields, form, 4, form.low);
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
    if (!AllItemDigits(fields, lastAt, w) || fields.CharAt(lastAt + w) != closing) {
        fields.Refuse();
        return r;
    }
    r.last = ReadItemField(fields, form, lastAt, r.first);
    if (r.first != FIELD_INVALID8 && r.last != FIELD_INVALID8 && r.last < r.first) fields.Refuse();
    r.extraAt = lastAt + w + 1;
    r.dataAt = r.extraAt + e + (e == 0 ? 0 : 1);
    if (e != 0 && fields.CharAt(r.dataAt - 1) != '-') fields.Refuse();
    return r;
}

inline ItemRange ReadSingleItem(FieldReader& fields, const RangeForm& form) {
    ItemRange r = ReadItemRange(fields, form);
    if (!r.single) fields.Refuse();
    return r;
}

inline uint8_t WalkTarget(const RangeWalk& walk, uint8_t item) {
    switch (walk.map) {
        case ItemMap::LOW: return LowPositionIndexToPort(item);
        case ItemMap::FULL: return PositionIndexToPort(item);
        case ItemMap::NUMBER: break;
    }
    return item;
}

// WalkSkips, given the walk's target of the item.
inline bool WalkSkipsTarget(const RangeWalk& walk, uint8_t item, PortNumber port) {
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

inline bool ReadShowTarget(FieldReader& fields, const RangeForm& form, const RangeWalk& walk, uint8_t& target) {
    ItemRange r;
    return ReadShowTarget(fields, form, walk, target, r);
}

inline bool ReadShowTarget(FieldReader& fields, const RangeForm& form, const RangeWalk& walk, uint8_t& target,
                           ItemRange& r) {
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
