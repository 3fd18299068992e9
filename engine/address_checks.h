// Address conflict checks: is an IPv4 address a.b.c.d already held by another
// address setting of the image? Each answers 1 for "in use", else 0, and only
// reads. Addresses are held as four bytes in the order typed.
//
// Settings 1 and 3 also match 0.0.0.0 when they hold it; every other check
// treats 0.0.0.0 as matching nothing.
#pragma once

#include <cstdint>

uint8_t IpEqualsAddressSetting1(uint8_t a, uint8_t b, uint8_t c, uint8_t d);   // AddressSettingsA 12-15
uint8_t IpEqualsAddressSetting3(uint8_t a, uint8_t b, uint8_t c, uint8_t d);   // AddressSettingsA 20-23
uint8_t IpEqualsAddressSetting4(uint8_t a, uint8_t b, uint8_t c, uint8_t d);   // AddressSettingsA 24-27
uint8_t IpEqualsAddressSetting5(uint8_t a, uint8_t b, uint8_t c, uint8_t d);   // AddressSettingsA 28-31
uint8_t IpEqualsAddressSetting6(uint8_t a, uint8_t b, uint8_t c, uint8_t d);   // AddressSettingsA 33-36
uint8_t IpEqualsAddressSetting7(uint8_t a, uint8_t b, uint8_t c, uint8_t d);   // AddressSettingsA 41-44
uint8_t IpEqualsAddressSetting8(uint8_t a, uint8_t b, uint8_t c, uint8_t d);   // AddressSettingsA 45-48
uint8_t IpEqualsAddressSetting9(uint8_t a, uint8_t b, uint8_t c, uint8_t d);   // AddressSettingsA 49-52
uint8_t IpEqualsAddressSetting10(uint8_t a, uint8_t b, uint8_t c, uint8_t d);  // AddressSettingsA 1531-1534
uint8_t IpEqualsAddressSetting11(uint8_t a, uint8_t b, uint8_t c, uint8_t d);  // AddressSettingsB 0-3

// Bytes 0-3 of the 248 entries of PortAddressTable.
uint8_t IpUsedInTable248(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
// The 27 addresses at AddressSettingsD byte 48 + 4i, entry i (0-26) itself
// left out: the entry about to be written.
uint8_t IpUsedInTable27(uint8_t i, uint8_t a, uint8_t b, uint8_t c, uint8_t d);
// The same 27 addresses, none left out.
uint8_t IpUsedInTable27B(uint8_t a, uint8_t b, uint8_t c, uint8_t d);
