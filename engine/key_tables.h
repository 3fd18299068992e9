// The key assignments of the telephones and DSS consoles in the image: the
// key pair (type, code) of every key, a lock flag per key, and the change of
// a telephone key from a three-digit function code with the terminal's
// feature flags.
//
// Terminals are addressed by their terminal index; the key tables hold the
// telephones 1-128. Keys are numbered from 1.
#pragma once

#include <cstdint>

#include "engine/system_image.h"

constexpr int KEY_TELEPHONE_COUNT = records::TelephoneKeyTable.Count();
constexpr int TELEPHONE_KEY_COUNT = 36;
constexpr int CONSOLE_COUNT = 8;
constexpr int CONSOLE_KEY_COUNT = 16;

// Feature flags of a terminal: byte FEATURE_FLAG_BASE + feature index.
constexpr int FEATURE_FLAG_BASE = 73;

// Key types. A function key keeps the hundreds of its function code in the
// high nibble of its type, over the low nibble 0x0C (12, 28, 124, 140, 156).
constexpr uint8_t KEY_TYPE_NONE = 0;
constexpr uint8_t KEY_TYPE_EXTENSION = 10;     // one-touch (DSS): terminal index
constexpr uint8_t KEY_TYPE_SPEED_DIAL = 11;    // text form only; stored as 0xC0 + high bits
constexpr uint8_t KEY_TYPE_OUTSIDE_LINE = 12;  // BCD line number
constexpr uint8_t KEY_TYPE_BOX = 13;           // terminal index, 249 and above special
constexpr uint8_t KEY_TYPE_DIAL = 15;          // code of the code triple table
constexpr uint8_t KEY_TYPE_VOICE_MAIL = 28;    // 1-7
constexpr uint8_t KEY_TYPE_DIL_IN = 30;
constexpr uint8_t KEY_TYPE_PARK = 46;
constexpr uint8_t KEY_TYPE_INCOMING_I = 62;
constexpr uint8_t KEY_TYPE_INCOMING_D = 78;
constexpr uint8_t KEY_TYPE_MESSAGE = 124;  // BCD rows of their label tables
constexpr uint8_t KEY_TYPE_FEATURE_8 = 140;
constexpr uint8_t KEY_TYPE_FEATURE_9 = 156;
constexpr uint8_t KEY_TYPE_LOCKED = 255;  // shown for a locked key
constexpr uint8_t KEY_TYPE_STORED_SPEED_DIAL = 0xC0;

// ---- The key tables --------------------------------------------------------

// Whether terminal t is one of the telephones of the key tables (1..128), and
// whether k is one of a telephone's keys (1..36).
bool IsKeyTableTelephone(int terminal);
bool IsTelephoneKeyNumber(int key);

// The 423-byte key record of telephone t (1..128), or nullptr.
uint8_t* TelephoneKeyRecordOf(int terminal);
// The 256-byte console key record of terminal t (1..128), or nullptr.
uint8_t* ConsoleKeyRecordOf(int terminal);

// Key k (1..36) of telephone t. The getters answer 0 for a telephone or key
// outside the table; the setter then changes nothing.
uint8_t GetTelephoneKeyType(int terminal, int key);
uint8_t GetTelephoneKeyCode(int terminal, int key);
void SetTelephoneKey(int terminal, int key, uint8_t type, uint8_t code);

// Key k (1..16) of console c (1..8) of terminal t, with the same bounds.
uint8_t GetConsoleKeyType(int terminal, int console, int key);
uint8_t GetConsoleKeyCode(int terminal, int console, int key);
void SetConsoleKey(int terminal, int console, int key, uint8_t type, uint8_t code);

// ---- Lock flags ---------------------------------------------------------------

// One flag per telephone key and per console key, kept beside the image (they
// are not part of the unit's data); a locked key is shown as not changeable
// and keeps its assignment. Out-of-range keys read as 0 and are never
// written.
uint8_t GetTelephoneKeyLock(int terminal, int key);
void SetTelephoneKeyLock(int terminal, int key, uint8_t locked);
uint8_t GetConsoleKeyLock(int terminal, int console, int key);
void SetConsoleKeyLock(int terminal, int console, int key, uint8_t locked);
// Unlocks every key (program start).
void ResetKeyLockFlags();

// ---- Per-key constants and function codes ----------------------------------------

struct KeyClassEntry {
    uint8_t keyClass;
    uint8_t flagValue;  // written into the feature flag a key's function sets
};
// Class and feature-flag value of telephone key k (1..36); {255, 255} outside.
KeyClassEntry KeyClassOf(int key);

// The feature flag index (1..99) of a decimal function code 0..999, 0 for a
// code without a feature flag.
uint16_t FeatureIndexOfCode(int code);

// Changes key k of telephone t from a function code (four BCD digits,
// thousands first). When the key's type has the low nibble 10, 11 or 13 and
// the code is 0 the key stays as it was and the answer is that nibble;
// otherwise the key is cleared and set from the code, and the answer is
// SetKeyFromCode's. A telephone outside 1..128 or a key outside 1..36 changes
// nothing and answers 0.
int StoreKeyAssignment(int terminal, int key, uint16_t code);

// Stores the key pair that a function code gives and sets the terminal's
// feature flag of that code; answers the code as used (0 for a code of 1000
// or more, or one that is not four BCD digits). Out-of-range telephone or key:
// nothing changes, 0.
uint16_t SetKeyFromCode(int terminal, int key, uint16_t code);

// Clears the flags that key k's assignment had set and leaves it as an
// outside-line key without line (type 12, code 0). Answers the key number;
// 0 for an out-of-range telephone or key, which changes nothing.
int ClearKeyAssignment(int terminal, int key);
