// What the files of the page data share and no caller outside them uses:
// the plan of a name format, the names and show commands made from it, the
// state that the names of a script keep from one to the next, and the small
// steps of the direct way that more than one of the files takes for each
// name, kept inline here so that the names cost no more than they would in
// one file.
//
// The files: web/page_data_names.cpp (the names, their grammar and their
// plans), web/page_data_shows.cpp (an "h" name's show and the split of its
// reply), web/page_data_records.cpp (the rows of records and key data),
// web/page_data_js_text.cpp (a value as a JavaScript string) and
// web/page_data_script.cpp (the row cache, the templates' names and the
// script).
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/console.h"
#include "platform/ascii.h"
#include "platform/sjis.h"
#include "web/page_data.h"
#include "web/page_field_map.h"

// How the page data reads: SetPageDataReading and SetPageShowFunction set
// these.
extern PageDataReading g_pageDataReading;
extern PageShowFunction g_pageShowFunction;

// ---- The plan of a name format -------------------------------------------------

// The pieces of a name format, read once for the names of a template: the
// text between the conversions and each conversion's width; and the pieces
// of the show command that FieldNameToCommand makes of each name, with where
// its data field number comes from.
struct FieldNamePiece {
    size_t from = 0;  // a piece of text: [from, from + length) of the format, or of commandText
    size_t length = 0;
    int width = -1;       // a conversion's width ("%d" 0, "%02d" 2); -1 for text
    int conversion = -1;  // a conversion's place among the format's conversions, from 0
};
struct FieldNamePlan {
    std::string format;  // the format the pieces are of
    std::vector<FieldNamePiece> pieces;
    size_t room = 0;  // the most characters that a name of the format takes
    // Not planned for a format that does not begin with text: its names are
    // read one by one.
    bool commandPlanned = false;
    std::string commandText;
    std::vector<FieldNamePiece> commandPieces;
    size_t commandRoom = 0;
    int fieldDigit = 0;        // the data field number, when the format's text gives it
    int fieldConversion = -1;  // else the conversion whose first digit it is
    int fieldWidth = 0;        // that conversion's width
    // The descriptor row of the command number, when the command's first
    // piece of text holds the whole number (numberDigits of them), else 0.
    size_t numberDigits = 0;
    uint16_t commandRow = 0;
    const CommandDescriptor* commandDescriptor = nullptr;  // the row's, while numberDigits > 0
    // For an "h" format whose names' row key (the name up to its first "n")
    // can be told apart by the parameters alone: the conversions in the
    // key, in order, and whether each one ends it. A name's value number
    // comes from its last two characters: the format's own while it ends in
    // two characters of text (tailIndex), else from the last conversion
    // (tailConversion) and the character before it (tailBefore).
    bool keyPlanned = false;
    struct KeyConversion {
        int conversion = 0;
        int width = 0;
        bool endsKey = false;
    };
    std::vector<KeyConversion> keyConversions;
    int tailIndex = 0;
    int tailConversion = -1;
    char tailBefore = '\0';
    int tailWidth = 0;
};

// A text made from pieces and parameters (a name, or its show command), kept
// so that the next parameters need only the digits of the conversions that
// changed written over in place, while each keeps its count of digits.
struct MadeFieldText {
    bool valid = false;
    FieldParams params;                     // the parameters it was made with
    size_t at[FIELD_PARAMETER_LIMIT] = {};  // where each conversion's digits stand
    size_t digits[FIELD_PARAMETER_LIMIT] = {};
    int width[FIELD_PARAMETER_LIMIT] = {};  // the conversion's width; -1 for one not in the text
};

// The names of a script being made and the shows run for them: what a
// PageRowCache keeps of them from one name to the next.
struct PageNaming {
    FieldNamePlan plan;                       // the pieces of the format whose names are being made
    const std::string* expanding = nullptr;   // the format of the template being expanded
    const std::string* planned = nullptr;     // that format, while the plan is made for it
    std::string name;                         // the name being read
    const FieldParams* nameParams = nullptr;  // its parameters, while it was made from the plan
    std::string command;                      // the show command of the row being read
    MadeFieldText madeName;                   // name, made from the plan
    MadeFieldText madeCommand;                // command, made from the plan
    ShowForm showForm;                        // the show form of the last planned command
    bool showFormKnown = false;               // showForm holds one
    bool showFormTried = false;               // a planned command was looked at for its form
    bool showFormRead = false;                // its values are read where the handler leaves them
    bool showEndOwed = false;                 // the line's show of that form is not ended yet
};

// Parameter `k`; 0 beyond the count.
inline unsigned ParameterValue(const FieldParams& params, int k) {
    return k < params.count && k < FIELD_PARAMETER_LIMIT ? params.values[k] : 0;
}

// The plan of the format, made anew for another format; a row key kept as
// the parameters of the plan before is spelled out first.
void PlanAgainFor(const std::string& format, PageRowCache& cache);

inline const FieldNamePlan& UsePlanOf(const std::string& format, PageRowCache& cache) {
    // The format of the template being expanded stands still while its
    // names are made: the plan made for that object holds for it.
    const PageNaming& naming = *cache.naming;
    if (&format != naming.planned || &format != naming.expanding) PlanAgainFor(format, cache);
    return naming.plan;
}

// The widest conversion that a name takes; a wider one is written this wide.
constexpr int NAME_WIDTH_LIMIT = 8;

// Makes `out` of the pieces: each piece of text from `text`, each conversion
// the decimal digits of its parameter; `made` keeps where they stand. The
// one writer of a name's text, and of a planned command's.
void MakeAnewFromPieces(std::string& out, size_t room, const std::vector<FieldNamePiece>& pieces, const char* text,
                        const FieldParams& params, MadeFieldText& made);

// Writes over the digits of the conversions of `made` whose parameters
// changed; false, with `out` to be made anew, when one of them would take
// another count of digits.
inline bool RemakeDigits(std::string& out, const FieldParams& params, MadeFieldText& made) {
    if (!made.valid || made.params.count != params.count) return false;
    const int count = std::min(params.count, FIELD_PARAMETER_LIMIT);
    for (int k = 0; k < count; ++k) {
        const unsigned before = made.params.values[k];
        if (params.values[k] == before) continue;
        made.params.values[k] = params.values[k];
        if (made.width[k] < 0) continue;
        char* digits = out.data() + made.at[k];
        if (params.values[k] == before + 1u) {
            // One more: the last digit counted up, a carry over the 9s
            // before it; all 9s would take one digit more.
            size_t p = made.digits[k];
            while (p > 0 && digits[p - 1] == '9') digits[--p] = '0';
            if (p == 0) return false;
            ++digits[p - 1];
            continue;
        }
        if (DecimalTextLength(params.values[k], made.width[k]) != made.digits[k]) return false;
        WriteDecimal(digits, params.values[k], made.width[k]);
    }
    return true;
}

// Makes `out` of the pieces, written over from `made` where it can be; true
// when it was, every conversion keeping its count of digits.
inline bool MakeFromPieces(std::string& out, size_t room, const std::vector<FieldNamePiece>& pieces, const char* text,
                           const FieldParams& params, MadeFieldText& made) {
    if (RemakeDigits(out, params, made)) return true;
    MakeAnewFromPieces(out, room, pieces, text, params, made);
    return false;
}

// The command and the data field number that FieldNameToCommand gives for
// the name of the planned format and these parameters; `writtenOver` tells
// whether only the digits of the last command were written over.
inline int PlannedCommand(const FieldNamePlan& plan, const FieldParams& params, std::string& command,
                          MadeFieldText& made, bool& writtenOver) {
    writtenOver = MakeFromPieces(command, plan.commandRoom, plan.commandPieces, plan.commandText.data(), params, made);
    if (plan.fieldConversion < 0) return plan.fieldDigit;
    // The first digit that the conversion writes in the name.
    char digits[DECIMAL_TEXT_ROOM + NAME_WIDTH_LIMIT];
    WriteDecimal(digits, ParameterValue(params, plan.fieldConversion), plan.fieldWidth);
    return digits[0] - '0';
}

// The name of a format and its parameters, as FormatFieldName makes it: in
// the direct way from the pieces of the format, read once for the names of
// one template; in the plain way by FormatFieldName itself.
inline const std::string& NameOf(const std::string& format, const FieldParams* params, PageRowCache& cache) {
    PageNaming& naming = *cache.naming;
    naming.nameParams = nullptr;
    if (!params) return format;
    if (g_pageDataReading == PageDataReading::Typed) {
        naming.madeName.valid = false;
        naming.name = FormatFieldName(format, params);
        return naming.name;
    }
    const FieldNamePlan& plan = UsePlanOf(format, cache);
    MakeFromPieces(naming.name, plan.room, plan.pieces, format.data(), *params, naming.madeName);
    naming.nameParams = params;
    return naming.name;
}

// The leading characters of a name that are its row key: those before its
// first "n", all of them without one.
inline size_t RowKeyLength(std::string_view name) {
    const size_t n = name.find('n');
    return n == std::string_view::npos ? name.size() : n;
}

// The row key kept as the plan's parameters, spelled out as the name.
void SpellOutPlannedKey(PageRowCache& cache);
inline void SpellPlannedKey(PageRowCache& cache) {
    if (cache.keyPlanned) [[unlikely]]
        SpellOutPlannedKey(cache);
}

// Whether the names of the planned format with these parameters have the
// same row key, as the names themselves would be compared: the key's
// leading characters, those of the other name's key ending it.
inline bool SamePlannedKey(const FieldNamePlan& plan, const FieldParams& key, const FieldParams& params) {
    for (const FieldNamePlan::KeyConversion& c : plan.keyConversions) {
        const unsigned a = ParameterValue(key, c.conversion);
        unsigned b = ParameterValue(params, c.conversion);
        if (a == b) continue;
        if (!c.endsKey) return false;
        const size_t digitsA = DecimalTextLength(a, c.width);
        const size_t digitsB = DecimalTextLength(b, c.width);
        if (digitsB < digitsA) return false;
        for (size_t k = digitsA; k < digitsB; ++k) b /= 10;
        return a == b;
    }
    return true;
}

// The value number that the end of a name gives, counted from 0: "n" and one
// digit, for a call-history name "n" and two digits; 0 for any other end.
// `end` is the name or its end: three characters tell it.
inline int ValueIndexOfEnd(std::string_view end, bool history) {
    const size_t n = end.size();
    if (history) {
        if (n >= 3 && end[n - 3] == 'n' && IsDigit(end[n - 2]) && IsDigit(end[n - 1]))
            return (end[n - 2] - '0') * 10 + (end[n - 1] - '0') - 1;
        return 0;
    }
    if (n >= 2 && end[n - 2] == 'n' && IsDigit(end[n - 1])) return end[n - 1] - '0' - 1;
    return 0;
}

// The value number of a name.
inline int ValueIndexOf(std::string_view name) {
    const bool history = name.size() >= 4 && name[0] == 'm' && name[3] == '3';
    return ValueIndexOfEnd(name, history);
}

// The value number of the name of the planned format and these parameters:
// that of the format's own end, or of the last two characters that the
// last conversion's digits and the character before them make.
inline int PlannedValueIndex(const FieldNamePlan& plan, const FieldParams& params) {
    if (plan.tailConversion < 0) return plan.tailIndex;
    const unsigned value = ParameterValue(params, plan.tailConversion);
    const char end[2] = {
        DecimalTextLength(value, plan.tailWidth) > 1 ? static_cast<char>('0' + value / 10 % 10) : plan.tailBefore,
        static_cast<char>('0' + value % 10)};
    return ValueIndexOfEnd(std::string_view(end, 2), false);
}

// ---- Rows ------------------------------------------------------------------------

// One row more of room, out of the way of the rows used again.
void AddRowRoom(PageRowCache& cache);

// A row of `count` values; a row of an earlier key is used again, its
// values' room kept.
inline PageRow& AppendRowToFill(PageRowCache& cache, size_t count) {
    if (cache.rowCount == cache.rows.size()) [[unlikely]]
        AddRowRoom(cache);
    PageRow& row = cache.rows[cache.rowCount++];
    row.count = std::min(count, PAGE_ROW_VALUE_LIMIT);
    row.text.clear();
    row.ofReply = false;
    return row;
}

// A row of empty values.
inline PageRow& AppendRow(PageRowCache& cache, size_t emptyValues) {
    PageRow& row = AppendRowToFill(cache, emptyValues);
    std::fill_n(row.pieces, row.count, PageRow::Piece{});
    return row;
}

// Reads the source of a name into one new row; answers the number of values
// it reports.
int FetchPageRowValues(const std::string& name, PageRowCache& cache);

// The row of an "h" name: its show, run as the reading chooses.
int FetchShowRow(const std::string& name, PageRowCache& cache);

// The row of the show of the name being read, made from the plan.
int FetchPlannedShowRow(PageRowCache& cache);

// Ends the show that the line still owes (see FetchPlannedShowRow).
void SettleOwedShow(PageRowCache& cache);

// Runs a command text on a terminal as the reading chooses, or by the
// function that SetPageShowFunction installed.
const char* RunShow(uint8_t terminal, const char* text);

// ---- The script ------------------------------------------------------------------

// The three format arrays of block `block` (from 0) of a paged template,
// appended to `out`; `room` is reduced by what is written. Answers the index
// of the block's first range, 0 without writing for a block outside the
// template, -1 when the room runs out.
int BuildPageFormatArrays(const FieldTemplate& t, int block, std::string& out, size_t& room);

// The loop of one level of ExpandFieldTemplate: level `level` and every
// inner one, over the set whose first range is `firstRange`.
void ExpandTemplateLevel(const FieldTemplate& t, int level, size_t firstRange, int substituted, FieldParams& params,
                         PageValueFunction callback, PageRowCache& cache);

// The most bytes that AppendJsStringText writes for a byte of text.
constexpr size_t JS_TEXT_ROOM = 6;

// AppendJsStringText into `to`, which has room for JS_TEXT_ROOM * n bytes:
// answers the bytes written; `faithful` as AppendJsStringText answers.
size_t WriteJsStringText(char* to, const char* text, size_t n, bool& faithful);

// Whether AppendJsStringText writes the byte as it is wherever it stands:
// neither a lead byte nor a byte that it escapes or replaces.
constexpr bool IsPlainJsByte(uint8_t c) {
    return !IsShiftJisLeadByte(c) && c != '\\' && c != '"' && c != '<' && c >= 0x20 && c != 0x7F && c != 0x80 &&
           !(c > 0x80 && !IsHalfWidthKatakana(c));
}

constexpr std::array<bool, 256> MakePlainJsBytes() {
    std::array<bool, 256> plain{};
    for (int c = 0; c < 256; ++c) plain[c] = IsPlainJsByte(static_cast<uint8_t>(c));
    return plain;
}
inline constexpr std::array<bool, 256> kPlainJsBytes = MakePlainJsBytes();

// Copies the plain bytes at the start of the text, as they are; answers
// how many there were.
inline size_t CopyPlainJsBytes(char* to, const char* text, size_t n) {
    size_t i = 0;
    while (i < n && kPlainJsBytes[static_cast<uint8_t>(text[i])]) {
        to[i] = text[i];
        ++i;
    }
    return i;
}

// Writes a text of a few characters and answers where it ends.
template <size_t N>
char* WriteText(char* to, const char (&text)[N]) {
    std::memcpy(to, text, N - 1);
    return to + N - 1;
}
