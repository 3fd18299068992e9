// The factory settings of the programming console.
//
// LoadFactoryDefaults writes every non-zero factory value into the
// system-data image; it expects the settings blocks to have been cleared
// first (the cold start does that) and writes only what differs from 0.
// FixUpDefaults then gives a default to the few fields that are still 0.
// What the two write is what every show command answers on a fresh image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The ten digits of the unit's default telephone number.
inline constexpr char DEFAULT_DIAL_NUMBER[] = "0312345678";

// Writes the factory values of every settings area, then the default
// extension numbers and the default telephone number.
void LoadFactoryDefaults();

// Gives the few fields that are still 0 after LoadFactoryDefaults their
// default; a field that already holds a value keeps it (one store, the
// PortAddressTable byte 4 of ports 105-108, is unconditional).
void FixUpDefaults();

// The faults of the factory value texts and dial-digit lists, one line each
// (the row, what is wrong, the token); empty when every token of every row is
// sound. Writes nothing. The load skips a faulty token as far as it can.
std::vector<std::string> FactoryDefaultProblems();

// The faults of one value text written from byte 0 of an area of `areaSize`
// bytes, as FactoryDefaultProblems reports them. Writes nothing.
std::vector<std::string> DefaultValueTextProblems(const char* values, size_t areaSize);

// Writes each port's default extension number (its position number) into
// ExtensionNumberTable; ports without a position keep no number.
void NumberDefaultPorts();

// Writes DEFAULT_DIAL_NUMBER into DialEntryTable3 bytes 28-32. With force 0
// it does nothing when a number is already there (byte 28 not 0).
void SetDefaultDialNumber(uint8_t force);

// Gives telephones 1-128 their default key layout in TelephoneKeyTable and
// the default bytes of their TelephoneTable16 records.
void LoadDefaultKeyLayout();
