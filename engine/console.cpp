#include "engine/console.h"

#include <cassert>

#include "engine/command_descriptors.h"
#include "engine/dispatch.h"
#include "engine/line_writer.h"
#include "engine/slot_queries.h"
#include "engine/system_image.h"

// ---- KeyInputBlock -------------------------------------------------------

uint8_t* ActiveKeyInputRecord() {
    size_t record = GetActiveInputPort() >= 64 ? 1 : 0;
    return RecordAt(KeyInputBlock, record, KEY_INPUT_RECORD_SIZE);
}

uint8_t& KeyInputByte(size_t offset) {
    assert(offset < KEY_INPUT_RECORD_SIZE && "offset outside the key record");
    return ActiveKeyInputRecord()[offset < KEY_INPUT_RECORD_SIZE ? offset : KEY_INPUT_RECORD_SIZE - 1];
}

uint16_t KeyInputWord(size_t offset) {
    assert(offset + 1 < KEY_INPUT_RECORD_SIZE && "offset outside the key record");
    const uint8_t* r = ActiveKeyInputRecord();
    return static_cast<uint16_t>(r[offset] | r[offset + 1] << 8);
}

void SetKeyInputWord(size_t offset, uint16_t value) {
    assert(offset + 1 < KEY_INPUT_RECORD_SIZE && "offset outside the key record");
    uint8_t* r = ActiveKeyInputRecord();
    r[offset] = static_cast<uint8_t>(value);
    r[offset + 1] = static_cast<uint8_t>(value >> 8);
}

uint8_t GetActiveTerminal() { return KeyInputByte(KEY_INPUT_ACTIVE_TERMINAL); }
void SetActiveTerminal(uint8_t terminal) { KeyInputByte(KEY_INPUT_ACTIVE_TERMINAL) = terminal; }
uint16_t GetKeyCode() { return KeyInputWord(KEY_INPUT_KEY_CODE); }
void SetKeyCode(uint16_t code) { SetKeyInputWord(KEY_INPUT_KEY_CODE, code); }
uint8_t GetCommandTerminal() { return KeyInputByte(KEY_INPUT_COMMAND_TERMINAL); }
void SetCommandTerminal(uint8_t terminal) { KeyInputByte(KEY_INPUT_COMMAND_TERMINAL) = terminal; }
uint16_t GetKeyResult() { return KeyInputWord(KEY_INPUT_KEY_RESULT); }
void SetKeyResult(uint16_t result) { SetKeyInputWord(KEY_INPUT_KEY_RESULT, result); }
uint8_t GetKeyStatus() { return KeyInputByte(KEY_INPUT_KEY_STATUS); }
void SetKeyStatus(uint8_t status) { KeyInputByte(KEY_INPUT_KEY_STATUS) = status; }
uint8_t GetAssignTerminal() { return KeyInputByte(KEY_INPUT_ASSIGN_TERMINAL); }
void SetAssignTerminal(uint8_t terminal) { KeyInputByte(KEY_INPUT_ASSIGN_TERMINAL) = terminal; }
uint8_t GetAssignKey() { return KeyInputByte(KEY_INPUT_ASSIGN_KEY); }
void SetAssignKey(uint8_t key) { KeyInputByte(KEY_INPUT_ASSIGN_KEY) = key; }
uint16_t GetAssignCode() { return KeyInputWord(KEY_INPUT_ASSIGN_CODE); }
void SetAssignCode(uint16_t code) { SetKeyInputWord(KEY_INPUT_ASSIGN_CODE, code); }

// ---- States and classes --------------------------------------------------

namespace {

struct StateRun {
    uint8_t first, last, row;
};

constexpr StateRun kStateRuns[] = {
    {0x00, 0x00, 0},  {0x10, 0x11, 1},  {0x20, 0x20, 3},  {0x30, 0x31, 4},  {0x40, 0x42, 6},
    {0x50, 0x54, 9},  {0x60, 0x62, 14}, {0x70, 0x73, 17}, {0x80, 0x80, 21}, {0x90, 0x90, 22},
    {0xA0, 0xA3, 23},
};

constexpr uint8_t UNLISTED_STATE_ROW = 6;  // the row of 0x40: only "*" is taken

}  // namespace

uint8_t GetEntryStateIndex(EntryState state) {
    for (const StateRun& r : kStateRuns)
        if (state >= r.first && state <= r.last) return static_cast<uint8_t>(r.row + (state - r.first));
    return UNLISTED_STATE_ROW;
}

uint8_t ClassifyConsoleKey(uint16_t code) {
    if (code >= '0' && code <= '9') return 0;
    if (code == '*') return 1;
    if (code == '#') return 2;
    if (code >= 'A' && code <= 'F') return 3;
    if (code == KEY_STEP_FORWARD) return 4;
    if (code == KEY_STEP_BACK) return 5;
    if (code == KEY_RESTART_ADDRESS) return 6;
    if (code == KEY_BACKSPACE) return 7;
    return 8;
}

// ---- Helpers -------------------------------------------------------------

namespace {

const CommandDescriptor& DescriptorOf(const TerminalLine& line) {
    return CommandDescriptorTable[LookupCommandDescriptor(line)];
}

uint8_t KeyChar() { return static_cast<uint8_t>(GetKeyCode() & 0xFF); }

void BlankFrom(TerminalLine& line, unsigned p) {
    for (; p < TERMINAL_TEXT_SIZE; ++p) line.text[p] = ' ';
}

// Steps the cursor back one character and blanks it.
void StepBack(TerminalLine& line) {
    if (line.length == 0) return;
    if (line.length > TERMINAL_TEXT_SIZE) line.length = TERMINAL_TEXT_SIZE;
    --line.length;
    line.text[line.length] = ' ';
}

// The first digit after a completed show or set blanks the line from
// dataStart on and types there.
void ApplyPendingOverwrite(TerminalLine& line) {
    if (!line.overwritePending) return;
    if (line.dataStart > TERMINAL_TEXT_SIZE) line.dataStart = TERMINAL_TEXT_SIZE;
    line.length = line.dataStart;
    line.overwritePending = 0;
    BlankFrom(line, line.dataStart);
}

void ResumeAfterEntry(TerminalLine& line, const CommandDescriptor& d, EntryState withoutResume) {
    if (d.resumeField == 0) {
        line.state = withoutResume;
        return;
    }
    line.fieldNumber = d.resumeField;
    line.overwritePending = 0xFF;
    line.fieldDigits = 0;
    line.state = ENTRY_ADDRESS;
}

void CloseAddressField(TerminalLine& line, const CommandDescriptor& d) {
    if (line.fieldNumber == d.resumeField)
        line.dataStart = static_cast<uint8_t>(line.length >= line.fieldDigits ? line.length - line.fieldDigits : 0);
    line.fieldDigits = 0;
    if (line.fieldNumber >= d.AddressFieldCount()) {
        AppendLineChar(line, '-');
        line.state = d.DataFieldCount() == 0 ? ENTRY_SHOW_ONLY : ENTRY_DATA;
    } else {
        AppendLineChar(line, ',');
    }
    ++line.fieldNumber;
}

// Back over "=" and the last command digit, into the command number.
void ReturnToCommandNumber(TerminalLine& line) {
    line.fieldNumber = 0;
    line.length = static_cast<uint8_t>(line.length >= 2 ? line.length - 2 : 0);
    line.text[line.length] = ' ';
    line.state = line.text[0] == '9' ? ENTRY_LONG_COMMAND : ENTRY_COMMAND;
}

// The back-space of the address and data fields. True when it stepped back
// into the previous field.
bool EraseFieldDigit(TerminalLine& line) {
    if (line.overwritePending) return false;
    if (line.fieldDigits > 0) {
        --line.fieldDigits;
        StepBack(line);
        return false;
    }
    if (line.fieldNumber <= 1) {
        ReturnToCommandNumber(line);
        return false;
    }
    --line.fieldNumber;
    StepBack(line);  // the separator
    uint8_t before = line.length > 0 ? line.text[line.length - 1] : '=';
    // A "," there closed the previous field empty; the "=" is never erased.
    if (before == ',' || before == '=') return true;
    StepBack(line);  // the last digit of the previous field
    line.fieldDigits = CountDigitsBeforeCursor(line);
    return true;
}

void RunSet(TerminalLine& line) {
    const CommandDescriptor& d = DescriptorOf(line);
    uint8_t result = RunSetHandler(line);
    if (result != HANDLER_OK) {
        ShowErrorLine(line, result);
        return;
    }
    AppendLineChar(line, SET_MARK);
    if (GetKeyStatus() == KEY_TAKEN) SetKeyStatus(KEY_SET_STORED);
    ResumeAfterEntry(line, d, ENTRY_IDLE);
}

}  // namespace

// ---- Key handlers --------------------------------------------------------

void IgnoreKey(TerminalLine&) {
    SetKeyResult(0);
    SetKeyStatus(KEY_NOT_TAKEN);
}

void StartCommandEntry(TerminalLine& line) {
    BlankFrom(line, 0);
    line.terminator = 0;
    line.dataStart = 0;
    line.overwritePending = 0;
    line.fieldDigits = 0;
    line.fieldNumber = 0;
    line.kindFlags2 = 0;
    line.kindFlags = 0;
    line.length = 0;
    line.displayStart = 0;
    line.text[3] = '=';
    line.state = ENTRY_COMMAND;
}

void EnterCommandDigit(TerminalLine& line) {
    uint8_t c = KeyChar();
    AppendLineChar(line, c);
    if (line.length == 1 && c == '9') {
        line.text[3] = ' ';
        line.text[4] = '=';
        line.state = ENTRY_LONG_COMMAND;
        return;
    }
    if (line.length >= 3) {
        line.length = 4;
        line.fieldNumber = 1;
        line.state = ChooseEntryState(line);
    }
}

void EraseCommandDigit(TerminalLine& line) { StepBack(line); }

void EnterLongCommandDigit(TerminalLine& line) {
    AppendLineChar(line, KeyChar());
    if (line.length >= 4) {
        line.length = 5;
        line.fieldNumber = 1;
        line.state = ChooseEntryState(line);
    }
}

void EraseLongCommandDigit(TerminalLine& line) {
    StepBack(line);
    if (line.length == 0) {
        line.text[3] = '=';
        line.text[4] = ' ';
        line.state = ENTRY_COMMAND;
    }
}

EntryState ChooseEntryState(TerminalLine& line) {
    const CommandDescriptor& d = DescriptorOf(line);
    switch (d.kind) {
    case KIND_CONFIRM: return ENTRY_CONFIRM;
    case KIND_MEMORY_READ:
    case KIND_MEMORY_WRITE: line.dataStart = line.length; return ENTRY_MEMORY_VIEW;
    case KIND_CHOICE: return ENTRY_CHOICE;
    default:
        if (d.AddressFieldCount() > 0) return ENTRY_ADDRESS;
        if (d.DataFieldCount() > 0) {
            line.dataStart = line.length;
            return ENTRY_DATA;
        }
        return ENTRY_SHOW_ONLY;
    }
}

void EnterAddressDigit(TerminalLine& line) {
    ApplyPendingOverwrite(line);
    AppendLineChar(line, KeyChar());
    ++line.fieldDigits;
    const CommandDescriptor& d = DescriptorOf(line);
    if (line.fieldDigits >= d.FieldMaximum(line.fieldNumber)) CloseAddressField(line, d);
}

void EndAddressField(TerminalLine& line) {
    const CommandDescriptor& d = DescriptorOf(line);
    if (line.fieldDigits < d.FieldMinimum(line.fieldNumber)) {
        IgnoreKey(line);
        return;
    }
    CloseAddressField(line, d);
}

void EraseAddressDigit(TerminalLine& line) { EraseFieldDigit(line); }

void EnterDataDigit(TerminalLine& line) {
    ApplyPendingOverwrite(line);
    AppendLineChar(line, KeyChar());
    ++line.fieldDigits;
    const CommandDescriptor& d = DescriptorOf(line);
    if (line.fieldDigits < d.FieldMaximum(line.fieldNumber)) return;
    line.fieldDigits = 0;
    if (line.fieldNumber >= d.AddressFieldCount() + d.DataFieldCount())
        line.state = d.kind == KIND_DIGIT_CONFIRM ? ENTRY_CHOICE_CONFIRM : ENTRY_DATA_COMPLETE;
    else
        AppendLineChar(line, ',');
    ++line.fieldNumber;
}

void EnterHexDataDigit(TerminalLine& line) {
    if (DescriptorOf(line).kind == KIND_HEX_DATA) EnterDataDigit(line);
}

void EndDataEntry(TerminalLine& line) {
    if (line.overwritePending) return;
    const CommandDescriptor& d = DescriptorOf(line);
    if (line.fieldDigits >= d.FieldMinimum(line.fieldNumber)) {
        RunSet(line);
        return;
    }
    if (line.fieldDigits != 0 || line.fieldNumber != d.AddressFieldCount() + 1) return;

    uint8_t noted = line.length;
    uint8_t result = RunShowHandler(line);
    if (result != HANDLER_OK) {
        ShowErrorLine(line, result);
        return;
    }
    // A long answer keeps the cursor on the "c", so that the values stay in
    // the display window.
    int appended = line.length - noted;
    uint8_t cursor = line.length;
    AppendLineChar(line, SHOW_MARK);
    if (appended >= 20) line.length = cursor;
    line.overwritePending = 0xFF;
    ResumeAfterEntry(line, d, ENTRY_DATA);
}

void EraseDataDigit(TerminalLine& line) {
    bool crossed = EraseFieldDigit(line);
    if (crossed && line.fieldNumber == DescriptorOf(line).AddressFieldCount()) line.state = ENTRY_ADDRESS;
}

void CommitCompleteEntry(TerminalLine& line) { RunSet(line); }

void EraseCompleteDigit(TerminalLine& line) {
    if (line.fieldNumber > 0) --line.fieldNumber;
    StepBack(line);
    line.fieldDigits = CountDigitsBeforeCursor(line);
    line.state = ENTRY_DATA;
}

void ShowCompleteEntry(TerminalLine& line) {
    const CommandDescriptor& d = DescriptorOf(line);
    uint8_t result = RunShowHandler(line);
    if (result != HANDLER_OK) {
        ShowErrorLine(line, result);
        return;
    }
    AppendLineChar(line, SHOW_MARK);
    ResumeAfterEntry(line, d, ENTRY_IDLE);
}

void EraseShowEntryDigit(TerminalLine& line) {
    if (line.fieldNumber <= 1) {
        ReturnToCommandNumber(line);
        return;
    }
    --line.fieldNumber;
    StepBack(line);  // the "-"
    StepBack(line);  // the character before it
    line.fieldDigits = CountDigitsBeforeCursor(line);
    if (line.fieldNumber == DescriptorOf(line).AddressFieldCount()) line.state = ENTRY_ADDRESS;
}

void ShowErrorLine(TerminalLine& line, uint8_t code) {
    BlankFrom(line, 0);
    line.length = 0;
    line.text[0] = '-';
    line.text[1] = '-';
    line.text[2] = code == HANDLER_BAD_INPUT ? 'P' : 'c';
    line.state = ENTRY_IDLE;
}

uint8_t CountDigitsBeforeCursor(const TerminalLine& line) {
    uint8_t count = 0;
    int p = (line.length < TERMINAL_TEXT_SIZE ? line.length : TERMINAL_TEXT_SIZE) - 1;
    for (; p >= 1 && count < TERMINAL_TEXT_SIZE; --p) {
        if (line.text[p] < '0' || line.text[p] > '9') break;
        ++count;
    }
    return count;
}

// ---- The table and the dispatch --------------------------------------------

namespace {

constexpr int CLASS_DIGIT = 0, CLASS_STAR = 1, CLASS_HASH = 2, CLASS_HEX = 3, CLASS_BACKSPACE = 7;

constexpr std::array<KeyHandler, ENTRY_STATE_ROWS * KEY_CLASS_COUNT> MakeKeyStateTable() {
    std::array<KeyHandler, ENTRY_STATE_ROWS * KEY_CLASS_COUNT> t{};
    for (KeyHandler& h : t) h = IgnoreKey;
    for (int row = 0; row < ENTRY_STATE_ROWS; ++row) t[row * KEY_CLASS_COUNT + CLASS_STAR] = StartCommandEntry;
    auto set = [&t](int row, int cls, KeyHandler h) { t[row * KEY_CLASS_COUNT + cls] = h; };
    set(1, CLASS_DIGIT, EnterCommandDigit);          // 0x10
    set(1, CLASS_BACKSPACE, EraseCommandDigit);
    set(2, CLASS_DIGIT, EnterLongCommandDigit);      // 0x11
    set(2, CLASS_BACKSPACE, EraseLongCommandDigit);
    set(3, CLASS_DIGIT, EnterAddressDigit);          // 0x20
    set(3, CLASS_HASH, EndAddressField);
    set(3, CLASS_BACKSPACE, EraseAddressDigit);
    set(4, CLASS_DIGIT, EnterDataDigit);             // 0x30
    set(4, CLASS_HASH, EndDataEntry);
    set(4, CLASS_HEX, EnterHexDataDigit);
    set(4, CLASS_BACKSPACE, EraseDataDigit);
    set(5, CLASS_HASH, CommitCompleteEntry);         // 0x31
    set(5, CLASS_BACKSPACE, EraseCompleteDigit);
    set(22, CLASS_HASH, ShowCompleteEntry);          // 0x90
    set(22, CLASS_BACKSPACE, EraseShowEntryDigit);
    // The rows of the memory view (0x50-0x54), the confirmation entry
    // (0x70-0x73) and the one-digit choice (0xA0-0xA3) take only "*" for now.
    return t;
}

}  // namespace

constinit const std::array<KeyHandler, ENTRY_STATE_ROWS * KEY_CLASS_COUNT> KeyStateTable = MakeKeyStateTable();

void DispatchConsoleKey() {
    TerminalLine* line = TerminalLineOf(GetActiveTerminal());
    if (line == nullptr) {
        SetKeyResult(0);
        SetKeyStatus(KEY_NOT_TAKEN);
        return;
    }
    uint8_t row = GetEntryStateIndex(line->state);
    uint8_t cls = ClassifyConsoleKey(GetKeyCode());
    SetKeyResult(1);
    SetKeyStatus(KEY_TAKEN);
    KeyStateTable[row * KEY_CLASS_COUNT + cls](*line);
    line->displayStart = static_cast<uint8_t>(line->length > 20 ? line->length - 20 : 0);
}
