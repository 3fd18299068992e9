/*
 * Translates item numbers to slots and looks up card and port types. NO_SLOT equals SLOT_COUNT, so
 * an item without a slot can go straight into either lookup and yields NO_CARD_TYPE.
 */
#include "engine/slot_queries.h"

#include "engine/system_image.h"

uint8_t MapItemToSlot(uint8_t item) {
    switch (item) {
        case 3: return 29;
        case 11:
        case 12:
        case 13:
        case 14:
        case 15:
        case 16:
        case 17: return static_cast<uint8_t>((item - 11) * 2);  // 0, 2, ... 12
        case 21:
        case 22:
        case 23:
        case 24:
        case 25:
        // Item 23 gives 14 + 2 * 2 = 18.
        case 26: return static_cast<uint8_t>(14 + (item - 21) * 2);  // 14, 16, ... 24
        case 70: return 27;
        default: return NO_SLOT;
    }
}

uint8_t GetSlotCardType2(uint8_t slot) { return slot < SLOT_COUNT ? AreaByte(SlotCardTableB, slot) : NO_CARD_TYPE; }

uint8_t GetSlotPortType(uint8_t slot, uint8_t port) {
    if (slot >= SLOT_COUNT || port >= PORTS_PER_SLOT) return NO_CARD_TYPE;
    return records::SlotPortTypeTable[slot][port];
}

uint8_t GetHardwareModel() { return 2; }
