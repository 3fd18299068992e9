// The duplicate search of the block store over the working copy.
//
// A slot k of g_phoneBookWorking is filed when its byte 0 is not 0 and its
// packed number unpacks to at least one character; its key is its usage read
// as a number, modulo 256, with its unpacked number. Two slots are
// duplicates when their keys are equal. The search answers, for a number
// just stored in slot n, how many other filed slots share its key and which
// of them is the lowest, over every slot of the current layout.
//
// By default the answer comes from an index keyed by (usage, number). The
// index is kept current by the stores and copies of the phone book
// (NoteWorkingSlotsChanged after a write of working slots,
// InvalidateDuplicateIndex after a whole-copy write) and is rebuilt from the
// working copy at the next search after it was invalidated, the phone book
// was cleared (PhoneBookClearCount, engine/phone_book_area.h) or the layout
// changed. Code that writes working slots by any other way must invalidate
// it.
#pragma once

#include <cstdint>

// How the speed-dial stores look things up. Indexed (the start value): the
// duplicate search from the (usage, number) index, a number's usage row from
// the per-number row map (speed_dial.cpp). LiteralScan: every working slot
// and every usage row searched, as the yardstick both are compared with; the
// results and the bytes are the same either way. A change of the setting
// drops the index and the row map, which are rebuilt when next needed.
enum class SpeedDialLookup { Indexed, LiteralScan };
void SetSpeedDialLookup(SpeedDialLookup lookup);
SpeedDialLookup GetSpeedDialLookup();

struct DuplicateFindings {
    int count;        // filed slots other than n with the same key
    int lowestOther;  // the lowest of them, -1 when there is none
};

// `number` is the 24-character unpacked number of slot n (UnpackSpeedDialNumber),
// `usage` the stored record's usage read as a number, modulo 256.
DuplicateFindings FindDuplicateNumbers(int n, const char* number, int usage);

// After slots first ... first + count - 1 of the working copy were written.
void NoteWorkingSlotsChanged(int first, int count = 1);

// The index is rebuilt from the working copy at the next search.
void InvalidateDuplicateIndex();
