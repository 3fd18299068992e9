#include "phonebook/speed_dial.h"

#include <cstring>

#include "phonebook/record_text.h"

ExtensionUsageRow g_extensionUsageIndex[EXTENSION_USAGE_ROWS];
int32_t g_usageError = 0;
int32_t g_usageErrorNumber = 0;
int32_t g_duplicateCount = 0;
DuplicatePair g_duplicatePairs[DUPLICATE_PAIR_SLOTS];
UsageCheckRecord g_usageCheckRecords[SPEED_DIAL_SLOTS_FOUR_DIGIT];

void ResetExtensionUsageIndex() {
    for (ExtensionUsageRow& row : g_extensionUsageIndex) {
        for (int32_t& e : row.entry) e = -1;
        row.count = 0;
    }
}

namespace {
// The index starts empty, before the application's own reset at start.
const bool g_usageIndexStartsEmpty = (ResetExtensionUsageIndex(), true);
}  // namespace

int ExtensionUsageRowOf(int value) {
    if (value >= 101 && value <= 160) return value - 101;
    if (value >= 201 && value <= 248) return value - 141;
    return -1;
}

void ResetSpeedDialState() {
    ResetExtensionUsageIndex();
    std::memset(g_usageCheckRecords, 0, sizeof(g_usageCheckRecords));
    g_usageError = 0;
    g_usageErrorNumber = 0;
    g_duplicateCount = 0;
    std::memset(g_duplicatePairs, 0, sizeof(g_duplicatePairs));
}
