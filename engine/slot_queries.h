// Queries about the main unit's hardware model, its card slots and the
// console's key input block. They only read.
#pragma once

#include <cstdint>

#include "engine/system_image.h"

constexpr uint8_t NO_SLOT = 32;        // an item without a slot
constexpr uint8_t NO_CARD_TYPE = 255;  // a slot or port outside the tables
constexpr int SLOT_COUNT = 32;
constexpr int PORTS_PER_SLOT = records::SlotPortTypeTable.Size();

// The port whose key input block the console uses: always 0, which selects
// the first KeyInputBlock record (64 or more would select the second).
inline uint8_t GetActiveInputPort() { return 0; }

// The slot of an item number 0-79; NO_SLOT for an item without a slot and
// for any item above 79.
uint8_t MapItemToSlot(uint8_t item);

// The card type fitted in a slot (SlotCardTableB); NO_CARD_TYPE for a slot
// of 32 or more.
uint8_t GetSlotCardType2(uint8_t slot);

// The type of port `port` (0-3) of a slot (SlotPortTypeTable); NO_CARD_TYPE
// for a slot of 32 or more or a port above 3.
uint8_t GetSlotPortType(uint8_t slot, uint8_t port);

// The hardware model of the unit: 2.
uint8_t GetHardwareModel();
