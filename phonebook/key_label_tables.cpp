/*
 * Expands compact runs of rows into fixed-width label tables and serves a label by key type and
 * row number. TableOf builds the five tables together on its first call and keeps them for the
 * life of the program, so a pointer handed out by KeyLabelRow stays valid. Both public functions
 * choose their table through it, which keeps the row count and the row lookup in agreement. A new
 * type therefore needs a run array, a static table and a case in TableOf.
 */
#include "phonebook/key_label_tables.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "phonebook/texts.h"

namespace {

// A run of rows that share a label pattern: `text`, then (when `digits` is
// not 0) the row's number counted from `numberFrom`, written with `digits`
// digits (1: as many as it needs), then `suffix`.
struct LabelRun {
    // Both ends are inclusive row numbers and must stay within 0 to 99, the rows that LabelTable
    // has room for.
    uint8_t first, last;
    const char* text;
    // The number counts from the start of the run, not from row 0: in the run 31-44 with
    // numberFrom 1 and two digits, row 33 gives 33 - 31 + 1 = 3, written "03".
    uint8_t numberFrom, digits;
    const char* suffix;
};

constexpr LabelRun OUTSIDE_LINE_RUNS[] = {
    {0, 0, KEY_LABEL_NO_FUNCTION, 0, 0, ""},
    {1, 48, KEY_LABEL_OUTSIDE_LINE, 1, 2, ""},
};

// The last run counts from 0, so row 10 is numbered "00" and row 25 "15".
constexpr LabelRun MESSAGE_RUNS[] = {
    {0, 0, KEY_LABEL_NO_FUNCTION, 0, 0, ""},
    {1, 6, KEY_LABEL_MESSAGE, 1, 1, ""},
    {7, 9, KEY_LABEL_NO_FUNCTION, 0, 0, ""},
    {10, 25, KEY_LABEL_PLEASE_WAIT, 0, 2, ""},
};

// With `digits` 1 a number grows when it must: in the run 61-75, row 61 ends in "1" and row 70 in
// "10". Unused rows are listed too, so that they carry a label instead of zero bytes.
constexpr LabelRun FEATURE_8_RUNS[] = {
    {0, 0, KEY_LABEL_POWER_SAVING, 0, 0, ""},
    {1, 15, KEY_LABEL_FAX_RECEPTION, 1, 2, ""},
    {16, 30, KEY_LABEL_UNUSED, 0, 0, ""},
    {31, 44, KEY_LABEL_FORWARD_TARGET, 1, 2, ""},
    {45, 45, KEY_LABEL_FORWARD_TARGET_1_SWITCH, 0, 0, ""},
    {46, 46, KEY_LABEL_FORWARD_TARGET_2_SWITCH, 0, 0, ""},
    {47, 49, KEY_LABEL_UNUSED, 0, 0, ""},
    {50, 50, KEY_LABEL_VOICE_MAIL_NOTICE, 0, 0, ""},
    {51, 57, KEY_LABEL_VOICE_MAIL_NOTICE, 1, 1, ""},
    {58, 58, KEY_LABEL_VOICE_MAIL_NOTICE_TARGET, 0, 0, ""},
    {59, 60, KEY_LABEL_UNUSED, 0, 0, ""},
    {61, 75, KEY_LABEL_PLAY, 1, 1, ""},
    {76, 76, KEY_LABEL_PLAY_SPEED, 0, 0, ""},
    {77, 77, KEY_LABEL_REWIND, 0, 0, ""},
    {78, 78, KEY_LABEL_FAST_FORWARD, 0, 0, ""},
    {79, 79, KEY_LABEL_ERASE, 0, 0, ""},
    {80, 80, KEY_LABEL_STOP, 0, 0, ""},
    {81, 88, KEY_LABEL_ANYTHING, 1, 1, ""},
    {89, 98, KEY_LABEL_UNUSED, 0, 0, ""},
    {99, 99, KEY_LABEL_NIGHT_SWITCH_DH, 0, 0, ""},
};

// Row 0 is numbered as well: its `digits` of 2 gives "00", and the next run goes on from "01" to
// "15".
constexpr LabelRun FEATURE_9_RUNS[] = {
    {0, 0, KEY_LABEL_NIGHT_SWITCH, 0, 2, ""},
    {1, 15, KEY_LABEL_NIGHT_SWITCH, 1, 2, ""},
    {16, 19, KEY_LABEL_UNUSED, 0, 0, ""},
    {20, 20, KEY_LABEL_COMMENT_VM, 0, 0, ""},
    {21, 21, KEY_LABEL_SILENT_VM, 0, 0, ""},
    {22, 22, KEY_LABEL_RINGING_VM, 0, 0, ""},
    {23, 23, KEY_LABEL_PAUSE_VM, 0, 0, ""},
    {24, 26, KEY_LABEL_UNUSED, 0, 0, ""},
    {27, 27, KEY_LABEL_CANCEL_RECORDING, 0, 0, ""},
    {28, 31, KEY_LABEL_UNUSED, 0, 0, ""},
    {32, 32, KEY_LABEL_VOLUME_UP, 0, 0, ""},
    {33, 33, KEY_LABEL_UNUSED, 0, 0, ""},
    {34, 34, KEY_LABEL_LIFT_RESTRICTION, 0, 0, ""},
    {35, 35, KEY_LABEL_REFUSE_WITHHELD, 0, 0, ""},
    {36, 37, KEY_LABEL_UNUSED, 0, 0, ""},
    {38, 38, KEY_LABEL_REGISTER_REFUSAL, 0, 0, ""},
    {39, 39, KEY_LABEL_SHOW_NUMBER, 0, 0, ""},
    {40, 40, KEY_LABEL_WITHHOLD_NUMBER, 0, 0, ""},
    {41, 41, KEY_LABEL_CALL_FORWARDING, 0, 0, ""},
    {42, 42, KEY_LABEL_FOLLOW_FORWARDING, 0, 0, ""},
    {43, 43, KEY_LABEL_TWIN_FORWARDING, 0, 0, ""},
    {44, 44, KEY_LABEL_NO_ANSWER_FORWARDING, 0, 0, ""},
    {45, 45, KEY_LABEL_NO_ANSWER_FOLLOW, 0, 0, ""},
    {46, 46, KEY_LABEL_NO_ANSWER_TWIN, 0, 0, ""},
    {47, 47, KEY_LABEL_VOICE_MAIL, 0, 0, ""},
    {48, 48, KEY_LABEL_ANSWER_ONLY, 0, 0, ""},
    {49, 49, KEY_LABEL_BUSY_HANDLING, 0, 0, ""},
    {50, 50, KEY_LABEL_FORWARD_OR_VOICE_MAIL, 0, 0, ""},
    {51, 51, KEY_LABEL_NORMAL_INCOMING, 0, 0, ""},
    {52, 52, KEY_LABEL_VOICE_MAIL_AND_FORWARD, 0, 0, ""},
    {53, 62, KEY_LABEL_UNUSED, 0, 0, ""},
    {63, 63, KEY_LABEL_UPDATE, 0, 0, ""},
    {64, 64, KEY_LABEL_EXTENSION_DIRECTORY, 0, 0, ""},
    {65, 65, KEY_LABEL_CALL, 0, 0, ""},
    {66, 66, KEY_LABEL_VOICE_MAIL_MONITOR, 0, 0, ""},
    {67, 67, KEY_LABEL_HEADSET_SWITCH, 0, 0, ""},
    {68, 68, KEY_LABEL_REDIAL, 0, 0, ""},
    {69, 69, KEY_LABEL_SPEED_DIAL_OR_BOOK, 0, 0, ""},
    {70, 71, KEY_LABEL_UNUSED, 0, 0, ""},
    {72, 72, KEY_LABEL_RECORD, 0, 0, ""},
    {73, 74, KEY_LABEL_UNUSED, 0, 0, ""},
    {75, 75, KEY_LABEL_PRESET, 0, 0, ""},
    {76, 79, KEY_LABEL_ATTENDANCE, 1, 1, ""},
    {80, 80, KEY_LABEL_UNUSED, 0, 0, ""},
    {81, 81, KEY_LABEL_ABSENCE_SWITCH, 0, 0, ""},
    {82, 82, KEY_LABEL_MICROPHONE, 0, 0, ""},
    {83, 83, KEY_LABEL_THREE_WAY_CALL, 0, 0, ""},
    {84, 84, KEY_LABEL_AWAY_SETTING, 0, 0, ""},
    {85, 85, KEY_LABEL_EAVESDROP_GUARD, 0, 0, ""},
    {86, 89, KEY_LABEL_REMOTE, 1, 1, ""},
    {90, 90, KEY_LABEL_LISTEN, 0, 0, ""},
    {91, 91, KEY_LABEL_UNUSED, 0, 0, ""},
    {92, 92, KEY_LABEL_KEYPAD, 0, 0, ""},
    {93, 93, KEY_LABEL_SERVICE, 0, 0, ""},
    {94, 94, KEY_LABEL_HOOK_OR_CLEAR, 0, 0, ""},
    {95, 95, KEY_LABEL_TRANSFER, 0, 0, ""},
    {96, 96, KEY_LABEL_PICKUP_OR_SWITCH, 0, 0, ""},
    {97, 97, KEY_LABEL_UNUSED, 0, 0, ""},
    {98, 98, KEY_LABEL_SELF_HOLD, 0, 0, ""},
    {99, 99, KEY_LABEL_START, 0, 0, ""},
};

// Row 0 has an empty text and so becomes 15 blanks, a valid row and not a missing one. In rows 1-9
// the suffix closes the bracket after the digit.
constexpr LabelRun DIAL_RUNS[] = {
    {0, 0, "", 0, 0, ""},
    {1, 9, KEY_LABEL_DIAL, 1, 1, ">"},
    {10, 10, KEY_LABEL_DIAL_0, 0, 0, ""},
    {11, 11, KEY_LABEL_DIAL_STAR, 0, 0, ""},
    {12, 12, KEY_LABEL_DIAL_HASH, 0, 0, ""},
    {13, 13, KEY_LABEL_DIAL_REDIAL, 0, 0, ""},
    {14, 14, KEY_LABEL_DIAL_SPEED_DIAL_OR_BOOK, 0, 0, ""},
    {15, 15, KEY_LABEL_DIAL_HOLD, 0, 0, ""},
    {16, 16, "<  i  >", 0, 0, ""},
    {17, 17, KEY_LABEL_DIAL_PICKUP_OR_SWITCH, 0, 0, ""},
    {18, 18, KEY_LABEL_DIAL_HOOK_OR_CLEAR, 0, 0, ""},
    {19, 19, KEY_LABEL_DIAL_CENTER_KEY, 0, 0, ""},
    {20, 20, KEY_LABEL_DIAL_EXTENSION, 0, 0, ""},
    {21, 21, "<             >", 0, 0, ""},
};

struct LabelRow {
    // Blank-padded to the full width with no NUL, so it must be copied by length and not as a C
    // string.
    char text[KEY_LABEL_WIDTH];
};

struct LabelTable {
    // One past the highest row that a run covers; rows from here on are not given out.
    int rowCount;
    LabelRow rows[100];
};

// The array length is deduced, so a run can be added without changing a count. Runs must leave no
// gap between them: a skipped row below the highest one would still count as valid and would hold
// zero bytes, not blanks.
template <size_t N>
LabelTable BuildTable(const LabelRun (&runs)[N]) {
    LabelTable table{};
    for (const LabelRun& run : runs) {
        for (int row = run.first; row <= run.last; ++row) {
            std::string text = run.text;
            if (run.digits != 0) {
                std::string number = std::to_string(row - run.first + run.numberFrom);
                // `digits` is a minimum width: 7 with two digits becomes "07", while a longer
                // number is kept whole.
                if (number.size() < run.digits) number.insert(0, run.digits - number.size(), '0');
                text += number;
            }
            text += run.suffix;
            LabelRow& out = table.rows[row];
            // The blanks go in first and the text over them, which pads a short label. A longer
            // text is cut at 15 bytes without regard to double-byte characters, so label, number
            // and suffix together should fit the width.
            std::memset(out.text, ' ', KEY_LABEL_WIDTH);
            std::memcpy(out.text, text.data(), std::min<size_t>(text.size(), KEY_LABEL_WIDTH));
        }
        // Takes the maximum, so the count does not depend on the order of the runs.
        if (run.last + 1 > table.rowCount) table.rowCount = run.last + 1;
    }
    return table;
}

const LabelTable* TableOf(uint8_t type) {
    // Function-local statics are initialised once, even when threads make the first call together.
    // That first call builds all five tables, whatever type it asks for.
    static const LabelTable outsideLine = BuildTable(OUTSIDE_LINE_RUNS);
    static const LabelTable message = BuildTable(MESSAGE_RUNS);
    static const LabelTable feature8 = BuildTable(FEATURE_8_RUNS);
    static const LabelTable feature9 = BuildTable(FEATURE_9_RUNS);
    static const LabelTable dial = BuildTable(DIAL_RUNS);
    switch (type) {
        case 12: return &outsideLine;
        case 124: return &message;
        case 140: return &feature8;
        case 156: return &feature9;
        case 15: return &dial;
        // The null pointer is what the callers turn into a count of 0 or a null row.
        default: return nullptr;
    }
}

}  // namespace

// Valid rows run from 0 to the count less one: type 12 answers 49 for rows 0-48, and type 15
// answers 22 for rows 0-21.
int KeyLabelRowCount(uint8_t type) {
    const LabelTable* table = TableOf(type);
    return table ? table->rowCount : 0;
}

const char* KeyLabelRow(uint8_t type, int row) {
    const LabelTable* table = TableOf(type);
    // The table is tested first because its row count is read in the same condition; a negative
    // row is refused before it can index the array.
    if (!table || row < 0 || row >= table->rowCount) return nullptr;
    return table->rows[row].text;
}
