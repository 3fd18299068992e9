// The cold start: brings the whole system-data image into its factory state.
#pragma once

#include <cstdint>

// Resets the console's input state and terminal lines, clears every settings
// block (types 0-2), writes the factory defaults and the default key layout,
// empties the phone book and gives the extension directory its default
// numbers. Runs once at start-up, before anything else touches the image;
// cannot fail.
void ColdStartImage();

// Sets every byte of the blocks of one type to 0: type 0 is directory entries
// 0-118, type 1 entries 119-158, type 2 entries 159-178. Any other type
// (type 3 included) does nothing.
void ClearBlocksOfType(uint8_t type);

// Sets the six user header fields (UserHeaderFields) to blanks.
void BlankUserHeaderFields();

// Called with every clear of the phone-book areas; does nothing. Callers that
// clear on a change of the speed-dial memory choice pass the old memory-mode
// byte, which is not used.
void PhoneBookClearHook(uint8_t memoryMode = 0);
