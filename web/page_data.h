// The page data scripts of the web editor: the current values of one list of
// an editing page, written as JavaScript arrays.
//
// A page key ("16_1.js": page 16, list 1) selects a list of the field map
// (web/page_field_map.h). Each template of the list is expanded into form-field
// names, each name's value is read from its source (a show command on
// terminal 249 for "h" names, the key data for "i" names, a phone-book or
// call-history record or a web item for "m" names), and the values are
// written as the array arVals, one element per name, in the order of the
// names. A paged list first gets the arrays arFormat, arSeq and arParam that
// tell the page how its field names are made.
//
// The script parses whatever bytes a value holds (AppendJsStringText). A value
// that the browser cannot show as its bytes, or would send back as other
// bytes, is listed by its index in a last array, arKeep, written only when it
// is not empty: the page does not post such a value unless the user types it
// anew.
//
// Show replies and records are read once per row and kept in a PageRowCache
// for the names they feed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/console.h"
#include "web/page_field_map.h"

// The parameter values of one generated name.
struct FieldParams {
    int count = 0;
    uint16_t values[FIELD_PARAMETER_LIMIT] = {};
};

constexpr size_t PAGE_ROW_VALUE_LIMIT = 16;

// The most characters of a show reply that a row keeps.
constexpr size_t PAGE_ROW_REPLY_SIZE = 64;

// One cached row: the values of one show reply or record, at most 16, each
// a piece of the row's text, or of the reply's characters copied whole.
struct PageRow {
    struct Piece {
        uint32_t from = 0;
        uint32_t length = 0;
    };
    std::string text;
    char reply[PAGE_ROW_REPLY_SIZE];
    bool ofReply = false;  // the pieces are of reply
    size_t count = 0;
    Piece pieces[PAGE_ROW_VALUE_LIMIT];

    size_t Count() const { return count; }
    std::string_view Value(size_t k) const {
        return {(ofReply ? reply : text.data()) + pieces[k].from, pieces[k].length};
    }
    // Value `k` becomes `value`, added at the end of the text.
    void Set(size_t k, std::string_view value) {
        pieces[k] = {static_cast<uint32_t>(text.size()), static_cast<uint32_t>(value.size())};
        text.append(value);
    }
};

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

// The bytes of a script being written, in room taken at once: a value is
// written in place, its room made sure of once rather than byte by byte.
class PageScript {
public:
    explicit PageScript(size_t room = 0) : m_bytes(std::make_unique_for_overwrite<char[]>(room)), m_room(room) {}

    // Where `n` more bytes go at the end; Grow then takes those written.
    char* Room(size_t n) {
        if (m_size + n > m_room) [[unlikely]]
            MakeRoom(n);
        return m_bytes.get() + m_size;
    }
    void Grow(size_t n) { m_size += n; }
    void Append(std::string_view text) {
        if (text.empty()) return;
        std::memcpy(Room(text.size()), text.data(), text.size());
        m_size += text.size();
    }
    // Drops the last `n` bytes.
    void Cut(size_t n) { m_size -= std::min(n, m_size); }
    size_t Size() const { return m_size; }
    std::string_view Text() const { return {m_bytes.get(), m_size}; }

private:
    void MakeRoom(size_t n);

    std::unique_ptr<char[]> m_bytes;  // its bytes from m_size on are not written yet
    size_t m_room = 0;
    size_t m_size = 0;
};

// The rows of one script and where its values go.
struct PageRowCache {
    // The rows in use are rows[0, rowCount); those after them keep their
    // room for the rows of the next key.
    std::vector<PageRow> rows;
    size_t rowCount = 0;
    size_t currentRow = 0;    // the row whose values the next name reads
    std::string cacheKey;     // the name that started the cached rows
    size_t keyLength = 1;     // leading characters of cacheKey that are compared
    bool keyPlanned = false;  // that name is kept as the plan's parameters keyParams
    FieldParams keyParams;
    int replayIndex = 0;                      // -1, 0, or the rows replayed so far
    int multiRowCount = 0;                    // rows since the last emptying that held more than one value
    PageScript* output = nullptr;             // the script being written
    size_t limit = 0;                         // bytes the whole script may take
    bool overflow = false;                    // the script no longer fits: nothing more is read
    int values = 0;                           // values written so far
    std::vector<int> keep;                    // the values that the browser cannot send back unchanged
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

    // Empties the rows.
    void Clear();
    size_t RowCount() const { return rowCount; }
    PageRow& LastRow() { return rows[rowCount - 1]; }
};

// The whole script for a page key: fills `out` (NUL-terminated, at most
// `limit` bytes with the NUL) and answers the room left after the opener and
// the format arrays, or -1. A bad key, or a script that does not fit, leaves
// `out` empty; a query number for a list whose first template is plain
// leaves only the opener. `query` is a decimal number or null.
int BuildPageValues(const char* key, char* out, size_t limit, const char* query);

// The three format arrays of block `block` (from 0) of a paged template,
// appended to `out`; `room` is reduced by what is written. Answers the index
// of the block's first range, 0 without writing for a block outside the
// template, -1 when the room runs out.
int BuildPageFormatArrays(const FieldTemplate& t, int block, std::string& out, size_t& room);

using PageValueFunction = void (*)(const std::string& format, const FieldParams* params, PageRowCache& cache);

// Calls `callback` once per name of the template, in its loop order. For a
// paged template `a` is the index of the block's first range; otherwise the
// query number, which a template of repeat 0 or less takes for parameter
// -repeat.
void ExpandFieldTemplate(const FieldTemplate* t, int a, PageValueFunction callback, PageRowCache& cache);

// The loop of one level of ExpandFieldTemplate: level `level` and every
// inner one, over the set whose first range is `firstRange`.
void ExpandTemplateLevel(const FieldTemplate& t, int level, size_t firstRange, int substituted, FieldParams& params,
                         PageValueFunction callback, PageRowCache& cache);

// Finds the value of one name and appends it to the script.
void PageValueCallback(const std::string& format, const FieldParams* params, PageRowCache& cache);

// Reads the source of a name into one new row; answers the number of values
// it reports.
int FetchPageRowValues(const std::string& name, PageRowCache& cache);

// The show command of an "h" name ("h009_101sn3" gives "*009101##") and the
// data field number of its "n" part (0 without one).
int FieldNameToCommand(std::string& command, const std::string& name);

// The most characters of a reply that SplitReplyToRow reads; a terminal's
// text holds 27.
constexpr size_t REPLY_TEXT_LIMIT = 63;

// Appends the row of a show reply: the values behind the address echo's "-"
// for a command with address fields, else behind the "=", up to the reply's
// last "c", split at ",". Answers the number of values, or -1 for a reply
// without "=" (or without the echo's "-"), not ending in "c", or longer
// than REPLY_TEXT_LIMIT.
int SplitReplyToRow(const char* reply, PageRowCache& cache);

// The name that a format and its parameters make; values beyond the count
// are 0, and without parameters the format is the name.
std::string FormatFieldName(const std::string& format, const FieldParams* params);

// Appends `n` bytes of Shift_JIS text as the inside of a JavaScript string,
// so that it reads as the browser reads the bytes of the page: backslash,
// double quote, "<", 0x80 and control bytes escaped; a double-byte character
// and half-width katakana kept as they are (a trail byte 0x5C included); a
// pair that has no character, a lead byte without its trail byte and the
// bytes 0xA0 and 0xFD-0xFF written as the replacement mark U+FFFD, an ASCII
// trail byte after such a lead byte then read on its own. True when the
// browser would send the text back as the same bytes (no replacement mark,
// no second code of a character, no user-defined character:
// ClassifyShiftJisPair).
bool AppendJsStringText(std::string& out, const char* text, size_t n);

// The most bytes that AppendJsStringText writes for a byte of text.
constexpr size_t JS_TEXT_ROOM = 6;

// AppendJsStringText into `to`, which has room for JS_TEXT_ROOM * n bytes:
// answers the bytes written; `faithful` as AppendJsStringText answers.
size_t WriteJsStringText(char* to, const char* text, size_t n, bool& faithful);

// How the page data makes its names and runs its show commands. Direct (the
// start value): each template's name format is read once per script and
// its names are made from its pieces, and each show command is typed in one
// pass (ExecuteCommandTextInOnePass). Typed: every name formatted by the C
// library's snprintf, its format read anew for each name (FormatFieldName),
// and every show command typed key by key (ExecuteCommandText), as the
// yardstick that the direct way is compared with. Either way the scripts,
// the terminal lines, the key record and the image come out the same.
enum class PageDataReading { Direct, Typed };
void SetPageDataReading(PageDataReading reading);
PageDataReading GetPageDataReading();

// Test seam: how the page data runs a command text on a terminal (by
// default as SetPageDataReading chooses). Answers the function installed
// before, nullptr for the default; nullptr restores the default.
using PageShowFunction = const char* (*)(uint8_t terminal, const char* text);
PageShowFunction SetPageShowFunction(PageShowFunction show);
