// The command executor: whole command texts typed into a terminal of the
// programming console, the rewriting of the web editor's command texts, the
// data-file entry points and the one-key driver of terminal 1.
#pragma once

#include <cstdint>

#include "engine/console.h"

// Types every byte of `text` (NUL-terminated) as one key into terminal
// `terminal` (1..249) and returns the terminal's 27-character blank-padded
// text (NUL-terminated, valid until the next command on that terminal), or
// null when the text holds "--P". A byte of 0x80 or above becomes a key
// code of 0xFF80 or above, which no state takes. The key record's active
// and command terminal are restored afterwards. A terminal outside 1..249
// or a null text answers null and touches nothing.
const char* ExecuteCommandText(uint8_t terminal, const char* text);

// The same command with the same answer, and the same lines, key record and
// image after it, the text typed through the console's one-pass text path
// (TypeConsoleText) instead of key by key: the web editor's page data runs
// its show commands so.
const char* ExecuteCommandTextInOnePass(uint8_t terminal, const char* text);

// ExecuteCommandTextInOnePass for a text of the show form `show` (see
// LearnShowForm): the same answer and the same lines, key record and image
// after it.
const char* ExecuteShowTextInOnePass(uint8_t terminal, const ShowForm& show, const char* text);

// ExecuteShowTextInOnePass in two halves, for a text that IsDirectShowText.
// ExecuteShowHandlerOfForm runs RunShowOfForm on the terminal, the key
// record's active and command terminal restored afterwards, and answers the
// handler's result (HANDLER_BAD_INPUT for a terminal outside 1..249, which
// is not touched); the line then holds the values that the handler appended
// from ShowFormCursor on. FinishShowTextOfForm runs EndShowOfForm with that
// result and answers what ExecuteShowTextInOnePass answers.
uint8_t ExecuteShowHandlerOfForm(uint8_t terminal, const ShowForm& show, const char* text);
const char* FinishShowTextOfForm(uint8_t terminal, const ShowForm& show, uint8_t result);

// True when the line's text holds the refusal ("--P") anywhere: the
// command texts above then answer null.
bool HoldsRefusal(const TerminalLine& line);

// Rewrites a web-editor command text in place right before it runs ("*",
// the number, the field keys, "#"): defaults for empty fields and cuts
// ("#" written at a position and the text ended after it; the text never
// grows and a cut happens only inside the text), the key assignment of
// command 030 applied to the key table, and command 9500 run once on
// terminal 1. Returns 0.
int PrepareCommandText(char* text);

// "0".."9": fills every record of g_dataRecords with blanks and answers 0;
// any other group answers 3 and changes nothing.
int BuildCommandSheet(char group);

// "0".."9" answer 0, any other group 2; nothing changes (every group's list
// of command records is empty).
int ReplayCommandRecords(char group);

// Presses one key on terminal 1 and copies terminal 1's text into
// g_lcdLine (48 characters, blank-filled).
void PressConsoleKey(uint8_t key);

// True for a function code that a key can be given (0-48 and the codes of
// the key functions in the 700s to 900s); command 030 and the web editor's
// key assignments take only these.
bool IsAssignableKeyCode(unsigned code);
