/*
 * Builds the block names from an index, which must not be negative; one past the last block wraps
 * round to the first.
 */
#include "phonebook/transfer_files.h"

#include <cstdio>

namespace {

constexpr const char* EXTENSION_BLOCK_NAMES[EXTENSION_BLOCK_COUNT] = {"naisen101.txt", "naisen152.txt", "naisen242.txt",
                                                                      "naisen344.txt"};

}  // namespace

std::string SpeedDialBlockName(int index) {
    char name[32];
    // Index 3 gives 3 * 500, "sys-tan1500.txt"; index 20 wraps to "sys-tan0000.txt".
    std::snprintf(name, sizeof name, "sys-tan%04d.txt", (index % SPEED_DIAL_BLOCK_COUNT) * SPEED_DIAL_BLOCK_ROWS);
    return name;
}

std::string ExtensionBlockName(int index) { return EXTENSION_BLOCK_NAMES[index % EXTENSION_BLOCK_COUNT]; }
