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
//
// The names and their plans are made in web/page_data_names.cpp, the rows of
// show replies in web/page_data_shows.cpp, those of records and key data in
// web/page_data_records.cpp, the values' JavaScript text in
// web/page_data_js_text.cpp, and the row cache and the script in
// web/page_data_script.cpp; what they share is in web/page_data_internal.h.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

struct PageNaming;

// The rows of one script and where its values go.
struct PageRowCache {
    PageRowCache();
    ~PageRowCache();

    // The rows in use are rows[0, rowCount); those after them keep their
    // room for the rows of the next key.
    std::vector<PageRow> rows;
    size_t rowCount = 0;
    size_t currentRow = 0;    // the row whose values the next name reads
    std::string cacheKey;     // the name that started the cached rows
    size_t keyLength = 1;     // leading characters of cacheKey that are compared
    bool keyPlanned = false;  // that name is kept as the plan's parameters keyParams
    FieldParams keyParams;
    int replayIndex = 0;                 // -1, 0, or the rows replayed so far
    int multiRowCount = 0;               // rows since the last emptying that held more than one value
    PageScript* output = nullptr;        // the script being written
    size_t limit = 0;                    // bytes the whole script may take
    bool overflow = false;               // the script no longer fits: nothing more is read
    int values = 0;                      // values written so far
    std::vector<int> keep;               // the values that the browser cannot send back unchanged
    std::unique_ptr<PageNaming> naming;  // the names being made and their shows (web/page_data_internal.h)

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

using PageValueFunction = void (*)(const std::string& format, const FieldParams* params, PageRowCache& cache);

// Calls `callback` once per name of the template, in its loop order. For a
// paged template `a` is the index of the block's first range; otherwise the
// query number, which a template of repeat 0 or less takes for parameter
// -repeat.
void ExpandFieldTemplate(const FieldTemplate* t, int a, PageValueFunction callback, PageRowCache& cache);

// Finds the value of one name and appends it to the script.
void PageValueCallback(const std::string& format, const FieldParams* params, PageRowCache& cache);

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

// How the page data makes its names and runs its show commands. Direct (the
// start value): each template's name format is read once per script and
// its names are made from its pieces, only the digits that changed written
// anew, and each show command is typed in one pass
// (ExecuteCommandTextInOnePass). Typed: every name made whole, its format
// read anew for each name (FormatFieldName), and every show command typed
// key by key (ExecuteCommandText), as the yardstick that the direct way is
// compared with. Either way the scripts, the terminal lines, the key record
// and the image come out the same.
enum class PageDataReading { Direct, Typed };
void SetPageDataReading(PageDataReading reading);
PageDataReading GetPageDataReading();

// Test seam: how the page data runs a command text on a terminal (by
// default as SetPageDataReading chooses). Answers the function installed
// before, nullptr for the default; nullptr restores the default.
using PageShowFunction = const char* (*)(uint8_t terminal, const char* text);
PageShowFunction SetPageShowFunction(PageShowFunction show);
