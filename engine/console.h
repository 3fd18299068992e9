// The programming console: the key-entry state machine over the terminal
// lines, and the key record it shares with its callers.
//
// A command is typed key by key: "*", the command number (three digits, or
// four when the first is "9"), the address fields, the data fields and "#".
// DispatchConsoleKey hands each key to one handler of the KeyStateTable,
// chosen by the line's entry state and the key's class. When an entry is
// complete the handlers run the set or show half of the command (see
// engine/dispatch.h) and leave the reply on the line:
//   after a set   the typed text and SET_MARK "P";
//   after a show  the number, "=", the address fields, the shown values and
//                 SHOW_MARK "c";
//   refused       "--P" (bad input, unknown or unsupported command);
//   mismatch      "--c" (a set's read-back differed).
#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>

#include "engine/command_descriptors.h"
#include "engine/slot_queries.h"
#include "engine/system_image.h"
#include "engine/terminal_line.h"

// ---- KeyInputBlock -------------------------------------------------------
//
// Two records; GetActiveInputPort chooses the one in use (the first).
// Multi-byte fields are held least significant byte first.

constexpr size_t KEY_INPUT_RECORD_SIZE = records::KeyInputBlock.Size();
constexpr size_t KEY_INPUT_KEY_BYTES = 0;          // 0..2, written by PressConsoleKey
constexpr size_t KEY_INPUT_ACTIVE_TERMINAL = 3;    // u8
constexpr size_t KEY_INPUT_KEY_CODE = 40;          // u16
constexpr size_t KEY_INPUT_PRESS_BYTES = 42;       // 42..45, cleared by PressConsoleKey
constexpr size_t KEY_INPUT_COMMAND_TERMINAL = 46;  // u8
constexpr size_t KEY_INPUT_KEY_RESULT = 48;        // u16: 1 taken, 0 not taken
constexpr size_t KEY_INPUT_KEY_STATUS = 50;        // u8
constexpr size_t KEY_INPUT_ASSIGN_TERMINAL = 60;   // u8
constexpr size_t KEY_INPUT_ASSIGN_BYTE61 = 61;     // u8, written by the set of 030
constexpr size_t KEY_INPUT_ASSIGN_KEY = 78;        // u8
constexpr size_t KEY_INPUT_ASSIGN_CODE = 80;       // u16
constexpr size_t KEY_INPUT_ASSIGN_BYTE104 = 104;   // u8, written by the set of 030

// keyStatus values.
constexpr uint8_t KEY_NOT_TAKEN = 0;
constexpr uint8_t KEY_TAKEN = 1;
constexpr uint8_t KEY_SET_STORED = 2;

// The record in use.
inline uint8_t* ActiveKeyInputRecord() {
    const size_t record = GetActiveInputPort() >= 64 ? 1 : 0;
    return records::KeyInputBlock[record];
}
// Byte `offset` of the record in use (offset below 474).
inline uint8_t& KeyInputByte(size_t offset) {
    assert(offset < KEY_INPUT_RECORD_SIZE && "offset outside the key record");
    return ActiveKeyInputRecord()[offset < KEY_INPUT_RECORD_SIZE ? offset : KEY_INPUT_RECORD_SIZE - 1];
}
inline uint16_t KeyInputWord(size_t offset) {
    assert(offset + 1 < KEY_INPUT_RECORD_SIZE && "offset outside the key record");
    const uint8_t* r = ActiveKeyInputRecord();
    return static_cast<uint16_t>(r[offset] | r[offset + 1] << 8);
}
inline void SetKeyInputWord(size_t offset, uint16_t value) {
    assert(offset + 1 < KEY_INPUT_RECORD_SIZE && "offset outside the key record");
    uint8_t* r = ActiveKeyInputRecord();
    r[offset] = static_cast<uint8_t>(value);
    r[offset + 1] = static_cast<uint8_t>(value >> 8);
}

inline uint8_t GetActiveTerminal() { return KeyInputByte(KEY_INPUT_ACTIVE_TERMINAL); }
inline void SetActiveTerminal(uint8_t terminal) { KeyInputByte(KEY_INPUT_ACTIVE_TERMINAL) = terminal; }
inline uint16_t GetKeyCode() { return KeyInputWord(KEY_INPUT_KEY_CODE); }
inline void SetKeyCode(uint16_t code) { SetKeyInputWord(KEY_INPUT_KEY_CODE, code); }
inline uint8_t GetCommandTerminal() { return KeyInputByte(KEY_INPUT_COMMAND_TERMINAL); }
inline void SetCommandTerminal(uint8_t terminal) { KeyInputByte(KEY_INPUT_COMMAND_TERMINAL) = terminal; }
inline uint16_t GetKeyResult() { return KeyInputWord(KEY_INPUT_KEY_RESULT); }
inline void SetKeyResult(uint16_t result) { SetKeyInputWord(KEY_INPUT_KEY_RESULT, result); }
inline uint8_t GetKeyStatus() { return KeyInputByte(KEY_INPUT_KEY_STATUS); }
inline void SetKeyStatus(uint8_t status) { KeyInputByte(KEY_INPUT_KEY_STATUS) = status; }
inline uint8_t GetAssignTerminal() { return KeyInputByte(KEY_INPUT_ASSIGN_TERMINAL); }
inline void SetAssignTerminal(uint8_t terminal) { KeyInputByte(KEY_INPUT_ASSIGN_TERMINAL) = terminal; }
inline uint8_t GetAssignKey() { return KeyInputByte(KEY_INPUT_ASSIGN_KEY); }
inline void SetAssignKey(uint8_t key) { KeyInputByte(KEY_INPUT_ASSIGN_KEY) = key; }
inline uint16_t GetAssignCode() { return KeyInputWord(KEY_INPUT_ASSIGN_CODE); }
inline void SetAssignCode(uint16_t code) { SetKeyInputWord(KEY_INPUT_ASSIGN_CODE, code); }

// ---- Entry states and key classes -----------------------------------------

using EntryState = uint8_t;
constexpr EntryState ENTRY_IDLE = 0x00;
constexpr EntryState ENTRY_COMMAND = 0x10;
constexpr EntryState ENTRY_LONG_COMMAND = 0x11;  // after a first "9"
constexpr EntryState ENTRY_ADDRESS = 0x20;
constexpr EntryState ENTRY_DATA = 0x30;
constexpr EntryState ENTRY_DATA_COMPLETE = 0x31;  // every data field full; waits for "#"
constexpr EntryState ENTRY_MEMORY_VIEW = 0x50;    // 0x50..0x54
constexpr EntryState ENTRY_CONFIRM = 0x70;        // 0x70..0x73
constexpr EntryState ENTRY_SHOW_ONLY = 0x90;      // address part done, no data field
constexpr EntryState ENTRY_CHOICE = 0xA0;         // 0xA0..0xA3
constexpr EntryState ENTRY_CHOICE_CONFIRM = 0xA1;

constexpr int ENTRY_STATE_ROWS = 27;
constexpr int KEY_CLASS_COUNT = 9;

// The KeyStateTable row of a state. A state value that no row lists takes
// the row of the unused state 0x40, where only "*" is taken.
uint8_t GetEntryStateIndex(EntryState state);

constexpr uint16_t KEY_STEP_FORWARD = 0xB03C;
constexpr uint16_t KEY_STEP_BACK = 0xB03A;
constexpr uint16_t KEY_RESTART_ADDRESS = 0xB056;
constexpr uint16_t KEY_BACKSPACE = 0x08;

// 0 digit, 1 "*", 2 "#", 3 "A"-"F", 4 step forward, 5 step back,
// 6 restart address, 7 back-space, 8 anything else.
uint8_t ClassifyConsoleKey(uint16_t code);

// ---- Reply marks ---------------------------------------------------------

constexpr uint8_t SET_MARK = 'P';
constexpr uint8_t SHOW_MARK = 'c';
constexpr const char* REFUSED_REPLY = "--P";
constexpr const char* MISMATCH_REPLY = "--c";

// ---- The state machine ---------------------------------------------------

using KeyHandler = void (*)(TerminalLine& line);

// 27 rows by 9 key classes, indexed row * 9 + class.
extern const std::array<KeyHandler, ENTRY_STATE_ROWS * KEY_CLASS_COUNT> KeyStateTable;

// Handles the key in keyCode on the terminal in activeTerminal (the caller
// sets both first). A terminal outside 1..249 takes no key and no line is
// touched.
void DispatchConsoleKey();

// The key code of one byte of a command text: the byte sign-extended to 16
// bits, so that a byte of 0x80 or above gives a code of 0xFF80 or above,
// which no state takes.
uint16_t KeyCodeOfTextByte(char c);

// Gives every byte of `text` (NUL-terminated), in order, to the console as
// the key KeyCodeOfTextByte, as DispatchConsoleKey takes it on the terminal
// in activeTerminal, and leaves the lines, the key record and the image as
// those keys one by one leave them. The keys that only type into the line
// ("*", the digits of the number and of the fields, the "#" that closes an
// address field, and a key that the state does not take) are taken in one
// pass, with the command's descriptor looked up again only when the number
// on the line has changed; every other key (the "#" that runs a show or a
// set, the keys of the memory view and of the confirmations) goes through
// DispatchConsoleKey.
//
// A text that starts with "*" and a whole command number, and whose keys
// before the last all only type, is put on the line from its form (see
// CommandForm below), which TypeConsoleText keeps for the last few forms it
// met, and only its last key is typed.
void TypeConsoleText(const char* text);

// Drops the forms and the number's entry bytes that TypeConsoleText keeps:
// the texts after it are typed as the first ones after start-up.
void ForgetKeptForms();

// ---- Forms of command texts ------------------------------------------------
//
// The keys of a text that starts with "*" and a whole command number, up to
// its last key, leave a line that depends on the text alone when each of
// them only types: "*" sets every entry byte of the line (its state to
// kindFlags2), and the keys after the number look at how many digits a field
// holds, never at which. Two such texts that differ only in the digits after
// the number (the same length, a digit wherever the other has one) leave the
// same entry bytes but for the characters of those digits, each written at
// the same text position or dropped past the text's end alike. That is the
// form of the text: those entry bytes, where each digit went and whether
// the last of the keys was taken.

constexpr size_t COMMAND_FORM_TEXT_SIZE = 32;  // the most keys before the last that a form holds
constexpr size_t LINE_ENTRY_FIRST_BYTE = offsetof(TerminalLine, state);
constexpr size_t LINE_ENTRY_END_BYTE = offsetof(TerminalLine, kindFlags2) + 1;

struct CommandForm {
    size_t length = 0;     // the keys before the last; 0 for no form
    size_t numberEnd = 0;  // "*" and the number: the characters from here on that are digits may differ
    char text[COMMAND_FORM_TEXT_SIZE] = {};
    // The digits from numberEnd on that reach the line: digits of them, the
    // key of each (its place in the text) and the text position it went to.
    size_t digits = 0;
    uint8_t digitKey[COMMAND_FORM_TEXT_SIZE] = {};
    uint8_t digitAt[COMMAND_FORM_TEXT_SIZE] = {};
    uint8_t entry[LINE_ENTRY_END_BYTE - LINE_ENTRY_FIRST_BYTE] = {};
    bool lastTaken = false;
    uint16_t row = SENTINEL_COMMAND_ROW;  // the number's descriptor row
};

// The form of `text` (`size` bytes), its keys before the last typed on a
// line of its own; false, and `form` empty, when the text has none (it does
// not start with "*" and a whole number, one of those keys would go to the
// dispatch or start a number, or it holds more than COMMAND_FORM_TEXT_SIZE
// of them).
bool LearnCommandForm(const char* text, size_t size, CommandForm& form);

// True when `text` (`size` bytes) has the form.
bool HasCommandForm(const CommandForm& form, const char* text, size_t size);

// Gives the keys of `text`, which has the form `form`, to the console as
// TypeConsoleText does: the line of the terminal in activeTerminal put from
// the form, then its last key typed.
void TypeFormText(const CommandForm& form, const char* text);

// A text of a form whose last key is the "#" that runs a show: the line that
// its form leaves makes that key go to EndDataEntry with no data field typed
// (or to ShowCompleteEntry), which calls the show half of the command's
// handler. Such a text is run by putting the line from the form, setting the
// key record as the dispatch sets it for the "#", and calling the show the
// way that handler calls it, with the number's descriptor row known.
struct ShowForm {
    CommandForm form;
    bool direct = false;                            // the "#" runs the show as above
    bool complete = false;                          // through ShowCompleteEntry rather than EndDataEntry
    const CommandDescriptor* descriptor = nullptr;  // the number's, row form.row
};

// The show form of `text` (`size` bytes); false, and `show` empty, when the
// text has no form. A text of a form whose "#" does anything else is kept
// with `direct` false, and is typed as TypeFormText types it.
bool LearnShowForm(const char* text, size_t size, ShowForm& show);

// Gives the keys of `text`, which has the form of `show`, to the console as
// TypeConsoleText does.
void TypeShowText(const ShowForm& show, const char* text);

// TypeShowText in two halves, for a text of the form whose "#" runs the
// show as above. RunShowOfForm puts the line from the form, sets the key
// record as the dispatch sets it for the "#" and calls the show half of the
// command's handler; it answers the handler's result and leaves the line as
// the handler left it: the text up to the form's cursor (ShowFormCursor),
// then the values that the handler appended. EndShowOfForm then does what
// the console does after that handler: the refusal for a result other than
// HANDLER_OK, else the "c" and the entry state after the show, and the
// display window. It touches the line's entry bytes alone, so that a text
// typed on the line in between (whose "*" puts them all anew) leaves what it
// would have left after both halves.
bool IsDirectShowText(const ShowForm& show, const char* text);
uint8_t RunShowOfForm(TerminalLine& line, const ShowForm& show, const char* text);
void EndShowOfForm(TerminalLine& line, const ShowForm& show, uint8_t result);
inline uint8_t ShowFormCursor(const ShowForm& show) {
    return show.form.entry[offsetof(TerminalLine, length) - LINE_ENTRY_FIRST_BYTE];
}

void IgnoreKey(TerminalLine& line);
void StartCommandEntry(TerminalLine& line);
void EnterCommandDigit(TerminalLine& line);
void EraseCommandDigit(TerminalLine& line);
void EnterLongCommandDigit(TerminalLine& line);
void EraseLongCommandDigit(TerminalLine& line);
void EnterAddressDigit(TerminalLine& line);
void EndAddressField(TerminalLine& line);
void EraseAddressDigit(TerminalLine& line);
void EnterDataDigit(TerminalLine& line);
void EnterHexDataDigit(TerminalLine& line);
void EndDataEntry(TerminalLine& line);
void EraseDataDigit(TerminalLine& line);
void CommitCompleteEntry(TerminalLine& line);
void EraseCompleteDigit(TerminalLine& line);
void ShowCompleteEntry(TerminalLine& line);
void EraseShowEntryDigit(TerminalLine& line);

// The hex memory view (commands 023 and 024, states 0x50-0x54).
void BeginMemoryAddress(TerminalLine& line);
void EnterMemoryAddressDigit(TerminalLine& line);
void BeginMemoryValue(TerminalLine& line);
void EnterMemoryValueDigit(TerminalLine& line);
void WriteMemoryByte(TerminalLine& line);
void StepMemoryForward(TerminalLine& line);
void StepMemoryBack(TerminalLine& line);
void RestartAddressEntry(TerminalLine& line);

// The confirmation of command 007 (states 0x70-0x73).
void EnterConfirmCodeDigit(TerminalLine& line);
void ShowConfirmPrompt(TerminalLine& line);
void EraseConfirmCodeDigit(TerminalLine& line);
void EnterConfirmAnswer(TerminalLine& line);
void CommitConfirmedClear(TerminalLine& line);
void EraseConfirmAnswer(TerminalLine& line);

// The one-digit choice with confirmation of 9361 and 169 (states 0xA0-0xA3).
void EnterChoiceDigit(TerminalLine& line);
void ShowCurrentChoice(TerminalLine& line);
void AskChoiceConfirmation(TerminalLine& line);
void EnterChoiceAnswer(TerminalLine& line);
void CommitConfirmedChoice(TerminalLine& line);

// Replaces the line by "--P" (code 1) or "--c" (any other code): blank text,
// length 0, state idle.
void ShowErrorLine(TerminalLine& line, uint8_t code);

// The run of digits that ends right before the cursor; position 0 is never
// examined.
uint8_t CountDigitsBeforeCursor(const TerminalLine& line);

// ---- The terminals of the memory view and the system clear ----------------

// True when the terminal is one of the two that command 001 names
// (OptionBlock003 bytes 42 and 43); an entry of 0 names no terminal.
bool IsMaintenanceTerminal(uint8_t terminal);

// ---- The hex memory view ---------------------------------------------------
//
// Two windows of view addresses can be read and written:
//   MEMORY_VIEW_AREA_BASE ..  +735   MemoryViewArea, an area of the image
//   UNIT_WINDOW_BASE ..       +4095  the unit window, a buffer of the console
//                                    that reads 0 until written
// Every other address is refused; no view address reaches other memory.
constexpr uint32_t MEMORY_VIEW_AREA_BASE = 0x00100000;
constexpr uint32_t UNIT_WINDOW_BASE = 0xFFF02000;
constexpr uint32_t UNIT_WINDOW_SIZE = 4096;

// The byte at a view address, or nullptr outside both windows.
uint8_t* MemoryViewByte(uint32_t address);
// The eight hex characters from dataStart, the first the most significant.
uint32_t ParseHexAddress(const TerminalLine& line);
// Brings the unit window back to 0; the image reset calls it.
void ClearUnitWindow();
