// The number and key-code toolbox: decimal text to number and back, the
// decimal digit split (the set-B code tables are in engine/code_tables.h),
// the field counts and widths of a command number, and
// accessors into the port records and the phone-book attribute entries.
#pragma once

#include <cstdint>

#include "engine/code_tables.h"
#include "engine/codecs.h"

// ---- Numbers -------------------------------------------------------------------

// The value of the decimal digits at the start of `text`, at most four of
// them; reading stops at NUL and at any non-digit. FIELD_INVALID16 (0xFFFF)
// when the text does not start with a digit.
uint16_t ParseDecimal4(const char* text);

// Fills `width` characters of `buffer` with blanks; for width 1, 2 or 3 then
// writes the value as exactly that many digits with leading "0"s. A value too
// large for the width writes all "0"s. No terminator is written. Result 0.
uint8_t FormatFixedDecimal(uint32_t value, uint8_t width, char* buffer);

// Clears g_digitSplit, stores the decimal digits of `value` there units
// first and sets g_digitSplitValue; result the index of the highest digit.
uint8_t SplitDecimalDigits(uint32_t value);

// ---- Command descriptors --------------------------------------------------------

// The number of address fields of command n (000-999, 9000-9999); 0 for a
// number the table does not hold and for any other n.
uint8_t GetAddressFieldCount(int n);
// k = the number of data fields of command n; writes the maximum digits
// (0 standing for 16) of the first k fields of its layout into widths[0..k-1]
// and answers k. The first k fields are taken as they stand, so a command
// with address fields reports those first.
uint8_t GetDataFieldWidths(int n, int32_t* widths);

// ---- Port and key records -----------------------------------------------------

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
// The fields of UnitStatusBuffer: up to 6 bytes from bytes 4-9 (length in
// byte 3) and up to 2 from bytes 1-2 (length in byte 0); result the count.
uint8_t CopyStatusField6(uint8_t* destination);
uint8_t CopyStatusField2(uint8_t* destination);
// The hardware model of the unit: 2.
uint8_t GetHardwareModel();

// ---- Phone-book attribute entries and terminals ---------------------------------

// Bits 7-4 of byte 53 of SpeedDialAttributeTable entry a (0-9999), the
// entry's group; FIELD_INVALID8 for an entry above 9999.
uint8_t GetEntryGroup(unsigned a);
// 1 when bytes 0, 32 and 12 of the 56-byte attribute entry are all 0, else 0.
// The first argument is not used.
uint8_t IsEntryEmpty(int unused, const uint8_t* entry);
// The reading text of entry a (its byte 12); nullptr for an entry above 9999.
uint8_t* GetEntryReading(unsigned a);
