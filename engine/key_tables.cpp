/*
 * Keeps the key assignments of the telephones and consoles as byte pairs in the image, with lock
 * flags in separate memory. Assigning a function code to a telephone key touches two places in the
 * same record: the key's pair and the feature flag found from the code. StoreKeyAssignment
 * therefore clears the old assignment, flag included, before SetKeyFromCode writes the new one.
 * The plain setters change only the pair and leave the flags as they are.
 */
#include "engine/key_tables.h"

#include <cstring>

#include "engine/decimal_numbers.h"

namespace {

// The setters of the key pairs do not look at these flags, so a caller that must respect a lock
// has to test it first.
uint8_t g_telephoneKeyLocks[KEY_TELEPHONE_COUNT][TELEPHONE_KEY_COUNT];
uint8_t g_consoleKeyLocks[KEY_TELEPHONE_COUNT][CONSOLE_COUNT][CONSOLE_KEY_COUNT];

bool ValidConsoleKey(int console, int key) {
    return console >= 1 && console <= CONSOLE_COUNT && key >= 1 && key <= CONSOLE_KEY_COUNT;
}

uint8_t* TelephoneKeyPair(int terminal, int key) {
    if (!IsKeyTableTelephone(terminal) || !IsTelephoneKeyNumber(key)) return nullptr;
    // Key 1 has bytes 0-1 and key 36 bytes 70-71, which ends below the first feature flag at byte
    // 74.
    return TelephoneKeyRecordOf(terminal) + 2 * (key - 1);
}

uint8_t* ConsoleKeyPair(int terminal, int console, int key) {
    if (!IsKeyTableTelephone(terminal) || !ValidConsoleKey(console, key)) return nullptr;
    // Each console takes 16 pairs of 2 bytes, hence 32; console 2 key 3 starts at 32 + 4 = 36, and
    // eight consoles fill the 256 bytes.
    return ConsoleKeyRecordOf(terminal) + 32 * (console - 1) + 2 * (key - 1);
}

// Class byte and feature-flag value of telephone keys 1-36.
struct KeyClassRun {
    uint8_t firstKey, lastKey, firstClass, firstFlag;  // class and flag count up with the key
};
// Key 14 lies one step into the run from 13, so its class is 37 and its flag value 141.
constexpr KeyClassRun KEY_CLASS_RUNS[] = {
    {1, 12, 20, 128},  {13, 16, 36, 140}, {17, 20, 44, 144}, {21, 24, 52, 148}, {25, 27, 16, 154},
    {28, 28, 12, 152}, {29, 29, 13, 157}, {30, 30, 14, 159}, {31, 31, 15, 153}, {32, 32, 19, 158},
};

// The function codes that set a feature flag: the outside lines 1-48 and the
// functions of the 800s and 900s that have one. The flag index is the code's
// last two digits.
struct CodeRun {
    uint16_t first, last;
};
// Codes with equal last two digits share one flag: 1, 801 and 901 all give index 1. No listed code
// ends in 00, which leaves index 0 free to mean no flag.
constexpr CodeRun kFeatureCodes[] = {
    {1, 48},    {801, 815}, {831, 846}, {850, 858}, {861, 888}, {899, 899}, {901, 915}, {920, 923}, {927, 927},
    {932, 932}, {934, 935}, {938, 952}, {963, 969}, {972, 972}, {975, 979}, {981, 990}, {992, 996}, {998, 999},
};

void SetFeatureFlag(int terminal, uint16_t feature, uint8_t value) {
    // Indexes 1-99 reach bytes 74-172 of the record. The terminal is not tested here, so callers
    // must have done that.
    if (feature == 0 || feature > 99) return;
    TelephoneKeyRecordOf(terminal)[FEATURE_FLAG_BASE + feature] = value;
}

}  // namespace

// ---- The key tables --------------------------------------------------------

bool IsKeyTableTelephone(int terminal) { return terminal >= 1 && terminal <= KEY_TELEPHONE_COUNT; }

bool IsTelephoneKeyNumber(int key) { return key >= 1 && key <= TELEPHONE_KEY_COUNT; }

uint8_t* TelephoneKeyRecordOf(int terminal) {
    if (!IsKeyTableTelephone(terminal)) return nullptr;
    return records::TelephoneKeyTable[terminal - 1];
}

uint8_t* ConsoleKeyRecordOf(int terminal) {
    if (!IsKeyTableTelephone(terminal)) return nullptr;
    return records::DssConsoleKeyTable[terminal - 1];
}

uint8_t GetTelephoneKeyType(int terminal, int key) {
    const uint8_t* pair = TelephoneKeyPair(terminal, key);
    // A 0 is also KEY_TYPE_NONE, so the answer alone does not tell a bad key number from a key
    // without a type.
    return pair ? pair[0] : 0;
}

uint8_t GetTelephoneKeyCode(int terminal, int key) {
    const uint8_t* pair = TelephoneKeyPair(terminal, key);
    return pair ? pair[1] : 0;
}

void SetTelephoneKey(int terminal, int key, uint8_t type, uint8_t code) {
    uint8_t* pair = TelephoneKeyPair(terminal, key);
    if (!pair) return;
    pair[0] = type;
    pair[1] = code;
}

uint8_t GetConsoleKeyType(int terminal, int console, int key) {
    const uint8_t* pair = ConsoleKeyPair(terminal, console, key);
    return pair ? pair[0] : 0;
}

uint8_t GetConsoleKeyCode(int terminal, int console, int key) {
    const uint8_t* pair = ConsoleKeyPair(terminal, console, key);
    return pair ? pair[1] : 0;
}

void SetConsoleKey(int terminal, int console, int key, uint8_t type, uint8_t code) {
    uint8_t* pair = ConsoleKeyPair(terminal, console, key);
    if (!pair) return;
    pair[0] = type;
    pair[1] = code;
}

// ---- Lock flags ---------------------------------------------------------------

uint8_t GetTelephoneKeyLock(int terminal, int key) {
    if (!IsKeyTableTelephone(terminal) || !IsTelephoneKeyNumber(key)) return 0;
    return g_telephoneKeyLocks[terminal - 1][key - 1];
}

void SetTelephoneKeyLock(int terminal, int key, uint8_t locked) {
    if (!IsKeyTableTelephone(terminal) || !IsTelephoneKeyNumber(key)) return;
    g_telephoneKeyLocks[terminal - 1][key - 1] = locked;
}

uint8_t GetConsoleKeyLock(int terminal, int console, int key) {
    if (!IsKeyTableTelephone(terminal) || !ValidConsoleKey(console, key)) return 0;
    return g_consoleKeyLocks[terminal - 1][console - 1][key - 1];
}

void SetConsoleKeyLock(int terminal, int console, int key, uint8_t locked) {
    if (!IsKeyTableTelephone(terminal) || !ValidConsoleKey(console, key)) return;
    g_consoleKeyLocks[terminal - 1][console - 1][key - 1] = locked;
}

void ResetKeyLockFlags() {
    std::memset(g_telephoneKeyLocks, 0, sizeof g_telephoneKeyLocks);
    std::memset(g_consoleKeyLocks, 0, sizeof g_consoleKeyLocks);
}

// ---- Per-key constants and function codes ----------------------------------------

KeyClassEntry KeyClassOf(int key) {
    for (const KeyClassRun& run : KEY_CLASS_RUNS) {
        if (key >= run.firstKey && key <= run.lastKey) {
            int step = key - run.firstKey;
            return {uint8_t(run.firstClass + step), uint8_t(run.firstFlag + step)};
        }
    }
    if (key >= 33 && key <= 35) return {0, 255};
    // Key 36 also ends here, not only numbers outside the table.
    return {255, 255};
}

uint16_t FeatureIndexOfCode(int code) {
    for (const CodeRun& run : kFeatureCodes)
        if (code >= run.first && code <= run.last) return uint16_t(code % 100);
    return 0;
}

int StoreKeyAssignment(int terminal, int key, uint16_t code) {
    if (!IsKeyTableTelephone(terminal) || !IsTelephoneKeyNumber(key)) return 0;
    // The old type has to be read before ClearKeyAssignment overwrites it.
    uint8_t kind = GetTelephoneKeyType(terminal, key) & 0x0F;
    if ((kind == 10 || kind == 11 || kind == 13) && code == 0) return kind;
    // Clearing must come before setting: if the new code uses the same feature as the old one, a
    // later clear would wipe the flag just set.
    ClearKeyAssignment(terminal, key);
    return SetKeyFromCode(terminal, key, code);
}

uint16_t SetKeyFromCode(int terminal, int key, uint16_t code) {
    if (!IsKeyTableTelephone(terminal) || !IsTelephoneKeyNumber(key)) return 0;
    int value = FromBcd(code);
    if (value < 0 || value >= 1000) {
        code = 0;
        value = 0;
    }
    // Code 0x0923 has the value 923: the type becomes 0x9C (156), the code byte 0x23 and the
    // feature index 23.
    uint8_t type = uint8_t(((value / 100) << 4) | 0x0C);
    uint8_t keyCode = uint8_t(code & 0xFF);
    uint16_t feature = FeatureIndexOfCode(value);
    if (value >= 900 && feature >= 70 && feature <= 76) {
        // 972, 975 and 976 are the voice-mail keys 3, 6 and 7; they set no flag.
        type = KEY_TYPE_VOICE_MAIL;
        // Code 975 has feature index 75 and so becomes voice-mail key 6.
        keyCode = uint8_t(feature - 69);
    } else if (feature != 0) {
        // The flag stores a value that depends on the key, so the same function on key 1 writes
        // 128 and on key 14 writes 141.
        SetFeatureFlag(terminal, feature, KeyClassOf(key).flagValue);
    }
    SetTelephoneKey(terminal, key, type, keyCode);
    return code;
}

int ClearKeyAssignment(int terminal, int key) {
    if (!IsKeyTableTelephone(terminal) || !IsTelephoneKeyNumber(key)) return 0;
    uint8_t* record = TelephoneKeyRecordOf(terminal);
    // Keys 28, 29 and 31 have the classes 12, 13 and 15. Their bytes are the flags of feature
    // indexes 78, 80 and 79, cleared whatever the key is assigned to.
    switch (KeyClassOf(key).keyClass) {
        case 12: record[151] = 0; break;
        case 13: record[153] = 0; break;
        case 15: record[152] = 0; break;
        default: break;
    }
    uint8_t type = GetTelephoneKeyType(terminal, key);
    uint8_t code = GetTelephoneKeyCode(terminal, key);
    // Only these types are turned back into a function code; a key of another type, such as an
    // extension key, skips the flag lookup.
    if (type == KEY_TYPE_OUTSIDE_LINE || type == KEY_TYPE_VOICE_MAIL || type == KEY_TYPE_FEATURE_8 ||
        type == KEY_TYPE_FEATURE_9) {
        // Rebuilds the decimal code from the pair: type 156 with code 0x23 gives 900 + 20 + 3 =
        // 923.
        int value = 100 * (type >> 4) + 10 * (code >> 4) + (code & 0x0F);
        // A code byte with a nibble above 9 can pass 999, as type 156 with 0xA0 gives 1000; the
        // value 0 then selects no flag.
        if (value >= 1000) value = 0;
        // Voice-mail keys 1-7 stand for the codes 920-926.
        if (value >= 101 && value <= 107) value += 819;
        SetFeatureFlag(terminal, FeatureIndexOfCode(value), 0);
    }
    // The pair is overwritten last, since the flag lookup above needs the old type and code.
    SetTelephoneKey(terminal, key, KEY_TYPE_OUTSIDE_LINE, 0);
    return key;
}
