#include "phonebook/duplicate_index.h"

#include <array>
#include <cstring>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "phonebook/phone_book_image.h"
#include "phonebook/record_text.h"

namespace {

// The usage byte, then the unpacked number with every byte after its first
// NUL zeroed: two numbers compare equal (CompareSpeedDialNumbers) exactly
// when these bytes are equal.
struct NumberKey {
    std::array<char, 1 + SD_NUMBER_CHARS> bytes{};
    bool operator==(const NumberKey&) const = default;
};

struct NumberKeyHash {
    size_t operator()(const NumberKey& k) const {
        return std::hash<std::string_view>{}(std::string_view(k.bytes.data(), k.bytes.size()));
    }
};

NumberKey MakeKey(const char* number, int usage) {
    NumberKey key;
    key.bytes[0] = static_cast<char>(usage);
    for (size_t i = 0; i < SD_NUMBER_CHARS && number[i] != '\0'; ++i) key.bytes[1 + i] = number[i];
    return key;
}

// The key of a working slot; false when the slot is not filed.
bool SlotKey(int k, NumberKey& key) {
    const uint8_t* slot = SpeedDialSlot(std::as_const(g_phoneBookWorking), k);
    if (slot == nullptr || slot[SD_NUMBER] == 0) return false;
    char number[SD_NUMBER_CHARS];
    UnpackSpeedDialNumber(slot + SD_NUMBER, number);
    if (number[0] == '\0') return false;
    key = MakeKey(number, ReadTextAsNumber(reinterpret_cast<const char*>(slot + SD_USAGE), SD_USAGE_SIZE) % 256);
    return true;
}

class Index {
public:
    void Invalidate() { m_slots = 0; }

    // Built for the slots of the current layout, since the last clear of the
    // phone book.
    void EnsureBuilt() {
        const int slots = SpeedDialSlotCount();
        if (Built() && m_slots == slots) return;
        m_buckets.clear();
        m_filed.assign(static_cast<size_t>(slots), false);
        m_keys.assign(static_cast<size_t>(slots), NumberKey{});
        m_slots = slots;
        m_clears = PhoneBookClearCount();
        for (int k = 0; k < slots; ++k) Refile(k);
    }

    void Refile(int k) {
        if (k < 0 || k >= m_slots) return;
        NumberKey key;
        const bool filed = SlotKey(k, key);
        const size_t at = static_cast<size_t>(k);
        if (filed == m_filed[at] && (!filed || key == m_keys[at])) return;
        if (m_filed[at]) m_buckets[m_keys[at]].erase(k);
        m_filed[at] = filed;
        if (filed) {
            m_keys[at] = key;
            m_buckets[key].insert(k);
        }
    }

    // Not built, or built before the last clear of the phone book: rebuilt
    // at the next search.
    bool Built() const { return m_slots != 0 && m_clears == PhoneBookClearCount(); }

    DuplicateFindings Find(int n, const char* number, int usage) {
        EnsureBuilt();
        if (number[0] == '\0') return {0, -1};
        const auto found = m_buckets.find(MakeKey(number, usage));
        if (found == m_buckets.end()) return {0, -1};
        const std::set<int>& slots = found->second;
        int count = static_cast<int>(slots.size());
        auto lowest = slots.begin();
        if (slots.count(n) != 0) {
            --count;
            if (lowest != slots.end() && *lowest == n) ++lowest;
        }
        return {count, lowest == slots.end() ? -1 : *lowest};
    }

private:
    int m_slots = 0;        // 0: not built
    uint32_t m_clears = 0;  // PhoneBookClearCount when it was built
    // Empty buckets stay, so that a slot stored again finds its bucket.
    std::unordered_map<NumberKey, std::set<int>, NumberKeyHash> m_buckets;
    std::vector<bool> m_filed;
    std::vector<NumberKey> m_keys;
};

Index g_index;

// Every slot of the working copy, both numbers unpacked and compared.
DuplicateFindings ScanForDuplicates(int n, const char* number, int usage) {
    DuplicateFindings findings{0, -1};
    const int slots = SpeedDialSlotCount();
    for (int k = 0; k < slots; ++k) {
        const uint8_t* other = SpeedDialSlot(std::as_const(g_phoneBookWorking), k);
        if (other[SD_NUMBER] == 0 || k == n) continue;
        if (ReadTextAsNumber(reinterpret_cast<const char*>(other + SD_USAGE), SD_USAGE_SIZE) % 256 != usage) continue;
        char text[SD_NUMBER_CHARS];
        UnpackSpeedDialNumber(other + SD_NUMBER, text);
        if (text[0] == '\0' || CompareSpeedDialNumbers(text, number) != 0) continue;
        if (findings.count++ == 0) findings.lowestOther = k;
    }
    return findings;
}

}  // namespace

DuplicateFindings FindDuplicateNumbers(int n, const char* number, int usage) {
    if (GetSpeedDialLookup() == SpeedDialLookup::LiteralScan) return ScanForDuplicates(n, number, usage);
    return g_index.Find(n, number, usage);
}

void NoteWorkingSlotsChanged(int first, int count) {
    // An index that is not built is rebuilt from the bytes when next needed.
    if (!g_index.Built()) return;
    for (int k = first; k < first + count; ++k) g_index.Refile(k);
}

void InvalidateDuplicateIndex() { g_index.Invalidate(); }
