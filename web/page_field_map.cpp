/*
 * Turns the rows of the field data into a map of pages, lists and name templates, and picks
 * command digits and conversions out of names and formats. The rows become a static table, which
 * one pass sorts into pages; alias pages are filled in afterwards. The map is built on the first
 * lookup and then shared unchanged by the later ones.
 */
#include "web/page_field_map.h"

#include "engine/command_descriptors.h"
#include "platform/ascii.h"

#include <array>
#include <cstring>

#include "platform/ascii.h"

namespace {

enum class RowKind : uint8_t { List, Field, Alias };

// One row of the data. The format is null except in a Field row, so a template may be made from a
// Field row alone.
struct FieldMapRow {
    RowKind kind;
    int page;
    int list;  // for an alias: the page whose lists are shown
    const char* format;
    FieldRangeSource source;
    int repeat;
    std::array<int8_t, FIELD_PARAMETER_LIMIT> loop;
    std::vector<uint16_t> numbers;  // lo, hi, lo, hi, ...
};

using S = FieldRangeSource;

const std::vector<FieldMapRow>& FieldMapRows() {
#define FIELD_LIST(p, l) {RowKind::List, p, l, nullptr, S::Fixed, 0, {}, {}},
#define PAGE_ALIAS(p, of) {RowKind::Alias, p, of, nullptr, S::Fixed, 0, {}, {}},
#define LOOP(...) \
    { __VA_ARGS__ }
#define RANGES(...) \
    { __VA_ARGS__ }
#define FIELD(p, l, f, src, rep, loop, ranges) {RowKind::Field, p, l, f, S::src, rep, loop, ranges},
    static const std::vector<FieldMapRow> rows = {
#include "web/field_map.def"
    };
#undef FIELD_LIST
#undef PAGE_ALIAS
#undef LOOP
#undef RANGES
#undef FIELD
    return rows;
}

FieldTemplate MakeTemplate(const FieldMapRow& row) {
    FieldTemplate t;
    t.format = row.format;
    t.paramCount = static_cast<int>(FormatConversionWidths(t.format).size());
    t.repeat = row.repeat;
    t.source = row.source;
    for (int k = 0; k < FIELD_PARAMETER_LIMIT; ++k) t.loopOrder[k] = row.loop[k];
    // The numbers are taken in pairs; an odd one left at the end is dropped.
    for (size_t i = 0; i + 1 < row.numbers.size(); i += 2) t.ranges.push_back({row.numbers[i], row.numbers[i + 1]});
    int blocks = t.repeat > 1 ? t.repeat : 1;
    // Twelve ranges for two parameters in three blocks make 12 / (2 * 3) = 2 sets. A format
    // without conversions has no sets, which also keeps the divisor from being zero.
    t.setCount = t.paramCount == 0 ? 0 : static_cast<int>(t.ranges.size()) / (t.paramCount * blocks);
    return t;
}

PageFieldMap BuildMap() {
    PageFieldMap map;
    map.pages.resize(PAGE_COUNT);
    std::vector<std::pair<int, int>> aliases;
    for (const FieldMapRow& row : FieldMapRows()) {
        if (row.page < 1 || row.page > PAGE_COUNT) continue;
        FieldMapPage& page = map.pages[row.page - 1];
        switch (row.kind) {
            case RowKind::Alias: aliases.emplace_back(row.page, row.list); break;
            case RowKind::List:
                // A list must be declared with the next free number: after two lists only 3 is
                // taken. A repeated or skipped number adds nothing, and fields of a list not yet
                // declared are dropped below.
                if (row.list == static_cast<int>(page.lists.size()) + 1) page.lists.emplace_back();
                break;
            case RowKind::Field:
                if (row.list >= 1 && row.list <= static_cast<int>(page.lists.size()))
                    page.lists[row.list - 1].templates.push_back(MakeTemplate(row));
                break;
        }
    }
    // Aliases wait until every row is placed, so a page may name one whose rows come later. The
    // copy replaces any lists of the alias page itself.
    for (auto [page, of] : aliases) {
        if (of < 1 || of > PAGE_COUNT) continue;
        map.pages[page - 1].lists = map.pages[of - 1].lists;
        map.pages[page - 1].aliasOf = of;
    }
    return map;
}

}  // namespace

const PageFieldMap& GetPageFieldMap() {
    static const PageFieldMap map = BuildMap();
    return map;
}

int PageListCount(int page) {
    if (page < 1 || page > PAGE_COUNT) return 0;
    return static_cast<int>(GetPageFieldMap().pages[page - 1].lists.size());
}

const FieldList* PageList(int page, int list) {
    // The count is 0 for a page out of range, so this test covers the page as well.
    if (list < 1 || list > PageListCount(page)) return nullptr;
    return &GetPageFieldMap().pages[page - 1].lists[list - 1];
}

std::string_view CommandDigitsOfName(std::string_view name) {
    // "h9012x" gives "9012", while "h12" is too short and gives nothing. The result points into
    // the caller's text and lives no longer than it.
    const size_t digits = CommandNumberDigits(name.size() > 1 ? name[1] : '\0');
    if (name.size() < 1 + digits || name[0] != 'h') return {};
    for (size_t i = 1; i <= digits; ++i)
        if (!IsDigit(name[i])) return {};
    return name.substr(1, digits);
}

// For "%02d" at index 0 the width is 2 and the last index 3. "%%" is no escape here: in "%%d" a
// conversion begins at the second "%".
std::optional<FormatConversion> FormatConversionAt(const std::string& format, size_t i) {
    if (i >= format.size() || format[i] != '%') return std::nullopt;
    size_t j = i + 1;
    int width = 0;
    while (j < format.size() && IsDigit(format[j])) width = width * 10 + (format[j++] - '0');
    if (j >= format.size() || format[j] != 'd') return std::nullopt;
    return FormatConversion{width, j};
}

std::vector<int> FormatConversionWidths(const std::string& format) {
    std::vector<int> widths;
    for (size_t i = 0; i < format.size(); ++i) {
        if (const auto conversion = FormatConversionAt(format, i)) {
            widths.push_back(conversion->width);
            // Continues behind the "d".
            i = conversion->last;
        }
    }
    return widths;
}

bool IsRecordRowName(const std::string& name) {
    return name.size() >= 4 && name[0] == 'm' && name[3] >= '0' && name[3] <= '3';
}

// A list without record rows, even an empty one, is shown; one record row of another family hides
// the whole list.
bool IsListShownByPages(const FieldList& list) {
    for (const FieldTemplate& t : list.templates) {
        if (!IsRecordRowName(t.format)) continue;
        const std::string family = t.format.substr(0, 4);
        if (family != "m070" && family != "m072" && family != "m073") return false;
    }
    return true;
}
