#include "engine/cold_start.h"

#include <cstring>

#include "engine/bit_fields.h"
#include "engine/codecs.h"
#include "engine/dispatch.h"
#include "engine/extension_index.h"
#include "engine/factory_defaults.h"
#include "engine/numbering.h"
#include "engine/phone_book_area.h"
#include "engine/slot_queries.h"
#include "engine/system_image.h"

namespace {

constexpr size_t KEY_INPUT_CLEARED_BYTES = 96;
constexpr uint8_t TERMINAL_NOT_IN_USE = 163;  // byte 0 of a line whose port is not in use
constexpr int DEFAULT_NUMBERED_TERMINALS = 248;

// Input state: the first 96 bytes of the key input block in use.
void ResetInputState() {
    const size_t block = GetActiveInputPort() < 64 ? 0 : 1;
    std::memset(records::KeyInputBlock[block], 0, KEY_INPUT_CLEARED_BYTES);
}

// Lines 1-248 are emptied and marked not in use; line 249 is left alone.
void ResetTerminalLines() {
    for (int t = 1; t <= DEFAULT_NUMBERED_TERMINALS; ++t) {
        TerminalLine* line = TerminalLineOf(t);
        std::memset(static_cast<void*>(line), 0, sizeof *line);
        line->attributes[0] = TERMINAL_NOT_IN_USE;
    }
}

void SetStateMarkers() {
    static constexpr uint8_t kMarker[4] = {0x00, 0x5A, 0xA5, 0xFF};
    std::memcpy(ImageStateMarker, kMarker, sizeof kMarker);
    std::memcpy(ImageStateMarkerB, kMarker, sizeof kMarker);
}

// Each extension-directory slot of a position gets the position itself as
// its number ("101" ... "378", NUL-ended) in the current and the working
// copy; the other bytes of the slot stay as they are.
void WriteDefaultDirectoryNumbers() {
    for (int index = 1; PositionIndexToNumber(PositionIndex(index)) != 0; ++index) {
        const int position = PositionIndexToNumber(PositionIndex(index));
        const int slot = PositionToDirectorySlot(position);
        if (slot == NO_DIRECTORY_SLOT) continue;
        const char text[4] = {char('0' + position / 100), char('0' + position / 10 % 10), char('0' + position % 10),
                              '\0'};
        for (PhoneBookCopy* copy : {&g_phoneBook, &g_phoneBookWorking}) {
            uint8_t* entry = DirectorySlot(*copy, slot);
            if (entry != nullptr) std::memcpy(entry, text, sizeof text);
        }
    }
}

}  // namespace

void PhoneBookClearHook(uint8_t) {}

void BlankUserHeaderFields() { std::memset(UserHeaderFields, ' ', sizeof UserHeaderFields); }

void ClearBlocksOfType(uint8_t type) {
    if (type >= 3) return;
    const BlockTypeRange& range = BlockTypeRanges[type];
    for (int e = range.first; e < range.first + range.count; ++e)
        std::memset(BlockArea(e), 0, BlockDirectory[e].length);
}

void ColdStartImage() {
    ResetInputState();
    ResetTerminalLines();
    ClearBlocksOfType(0);
    ClearBlocksOfType(1);
    ClearBlocksOfType(2);
    LoadFactoryDefaults();
    FixUpDefaults();
    AreaByte(OptionBlock126, 0) = 1;
    LoadDefaultKeyLayout();
    g_speedDialMemoryMode[0] = 1;  // 600 memories, four-digit numbers
    PhoneBookClearHook(g_speedDialMemoryMode[0]);
    ClearPhoneBookImage();
    SetStateMarkers();
    BlankUserHeaderFields();
    ClearExtensionIndexLists();
    std::memset(SlotCardTableA, 0xFF, sizeof SlotCardTableA);  // no card in any slot
    std::memset(SlotCardTableB, 0xFF, sizeof SlotCardTableB);
    StoreWord(8080, &AreaByte(AddressSettingsA, 58));
    WriteDefaultDirectoryNumbers();
}
