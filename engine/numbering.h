// The numberings of the telephone ports and the conversions between them.
//
//   position number  the number of a port position as typed and as shown:
//                    101-160, 201-248 and 301-378. The extension number of
//                    a telephone is its position number.
//   PositionIndex    1-186, the position numbers in order: 101-160 -> 1-60,
//                    201-248 -> 61-108, 301-378 -> 109-186 (0 = none).
//   PortNumber       the engine's one-byte port: 101-156 -> 1-56,
//                    157-160 -> 105-108, 201-248 -> 57-104, 301-378 ->
//                    129-206; the special ports 800-806 -> 249-255 (shown
//                    only). 255 doubles as FIELD_INVALID8; ports 109-128 and
//                    207-248 belong to no position.
//   terminal index   1-186, the telephones of the key-assignment tables:
//                    ports 1-108 as they stand, ports 129-206 as 109-186.
//
// Every conversion of this file follows from the one table of port ranges in
// numbering.cpp.
#pragma once

#include <cstdint>

using PositionIndex = uint8_t;
using PortNumber = uint8_t;

// ---- Position numbers and indexes -------------------------------------------

// The PositionIndex of a position number; 0 for a number outside the three
// ranges.
PositionIndex PositionNumberToIndex(int position);
// The position number of a PositionIndex 1-186; 0 for any other index.
uint16_t PositionIndexToNumber(PositionIndex index);
// True for a position number of the three ranges, the numbers an extension
// can have.
bool IsExtensionNumber(int number);

// ---- Ports ---------------------------------------------------------------------

// 1-56 -> same, 57-60 -> 105-108, 61-108 -> 57-104, anything else -> 0.
PortNumber MapLowPositionIndex(PositionIndex index);
// As MapLowPositionIndex, but 249-255 (special ports, FIELD_INVALID8) pass
// unchanged.
PortNumber LowPositionIndexToPort(PositionIndex index);
// 0 -> 0, 1-108 as MapLowPositionIndex, 109-186 -> 129-206, 187-248 -> 255,
// 249-255 unchanged.
PortNumber PositionIndexToPort(PositionIndex index);
// The position number (101-160, 201-248) of a port of the first two ranges;
// 0 for any other port.
uint16_t PortToPositionNumber(PortNumber port);
// The position number of a port of any of the three ranges (301-378 for
// ports 129-206); 0 for a port without a position.
uint16_t PositionNumberOfPort(PortNumber port);
// 0 and 255 -> 255; 57-60 -> 0; 109-186 -> 3; 187-254 -> 2; 1-56, 61-108 -> 1.
uint8_t ClassifyPositionIndex(PositionIndex index);
// 108, the number of ports of the first two ranges.
uint8_t GetPortCount();

// ---- Terminal indexes ----------------------------------------------------------

// The port of a telephone's terminal index: indexes 1-108 are the same port,
// 109-186 are ports 129-206; 0 for any other index.
PortNumber TerminalIndexToPort(int terminal);
// The terminal index of a port 1-108 or 129-206; 0 for any other port.
uint8_t PortToTerminalIndex(PortNumber port);

// Terminal index 1-56 -> 101-156, 57-104 -> 201-248, 105-108 -> 157-160,
// 109-186 -> 301-378; 0 for any other index.
uint16_t TerminalIndexToExtension(uint8_t index);
// The inverse; 0 for a number outside 101-160, 201-248 and 301-378.
uint8_t ExtensionToTerminalIndex(uint16_t extension);
// The same map under the two names that the console and the key-data code
// know it by.
uint8_t LookupTerminalIndex(uint16_t extension);
uint8_t LookupTerminalIndexB(uint16_t extension);
