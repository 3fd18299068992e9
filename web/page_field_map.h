// The field map of the editing pages: per page and list, the templates from
// which the page data scripts make their form-field names.
//
// The data is kept once, in web/field_map.def. The C++ table below is built
// from it, and so is the page folder's script common/fieldmap.js (by the
// fieldmap-js program), so that the pages and the server name their fields
// alike. The ranges that the data does not give are found from the console
// by web/field_map_search.h and written back into the data file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr int PAGE_COUNT = 27;
constexpr int FIELD_PARAMETER_LIMIT = 4;

// Where a template's ranges come from.
enum class FieldRangeSource : uint8_t {
    Fixed,  // the name has no conversions: it stands for one field
    Given,  // written into the data by hand
    Found,  // found by the range search (web/field_map_search.h)
    Open,   // the search found nothing (yet): the template makes no names
};

struct FieldRange {
    uint16_t lo;
    uint16_t hi;
    bool operator==(const FieldRange&) const = default;
};

struct FieldTemplate {
    std::string format;  // name format with up to four "%d"-style conversions
    int setCount = 0;    // range sets (per block, for a paged template)
    int paramCount = 0;  // conversions of the format
    // Above 1: a paged template of that many blocks; 1: plain; 0 or less:
    // parameter -repeat takes the request's query number.
    int repeat = 0;
    int8_t loopOrder[FIELD_PARAMETER_LIMIT] = {};  // [k]: parameter of loop level k (0 innermost)
    std::vector<FieldRange> ranges;                // paramCount per set, the sets one after the other
    FieldRangeSource source = FieldRangeSource::Fixed;

    bool IsPaged() const { return repeat > 1; }
};

struct FieldList {
    std::vector<FieldTemplate> templates;
};

struct FieldMapPage {
    std::vector<FieldList> lists;
    int aliasOf = 0;  // non-zero: the page shows the lists of that page
};

// The 27 pages, page p at pages[p - 1]; an alias page holds a copy of the
// lists of the page it names.
struct PageFieldMap {
    std::vector<FieldMapPage> pages;
};

// The map built from web/field_map.def, once, on first use.
const PageFieldMap& GetPageFieldMap();

// The lists of page p (1..27); 0 for any other page.
int PageListCount(int page);
// List l (1-based) of page p, or nullptr.
const FieldList* PageList(int page, int list);

// A conversion of a name format: "%", the digits of its width, "d".
struct FormatConversion {
    int width;    // "%d" 0, "%02d" 2, ...
    size_t last;  // the index of its "d"
};
// The conversion that begins at format[i], or nothing when none begins
// there (format[i] is no "%", or no "d" follows the "%" and its digits).
std::optional<FormatConversion> FormatConversionAt(const std::string& format, size_t i);

// The conversions of a name format, in order: the width of each. Text that
// is no conversion is not counted.
std::vector<int> FormatConversionWidths(const std::string& format);

// The digits of the command number that an "h" name or format begins with:
// the three digits after the "h", four when the first is "9"
// (CommandNumberDigits); empty for any other text.
std::string_view CommandDigitsOfName(std::string_view name);

// True when the template's name is a record row of the phone book or the
// call history: an "m" name whose fourth character is "0" to "3".
bool IsRecordRowName(const std::string& name);

// Whether the editing pages show the list: a list that holds a record-row
// name other than a speed-dial entry ("m070"), an extension directory entry
// ("m072") or a call-history record ("m073") is left out of the pages, since
// such a name reads a record and not the setting the page would show.
bool IsListShownByPages(const FieldList& list);
