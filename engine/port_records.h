// Queries of the per-port records: the fields of a port's PortTable52
// record, the table that holds a key of the port's group, and the value
// pairs of PortFieldTable8.
#pragma once

#include <cstdint>

#include "engine/numbering.h"

// Bits 3-2 of byte 16 of port p's PortTable52 record; FIELD_INVALID8 for a
// port outside 1-248.
uint8_t GetPortFieldB(PortNumber p);
// Bits 5-0 of byte 2 of port p's PortTable52 record, the port's group;
// FIELD_INVALID8 for a port outside 1-248.
uint8_t GetPortClass(PortNumber p);
// Which table holds key k (1-36) of port p's group: 1 GroupMemberTable,
// 2 GroupMemberTableB, 3 GroupMemberTableC, 4 GroupListTable24,
// 5 GroupListTable24B; 0 when none does, for k outside 1-36, and for a port
// without a group of 0-15. The third argument is not used.
uint8_t ClassifyTerminalKey(PortNumber p, uint8_t k, uint8_t unused);

// 1 when another port q of 1-104 holds the value pair (bits 4-0 of byte 1 =
// bits 4-0 of a, bits 4-0 of byte 0 = b) in PortFieldTable8 and is not exempt
// (PortFieldTable8B byte 0 not 99); else 0.
uint8_t PortPairUsedElsewhere(PortNumber p, uint8_t a, uint8_t b);
