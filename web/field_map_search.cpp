/*
 * Finds which parameter values of a field name format lead to a field by trying them, and writes
 * the field map out as data-file text. ParametersOf gives each conversion of the format a role,
 * Search walks the candidates depth first and asks the console or the item table about each
 * complete combination, and SearchTemplateRanges puts the fixed ranges back between the found
 * ones. The trials run against g_image, so WriteFieldMapDef copies the image first and restores it
 * after each searched template; a direct caller of SearchTemplateRanges must see to that itself.
 */
#include "web/field_map_search.h"

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "engine/command_descriptors.h"
#include "engine/executor.h"
#include "engine/system_image.h"
#include "engine/terminal_line.h"
#include "platform/ascii.h"
#include "web/page_data.h"
#include "web/page_field_map.h"
#include "web/web_items.h"

namespace {

// Combinations a template may try before it is left without ranges.
constexpr size_t SEARCH_BUDGET = 2'000'000;
// The extension whose settings page 27 shows while its ranges are searched.
constexpr uint16_t SEARCH_QUERY_NUMBER = 101;
// Bytes that web items may address while they are searched.
constexpr size_t ITEM_SEARCH_REGION = 1 << 20;
constexpr int QUERY_PAGE = 27;

// Where a parameter's values come from: tried one by one, fixed by a data-field count, fixed as
// the query number, or unknown. A single None makes SearchTemplateRanges give up the whole
// template.
enum class Role { Searched, DataField, Query, None };

struct Parameter {
    Role role = Role::None;
    std::vector<uint16_t> candidates;  // searched parameters, rising
    FieldRange fixed{0, 0};            // data fields and the query
};

// Fits 32 bits up to n = 9; the callers here stay at 4 or below.
uint32_t PowerOfTen(int n) {
    uint32_t value = 1;
    for (int i = 0; i < n; ++i) value *= 10;
    return value;
}

// The values of `from` to `to` decimal digits (one digit: 0-9).
std::vector<uint16_t> ValuesOfDigits(int from, int to) {
    std::vector<uint16_t> values;
    for (int d = from; d <= to; ++d) {
        // The list rises, which the run building in Decompose relies on: 1 to 2 digits give 0-9
        // and then 10-99, 2 to 3 digits give 10-999. With a `to` of 0 it stays empty, and the
        // template then finds nothing.
        const uint32_t lo = d == 1 ? 0 : PowerOfTen(d - 1);
        const uint32_t hi = PowerOfTen(d) - 1;
        for (uint32_t v = lo; v <= hi && v <= 0xFFFF; ++v) values.push_back(static_cast<uint16_t>(v));
    }
    return values;
}

// The values a zero-padded conversion of `width` digits can take.
std::vector<uint16_t> PaddedValues(int width) {
    std::vector<uint16_t> values;
    // Five digits or more are cut to what 16 bits hold. The counter is wider than the values so
    // that the loop can pass 0xFFFF and end; a 16-bit one would wrap to 0.
    const uint32_t hi = width >= 5 ? 0xFFFF : PowerOfTen(width) - 1;
    for (uint32_t v = 0; v <= hi; ++v) values.push_back(static_cast<uint16_t>(v));
    return values;
}

// Values of the records that an "m" record name reads.
int RecordValueCount(char kind) {
    // An unknown kind answers 0, which leaves the parameter's role None.
    switch (kind) {
        case '0': return 6;
        case '1': return 1;
        case '2': return 3;
        case '3': return 15;
        default: return 0;
    }
}

// Yields one Parameter per conversion, in the order of the format, because the ranges and the
// values passed to FormatFieldName are matched to conversions by position.
std::vector<Parameter> ParametersOf(int page, const FieldTemplate& t) {
    const std::string& f = t.format;
    std::vector<Parameter> params;
    const bool show = !f.empty() && f[0] == 'h';
    const bool item = !f.empty() && f[0] == 'm' && !IsRecordRowName(f);
    // For names other than "h" ones the sentinel row merely gives the reference something to bind
    // to; d is read only where show is true.
    const CommandDescriptor& d =
        CommandDescriptorTable[show ? LookupCommandDescriptorText(f.c_str() + 1) : SENTINEL_COMMAND_ROW];
    unsigned field = 1;  // the address field the next conversion types
    size_t i = 1;
    while (i < f.size() && IsDigit(f[i])) ++i;
    for (; i < f.size(); ++i) {
        // An "s" takes up an address field without yielding a parameter; skipping the count here
        // would give later conversions the digit limits of the wrong field.
        if (f[i] == 's') {
            ++field;
            continue;
        }
        const auto conversion = FormatConversionAt(f, i);
        if (!conversion) continue;
        const int width = conversion->width;
        const bool dataField = i > 0 && f[i - 1] == 'n';
        const char after = conversion->last + 1 < f.size() ? f[conversion->last + 1] : '\0';
        // The loop's own step then leaves the conversion, so its digits and letter are not read
        // again as name text.
        i = conversion->last;

        Parameter p;
        // This test stands first, so the first conversion of page 27 is the query whatever letter
        // precedes it. Its range keeps the default 0-0.
        if (page == QUERY_PAGE && params.empty()) {
            p.role = Role::Query;
        } else if (dataField && !item) {
            const int count = show ? d.DataFieldCount() : RecordValueCount(f.size() > 3 ? f[3] : '\0');
            if (count > 0) {
                p.role = Role::DataField;
                p.fixed = {1, static_cast<uint16_t>(count)};
            }
        } else if (item) {
            p.role = Role::Searched;
            // Without a width an item parameter is tried from 0 to 99.
            p.candidates = width > 0 ? PaddedValues(width) : ValuesOfDigits(1, 2);
        } else if (show) {
            p.role = Role::Searched;
            if (width > 0) {
                p.candidates = PaddedValues(width);
            } else {
                // Digits that run on into the next field ("_") must fill this one.
                const int most = std::min<int>(d.FieldMaximum(field), 4);
                // For a field of 2 to 4 digits, a following "_" gives 1000-9999 only, and any
                // other follower gives 10-9999. The cap of 4 digits also holds for fields that
                // take more.
                const int least = after == '_' ? most : std::max<int>(d.FieldMinimum(field), 1);
                p.candidates = ValuesOfDigits(std::min(least, most), most);
            }
        }
        // A data-field number is no address field, so it leaves the count alone.
        if (!dataField) ++field;
        params.push_back(std::move(p));
    }
    return params;
}

using Set = std::vector<FieldRange>;

// Tries the combinations of one template. It keeps a reference to the template, which must outlive
// it, and for "m" names the web item region points into its buffer for as long as it lives.
class Search {
public:
    // Parameters that are not searched keep one value during all trials: the query is 101 and a
    // data field is 1. A data field's other numbers are therefore not tried; its whole range rests
    // on the command's count.
    Search(const FieldTemplate& t, std::vector<Parameter> params) : m_template(t), m_params(std::move(params)) {
        m_values.count = t.paramCount;
        for (size_t k = 0; k < m_params.size() && k < FIELD_PARAMETER_LIMIT; ++k) {
            if (m_params[k].role == Role::Searched) m_searched.push_back(k);
            m_values.values[k] = m_params[k].role == Role::Query ? SEARCH_QUERY_NUMBER : m_params[k].fixed.lo;
        }
        if (t.format[0] == 'm') {
            m_region = std::make_unique<uint8_t[]>(ITEM_SEARCH_REGION);
            SetWebItemRegion(m_region.get(), ITEM_SEARCH_REGION);
        }
    }
    ~Search() {
        // The region is withdrawn before the members go, so it does not point into the freed
        // buffer.
        if (m_region) SetWebItemRegion(nullptr, 0);
    }

    // Answers as soon as the product passes the budget, so later factors cannot overflow it. Two
    // 3-digit padded parameters make 1,000,000 and may run; a third makes 1,000,000,000 and stops
    // the search. With nothing to search the answer is 1, a single trial.
    size_t Combinations() const {
        size_t n = 1;
        for (size_t k : m_searched) {
            n *= m_params[k].candidates.size();
            if (n > SEARCH_BUDGET) return n;
        }
        return n;
    }

    std::vector<Set> Run() { return Decompose(0); }

private:
    // Judges the combination that stands in m_values. A command counts as accepted when it has a
    // reply that splits into a row; the row itself is thrown away.
    bool Accepted() {
        if (m_template.format[0] == 'm') {
            WebItemContext context;
            const int item = std::atoi(m_template.format.c_str() + 1);
            return ResolveWebItem(item, m_values.values, m_values.count, context) == 1;
        }
        std::string command;
        FieldNameToCommand(command, FormatFieldName(m_template.format, &m_values));
        PageRowCache scratch;
        const char* reply = ExecuteCommandText(PAGE_READ_TERMINAL, command.c_str());
        return reply && SplitReplyToRow(reply, scratch) >= 0;
    }

    // Answers the accepted values of searched parameters k and later as sets of one range each,
    // with the earlier ones held at their current values. If the first parameter is 1 to 3, and
    // the second may be 0-9 under 1 and 2 but only 0-4 under 3, the result is {1-2, 0-9} and {3-3,
    // 0-4}.
    std::vector<Set> Decompose(size_t k) {
        // The two answers differ: one empty set means accepted with no parameters left, no set at
        // all means refused.
        if (k == m_searched.size()) return Accepted() ? std::vector<Set>{Set{}} : std::vector<Set>{};
        std::vector<Set> out;
        std::vector<Set> runSets;
        FieldRange run{0, 0};
        bool inRun = false;
        // Closes the run by putting its range before each deeper set: run 1-2 over {0-4} and {7-9}
        // gives {1-2, 0-4} and {1-2, 7-9}.
        auto flush = [&] {
            if (!inRun) return;
            for (const Set& s : runSets) {
                Set set{run};
                set.insert(set.end(), s.begin(), s.end());
                out.push_back(std::move(set));
            }
            inRun = false;
        };
        const size_t p = m_searched[k];
        for (uint16_t v : m_params[p].candidates) {
            m_values.values[p] = v;
            std::vector<Set> sub = Decompose(k + 1);
            // A run grows only while values are adjacent and allow exactly the same deeper sets. A
            // refused value has no sets while runSets has some, so it ends the run. The sum is an
            // int, so a run ending at 65535 does not wrap.
            if (inRun && v == run.hi + 1 && sub == runSets) {
                run.hi = v;
                continue;
            }
            flush();
            if (!sub.empty()) {
                inRun = true;
                run = {v, v};
                runSets = std::move(sub);
            }
        }
        // The last run is still open when the candidates end.
        flush();
        return out;
    }

    const FieldTemplate& m_template;
    std::vector<Parameter> m_params;
    std::vector<size_t> m_searched;
    FieldParams m_values;
    std::unique_ptr<uint8_t[]> m_region;
};

std::string SourceName(FieldRangeSource s) {
    switch (s) {
        case FieldRangeSource::Fixed: return "Fixed";
        case FieldRangeSource::Given: return "Given";
        case FieldRangeSource::Found: return "Found";
        case FieldRangeSource::Open: return "Open";
    }
    return "Open";
}

constexpr char DEF_HEADER[] =
    "// The field map of the editing pages, one line a list or a template.\n"
    "//\n"
    "// FIELD_LIST(page, list): list `list` of page `page` (lists count from 1 and\n"
    "//   stand in order; a list without FIELD lines is empty).\n"
    "// PAGE_ALIAS(page, of): the page shows the lists of page `of`.\n"
    "// FIELD(page, list, name format, source, repeat, LOOP(level 0 .. level 3),\n"
    "//   RANGES(lo, hi, ...)): one template. The source says where the ranges come\n"
    "//   from: Fixed (no conversions: one field), Given (written by hand), Found\n"
    "//   (found by the range search), Open (nothing found yet: no fields). The\n"
    "//   ranges hold one lo, hi pair per conversion in each set, the sets one\n"
    "//   after the other, and for a paged template (repeat above 1) repeat\n"
    "//   blocks of sets.\n"
    "//\n"
    "// The Found and Open lines are written by the range search: run\n"
    "//   cmake --build <build folder> --target fieldmap-ranges\n"
    "// after a command handler lands, and commit the changed file: the test\n"
    "// FieldMapRanges.AsTheSearchFindsThem fails while they differ. The page\n"
    "// folder's common/fieldmap.js is made from this file by every build.\n";

void WriteTemplate(std::ostream& out, int page, int list, const FieldTemplate& t, FieldRangeSource source,
                   const std::vector<FieldRange>& ranges) {
    std::string line = "FIELD(" + std::to_string(page) + ", " + std::to_string(list) + ", \"" + t.format + "\", " +
                       SourceName(source) + ", " + std::to_string(t.repeat) + ", LOOP(";
    for (int k = 0; k < FIELD_PARAMETER_LIMIT; ++k) line += (k ? ", " : "") + std::to_string(t.loopOrder[k]);
    line += "), RANGES(";
    std::string text = line;
    size_t column = text.size();
    for (size_t i = 0; i < ranges.size(); ++i) {
        std::string pair = std::to_string(ranges[i].lo) + ", " + std::to_string(ranges[i].hi);
        if (i + 1 < ranges.size()) pair += ",";
        if (i > 0) {
            // Keeps the pairs within 100 columns, counting the space before each. At column 90 the
            // 11 characters of "1000, 9999," would reach 102, so they start a new line after 8
            // spaces and the column becomes 19.
            if (column + 1 + pair.size() > 100) {
                text += "\n        ";
                column = 8;
            } else {
                text += ' ';
                ++column;
            }
        }
        text += pair;
        column += pair.size();
    }
    out << text << "))\n";
}

}  // namespace

// Each early return leaves the result Open and without ranges: no or too many parameters, a
// conversion count other than paramCount, an unknown role, or too many combinations.
RangeSearchResult SearchTemplateRanges(int page, const FieldTemplate& t) {
    RangeSearchResult result;
    if (t.paramCount == 0 || t.paramCount > FIELD_PARAMETER_LIMIT) return result;
    std::vector<Parameter> params = ParametersOf(page, t);
    if (params.size() != static_cast<size_t>(t.paramCount)) return result;
    for (const Parameter& p : params)
        if (p.role == Role::None) return result;

    Search search(t, params);
    if (search.Combinations() > SEARCH_BUDGET) return result;
    for (const Set& found : search.Run()) {
        // A found set holds searched parameters only, so it has its own index. Roles Query,
        // Searched and DataField, with 1-20 found and three data fields, give 0-0, 1-20, 1-3.
        size_t next = 0;
        for (size_t k = 0; k < params.size(); ++k) {
            if (params[k].role == Role::Searched)
                result.ranges.push_back(found[next++]);
            else
                result.ranges.push_back(params[k].fixed);
        }
    }
    if (!result.ranges.empty()) result.source = FieldRangeSource::Found;
    return result;
}

void WriteFieldMapDef(std::ostream& out) {
    // The image is saved and put back whole, guards between its areas
    // included, while nothing else runs.
    const std::vector<uint8_t> saved = [] {
        // `lifted` lives only while the bytes are copied, and again around the copy back, so the
        // searches themselves run without it.
        ImageGuardsLifted lifted;
        return std::vector<uint8_t>(reinterpret_cast<const uint8_t*>(&g_image),
                                    reinterpret_cast<const uint8_t*>(&g_image) + sizeof g_image);
    }();
    out << DEF_HEADER;
    const PageFieldMap& map = GetPageFieldMap();
    for (int page = 1; page <= PAGE_COUNT; ++page) {
        const FieldMapPage& p = map.pages[page - 1];
        out << "\n";
        if (p.aliasOf) {
            out << "PAGE_ALIAS(" << page << ", " << p.aliasOf << ")\n";
            continue;
        }
        for (size_t l = 0; l < p.lists.size(); ++l) {
            const int list = static_cast<int>(l + 1);
            out << "FIELD_LIST(" << page << ", " << list << ")\n";
            for (const FieldTemplate& t : p.lists[l].templates) {
                if (t.source == FieldRangeSource::Given || t.source == FieldRangeSource::Fixed) {
                    WriteTemplate(out, page, list, t, t.source, t.ranges);
                    continue;
                }
                const RangeSearchResult found = SearchTemplateRanges(page, t);
                {
                    // Restored before the next search, so that no template's ranges depend on what
                    // the commands of an earlier one changed.
                    ImageGuardsLifted lifted;
                    std::memcpy(static_cast<void*>(&g_image), saved.data(), saved.size());
                }
                WriteTemplate(out, page, list, t, found.source, found.ranges);
            }
        }
    }
}
