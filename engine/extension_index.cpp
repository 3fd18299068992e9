/*
 * Keeps two doubly linked lists of ports sorted inside the system image, one by number and one by
 * name. An update hands a port and a key function to Refile, which unlinks the port, builds its
 * key from the current tables and walks from the head to its place; a port with an empty key stays
 * out. Keys are not stored but rebuilt for each comparison, so a port must be refiled after its
 * number or name changes, or the order goes stale.
 */
#include "engine/extension_index.h"

#include <array>
#include <cstring>
#include <utility>

#include "engine/numbering.h"
#include "engine/phone_book_area.h"
#include "engine/system_image.h"

namespace {

constexpr int LAST_PORT = 248;
constexpr size_t NAME_OFFSET = 46;  // name field of a directory entry
constexpr size_t NAME_BYTES = 20;   // the field holds its text and a NUL

// The sort key of an extension in one list: empty when it is not filed.
struct SortKey {
    std::array<uint8_t, NAME_BYTES> bytes{};
    size_t size = 0;
};

// A list's links are a record of ExtensionIndexLinks, a pair a port.
uint8_t& Previous(int list, int port) { return records::ExtensionIndexLinks.Byte(list, 2 * port); }
uint8_t& Next(int list, int port) { return records::ExtensionIndexLinks.Byte(list, 2 * port + 1); }
uint8_t& Head(int list) { return AreaByte(ExtensionIndexHeads, list); }
uint8_t& Count(int list) { return AreaByte(ExtensionIndexMarks, list); }

// Digit order of a number nibble: none, "0" (0xA), "1".."9", then the codes
// above 0xA.
uint8_t DigitRank(uint8_t nibble) {
    if (nibble == 0) return 0;
    if (nibble == 0xA) return 1;
    if (nibble <= 9) return static_cast<uint8_t>(nibble + 1);
    return nibble;  // 0xB..0xF keep their order after "9"
}

// The key of a filed number has four ranks, and unused nibbles rank 0, which puts a shorter number
// first: 12 gives 2,3,0,0 and 120 gives 2,3,1,0.
SortKey NumberKey(int port) {
    SortKey key;
    const uint8_t* record = records::ExtensionNumberTable[port - 1];
    if (record[0] == 0 && record[1] == 0) return key;
    for (int i = 0; i < 4; ++i) {
        uint8_t nibble = (i % 2 == 0 ? record[i / 2] >> 4 : record[i / 2]) & 0x0F;
        key.bytes[key.size++] = DigitRank(nibble);
    }
    return key;
}

SortKey NameKey(int port) {
    SortKey key;
    const uint8_t* entry = DirectorySlot(std::as_const(g_phoneBook),
                                         PositionToDirectorySlot(PositionNumberOfPort(static_cast<PortNumber>(port))));
    if (entry == nullptr) return key;
    // The size limit ends a name that fills all 20 bytes without a NUL.
    while (key.size < NAME_BYTES && entry[NAME_OFFSET + key.size] != 0) {
        key.bytes[key.size] = entry[NAME_OFFSET + key.size];
        ++key.size;
    }
    return key;
}

// True when (a, portA) sorts before (b, portB).
bool Before(const SortKey& a, int portA, const SortKey& b, int portB) {
    size_t n = a.size < b.size ? a.size : b.size;
    int c = std::memcmp(a.bytes.data(), b.bytes.data(), n);
    if (c != 0) return c < 0;
    if (a.size != b.size) return a.size < b.size;
    // Ports differ, so equal keys still have one fixed order.
    return portA < portB;
}

// The head has no previous port, so a zero link alone cannot tell it from an unfiled port.
bool IsFiled(int list, int port) { return Head(list) == port || Previous(list, port) != 0; }

void Unlink(int list, int port) {
    if (!IsFiled(list, port)) return;
    uint8_t prev = Previous(list, port);
    uint8_t next = Next(list, port);
    if (prev != 0)
        Next(list, prev) = next;
    else
        Head(list) = next;
    if (next != 0) Previous(list, next) = prev;
    Previous(list, port) = 0;
    Next(list, port) = 0;
    // The check keeps a count of 0 from wrapping to 255.
    if (Count(list) > 0) --Count(list);
}

void EmptyList(int list) {
    std::memset(records::ExtensionIndexLinks[list], 0, records::ExtensionIndexLinks.Size());
    Head(list) = 0;
    Count(list) = 0;
}

template <typename KeyOf>
void Refile(int list, uint8_t port, KeyOf keyOf) {
    if (port > LAST_PORT) return;
    if (port == 0) {
        EmptyList(list);
        return;
    }
    // Unlinking uses the links alone, so it works although the number or name has already changed.
    Unlink(list, port);
    SortKey key = keyOf(port);
    if (key.size == 0) return;

    // Walk to the first filed extension that sorts after this one.
    uint8_t prev = 0;
    uint8_t at = Head(list);
    // The step limit ends the walk even if damaged links form a ring.
    for (int steps = 0; at != 0 && steps < LAST_PORT; ++steps) {
        if (Before(key, port, keyOf(at), at)) break;
        prev = at;
        at = Next(list, at);
    }
    // Here prev is 0 for a new head and at is 0 for a new tail.
    Previous(list, port) = prev;
    Next(list, port) = at;
    if (prev != 0)
        Next(list, prev) = port;
    else
        Head(list) = port;
    if (at != 0) Previous(list, at) = port;
    ++Count(list);
}

}  // namespace

void ClearExtensionIndexLists() {
    // Pair 0 belongs to no port, so ports 1 to 248 need 249 pairs, 498 bytes a list.
    constexpr size_t CLEARED_PAIRS = 249;
    std::memset(records::ExtensionIndexLinks[0], 0, CLEARED_PAIRS * 2);
    std::memset(records::ExtensionIndexLinks[1], 0, CLEARED_PAIRS * 2);
    std::memset(ExtensionIndexHeads, 0, sizeof ExtensionIndexHeads);
    std::memset(ExtensionIndexMarks, 0, sizeof ExtensionIndexMarks);
}

void UpdateExtensionNumberIndex(uint8_t port) { Refile(EXTENSION_INDEX_NUMBER_LIST, port, NumberKey); }

void UpdateExtensionNameIndex(uint8_t port) { Refile(EXTENSION_INDEX_NAME_LIST, port, NameKey); }

std::vector<uint8_t> ExtensionIndexOrder(int list) {
    std::vector<uint8_t> order;
    if (list != EXTENSION_INDEX_NUMBER_LIST && list != EXTENSION_INDEX_NAME_LIST) return order;
    // A link above 248 also ends the list, before it is used as an index.
    for (uint8_t at = Head(list); at != 0 && at <= LAST_PORT && order.size() < LAST_PORT; at = Next(list, at))
        order.push_back(at);
    return order;
}
