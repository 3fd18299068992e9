/*
 * Turns the type and code pair of a telephone or console key into a fixed-width label and a short
 * code text, and turns such a text back into a stored pair. KeyAssignmentToText and
 * StoreKeyDataText find the key by the same character positions, so a change of the layout has to
 * be made in both. The class tables in records rank above a telephone's own keys: FindKeyHolder
 * asks them first, reading shows what they hold, and storing leaves such a key alone. Speed-dial
 * keys are checked against g_phoneBook while storing, so its entries must be in place before the
 * keys that use them.
 */
#include "phonebook/key_data.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/numbering.h"
#include "engine/port_records.h"
#include "engine/system_image.h"
#include "phonebook/key_label_tables.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "phonebook/texts.h"
#include "platform/ascii.h"

// ---- Holders, labels and texts ------------------------------------------------------

namespace {

// FindKeyHolder checks the class against this one count and then indexes all four class tables
// with it.
constexpr int PORT_CLASS_COUNT = records::GroupMemberTable.Count();  // records of the class key tables

// The class of a terminal's port.
int PortClassOfTerminal(int terminal) { return GetPortClass(TerminalIndexToPort(terminal)); }

// Copies the whole constant by its sizeof and adds nothing, so the caller's buffer must hold at
// least that many bytes.
void WriteLockedLabel(char* label) { std::memcpy(label, KEY_LABEL_LOCKED, sizeof KEY_LABEL_LOCKED); }

// The decimal value of n digits at text[at], or -1 when one is not a digit.
int DigitsAt(const char* text, size_t length, size_t at, size_t n) {
    // The length is checked before any character is read, so a text that ends early gives -1
    // instead of a read past its end.
    if (at + n > length) return -1;
    int value = 0;
    for (size_t i = 0; i < n; ++i) {
        if (!IsDigit(text[at + i])) return -1;
        value = value * 10 + (text[at + i] - '0');
    }
    return value;
}

// Places a text into the blank label at a column.
void PutAt(char* label, size_t column, const char* text) {
    size_t n = std::strlen(text);
    // Clips the text at the label's edge: at column 10 of 15 only five characters fit, and from
    // column 15 on nothing is copied. No terminator is written; KeyLabelText adds it.
    if (column + n > KEY_LABEL_WIDTH) n = column < KEY_LABEL_WIDTH ? KEY_LABEL_WIDTH - column : 0;
    std::memcpy(label + column, text, n);
}

// The extension text of a one-touch or box key: the terminal's extension
// number, for boxes at 249 and above "8" and two digits.
void ExtensionText(uint8_t type, uint8_t code, char (&out)[8]) {
    // Box code 249 gives "800" and 255 gives "806"; the type is tested too, because a one-touch
    // key with the same code is still an ordinary terminal index.
    if (type == KEY_TYPE_BOX && code >= 249)
        std::snprintf(out, sizeof out, "8%02d", code - 249);
    else
        std::snprintf(out, sizeof out, "%03u", unsigned(TerminalIndexToExtension(code)));
}

// The type's high nibble, 1 to 10, carries the first digit of the number. The last of these types,
// 0xAB (171), lies just below the range that FillLabel refuses.
bool IsOlderSpeedDialType(uint8_t type) { return (type & 0x0F) == 0x0B && type >= 0x1B && type <= 0xAB; }

// Reads the two nibbles as decimal digits, so 0x25 gives 25. A low nibble above 9 simply adds on:
// 0x0A gives 10, which the voice-mail rows rely on.
int BcdRow(uint8_t code) { return 10 * (code >> 4) + (code & 0x0F); }

// Writes the 15 label characters; false when the pair has no label.
bool FillLabel(uint8_t type, uint8_t code, char* label) {
    // Every refusal below comes before any text is placed, so on false the label holds blanks
    // without a terminator and the caller must replace it.
    std::memset(label, ' ', KEY_LABEL_WIDTH);
    char digits[8];
    int value = 0;
    // A stored speed-dial number is split over both bytes: the low six bits of the type are its
    // high part. Low bits 4 with code 210 give 4 * 256 + 210 = 1234.
    if (type >= KEY_TYPE_STORED_SPEED_DIAL) {
        value = (type & 0x3F) * 256 + code;
        type = KEY_TYPE_SPEED_DIAL;
    }
    if (type >= 172 && type <= 191) return false;
    const char* row = nullptr;
    switch (type) {
        case KEY_TYPE_NONE: PutAt(label, 0, KEY_LABEL_NOT_SET); return true;
        case KEY_TYPE_EXTENSION:
            PutAt(label, 0, KEY_LABEL_ONE_TOUCH);
            ExtensionText(type, code, digits);
            PutAt(label, 10, digits);
            return true;
        case KEY_TYPE_SPEED_DIAL:
            // Six bits and a byte reach 16383, but the label has room for four digits.
            if (value > 9999) return false;
            PutAt(label, 0, KEY_LABEL_SPEED_DIAL);
            std::snprintf(digits, sizeof digits, "%04d", value);
            PutAt(label, 6, digits);
            return true;
        case KEY_TYPE_OUTSIDE_LINE:
        case KEY_TYPE_MESSAGE:
        case KEY_TYPE_FEATURE_8:
        case KEY_TYPE_FEATURE_9: row = KeyLabelRow(type, BcdRow(code)); break;
        case KEY_TYPE_BOX:
            PutAt(label, 0, KEY_LABEL_BOX);
            ExtensionText(type, code, digits);
            PutAt(label, 6, digits);
            return true;
        case KEY_TYPE_DIAL: row = KeyLabelRow(type, code); break;
        // Voice-mail labels share the table of KEY_TYPE_FEATURE_9: codes 1 to 10 pick its rows 20
        // to 29.
        case KEY_TYPE_VOICE_MAIL: row = KeyLabelRow(KEY_TYPE_FEATURE_9, 19 + BcdRow(code)); break;
        case KEY_TYPE_DIL_IN:
        case KEY_TYPE_INCOMING_I:
        case KEY_TYPE_INCOMING_D:
            if (code > 99) return false;
            PutAt(label, 0,
                  type == KEY_TYPE_DIL_IN       ? "DILIN:"
                  : type == KEY_TYPE_INCOMING_I ? KEY_LABEL_INCOMING_I
                                                : KEY_LABEL_INCOMING_D);
            std::snprintf(digits, sizeof digits, "%02u", unsigned(code));
            PutAt(label, 6, digits);
            return true;
        case KEY_TYPE_PARK:
            if (code > 99) return false;
            PutAt(label, 0, KEY_LABEL_PARK);
            std::snprintf(digits, sizeof digits, "%02u", unsigned(code));
            PutAt(label, 5, digits);
            return true;
        default:
            // The three digits come from three nibbles: type 0x2B with code 0x34 puts the
            // characters for 2, 3 and 4 in columns 6 to 8.
            if (!IsOlderSpeedDialType(type)) return false;
            PutAt(label, 0, KEY_LABEL_SPEED_DIAL);
            label[6] = HighNibbleToNumberChar(type);
            label[7] = NibbleToNumberChar(code);
            label[8] = HighNibbleToNumberChar(code);
            return true;
    }
    // KeyLabelRow may answer with no row; a row it does give must have the full label width, as
    // that many bytes are copied.
    if (!row) return false;
    std::memcpy(label, row, KEY_LABEL_WIDTH);
    return true;
}

// The letter of a key type in the code text, read both ways. The message and
// feature keys ("C") name their type by a digit and the speed-dial keys by
// "0" or "1": they are not in the table.
struct KeyLetter {
    char letter;
    uint8_t type;
};

// Each letter and each type stands here once, which keeps the lookups unambiguous in both
// directions. A new entry must keep to that, since both take the first match.
constexpr KeyLetter kKeyLetters[] = {
    {'A', KEY_TYPE_NONE},       {'B', KEY_TYPE_OUTSIDE_LINE}, {'E', KEY_TYPE_DIAL},   {'F', KEY_TYPE_EXTENSION},
    {'G', KEY_TYPE_VOICE_MAIL}, {'H', KEY_TYPE_BOX},          {'I', KEY_TYPE_DIL_IN}, {'J', KEY_TYPE_PARK},
    {'K', KEY_TYPE_INCOMING_I}, {'L', KEY_TYPE_INCOMING_D},
};

// The letter of a type in the table; NUL for any other type.
char LetterOfKeyType(uint8_t type) {
    for (const KeyLetter& k : kKeyLetters)
        if (k.type == type) return k.letter;
    return '\0';
}

// The type of a letter in the table; KEY_TYPE_NONE for any other letter.
uint8_t KeyTypeOfLetter(char letter) {
    for (const KeyLetter& k : kKeyLetters)
        if (k.letter == letter) return k.type;
    return KEY_TYPE_NONE;
}

// The code text of a key pair, empty for a type without a text.
void FillCodeText(uint8_t type, uint8_t code, int value, char* out) {
    // Emptied first, so that a type without a text or a code out of its range leaves "".
    out[0] = '\0';
    char ext[8];
    switch (type) {
        case KEY_TYPE_NONE:
        case KEY_TYPE_OUTSIDE_LINE:
            std::snprintf(out, KEY_CODE_TEXT_SIZE, "%c,%c%c", LetterOfKeyType(type), HighNibbleToHexChar(code),
                          NibbleToHexChar(code));
            break;
        case KEY_TYPE_MESSAGE:
        case KEY_TYPE_FEATURE_8:
        case KEY_TYPE_FEATURE_9:
            std::snprintf(out, KEY_CODE_TEXT_SIZE, "C,%c%c%c", HighNibbleToHexChar(type), HighNibbleToHexChar(code),
                          NibbleToHexChar(code));
            break;
        case KEY_TYPE_DIAL:
            std::snprintf(out, KEY_CODE_TEXT_SIZE, "%c,%c", LetterOfKeyType(type), ValueToCodeChar(code));
            break;
        case KEY_TYPE_EXTENSION:
        case KEY_TYPE_BOX:
            ExtensionText(type, code, ext);
            std::snprintf(out, KEY_CODE_TEXT_SIZE, "%c,%.3s", LetterOfKeyType(type), ext);
            break;
        case KEY_TYPE_VOICE_MAIL:
            // Code 1 gives "920" and code 10 gives "929", the reverse of the sum in
            // StoreKeyDataText.
            if (code >= 1 && code <= 10)
                std::snprintf(out, KEY_CODE_TEXT_SIZE, "%c,92%c", LetterOfKeyType(type), char('0' + code - 1));
            break;
        case KEY_TYPE_DIL_IN:
        case KEY_TYPE_PARK:
        case KEY_TYPE_INCOMING_I:
        case KEY_TYPE_INCOMING_D:
            if (code <= 99) {
                std::snprintf(out, KEY_CODE_TEXT_SIZE, "%c,%02u", LetterOfKeyType(type), unsigned(code));
            }
            break;
        case KEY_TYPE_SPEED_DIAL:
            // The number arrives in `value`, as one byte of code cannot hold it; -1 means there is
            // none. The text begins with "1", though StoreKeyDataText takes "0" as well.
            if (value >= 0 && value <= 9999) std::snprintf(out, KEY_CODE_TEXT_SIZE, "1,%04d", value);
            break;
        default: break;
    }
}

}  // namespace

// Answers 1 with the pair of the first class table that claims the key, in the order DIL, incoming
// I, incoming D, park. On 0 the outputs are left untouched; either pointer may be null when only
// the answer matters.
int FindKeyHolder(int terminal, int key, int, uint8_t* type, uint8_t* code) {
    // Must come before the lookups, which use the key less one as an index.
    if (!IsKeyTableTelephone(terminal) || !IsTelephoneKeyNumber(key)) return 0;
    int e = PortClassOfTerminal(terminal);
    if (e >= PORT_CLASS_COUNT) return 0;
    // The class key tables: DIL numbers, incoming I and D numbers per key,
    // and the park list of key numbers.
    const uint8_t* dil = records::GroupMemberTable[e];
    const uint8_t* incomingI = records::GroupMemberTableB[e];
    const uint8_t* incomingD = records::GroupMemberTableC[e];
    const uint8_t* parkList = records::GroupListTable24[e];
    auto answer = [&](uint8_t t, uint8_t c) {
        if (type) *type = t;
        if (code) *code = c;
        return 1;
    };
    // The DIL table is asked for keys 1 to 30 only; the incoming tables are asked for every
    // telephone key.
    if (key <= 30 && dil[key - 1] != 0) return answer(KEY_TYPE_DIL_IN, dil[key - 1]);
    if (incomingI[key - 1] != 0) return answer(KEY_TYPE_INCOMING_I, incomingI[key - 1]);
    if (incomingD[key - 1] != 0) return answer(KEY_TYPE_INCOMING_D, incomingD[key - 1]);
    // The park list is not indexed by key but holds key numbers, and the number itself becomes the
    // code: a listed key 7 answers KEY_TYPE_PARK with 7.
    for (int i = 0; i < 24; ++i)
        if (parkList[i] == key) return answer(KEY_TYPE_PARK, uint8_t(key));
    return 0;
}

// The buffer needs KEY_LABEL_WIDTH + 2 bytes, for the closing 'c' and the terminator, and must
// also hold the locked text.
void KeyLabelText(uint8_t type, uint8_t code, char* label) {
    if (!FillLabel(type, code, label)) {
        WriteLockedLabel(label);
        return;
    }
    label[KEY_LABEL_WIDTH] = 'c';
    label[KEY_LABEL_WIDTH + 1] = '\0';
}

// Both outputs are filled before anything is checked, so an answer of 0 leaves the locked label
// and an empty code text.
int KeyAssignmentToText(const char* name, char* label, char* codeText) {
    codeText[0] = '\0';
    WriteLockedLabel(label);
    size_t length = std::strlen(name);
    // A '9' as the second character means a telephone key, anything else a console key. The
    // extension's three digits start at index 4 and the key's two at index 8.
    bool telephone = length > 1 && name[1] == '9';
    int extension = DigitsAt(name, length, 4, 3);
    int key = DigitsAt(name, length, 8, 2);
    // An unreadable extension becomes index 0, which keeps -1 from being cast and looked up as a
    // number. An unreadable key is -1 and fails the range check.
    int t = extension < 0 ? 0 : LookupTerminalIndex(uint16_t(extension));
    if (!IsKeyTableTelephone(t) || key < 1 || key > (telephone ? TELEPHONE_KEY_COUNT : CONSOLE_KEY_COUNT)) return 0;

    uint8_t type = 0, code = 0;
    uint8_t locked = 0;
    if (telephone) {
        // The telephone's own pair is read only when no class table claims the key, while the lock
        // below is the telephone's own in either case.
        if (!FindKeyHolder(t, key, 0, &type, &code)) {
            type = GetTelephoneKeyType(t, key);
            code = GetTelephoneKeyCode(t, key);
        }
        locked = GetTelephoneKeyLock(t, key);
    } else {
        // Without a console digit of 1 to 8 the pair stays 0, 0 and unlocked, and the answer is
        // still 1.
        int console = length > 11 && name[11] >= '1' && name[11] <= '8' ? name[11] - '0' : 0;
        if (console != 0) {
            type = GetConsoleKeyType(t, console, key);
            code = GetConsoleKeyCode(t, console, key);
            locked = GetConsoleKeyLock(t, console, key);
        }
        // A console key may repeat a telephone key: then that key's class
        // function is shown.
        uint8_t heldType, heldCode;
        // The low nibble 0x0E marks the repeat, and the code is then the telephone key's number.
        // The held values are unset until FindKeyHolder answers 1, so they may be read only inside
        // this branch.
        if ((type & 0x0F) == 0x0E && FindKeyHolder(t, code, 0, &heldType, &heldCode)) {
            type = heldType;
            code = heldCode;
        }
    }
    // The label already holds the locked text from the start, so only the type changes.
    if (locked == 1) {
        type = KEY_TYPE_LOCKED;
    } else {
        KeyLabelText(type, code, label);
    }
    int value = -1;
    // This follows KeyLabelText because that works out the number from the unchanged type byte
    // itself. KEY_TYPE_LOCKED is left out, or a locked key could get a speed-dial text.
    if (telephone && type >= KEY_TYPE_STORED_SPEED_DIAL && type != KEY_TYPE_LOCKED) {
        value = (type & 0x3F) * 256 + code;
        type = KEY_TYPE_SPEED_DIAL;
    }
    FillCodeText(type, code, value, codeText);
    return 1;
}

// Answers 0 only when a class table holds the telephone key. A refused text answers 1 just as a
// stored one does, so 1 is no proof that the pair was written.
int StoreKeyDataText(const char* text, int flag) {
    size_t length = std::strlen(text);
    bool telephone = length > 1 && text[1] == '9';
    // A console text has its console digit at index 11, which moves the letter from 11 to 13 and
    // the code from 13 to 15.
    size_t s = telephone ? 0 : 2;
    int extension = DigitsAt(text, length, 4, 3);
    int key = DigitsAt(text, length, 8, 2);
    int t = extension < 0 ? 0 : LookupTerminalIndex(uint16_t(extension));
    if (!IsKeyTableTelephone(t) || key < 1 || key > (telephone ? TELEPHONE_KEY_COUNT : CONSOLE_KEY_COUNT)) return 1;

    int console = 0;
    if (telephone) {
        // The class check comes before the first write, so a key held by the class keeps its lock
        // and pair.
        if (FindKeyHolder(t, key, 0, nullptr, nullptr)) return 0;
        // The lock goes before the rest is parsed: a refusal further down leaves the former type
        // and code in place, unlocked.
        SetTelephoneKeyLock(t, key, 0);
    } else {
        console = length > 11 && text[11] >= '1' && text[11] <= '8' ? text[11] - '0' : 0;
        if (console == 0) return 1;
        SetConsoleKeyLock(t, console, key, 0);
    }
    auto lock = [&] {
        if (telephone)
            SetTelephoneKeyLock(t, key, 1);
        else
            SetConsoleKeyLock(t, console, key, 1);
    };
    auto has = [&](size_t n) { return length >= n; };
    auto at = [&](size_t i) { return text[i]; };

    const size_t letterAt = 11 + s;
    const size_t codeAt = 13 + s;
    // A text that ends before the letter locks the key and leaves its type and code as they were.
    if (!has(letterAt + 1)) {
        lock();
        return 1;
    }
    char letter = text[letterAt];
    // A telephone key without a function is an outside-line key with line 0.
    bool lineZero = telephone && letter == 'A';
    if (lineZero) letter = 'B';

    uint8_t type = 0, code = 0;
    switch (letter) {
        case '0':
        case '1': {
            int n = DigitsAt(text, length, codeAt, 4);
            if (n < 0) return 1;
            // A speed-dial key is stored only when its number has a slot whose first byte is not
            // 0.
            const uint8_t* slot = SpeedDialSlot(std::as_const(g_phoneBook), n);
            if (!slot || slot[0] == 0) return 1;
            // The reverse of the split in FillLabel: 1234 gives 4 in the type's low bits and 210
            // as the code. Four digits shift down to 39 at most, so the mask cuts nothing off.
            type = uint8_t(KEY_TYPE_STORED_SPEED_DIAL + ((n >> 8) & 0x3F));
            code = uint8_t(n & 0xFF);
            break;
        }
        // Only console keys get here, as a telephone's 'A' has become 'B'; the pair stays 0, 0.
        case 'A': break;
        case 'B':
            type = KeyTypeOfLetter(letter);
            // Leaves the code at 0 and ignores whatever follows the letter.
            if (lineZero) break;
            if (!has(codeAt + 2)) return 1;
            code = HexCharToHighNibble(at(codeAt)) | HexCharToNibble(at(codeAt + 1));
            break;
        case 'C': {
            if (!has(codeAt + 3)) return 1;
            char digit = at(codeAt);
            // The digit becomes the type's high nibble over a fixed 0x0C, so '8' gives 0x8C;
            // FillCodeText reads the digit back from there.
            if (digit != '7' && digit != '8' && digit != '9') return 1;
            type = HexCharToHighNibble(digit) | 0x0C;
            code = HexCharToHighNibble(at(codeAt + 1)) | HexCharToNibble(at(codeAt + 2));
            break;
        }
        case 'E':
            if (!has(codeAt + 1)) return 1;
            type = KeyTypeOfLetter(letter);
            code = CodeCharToValue(at(codeAt));
            break;
        case 'F':
        case 'H': {
            int n = DigitsAt(text, length, codeAt, 3);
            // The number is checked before the lookup, so the code is never taken from a number
            // that is no extension.
            if (n < 0 || !IsExtensionNumber(n)) return 1;
            type = KeyTypeOfLetter(letter);
            code = LookupTerminalIndex(uint16_t(n));
            break;
        }
        case 'G':
            // The sum below works on character codes: '9' is 57, '2' is 50 and '0' is 48, so "920"
            // gives 5700 + 500 + 48 = 6248, and taking off 6247 leaves 1.
            if (!has(codeAt + 3)) return 1;
            type = KeyTypeOfLetter(letter);
            // "92" and a digit d give d + 1.
            code = uint8_t(100 * uint8_t(at(codeAt)) + 10 * uint8_t(at(codeAt + 1)) + uint8_t(at(codeAt + 2)) - 6247);
            break;
        case 'I':
        case 'J':
        case 'K':
        case 'L': {
            // Two digits keep the code within 0 to 99, the range that FillLabel and FillCodeText
            // accept for these types.
            int n = DigitsAt(text, length, codeAt, 2);
            if (n < 0) return 1;
            type = KeyTypeOfLetter(letter);
            code = uint8_t(n);
            break;
        }
        default:
            if (flag != 0) return 1;
            // With flag 0, an unknown letter locks the key only when the text stops about there:
            // at 12 or 13 characters for a telephone, at 14 for a console. A longer text leaves
            // the key unlocked with its former pair.
            if (telephone ? length < 14 : length <= 14) lock();
            return 1;
    }
    // Each refusal has returned by now, so type and code are written together and only when both
    // were read.
    if (telephone)
        SetTelephoneKey(t, key, type, code);
    else
        SetConsoleKey(t, console, key, type, code);
    return 1;
}
