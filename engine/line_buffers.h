// The unit-side line buffers: per line card, two length-prefixed fields that
// the version and status shows report, and the two fields of the unit's
// status buffer. Nothing in the system writes the LineBufferTable or the
// UnitStatusBuffer, so on a running system every copy from them yields
// nothing.
#pragma once

#include <cstdint>

#include "engine/system_image.h"

constexpr uint8_t LINE_BUFFER_RECORDS = records::LineBufferTable.Count();

// Copies bytes one at a time while both `available` and `limit` are non-zero,
// counting both down; the result is the number copied, the smaller of the two.
uint8_t CopyUpTo(uint8_t* destination, const uint8_t* source, uint8_t available, uint8_t limit);

// Field A (bytes 1-2, length in byte 0) of record n into `destination`, which
// holds at least 2 bytes; 0 and nothing copied for a record above 33. Bytes
// past the count keep what the caller put there.
uint8_t CopyLineBufferField2(uint8_t* destination, uint8_t n);
// Field B (bytes 4-11, length in byte 3) of record n; `destination` holds at
// least 8 bytes.
uint8_t CopyLineBufferField8(uint8_t* destination, uint8_t n);

// The fields of UnitStatusBuffer: up to 6 bytes from bytes 4-9 (length in
// byte 3) and up to 2 from bytes 1-2 (length in byte 0); result the count.
uint8_t CopyStatusField6(uint8_t* destination);
uint8_t CopyStatusField2(uint8_t* destination);
