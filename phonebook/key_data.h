// Key assignments of the telephones and DSS consoles as the tool sees them
// outside the programming console: the holders of class functions, the text
// form of a key (type letter, ",", code characters) and its display label,
// and the key data texts posted by the editing pages. The key tables, their
// lock flags and the change of a key from a function code are the engine's
// (engine/key_tables.h).
//
// Terminals are addressed by their terminal index; the key tables hold the
// telephones 1-128. Keys are numbered from 1.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/key_tables.h"

// Label buffers: 15 label characters, "c", NUL.
constexpr size_t KEY_LABEL_SIZE = 17;
// Code text buffers: letter, ",", at most four characters, NUL.
constexpr size_t KEY_CODE_TEXT_SIZE = 7;

// ---- Holders, labels and texts ------------------------------------------------------

// Whether key k of telephone t holds a DIL, incoming or park function of its
// port class's key tables: 1 with the function's type and code written, else
// 0 (also for a telephone outside 1..128 or a key outside 1..36).
int FindKeyHolder(int terminal, int key, int unused, uint8_t* type, uint8_t* code);

// The display label of a key pair: 15 characters and "c" (KEY_LABEL_SIZE
// bytes with the NUL), or "変更不可 c" for a type without a label or a value
// outside its table.
void KeyLabelText(uint8_t type, uint8_t code, char* label);

// The label and the code text (type letter, ",", code characters) of the key
// that an "i92" (telephone) or "i14" (console) form field name names:
// extension at characters 4-6, key at 8-9, console at 11. The code text is
// empty for a type without a text and for a locked key. A name that names no
// telephone or key gives the locked label and an empty code text and answers
// 0; otherwise 1. `label` holds KEY_LABEL_SIZE bytes, `codeText`
// KEY_CODE_TEXT_SIZE.
int KeyAssignmentToText(const char* name, char* label, char* codeText);

// Stores a key data text of the editing pages: a telephone key ("9" at
// character 1) or a console key, extension at 4-6, key at 8-9; a telephone
// key's type letter at 11 and code from 13, a console key's console number
// at 11, type letter at 13 and code from 15. A text without a letter locks
// the key. Answers 0 when the telephone key is held by a class function
// (nothing stored), else 1. `flag` not 0: an unknown letter neither stores
// nor locks.
int StoreKeyDataText(const char* text, int flag);
