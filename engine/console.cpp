#include "engine/console.h"

#include <cassert>
#include <cstring>

#include "engine/command_descriptors.h"
#include "engine/dispatch.h"
#include "engine/field_parsers.h"
#include "engine/line_writer.h"
#include "engine/slot_queries.h"
#include "engine/system_image.h"
#include "platform/ascii.h"

// ---- KeyInputBlock -------------------------------------------------------

uint8_t* ActiveKeyInputRecord() {
    size_t record = GetActiveInputPort() >= 64 ? 1 : 0;
    return records::KeyInputBlock[record];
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
    {0x00, 0x00, 0},  {0x10, 0x11, 1},  {0x20, 0x20, 3},  {0x30, 0x31, 4},  {0x40, 0x42, 6},  {0x50, 0x54, 9},
    {0x60, 0x62, 14}, {0x70, 0x73, 17}, {0x80, 0x80, 21}, {0x90, 0x90, 22}, {0xA0, 0xA3, 23},
};

constexpr uint8_t UNLISTED_STATE_ROW = 6;  // the row of 0x40: only "*" is taken

}  // namespace

uint8_t GetEntryStateIndex(EntryState state) {
    for (const StateRun& r : kStateRuns)
        if (state >= r.first && state <= r.last) return static_cast<uint8_t>(r.row + (state - r.first));
    return UNLISTED_STATE_ROW;
}

uint8_t ClassifyConsoleKey(uint16_t code) {
    if (IsDigit(code)) return 0;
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
        if (!IsDigit(line.text[p])) break;
        ++count;
    }
    return count;
}

// ---- The terminals of the memory view and the system clear ----------------

bool IsMaintenanceTerminal(uint8_t terminal) {
    return terminal != 0 && (terminal == AreaByte(OptionBlock003, 42) || terminal == AreaByte(OptionBlock003, 43));
}

// ---- The hex memory view ---------------------------------------------------
//
// The line: "023=" or "024=" (dataStart 4), eight address digits, a blank,
// the byte as two hex digits; 024 then shows "-" and takes two new digits.

namespace {

uint8_t g_unitWindow[UNIT_WINDOW_SIZE];

constexpr unsigned VIEW_BYTE_AT = 9;    // from dataStart: the shown byte
constexpr unsigned VIEW_VALUE_AT = 12;  // from dataStart: the typed value

bool WritesMemory(const TerminalLine& line) { return DescriptorOf(line).kind == KIND_MEMORY_WRITE; }

void AppendHexByte(TerminalLine& line, uint8_t value) {
    AppendLineChar(line, HexDigitChar(value >> 4));
    AppendLineChar(line, HexDigitChar(value & 0x0F));
}

// 024 closes the shown byte with "-" and leaves two blanks for the value.
void OpenValueEntry(TerminalLine& line) {
    if (!WritesMemory(line)) return;
    AppendLineChar(line, '-');
    for (unsigned p = line.length; p < line.length + 2u && p < TERMINAL_TEXT_SIZE; ++p) line.text[p] = ' ';
}

// Shows the byte at the address from dataStart + 9 on and waits for a value.
void ShowViewByte(TerminalLine& line, const uint8_t* byte) {
    line.length = static_cast<uint8_t>(line.dataStart + VIEW_BYTE_AT);
    AppendHexByte(line, *byte);
    OpenValueEntry(line);
    line.state = 0x52;
}

void StepMemory(TerminalLine& line, int delta) {
    const uint32_t address = ParseHexAddress(line) + static_cast<uint32_t>(delta);
    const uint8_t* byte = MemoryViewByte(address);
    if (byte == nullptr) {
        ShowErrorLine(line, HANDLER_BAD_INPUT);
        return;
    }
    line.length = line.dataStart;
    AppendNumber32(line, address, 8, 16);
    ShowViewByte(line, byte);
}

}  // namespace

uint8_t* MemoryViewByte(uint32_t address) {
    // Unsigned differences: an address below a base wraps far past its size.
    if (address - MEMORY_VIEW_AREA_BASE < sizeof MemoryViewArea)
        return &AreaByte(MemoryViewArea, address - MEMORY_VIEW_AREA_BASE);
    if (address - UNIT_WINDOW_BASE < UNIT_WINDOW_SIZE) return &g_unitWindow[address - UNIT_WINDOW_BASE];
    return nullptr;
}

uint32_t ParseHexAddress(const TerminalLine& line) {
    uint32_t address = 0;
    for (unsigned i = 0; i < 8; ++i)
        address = address << 4 | (HexCharValue(LineCharAt(line, line.dataStart + i)) & 0x0Fu);
    return address;
}

void ClearUnitWindow() { std::memset(g_unitWindow, 0, sizeof g_unitWindow); }

void BeginMemoryAddress(TerminalLine& line) {
    AppendLineChar(line, KeyChar());
    line.fieldDigits = 1;
    line.state = 0x51;
}

void EnterMemoryAddressDigit(TerminalLine& line) {
    AppendLineChar(line, KeyChar());
    if (++line.fieldDigits < 8) return;
    AppendLineChar(line, ' ');
    const uint8_t* byte = MemoryViewByte(ParseHexAddress(line));
    if (!IsMaintenanceTerminal(GetCommandTerminal()) || byte == nullptr) {
        ShowErrorLine(line, HANDLER_BAD_INPUT);
        return;
    }
    ShowViewByte(line, byte);
}

void BeginMemoryValue(TerminalLine& line) {
    if (!WritesMemory(line)) return;
    AppendLineChar(line, KeyChar());
    line.state = 0x53;
}

void EnterMemoryValueDigit(TerminalLine& line) {
    AppendLineChar(line, KeyChar());
    line.state = 0x54;
}

void WriteMemoryByte(TerminalLine& line) {
    uint8_t* byte = MemoryViewByte(ParseHexAddress(line));
    if (byte == nullptr) {
        ShowErrorLine(line, HANDLER_BAD_INPUT);
        return;
    }
    const unsigned at = line.dataStart + VIEW_VALUE_AT;
    *byte = static_cast<uint8_t>((HexCharValue(LineCharAt(line, at)) & 0x0F) << 4 |
                                 (HexCharValue(LineCharAt(line, at + 1)) & 0x0F));
    ShowViewByte(line, byte);
}

void StepMemoryForward(TerminalLine& line) { StepMemory(line, 1); }
void StepMemoryBack(TerminalLine& line) { StepMemory(line, -1); }

void RestartAddressEntry(TerminalLine& line) {
    line.length = line.dataStart;
    BlankFrom(line, line.dataStart);
    line.fieldDigits = 0;
    line.state = ENTRY_MEMORY_VIEW;
}

// ---- The confirmation of command 007 -----------------------------------------
//
// "007=" and the code "00" (clear) or "99" (reset); "#" replaces the code by
// its prompt and the question, and the answer "1" or "0" follows.

namespace {

constexpr char CONFIRM_QUESTION[] = " Y:1/N:0";
constexpr uint8_t kClearPromptKana[] = {0xB8, 0xD8, 0xB1};    // "ｸﾘｱ"
constexpr uint8_t kResetPrompt[] = {0xD8, 0xBE, 0xAF, 0xC4};  // "ﾘｾｯﾄ"
constexpr uint8_t ROMAN_CLEAR_PROMPT = 0x80;                  // OptionBlock055 byte 11 (option byte 47): "CLR"

// Takes back the last character and returns to the state before it.
void TakeBackConfirmation(TerminalLine& line, EntryState state) {
    StepBack(line);
    if (line.fieldNumber > 0) --line.fieldNumber;
    line.fieldDigits = CountDigitsBeforeCursor(line);
    line.state = state;
}

}  // namespace

void EnterConfirmCodeDigit(TerminalLine& line) {
    AppendLineChar(line, KeyChar());
    if (++line.fieldDigits < 2) return;
    ++line.fieldNumber;
    line.fieldDigits = 0;
    line.state = 0x71;
}

void ShowConfirmPrompt(TerminalLine& line) {
    const uint8_t first = LineCharAt(line, 4);
    const uint8_t second = LineCharAt(line, 5);
    line.length = 4;
    if (first == '0' && second == '0') {
        if (AreaByte(OptionBlock055, 11) & ROMAN_CLEAR_PROMPT)
            AppendLineText(line, "CLR");
        else
            AppendLineText(line, reinterpret_cast<const char*>(kClearPromptKana), sizeof kClearPromptKana);
    } else if (first == '9' && second == '9') {
        AppendLineText(line, reinterpret_cast<const char*>(kResetPrompt), sizeof kResetPrompt);
    } else {
        ShowErrorLine(line, HANDLER_BAD_INPUT);
        return;
    }
    AppendLineText(line, CONFIRM_QUESTION);
    AppendLineChar(line, ' ');
    line.state = 0x72;
}

void EraseConfirmCodeDigit(TerminalLine& line) { TakeBackConfirmation(line, ENTRY_CONFIRM); }

void EnterConfirmAnswer(TerminalLine& line) {
    const uint8_t c = KeyChar();
    if (c != '0' && c != '1') return;
    AppendLineChar(line, c);
    ++line.fieldNumber;
    line.fieldDigits = 0;
    line.state = 0x73;
}

void CommitConfirmedClear(TerminalLine& line) {
    const uint8_t result = RunSetHandler(line);
    if (result != HANDLER_OK) {
        ShowErrorLine(line, result);
        return;
    }
    AppendLineChar(line, SET_MARK);
    line.state = ENTRY_IDLE;
}

void EraseConfirmAnswer(TerminalLine& line) { TakeBackConfirmation(line, 0x72); }

// ---- The one-digit choice with confirmation --------------------------------
//
// 9361=d and 169=NN,MM-d: "#" after the digit asks " Y:1/N:0", the answer
// follows after a blank, and "#" stores on "1" or starts over on "0".

namespace {

constexpr unsigned QUESTION_SIZE = sizeof CONFIRM_QUESTION - 1;
constexpr uint8_t CHOICE_LINE_LAST = 48;

bool IsChoiceDigit(uint8_t c) { return c >= '0' && c <= '3'; }

// A two-digit line number 01-48 at text position p, or 0.
uint8_t ChoiceLineAt(const TerminalLine& line, unsigned p) {
    const uint8_t n = ParseDigitsField(line, static_cast<uint8_t>(p), 2, 1, CHOICE_LINE_LAST);
    return n == FIELD_INVALID8 ? 0 : n;
}

// 169's lines: NN,- or NN,MM- with NN up to MM.
bool ChoiceLinesValid(const TerminalLine& line) {
    if (LineCharAt(line, 7) == '-') return ChoiceLineAt(line, 4) != 0;
    if (LineCharAt(line, 9) != '-') return false;
    const uint8_t first = ChoiceLineAt(line, 4);
    const uint8_t last = ChoiceLineAt(line, 7);
    return first != 0 && last != 0 && first <= last;
}

}  // namespace

void EnterChoiceDigit(TerminalLine& line) {
    if (line.fieldDigits == 0) BlankFrom(line, line.length);
    AppendLineChar(line, KeyChar());
    ++line.fieldNumber;
    line.fieldDigits = 0;
    line.state = ENTRY_CHOICE_CONFIRM;
}

void ShowCurrentChoice(TerminalLine& line) {
    if (line.fieldDigits != 0) return;
    const uint8_t result = RunShowHandler(line);
    if (result != HANDLER_OK) {
        ShowErrorLine(line, result);
        return;
    }
    // Back onto the shown digit, before the "c" that the show wrote.
    line.length = static_cast<uint8_t>(line.length >= 2 ? line.length - 2 : 0);
}

void AskChoiceConfirmation(TerminalLine& line) {
    const bool lines = DescriptorOf(line).kind != KIND_DIGIT_CONFIRM || ChoiceLinesValid(line);
    if (!lines || line.length == 0 || !IsChoiceDigit(line.text[line.length - 1])) {
        ShowErrorLine(line, HANDLER_BAD_INPUT);
        return;
    }
    AppendLineText(line, CONFIRM_QUESTION);
    line.state = 0xA2;
}

void EnterChoiceAnswer(TerminalLine& line) {
    const uint8_t c = KeyChar();
    if (c != '0' && c != '1') return;
    AppendLineChar(line, ' ');
    AppendLineChar(line, c);
    ++line.fieldNumber;
    line.fieldDigits = 0;
    line.state = 0xA3;
}

void CommitConfirmedChoice(TerminalLine& line) {
    if (line.length == 0 || line.text[line.length - 1] == '0') {
        StartCommandEntry(line);
        return;
    }
    const uint8_t result = RunSetHandler(line);
    if (result != HANDLER_OK) {
        ShowErrorLine(line, result);
        return;
    }
    // The digit stands before the question, the blank and the answer.
    const unsigned digitAt = line.length >= QUESTION_SIZE + 3 ? line.length - QUESTION_SIZE - 3 : 0;
    BlankFrom(line, digitAt + 1);
    line.length = static_cast<uint8_t>(digitAt + 1);
    AppendLineChar(line, SET_MARK);
    if (GetKeyStatus() == KEY_TAKEN) SetKeyStatus(KEY_SET_STORED);
    line.state = ENTRY_IDLE;
}

// ---- The table and the dispatch --------------------------------------------

namespace {

constexpr int CLASS_DIGIT = 0, CLASS_STAR = 1, CLASS_HASH = 2, CLASS_HEX = 3, CLASS_STEP_FORWARD = 4,
              CLASS_STEP_BACK = 5, CLASS_RESTART_ADDRESS = 6, CLASS_BACKSPACE = 7;

constexpr std::array<KeyHandler, ENTRY_STATE_ROWS * KEY_CLASS_COUNT> MakeKeyStateTable() {
    std::array<KeyHandler, ENTRY_STATE_ROWS * KEY_CLASS_COUNT> t{};
    for (KeyHandler& h : t) h = IgnoreKey;
    for (int row = 0; row < ENTRY_STATE_ROWS; ++row) t[row * KEY_CLASS_COUNT + CLASS_STAR] = StartCommandEntry;
    auto set = [&t](int row, int cls, KeyHandler h) { t[row * KEY_CLASS_COUNT + cls] = h; };
    set(1, CLASS_DIGIT, EnterCommandDigit);  // 0x10
    set(1, CLASS_BACKSPACE, EraseCommandDigit);
    set(2, CLASS_DIGIT, EnterLongCommandDigit);  // 0x11
    set(2, CLASS_BACKSPACE, EraseLongCommandDigit);
    set(3, CLASS_DIGIT, EnterAddressDigit);  // 0x20
    set(3, CLASS_HASH, EndAddressField);
    set(3, CLASS_BACKSPACE, EraseAddressDigit);
    set(4, CLASS_DIGIT, EnterDataDigit);  // 0x30
    set(4, CLASS_HASH, EndDataEntry);
    set(4, CLASS_HEX, EnterHexDataDigit);
    set(4, CLASS_BACKSPACE, EraseDataDigit);
    set(5, CLASS_HASH, CommitCompleteEntry);  // 0x31
    set(5, CLASS_BACKSPACE, EraseCompleteDigit);
    set(22, CLASS_HASH, ShowCompleteEntry);  // 0x90
    set(22, CLASS_BACKSPACE, EraseShowEntryDigit);
    // The hex memory view: digits and "A"-"F" alike.
    for (int cls : {CLASS_DIGIT, CLASS_HEX}) {
        set(9, cls, BeginMemoryAddress);        // 0x50
        set(10, cls, EnterMemoryAddressDigit);  // 0x51
        set(11, cls, BeginMemoryValue);         // 0x52
        set(12, cls, EnterMemoryValueDigit);    // 0x53
    }
    set(13, CLASS_HASH, WriteMemoryByte);  // 0x54
    for (int row = 9; row <= 13; ++row) {
        if (row >= 11) {
            set(row, CLASS_STEP_FORWARD, StepMemoryForward);
            set(row, CLASS_STEP_BACK, StepMemoryBack);
        }
        set(row, CLASS_RESTART_ADDRESS, RestartAddressEntry);
    }
    // The confirmation of 007.
    set(17, CLASS_DIGIT, EnterConfirmCodeDigit);  // 0x70
    set(17, CLASS_BACKSPACE, EraseDataDigit);
    set(18, CLASS_HASH, ShowConfirmPrompt);  // 0x71
    set(18, CLASS_BACKSPACE, EraseConfirmCodeDigit);
    set(19, CLASS_DIGIT, EnterConfirmAnswer);   // 0x72
    set(20, CLASS_HASH, CommitConfirmedClear);  // 0x73
    set(20, CLASS_BACKSPACE, EraseConfirmAnswer);
    // The one-digit choice of 9361 and 169.
    set(23, CLASS_DIGIT, EnterChoiceDigit);  // 0xA0
    set(23, CLASS_HASH, ShowCurrentChoice);
    set(24, CLASS_HASH, AskChoiceConfirmation);  // 0xA1
    set(25, CLASS_DIGIT, EnterChoiceAnswer);     // 0xA2
    set(26, CLASS_HASH, CommitConfirmedChoice);  // 0xA3
    return t;
}

}  // namespace

constinit const std::array<KeyHandler, ENTRY_STATE_ROWS* KEY_CLASS_COUNT> KeyStateTable = MakeKeyStateTable();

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
