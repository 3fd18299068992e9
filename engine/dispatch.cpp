#include "engine/dispatch.h"

#include <array>
#include <cstring>

#include "engine/system_image.h"
#include "phonebook/extension_index.h"

uint8_t AcceptCommand(TerminalLine&) { return HANDLER_OK; }
uint8_t RejectCommand(TerminalLine&) { return HANDLER_BAD_INPUT; }

namespace {

struct FixedHalves {
    uint8_t slot;
    CommandHandler set;   // null: the slot's own
    CommandHandler show;  // null: the slot's own
};

constexpr FixedHalves kFixedHalves[] = {
    {UNSUPPORTED_SLOT, RejectCommand, RejectCommand},
    {197, RejectCommand, nullptr},
    {22, AcceptCommand, nullptr},  {34, AcceptCommand, nullptr},  {67, AcceptCommand, nullptr},
    {96, AcceptCommand, nullptr},  {98, AcceptCommand, nullptr},  {100, AcceptCommand, nullptr},
    {107, AcceptCommand, nullptr},
    {61, nullptr, AcceptCommand},  {84, nullptr, AcceptCommand},  {140, nullptr, AcceptCommand},
    {115, AcceptCommand, AcceptCommand}, {122, AcceptCommand, AcceptCommand},
    {126, AcceptCommand, AcceptCommand}, {130, AcceptCommand, AcceptCommand},
    {169, AcceptCommand, AcceptCommand}, {200, AcceptCommand, AcceptCommand},
    {201, AcceptCommand, AcceptCommand}, {202, AcceptCommand, AcceptCommand},
    {203, AcceptCommand, AcceptCommand}, {214, AcceptCommand, AcceptCommand},
};

struct HandlerTable {
    std::array<CommandHandler, COMMAND_HANDLER_ENTRIES> entries{};
    std::vector<std::string> problems;
};

HandlerTable Assemble() {
    HandlerTable t;
    t.entries.fill(RejectCommand);
    std::array<uint8_t, HANDLER_SLOT_COUNT> given{};
    for (const HandlerBlock* block : RegisteredHandlerBlocks()) {
        for (const HandlerSlotEntry& e : block->slots) {
            if (e.slot >= HANDLER_SLOT_COUNT) {
                t.problems.push_back("handler slot out of range: " + std::to_string(e.slot));
                continue;
            }
            if (given[e.slot]) {
                t.problems.push_back("handler slot given twice: " + std::to_string(e.slot));
                continue;
            }
            given[e.slot] = 1;
            if (e.set) t.entries[e.slot] = e.set;
            if (e.show) t.entries[HANDLER_SLOT_COUNT + e.slot] = e.show;
            for (const FixedHalves& f : kFixedHalves) {
                if (f.slot != e.slot) continue;
                if ((f.set && e.set) || (f.show && e.show))
                    t.problems.push_back("handler for a fixed half of slot " + std::to_string(e.slot));
            }
        }
    }
    for (const FixedHalves& f : kFixedHalves) {
        if (f.set) t.entries[f.slot] = f.set;
        if (f.show) t.entries[HANDLER_SLOT_COUNT + f.slot] = f.show;
    }
    return t;
}

HandlerTable& Table() {
    static HandlerTable table = Assemble();
    return table;
}

uint8_t SlotOfCommand(const TerminalLine& line) {
    g_commandIndex = LookupCommandDescriptor(line);
    g_commandLong = IsLongCommand(line);
    uint8_t slot = CommandDescriptorTable[g_commandIndex].handlerSlot;
    return slot < HANDLER_SLOT_COUNT ? slot : UNSUPPORTED_SLOT;
}

}  // namespace

CommandHandler CommandHandlerTableView::operator[](size_t entry) const {
    return entry < COMMAND_HANDLER_ENTRIES ? Table().entries[entry] : RejectCommand;
}

uint8_t RunSetHandler(TerminalLine& line) { return Table().entries[SlotOfCommand(line)](line); }

uint8_t RunShowHandler(TerminalLine& line) {
    return Table().entries[HANDLER_SLOT_COUNT + SlotOfCommand(line)](line);
}

const std::vector<std::string>& HandlerSlotProblems() { return Table().problems; }

bool IsFixedHandlerSlot(uint8_t slot) {
    for (const FixedHalves& f : kFixedHalves)
        if (f.slot == slot) return true;
    return false;
}

ScopedHandlerPair::ScopedHandlerPair(uint8_t slot, CommandHandler set, CommandHandler show)
    : slot_(slot < HANDLER_SLOT_COUNT ? slot : UNSUPPORTED_SLOT) {
    HandlerTable& t = Table();
    set_ = t.entries[slot_];
    show_ = t.entries[HANDLER_SLOT_COUNT + slot_];
    t.entries[slot_] = set ? set : RejectCommand;
    t.entries[HANDLER_SLOT_COUNT + slot_] = show ? show : RejectCommand;
}

ScopedHandlerPair::~ScopedHandlerPair() {
    HandlerTable& t = Table();
    t.entries[slot_] = set_;
    t.entries[HANDLER_SLOT_COUNT + slot_] = show_;
}

// ---- Number assignments --------------------------------------------------

namespace {

constexpr int CODE_NUMBER_ENTRIES = 59;
constexpr int SHORT_NUMBER_ENTRIES = 104;
constexpr int SPECIAL_NUMBER_ENTRIES = 100;
constexpr int PAIR_NUMBER_ENTRIES = 48;
constexpr int EXTENSION_NUMBER_ENTRIES = 248;
constexpr int NUMBER_RECORD_FIRST_LOOSE = 248;  // entries 248..263 belong to no port
constexpr int NUMBER_RECORD_ENTRIES = 264;

// A one-byte table: clears each entry that `match` accepts.
template <size_t N, typename Match>
void ClearOneByteEntries(uint8_t (&area)[N], int entries, Match match) {
    for (int i = 0; i < entries; ++i) {
        uint8_t& e = AreaByte(area, i);
        if (match(e)) e = 0;
    }
}

// Clears extension entry i (bytes 0-1), its number record with it, and
// files the extension again in the number index.
void ClearExtensionNumber(int i) {
    uint8_t* e = RecordAt(ExtensionNumberTable, i, 8);
    e[0] = e[1] = 0;
    uint8_t* r = RecordAt(NumberRecordTable, i, 10);
    r[0] = r[1] = 0;
    UpdateExtensionNumberIndex(static_cast<uint8_t>(i + 1));
}

// The two-byte tables in their order: ExtensionNumberTable, the loose
// entries of NumberRecordTable, PairNumberTable.
template <typename Match>
void ClearTwoByteEntries(Match match) {
    for (int i = 0; i < EXTENSION_NUMBER_ENTRIES; ++i) {
        const uint8_t* e = RecordAt(ExtensionNumberTable, i, 8);
        if (match(e[0], e[1])) ClearExtensionNumber(i);
    }
    for (int i = NUMBER_RECORD_FIRST_LOOSE; i < NUMBER_RECORD_ENTRIES; ++i) {
        uint8_t* r = RecordAt(NumberRecordTable, i, 10);
        if (match(r[0], r[1])) r[0] = r[1] = 0;
    }
    for (int i = 0; i < PAIR_NUMBER_ENTRIES; ++i) {
        uint8_t* p = RecordAt(PairNumberTable, i, 2);
        if (match(p[0], p[1])) p[0] = p[1] = 0;
    }
}

}  // namespace

void PurgeNumberAssignments(uint8_t first, uint8_t second, uint8_t digits, uint8_t tables) {
    if (digits == 0 || digits > 4 || (first & 0xF0) == 0) return;
    const uint8_t a = first;
    const uint8_t b = second;
    const uint8_t a1 = a & 0xF0;
    const bool codeTables = tables == 1 || tables == 3;
    const bool shortTables = tables == 2 || tables == 3;

    if (digits == 1) {
        auto sameFirst = [a](uint8_t e) { return (e & 0xF0) == a; };
        if (codeTables) ClearOneByteEntries(CodeNumberTable, CODE_NUMBER_ENTRIES, sameFirst);
        if (shortTables) {
            ClearOneByteEntries(ShortNumberTable, SHORT_NUMBER_ENTRIES, sameFirst);
            for (int i = 0; i < PAIR_NUMBER_ENTRIES; ++i) {
                uint8_t* p = RecordAt(PairNumberTable, i, 2);
                if ((p[0] & 0xF0) == a) p[0] = p[1] = 0;
            }
        }
        if (tables != 1) {
            for (int i = 0; i < EXTENSION_NUMBER_ENTRIES; ++i)
                if ((RecordAt(ExtensionNumberTable, i, 8)[0] & 0xF0) == a) ClearExtensionNumber(i);
            for (int i = NUMBER_RECORD_FIRST_LOOSE; i < NUMBER_RECORD_ENTRIES; ++i) {
                uint8_t* r = RecordAt(NumberRecordTable, i, 10);
                if ((r[0] & 0xF0) == a) r[0] = r[1] = 0;
            }
        }
        ClearOneByteEntries(SpecialNumberTable, SPECIAL_NUMBER_ENTRIES, sameFirst);
        return;
    }

    auto equalOrPrefix = [a, a1](uint8_t e) { return e == a || e == a1; };
    if (codeTables) ClearOneByteEntries(CodeNumberTable, CODE_NUMBER_ENTRIES, equalOrPrefix);
    if (shortTables) ClearOneByteEntries(ShortNumberTable, SHORT_NUMBER_ENTRIES, equalOrPrefix);
    ClearOneByteEntries(SpecialNumberTable, SPECIAL_NUMBER_ENTRIES, equalOrPrefix);

    if (digits == 2) {
        if (tables != 1) ClearTwoByteEntries([a, a1](uint8_t x, uint8_t) { return x == a || x == a1; });
    } else if (digits == 3) {
        ClearTwoByteEntries(
            [a, a1, b](uint8_t x, uint8_t y) { return x == a1 || (x == a && y == 0) || (x == a && (y & 0xF0) == b); });
    } else {
        ClearTwoByteEntries(
            [a, a1, b](uint8_t x, uint8_t y) {
                return x == a1 || (x == a && y == 0) || (x == a && y == (b & 0xF0)) || (x == a && y == b);
            });
    }
}

void ClearExtensionIndexLists() {
    constexpr size_t LINK_TABLE_BYTES = 500;
    constexpr size_t CLEARED_PAIRS = 249;
    std::memset(&AreaByte(ExtensionIndexLinks, 0), 0, CLEARED_PAIRS * 2);
    std::memset(&AreaByte(ExtensionIndexLinks, LINK_TABLE_BYTES), 0, CLEARED_PAIRS * 2);
    std::memset(ExtensionIndexHeads, 0, sizeof ExtensionIndexHeads);
    std::memset(ExtensionIndexMarks, 0, sizeof ExtensionIndexMarks);
}
