/*
 * Converts between position numbers, PositionIndexes, ports and terminal indexes by offset
 * arithmetic over one table of runs. RangeOf finds the run that holds a key in the chosen
 * numbering, and the result is the other numbering's first value plus the key's distance into the
 * run. The two conversions that start from a position number or index read arrays filled at
 * compile time from the same runs. Terminal indexes need no run: they are the ports with the gap
 * of 20 after 108 taken out.
 */
#include "engine/numbering.h"

#include <array>
#include <cstddef>

namespace {

// The runs in which position numbers, PositionIndexes and PortNumbers go up
// together, in PositionIndex order.
struct PortRange {
    uint16_t firstPosition;
    PositionIndex firstIndex;
    PortNumber firstPort;
    uint8_t count;
};

// The middle runs cross: positions 157-160 come first by index but take ports 105-108, after the
// ports of 201-248. The run with the highest positions must stay last, because POSITION_NUMBER_END
// is taken from it. The index limits below and in ClassifyPositionIndex are separate literals and
// must agree with the runs.
constexpr PortRange kPortRanges[] = {
    {101, 1, 1, 56},
    {157, 57, 105, 4},
    {201, 61, 57, 48},
    {301, 109, 129, 78},
};

// Also serves as a port limit, since the runs below 301 fill 1-108 in both numberings, only in a
// different order.
constexpr PositionIndex LAST_LOW_INDEX = 108;  // the end of the first two ranges
constexpr PositionIndex LAST_INDEX = 186;
constexpr PortNumber FIRST_SPECIAL_PORT = 249;
constexpr PortNumber NO_PORT = 255;
// Terminal indexes 109-186 stand for ports 129-206.
constexpr int THIRD_RANGE_PORT_OFFSET = 20;

// `first` picks the numbering to search. The runs overlap in none of them, so the first hit is the
// only one.
template <typename Key>
const PortRange* RangeOf(Key key, Key PortRange::*first) {
    for (const PortRange& r : kPortRanges)
        if (key >= r.*first && key < r.*first + r.count) return &r;
    return nullptr;
}

// The two look-ups that every position code of a command takes, made from
// the runs into tables: the PositionIndex of each position number up to the
// last run's end, and the port of each PositionIndex.
constexpr size_t POSITION_NUMBER_END = kPortRanges[3].firstPosition + kPortRanges[3].count;

constexpr std::array<PositionIndex, POSITION_NUMBER_END> MakeIndexOfNumber() {
    // Numbers between the runs, such as 161-200, keep the initial 0, which no position has as its
    // index.
    std::array<PositionIndex, POSITION_NUMBER_END> table{};
    for (const PortRange& r : kPortRanges)
        for (unsigned k = 0; k < r.count; ++k)
            table[r.firstPosition + k] = static_cast<PositionIndex>(r.firstIndex + k);
    return table;
}
constexpr std::array<PositionIndex, POSITION_NUMBER_END> kIndexOfNumber = MakeIndexOfNumber();

constexpr std::array<PortNumber, 256> MakePortOfIndex() {
    std::array<PortNumber, 256> table{};
    // The counter is wider than a byte because a uint8_t would wrap to 0 before reaching 256.
    for (unsigned index = 0; index < 256; ++index) {
        const auto i = static_cast<PositionIndex>(index);
        if (i >= FIRST_SPECIAL_PORT) {
            table[index] = i;
        } else if (i > LAST_INDEX) {
            table[index] = NO_PORT;
        } else {
            // Index 0 lies in no run and keeps 0; 57 becomes port 105 and 109 becomes port 129.
            for (const PortRange& r : kPortRanges)
                if (i >= r.firstIndex && i < r.firstIndex + r.count)
                    table[index] = static_cast<PortNumber>(r.firstPort + (i - r.firstIndex));
        }
    }
    return table;
}
constexpr std::array<PortNumber, 256> kPortOfIndex = MakePortOfIndex();

}  // namespace

// ---- Position numbers and indexes -------------------------------------------

PositionIndex PositionNumberToIndex(int position) {
    if (position < 0 || static_cast<size_t>(position) >= POSITION_NUMBER_END) return 0;
    return kIndexOfNumber[static_cast<size_t>(position)];
}

uint16_t PositionIndexToNumber(PositionIndex index) {
    const PortRange* r = RangeOf(index, &PortRange::firstIndex);
    return r ? static_cast<uint16_t>(r->firstPosition + (index - r->firstIndex)) : 0;
}

bool IsExtensionNumber(int number) { return PositionNumberToIndex(number) != 0; }

// ---- Ports ---------------------------------------------------------------------

PortNumber MapLowPositionIndex(PositionIndex index) {
    // Without this check RangeOf would find the last run too and give ports 129-206.
    if (index > LAST_LOW_INDEX) return 0;
    const PortRange* r = RangeOf(index, &PortRange::firstIndex);
    return r ? static_cast<PortNumber>(r->firstPort + (index - r->firstIndex)) : 0;
}

PortNumber LowPositionIndexToPort(PositionIndex index) {
    return index >= FIRST_SPECIAL_PORT ? index : MapLowPositionIndex(index);
}

// The table has an entry for each value of a one-byte index, so no range check is needed.
PortNumber PositionIndexToPort(PositionIndex index) { return kPortOfIndex[index]; }

uint16_t PositionNumberOfPort(PortNumber port) {
    const PortRange* r = RangeOf(port, &PortRange::firstPort);
    return r ? static_cast<uint16_t>(r->firstPosition + (port - r->firstPort)) : 0;
}

// The limit turns away ports 129-206, which PositionNumberOfPort would show as 301-378.
uint16_t PortToPositionNumber(PortNumber port) { return port <= LAST_LOW_INDEX ? PositionNumberOfPort(port) : 0; }

uint8_t ClassifyPositionIndex(PositionIndex index) {
    // This test must come before the one for indexes above 186, which would class 255 as 2.
    if (index == 0 || index == NO_PORT) return 255;
    if (index >= 57 && index <= 60) return 0;
    if (index > LAST_LOW_INDEX && index <= LAST_INDEX) return 3;
    if (index > LAST_INDEX) return 2;
    return 1;
}

uint8_t GetPortCount() { return LAST_LOW_INDEX; }

// ---- Terminal indexes ----------------------------------------------------------

PortNumber TerminalIndexToPort(int terminal) {
    if (terminal >= 1 && terminal <= LAST_LOW_INDEX) return PortNumber(terminal);
    // The highest sum is 186 + 20 = 206, so the port fits its byte.
    if (terminal > LAST_LOW_INDEX && terminal <= LAST_INDEX) return PortNumber(terminal + THIRD_RANGE_PORT_OFFSET);
    return 0;
}

uint8_t PortToTerminalIndex(PortNumber port) {
    if (port >= 1 && port <= LAST_LOW_INDEX) return port;
    // Ports 109-128 fail both tests and give 0; 129 is the first accepted here and becomes 109.
    if (port > LAST_LOW_INDEX + THIRD_RANGE_PORT_OFFSET && port <= LAST_INDEX + THIRD_RANGE_PORT_OFFSET)
        return static_cast<uint8_t>(port - THIRD_RANGE_PORT_OFFSET);
    return 0;
}

uint16_t TerminalIndexToExtension(uint8_t index) { return PositionNumberOfPort(TerminalIndexToPort(index)); }

// Going through the port matters: 157 has index 57 but port 105, so its terminal index is 105.
uint8_t ExtensionToTerminalIndex(uint16_t extension) {
    const PositionIndex index = PositionNumberToIndex(extension);
    return index != 0 ? PortToTerminalIndex(PositionIndexToPort(index)) : 0;
}

uint8_t LookupTerminalIndex(uint16_t extension) { return ExtensionToTerminalIndex(extension); }

uint8_t LookupTerminalIndexB(uint16_t extension) { return ExtensionToTerminalIndex(extension); }
