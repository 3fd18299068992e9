#include "engine/console.h"

#include <cstddef>
#include <cstring>

#include "engine/command_descriptors.h"
#include "engine/dispatch.h"
#include "engine/field_parsers.h"
#include "engine/line_writer.h"
#include "engine/slot_queries.h"
#include "engine/system_image.h"
#include "platform/ascii.h"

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

// The row of every state value, looked up once per key.
constexpr std::array<uint8_t, 256> MakeStateRows() {
    std::array<uint8_t, 256> rows{};
    for (uint8_t& row : rows) row = UNLISTED_STATE_ROW;
    for (const StateRun& r : kStateRuns)
        for (int state = r.first; state <= r.last; ++state)
            rows[state] = static_cast<uint8_t>(r.row + (state - r.first));
    return rows;
}
constexpr std::array<uint8_t, 256> kStateRows = MakeStateRows();

}  // namespace

uint8_t GetEntryStateIndex(EntryState state) { return kStateRows[state]; }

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

// The descriptor of the number on a line, looked up again only when the
// characters that the lookup reads have changed since the last look.
class DescriptorMemo {
public:
    const CommandDescriptor& Of(const TerminalLine& line) {
        uint32_t number;
        static_assert(sizeof number == COMMAND_NUMBER_TEXT_SIZE);
        std::memcpy(&number, line.text, sizeof number);
        if (m_row == nullptr || number != m_number) {
            m_number = number;
            m_row = &DescriptorOf(line);
        }
        return *m_row;
    }
    // The descriptor of the number now on the line, known beforehand.
    void Keep(const TerminalLine& line, const CommandDescriptor& row) {
        std::memcpy(&m_number, line.text, sizeof m_number);
        m_row = &row;
    }

private:
    uint32_t m_number = 0;
    const CommandDescriptor* m_row = nullptr;
};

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

inline void CloseAddressField(TerminalLine& line, const CommandDescriptor& d) {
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
    line.state = IsLongCommand(line) ? ENTRY_LONG_COMMAND : ENTRY_COMMAND;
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

// ---- The keys that only type ------------------------------------------------
//
// The key handlers below and TypeConsoleText share these, each given the
// key's character and the descriptor memo.

namespace {

EntryState ChooseEntryStateOf(TerminalLine& line, const CommandDescriptor& d) {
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

void TypeCommandDigit(TerminalLine& line, uint8_t c, DescriptorMemo& memo) {
    AppendLineChar(line, c);
    if (line.length == 1 && CommandNumberDigits(static_cast<char>(c)) == 4) {
        line.text[3] = ' ';
        line.text[4] = '=';
        line.state = ENTRY_LONG_COMMAND;
        return;
    }
    if (line.length >= 3) {
        line.length = 4;
        line.fieldNumber = 1;
        line.state = ChooseEntryStateOf(line, memo.Of(line));
    }
}

void TypeLongCommandDigit(TerminalLine& line, uint8_t c, DescriptorMemo& memo) {
    AppendLineChar(line, c);
    if (line.length >= 4) {
        line.length = 5;
        line.fieldNumber = 1;
        line.state = ChooseEntryStateOf(line, memo.Of(line));
    }
}

inline void TypeAddressDigit(TerminalLine& line, uint8_t c, DescriptorMemo& memo) {
    ApplyPendingOverwrite(line);
    AppendLineChar(line, c);
    ++line.fieldDigits;
    const CommandDescriptor& d = memo.Of(line);
    if (line.fieldDigits >= d.FieldMaximum(line.fieldNumber)) CloseAddressField(line, d);
}

// False when the field has fewer digits than its minimum: the key is not
// taken.
bool TypeAddressFieldEnd(TerminalLine& line, DescriptorMemo& memo) {
    const CommandDescriptor& d = memo.Of(line);
    if (line.fieldDigits < d.FieldMinimum(line.fieldNumber)) return false;
    CloseAddressField(line, d);
    return true;
}

void TypeDataDigit(TerminalLine& line, uint8_t c, DescriptorMemo& memo) {
    ApplyPendingOverwrite(line);
    AppendLineChar(line, c);
    ++line.fieldDigits;
    const CommandDescriptor& d = memo.Of(line);
    if (line.fieldDigits < d.FieldMaximum(line.fieldNumber)) return;
    line.fieldDigits = 0;
    if (line.fieldNumber >= d.AddressFieldCount() + d.DataFieldCount())
        line.state = d.kind == KIND_DIGIT_CONFIRM ? ENTRY_CHOICE_CONFIRM : ENTRY_DATA_COMPLETE;
    else
        AppendLineChar(line, ',');
    ++line.fieldNumber;
}

}  // namespace

void EnterCommandDigit(TerminalLine& line) {
    DescriptorMemo memo;
    TypeCommandDigit(line, KeyChar(), memo);
}

void EraseCommandDigit(TerminalLine& line) { StepBack(line); }

void EnterLongCommandDigit(TerminalLine& line) {
    DescriptorMemo memo;
    TypeLongCommandDigit(line, KeyChar(), memo);
}

void EraseLongCommandDigit(TerminalLine& line) {
    StepBack(line);
    if (line.length == 0) {
        line.text[3] = '=';
        line.text[4] = ' ';
        line.state = ENTRY_COMMAND;
    }
}

void EnterAddressDigit(TerminalLine& line) {
    DescriptorMemo memo;
    TypeAddressDigit(line, KeyChar(), memo);
}

void EndAddressField(TerminalLine& line) {
    DescriptorMemo memo;
    if (!TypeAddressFieldEnd(line, memo)) IgnoreKey(line);
}

void EraseAddressDigit(TerminalLine& line) { EraseFieldDigit(line); }

void EnterDataDigit(TerminalLine& line) {
    DescriptorMemo memo;
    TypeDataDigit(line, KeyChar(), memo);
}

void EnterHexDataDigit(TerminalLine& line) {
    if (DescriptorOf(line).kind == KIND_HEX_DATA) EnterDataDigit(line);
}

namespace {

// What follows the show half of the handler that "#" ran after the address
// fields with no data field typed: `noted` is where the cursor stood before
// it, `d` the descriptor of the number on the line.
void EndDataShow(TerminalLine& line, const CommandDescriptor& d, uint8_t noted, uint8_t result) {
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

// The same for the show of a command without data fields, whose address
// part is done.
void EndWholeShow(TerminalLine& line, const CommandDescriptor& d, uint8_t result) {
    if (result != HANDLER_OK) {
        ShowErrorLine(line, result);
        return;
    }
    AppendLineChar(line, SHOW_MARK);
    ResumeAfterEntry(line, d, ENTRY_IDLE);
}

// The show that "#" runs after the address fields with no data field typed;
// `row` is the descriptor row of the number on the line, `d` its descriptor.
void ShowDataEntry(TerminalLine& line, const CommandDescriptor& d, uint16_t row) {
    const uint8_t noted = line.length;
    EndDataShow(line, d, noted, RunShowHandlerOfRow(line, row));
}

// The show of a command without data fields, whose address part is done.
void ShowWholeEntry(TerminalLine& line, const CommandDescriptor& d, uint16_t row) {
    EndWholeShow(line, d, RunShowHandlerOfRow(line, row));
}

// Whether "#" on the line runs ShowDataEntry.
bool EndsInShow(const TerminalLine& line, const CommandDescriptor& d) {
    return !line.overwritePending && line.fieldDigits < d.FieldMinimum(line.fieldNumber) && line.fieldDigits == 0 &&
           line.fieldNumber == d.AddressFieldCount() + 1;
}

}  // namespace

void EndDataEntry(TerminalLine& line) {
    if (line.overwritePending) return;
    const uint16_t row = LookupCommandDescriptor(line);
    const CommandDescriptor& d = CommandDescriptorTable[row];
    if (line.fieldDigits >= d.FieldMinimum(line.fieldNumber)) {
        RunSet(line);
        return;
    }
    if (!EndsInShow(line, d)) return;
    ShowDataEntry(line, d, row);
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
    const uint16_t row = LookupCommandDescriptor(line);
    ShowWholeEntry(line, CommandDescriptorTable[row], row);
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

namespace {

// What TypeConsoleText does with a key, by the handler that the table names
// for it: the keys that only type into the line are taken there, every
// other key goes through the dispatch.
enum class Typing : uint8_t {
    Dispatch,
    Start,
    CommandDigit,
    LongCommandDigit,
    AddressDigit,
    AddressEnd,
    DataDigit,
    Ignore
};

constexpr std::array<Typing, ENTRY_STATE_ROWS * KEY_CLASS_COUNT> MakeTypings() {
    const auto table = MakeKeyStateTable();
    std::array<Typing, ENTRY_STATE_ROWS * KEY_CLASS_COUNT> typings{};
    for (size_t cell = 0; cell < table.size(); ++cell) {
        const KeyHandler h = table[cell];
        typings[cell] = h == StartCommandEntry       ? Typing::Start
                        : h == EnterCommandDigit     ? Typing::CommandDigit
                        : h == EnterLongCommandDigit ? Typing::LongCommandDigit
                        : h == EnterAddressDigit     ? Typing::AddressDigit
                        : h == EndAddressField       ? Typing::AddressEnd
                        : h == EnterDataDigit        ? Typing::DataDigit
                        : h == IgnoreKey             ? Typing::Ignore
                                                     : Typing::Dispatch;
    }
    return typings;
}
constexpr std::array<Typing, ENTRY_STATE_ROWS* KEY_CLASS_COUNT> kTypings = MakeTypings();

// "*" starts a command in every state, whatever the line held: a text's
// form holds for any line.
constexpr bool StarStartsEveryState() {
    for (int row = 0; row < ENTRY_STATE_ROWS; ++row)
        if (kTypings[static_cast<size_t>(row * KEY_CLASS_COUNT + CLASS_STAR)] != Typing::Start) return false;
    return true;
}
static_assert(StarStartsEveryState());

size_t CellOf(const TerminalLine& line, uint16_t key) {
    return GetEntryStateIndex(line.state) * KEY_CLASS_COUNT + ClassifyConsoleKey(key);
}

// The display window follows the cursor after every key.
void FollowCursor(TerminalLine& line) {
    line.displayStart = static_cast<uint8_t>(line.length > 20 ? line.length - 20 : 0);
}

// Takes the key as its handler in the table would, when that handler only
// types into the line (`typing`, the key's cell of kTypings), but leaves the
// display window where it was; false, and nothing changed, for any other
// handler. `taken` tells whether the key was taken.
inline bool TypeEntryKey(TerminalLine& line, Typing typing, uint16_t key, DescriptorMemo& memo, bool& taken) {
    const auto c = static_cast<uint8_t>(key & 0xFF);
    taken = true;
    switch (typing) {
        case Typing::Dispatch: return false;
        case Typing::Start: StartCommandEntry(line); break;
        case Typing::CommandDigit: TypeCommandDigit(line, c, memo); break;
        case Typing::LongCommandDigit: TypeLongCommandDigit(line, c, memo); break;
        case Typing::AddressDigit: TypeAddressDigit(line, c, memo); break;
        case Typing::AddressEnd: taken = TypeAddressFieldEnd(line, memo); break;
        case Typing::DataDigit: TypeDataDigit(line, c, memo); break;
        case Typing::Ignore: taken = false; break;
    }
    return true;
}

}  // namespace

void DispatchConsoleKey() {
    TerminalLine* line = TerminalLineOf(GetActiveTerminal());
    if (line == nullptr) {
        SetKeyResult(0);
        SetKeyStatus(KEY_NOT_TAKEN);
        return;
    }
    const KeyHandler handler = KeyStateTable[CellOf(*line, GetKeyCode())];
    SetKeyResult(1);
    SetKeyStatus(KEY_TAKEN);
    handler(*line);
    FollowCursor(*line);
}

uint16_t KeyCodeOfTextByte(char c) { return static_cast<uint16_t>(static_cast<int16_t>(static_cast<int8_t>(c))); }

namespace {

// The entry bytes of a line (LINE_ENTRY_FIRST_BYTE up to LINE_ENTRY_END_BYTE,
// from its state to kindFlags2): "*" sets every one of them, and the digits
// of a command number then change only them, by the number's descriptor.
// After "*" and a whole number they are therefore the same whatever the line
// held before, and TypeConsoleText keeps those of the last number it typed
// so, to copy them for the next text that starts with the same number.

struct TypedNumber {
    char digits[COMMAND_NUMBER_TEXT_SIZE] = {};
    size_t count = 0;  // 0 while none is kept
    uint8_t entry[LINE_ENTRY_END_BYTE - LINE_ENTRY_FIRST_BYTE] = {};
    const CommandDescriptor* row = nullptr;
};
TypedNumber g_typedNumber;

uint8_t* EntryBytes(TerminalLine& line) { return reinterpret_cast<uint8_t*>(&line) + LINE_ENTRY_FIRST_BYTE; }

// The digits of a whole command number right after the "*" at `star`; 0
// when the text holds fewer there.
size_t NumberDigitsAfter(const char* star) {
    const size_t count = CommandNumberDigits(star[1]);
    for (size_t i = 1; i <= count; ++i)
        if (!IsDigit(star[i])) return 0;
    return count;
}

// The entry bytes kept for the number after the "*" at `star`, copied into
// the line; false when none are kept for it.
bool CopyKeptNumber(TerminalLine& line, const char* star, size_t count, DescriptorMemo& memo) {
    const TypedNumber& kept = g_typedNumber;
    if (kept.count != count || std::memcmp(kept.digits, star + 1, count) != 0) return false;
    std::memcpy(EntryBytes(line), kept.entry, sizeof kept.entry);
    memo.Keep(line, *kept.row);
    return true;
}

// Keeps the entry bytes of the line right after "*" and the number's
// `count` digits at `digits` were typed.
void KeepNumber(TerminalLine& line, const char* digits, size_t count, DescriptorMemo& memo) {
    TypedNumber& kept = g_typedNumber;
    FollowCursor(line);
    std::memcpy(kept.digits, digits, count);
    std::memcpy(kept.entry, EntryBytes(line), sizeof kept.entry);
    kept.row = &memo.Of(line);
    kept.count = count;
}

// The state in which the keys of a text go on after the last key taken in
// one pass.
struct TypingRun {
    bool behind = false;  // keys were taken here since the last dispatch
    uint16_t lastKey = 0;
    bool lastTaken = true;
};

// Gives the keys from `p` on to the console, as TypeConsoleText describes,
// going on from `run`.
void TypeKeys(TerminalLine* line, const char* p, DescriptorMemo& memo, TypingRun run) {
    // After a run of keys taken here, the display window and the key record
    // are brought to what the run's last key leaves (each key moves the
    // window after the cursor and sets the record's code, result and status,
    // so that the last one decides them): nothing reads them meanwhile, and
    // a key given to DispatchConsoleKey sets the record anew.
    //
    // A "*" and a number whose entry bytes are not kept: they are kept once
    // its last digit is typed, when every key of it only typed.
    const char* numberEnd = nullptr;
    size_t numberDigits = 0;
    for (; *p != '\0'; ++p) {
        const uint16_t key = KeyCodeOfTextByte(*p);
        const Typing typing = line != nullptr ? kTypings[CellOf(*line, key)] : Typing::Dispatch;
        if (typing == Typing::Start) {
            numberEnd = nullptr;
            if (const size_t digits = NumberDigitsAfter(p)) {
                if (CopyKeptNumber(*line, p, digits, memo)) {
                    p += digits;
                    run = {true, KeyCodeOfTextByte(*p), true};
                    continue;
                }
                numberEnd = p + digits;
                numberDigits = digits;
            }
        } else if (numberEnd && typing != Typing::CommandDigit && typing != Typing::LongCommandDigit) {
            numberEnd = nullptr;
        }
        if (typing != Typing::Dispatch && TypeEntryKey(*line, typing, key, memo, run.lastTaken)) {
            run.lastKey = key;
            run.behind = true;
            if (p == numberEnd) {
                KeepNumber(*line, p + 1 - numberDigits, numberDigits, memo);
                numberEnd = nullptr;
            }
            continue;
        }
        if (run.behind) FollowCursor(*line);
        SetKeyCode(key);
        DispatchConsoleKey();
        run.behind = false;
        line = TerminalLineOf(GetActiveTerminal());
    }
    if (!run.behind) return;
    FollowCursor(*line);
    SetKeyCode(run.lastKey);
    SetKeyResult(run.lastTaken ? 1 : 0);
    SetKeyStatus(run.lastTaken ? KEY_TAKEN : KEY_NOT_TAKEN);
}

// The forms that TypeConsoleText keeps, the one it used last first.
constexpr size_t KEPT_FORMS = 8;
std::array<CommandForm, KEPT_FORMS> g_keptForms;
size_t g_lastForm = 0;

const CommandForm* KeptFormOf(const char* text, size_t size) {
    if (HasCommandForm(g_keptForms[g_lastForm], text, size)) return &g_keptForms[g_lastForm];
    for (size_t k = 0; k < KEPT_FORMS; ++k) {
        if (!HasCommandForm(g_keptForms[k], text, size)) continue;
        g_lastForm = k;
        return &g_keptForms[k];
    }
    // A new form takes the place after the one used last; a text without a
    // form leaves the kept ones as they are.
    CommandForm learnt;
    if (!LearnCommandForm(text, size, learnt)) return nullptr;
    g_lastForm = (g_lastForm + 1) % KEPT_FORMS;
    g_keptForms[g_lastForm] = learnt;
    return &g_keptForms[g_lastForm];
}

}  // namespace

void ForgetKeptForms() {
    g_typedNumber = TypedNumber{};
    g_keptForms.fill(CommandForm{});
    g_lastForm = 0;
}

bool LearnCommandForm(const char* text, size_t size, CommandForm& form) {
    form = CommandForm{};
    if (text == nullptr || size < 2 || size - 1 > COMMAND_FORM_TEXT_SIZE || text[0] != '*') return false;
    const size_t digits = NumberDigitsAfter(text);
    if (digits == 0) return false;
    CommandForm learnt;
    learnt.length = size - 1;
    learnt.numberEnd = 1 + digits;
    std::memcpy(learnt.text, text, learnt.length);
    // A line of its own: "*" sets every entry byte, and the keys that only
    // type change nothing but the line.
    TerminalLine line{};
    DescriptorMemo memo;
    StartCommandEntry(line);
    bool taken = true;
    for (size_t i = 1; i < learnt.length; ++i) {
        const uint16_t key = KeyCodeOfTextByte(text[i]);
        const Typing typing = kTypings[CellOf(line, key)];
        if (typing == Typing::Dispatch || typing == Typing::Start) return false;
        const bool afterNumber = i >= learnt.numberEnd;
        if (afterNumber && (typing == Typing::CommandDigit || typing == Typing::LongCommandDigit)) return false;
        const bool fieldDigit = afterNumber && (typing == Typing::AddressDigit || typing == Typing::DataDigit);
        const uint8_t at = line.length;
        TypeEntryKey(line, typing, key, memo, taken);
        if (fieldDigit && at < TERMINAL_TEXT_SIZE) {
            if (line.text[at] != static_cast<uint8_t>(text[i])) return false;
            learnt.digitKey[learnt.digits] = static_cast<uint8_t>(i);
            learnt.digitAt[learnt.digits++] = at;
        }
    }
    FollowCursor(line);
    std::memcpy(learnt.entry, EntryBytes(line), sizeof learnt.entry);
    learnt.row = static_cast<uint16_t>(&memo.Of(line) - CommandDescriptorTable.begin());
    learnt.lastTaken = taken;
    form = learnt;
    return true;
}

bool HasCommandForm(const CommandForm& form, const char* text, size_t size) {
    if (form.length == 0 || size != form.length + 1 || std::memcmp(form.text, text, form.numberEnd) != 0) return false;
    for (size_t i = form.numberEnd; i < form.length; ++i) {
        const bool same = IsDigit(form.text[i]) ? IsDigit(text[i]) : text[i] == form.text[i];
        if (!same) return false;
    }
    return true;
}

namespace {

// The line that the keys of `text` before its last leave, put from its form.
void PutFormLine(TerminalLine& line, const CommandForm& form, const char* text) {
    std::memcpy(EntryBytes(line), form.entry, sizeof form.entry);
    for (size_t k = 0; k < form.digits; ++k) line.text[form.digitAt[k]] = static_cast<uint8_t>(text[form.digitKey[k]]);
}

}  // namespace

void TypeFormText(const CommandForm& form, const char* text) {
    TerminalLine* line = TerminalLineOf(GetActiveTerminal());
    DescriptorMemo memo;
    if (line == nullptr) {
        TypeKeys(line, text, memo, {});
        return;
    }
    PutFormLine(*line, form, text);
    memo.Keep(*line, CommandDescriptorTable[form.row]);
    TypeKeys(line, text + form.length, memo, {true, KeyCodeOfTextByte(text[form.length - 1]), form.lastTaken});
}

void TypeConsoleText(const char* text) {
    TerminalLine* line = TerminalLineOf(GetActiveTerminal());
    if (line != nullptr) {
        if (const CommandForm* form = KeptFormOf(text, std::strlen(text))) {
            TypeFormText(*form, text);
            return;
        }
    }
    DescriptorMemo memo;
    TypeKeys(line, text, memo, {});
}

bool LearnShowForm(const char* text, size_t size, ShowForm& show) {
    show = ShowForm{};
    if (!LearnCommandForm(text, size, show.form)) return false;
    TerminalLine line{};
    std::memcpy(EntryBytes(line), show.form.entry, sizeof show.form.entry);
    const KeyHandler handler = KeyStateTable[CellOf(line, '#')];
    const CommandDescriptor& d = CommandDescriptorTable[show.form.row];
    show.descriptor = &d;
    show.complete = handler == ShowCompleteEntry;
    show.direct = show.complete || (handler == EndDataEntry && EndsInShow(line, d));
    return true;
}

bool IsDirectShowText(const ShowForm& show, const char* text) { return show.direct && text[show.form.length] == '#'; }

uint8_t RunShowOfForm(TerminalLine& line, const ShowForm& show, const char* text) {
    PutFormLine(line, show.form, text);
    // The "#" as DispatchConsoleKey hands it to its handler.
    SetKeyCode('#');
    SetKeyResult(1);
    SetKeyStatus(KEY_TAKEN);
    return RunShowHandlerOfRow(line, show.form.row);
}

void EndShowOfForm(TerminalLine& line, const ShowForm& show, uint8_t result) {
    if (show.complete)
        EndWholeShow(line, *show.descriptor, result);
    else
        EndDataShow(line, *show.descriptor, ShowFormCursor(show), result);
    FollowCursor(line);
}

void TypeShowText(const ShowForm& show, const char* text) {
    TerminalLine* line = TerminalLineOf(GetActiveTerminal());
    if (line == nullptr || !IsDirectShowText(show, text)) {
        TypeFormText(show.form, text);
        return;
    }
    EndShowOfForm(*line, show, RunShowOfForm(*line, show, text));
}
