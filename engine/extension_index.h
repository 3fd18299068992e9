// The number-ordered and the name-ordered list of extensions.
//
// Both lists live in the image: ExtensionIndexLinks holds two link tables of
// 250 two-byte pairs (table 0 the number list, table 1 the name list); pair p
// of a table is (previous port, next port) of PortNumber p, 0 meaning none.
// ExtensionIndexHeads byte 0 / 1 is the first port of the number / name
// list, ExtensionIndexMarks byte 0 / 1 the number of ports in it. The
// all-zero state is two empty lists.
//
// An extension is filed in the number list while its ExtensionNumberTable
// record holds a number (bytes 0-1, DialDigitValue nibbles, high first), in
// number order: digit by digit, "0" before "1", a shorter number before the
// longer ones it begins; equal numbers by port. It is filed in the name list
// while its entry of the current phone book's extension directory holds a
// name, in the byte order of the names, equal names by port.
#pragma once

#include <cstdint>
#include <vector>

constexpr int EXTENSION_INDEX_NUMBER_LIST = 0;
constexpr int EXTENSION_INDEX_NAME_LIST = 1;

// Empties both lists: the first 249 pairs of each of the two link tables of
// ExtensionIndexLinks, and all of ExtensionIndexHeads and ExtensionIndexMarks.
void ClearExtensionIndexLists();

// 1..248: takes that extension out of the number list and files it again by
// its current number; 0 empties the list; above 248 nothing happens.
void UpdateExtensionNumberIndex(uint8_t port);

// 1..248: takes that extension out of the name list and files it again by
// its current name; 0 empties the list; above 248 nothing happens.
void UpdateExtensionNameIndex(uint8_t port);

// The ports of a list from its head, following the links (stops after 248
// ports, so a damaged list cannot loop).
std::vector<uint8_t> ExtensionIndexOrder(int list);
