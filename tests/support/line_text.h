// Terminal lines built from a text, for tests that call handler pieces
// directly.
#pragma once

#include "engine/terminal_line.h"

// A line holding `text` (cut at the line's width), blank-filled, with the
// cursor after it.
TerminalLine LineOf(const char* text);

// A line holding `text`, blank-filled, with the cursor at the start.
TerminalLine LineWithText(const char* text);
