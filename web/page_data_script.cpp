// The script of a page key and the row cache behind its values.
//
// BuildPageValues writes the opener, a paged list's format arrays, the
// value of every name that the list's templates make (ExpandFieldTemplate,
// calling PageValueCallback for each name) and the closing. PageValueCallback
// finds each name's row: a name of the key of the cached rows reads them
// again, a name of another key fetches a new row from its source
// (web/page_data_shows.cpp, web/page_data_records.cpp). In the direct way a
// show name whose row key the plan of its format tells is never spelled
// out: its key is compared and its value number read from its parameters
// (web/page_data_names.cpp). In the plain way, and for every other name, the
// name is made and compared as text. Both then write the value alike.
#include <algorithm>
#include <cstring>
#include <string>

#include "engine/terminal_line.h"
#include "platform/ascii.h"
#include "web/page_data_internal.h"
#include "web/web_items.h"

namespace {

constexpr char OPENER[] = "<!--\r\n";
constexpr char VALUES_OPENER[] = "arVals=[ \"";
constexpr char SEPARATOR[] = "\",\"";
constexpr char VALUES_CLOSING[] = "];\r\n";
constexpr char KEEP_OPENER[] = "var arKeep=[";
constexpr char SCRIPT_CLOSING[] = "//-->";
constexpr char CLOSING[] = "];\r\n//-->";
constexpr size_t VALUES_OPENER_LENGTH = sizeof VALUES_OPENER - 1;  // 10
constexpr size_t CLOSING_GROWTH = sizeof CLOSING - 1 - 2;          // written over two characters
constexpr size_t SCRIPT_MARGIN = 256;                              // room for a value written past the limit

// The decimal number at the start of `text`; `limit` + 1 for a larger one.
unsigned long ReadDecimal(const char* text, unsigned long limit) {
    unsigned long value = 0;
    for (; IsDigit(*text); ++text) {
        value = value * 10 + static_cast<unsigned long>(*text - '0');
        if (value > limit) return limit + 1;
    }
    return value;
}

// ---- Writing a value ------------------------------------------------------------

// The rest of a value after its plain bytes, written at `to`, and the value
// listed in arKeep when the browser would not send it back as it is;
// answers the bytes written.
[[gnu::noinline]] size_t AppendValueRest(PageRowCache& cache, char* to, std::string_view rest) {
    bool faithful = true;
    const size_t n = WriteJsStringText(to, rest.data(), rest.size(), faithful);
    if (!faithful) cache.keep.push_back(cache.values);
    return n;
}

inline void AppendValue(PageRowCache& cache, std::string_view value) {
    PageScript& out = *cache.output;
    char* to = out.Room(JS_TEXT_ROOM * value.size() + sizeof SEPARATOR - 1);
    // Mostly digits: the plain bytes at once, any others as
    // WriteJsStringText writes them.
    size_t n = CopyPlainJsBytes(to, value.data(), value.size());
    if (n < value.size()) [[unlikely]]
        n += AppendValueRest(cache, to + n, value.substr(n));
    ++cache.values;
    WriteText(to + n, SEPARATOR);
    out.Grow(n + sizeof SEPARATOR - 1);
    if (out.Size() + CLOSING_GROWTH + 1 > cache.limit) cache.overflow = true;
}

void AppendWebItemValue(const std::string& format, const FieldParams* params, PageRowCache& cache) {
    const int item = static_cast<int>(ReadDecimal(format.c_str() + 1, WEB_ITEM_COUNT));
    char text[64];
    size_t n = params ? GetWebItemText(item, params->values, params->count, text, sizeof text) : 0;
    AppendValue(cache, std::string_view(text, n));
}

// ---- The row cache ---------------------------------------------------------------

// Moves to the row that the next name reads: a row fetched by `fetch` for a
// name of another key (the cached rows emptied first, `startKey` then
// keeping the new key, unless rows of several values are being gathered
// for a replay), or the current one, or the next of the rows replayed.
template <typename StartKey, typename Fetch>
inline void MoveToRow(PageRowCache& cache, bool sameKey, StartKey startKey, Fetch fetch) {
    if (cache.replayIndex <= 0 && !sameKey) {
        if (cache.replayIndex < 0) {
            cache.replayIndex = 0;
            cache.multiRowCount = 0;
        }
        if (cache.multiRowCount == 0) {
            cache.Clear();
            startKey();
        }
        if (fetch() > 1) ++cache.multiRowCount;
        cache.currentRow = cache.rowCount - 1;
    } else if (cache.multiRowCount <= 1) {
        cache.replayIndex = -1;
    } else {
        if (cache.replayIndex < 0) cache.replayIndex = 0;
        if (cache.replayIndex == 0)
            cache.currentRow = 0;
        else if (cache.currentRow + 1 < cache.rowCount)
            ++cache.currentRow;
        if (++cache.replayIndex >= cache.multiRowCount) cache.replayIndex = -1;
    }
}

// Appends value `index` of the current row, empty when there is none.
inline void AppendRowValue(PageRowCache& cache, int index) {
    const PageRow* row = cache.currentRow < cache.rowCount ? &cache.rows[cache.currentRow] : nullptr;
    if (row && index >= 0 && static_cast<size_t>(index) < row->Count())
        AppendValue(cache, row->Value(static_cast<size_t>(index)));
    else
        AppendValue(cache, std::string_view());
}

// The value of a show name whose row key and value number the plan tells,
// while the key of the cached rows is kept as parameters too: the name is
// not made, its command is made from the plan.
inline void AppendPlannedShowValue(const FieldNamePlan& plan, const FieldParams& params, PageRowCache& cache) {
    PageNaming& naming = *cache.naming;
    const bool sameKey = SamePlannedKey(plan, cache.keyParams, params);
    naming.nameParams = &params;
    MoveToRow(
        cache, sameKey,
        [&] {
            cache.keyPlanned = true;
            cache.keyParams = params;
        },
        [&] { return FetchPlannedShowRow(cache); });
    AppendRowValue(cache, PlannedValueIndex(plan, params));
    naming.nameParams = nullptr;
}

// The value of any other name, compared with the key of the cached rows as
// its text.
[[gnu::noinline]] void AppendValueOfName(const std::string& format, const FieldParams* params, PageRowCache& cache) {
    const char kind = format.empty() ? '\0' : format[0];
    if (kind == 'm' && !IsRecordRowName(format)) {
        AppendWebItemValue(format, params, cache);
        return;
    }
    if (kind == 't' || kind == 'v') {  // no source
        AppendValue(cache, std::string_view());
        return;
    }
    const bool plannedKey =
        params && kind == 'h' && g_pageDataReading == PageDataReading::Direct && UsePlanOf(format, cache).keyPlanned;
    SpellPlannedKey(cache);
    const std::string& name = NameOf(format, params, cache);
    const size_t keyed = std::min(cache.keyLength, name.size());
    const bool sameKey = keyed == std::min(cache.keyLength, cache.cacheKey.size()) &&
                         std::memcmp(name.data(), cache.cacheKey.data(), keyed) == 0;
    MoveToRow(
        cache, sameKey,
        [&] {
            if (plannedKey) {
                cache.keyPlanned = true;
                cache.keyParams = *params;
                return;
            }
            cache.cacheKey = name;
            cache.keyLength = RowKeyLength(name);
        },
        [&] { return plannedKey ? FetchShowRow(name, cache) : FetchPageRowValues(name, cache); });
    AppendRowValue(cache, plannedKey ? PlannedValueIndex(cache.naming->plan, *params) : ValueIndexOf(name));
    cache.naming->nameParams = nullptr;
}

// PageValueCallback, which the script's own expansion calls in place:
// most names are of a show whose key the plan tells.
inline void FindValueOf(const std::string& format, const FieldParams* params, PageRowCache& cache) {
    if (cache.overflow || !cache.output) return;
    if (params && !format.empty() && format[0] == 'h' && g_pageDataReading == PageDataReading::Direct) {
        const FieldNamePlan& plan = UsePlanOf(format, cache);
        if (plan.keyPlanned && cache.keyPlanned) {
            AppendPlannedShowValue(plan, *params, cache);
            return;
        }
    }
    AppendValueOfName(format, params, cache);
}

// ---- The names of a template -----------------------------------------------------

// ExpandTemplateLevel and ExpandFieldTemplate for a callback of any kind:
// the script's own is called without a pointer.
template <typename Callback>
void ExpandLevelWith(const FieldTemplate& t, int level, size_t firstRange, int substituted, FieldParams& params,
                     Callback& callback, PageRowCache& cache) {
    if (cache.overflow) return;
    if (level < 0) {
        callback(t.format, &params, cache);
        return;
    }
    const int p = t.loopOrder[level];
    if (p < 0 || p >= t.paramCount || p == substituted) {
        ExpandLevelWith(t, level - 1, firstRange, substituted, params, callback, cache);
        return;
    }
    const FieldRange& range = t.ranges[firstRange + static_cast<size_t>(p)];
    for (uint32_t v = range.lo; v <= range.hi; ++v) {
        params.values[p] = static_cast<uint16_t>(v);
        if (level == 0)
            callback(t.format, &params, cache);
        else
            ExpandLevelWith(t, level - 1, firstRange, substituted, params, callback, cache);
        if (cache.overflow) return;
    }
}

template <typename Callback>
void ExpandTemplateWith(const FieldTemplate* t, int a, Callback callback, PageRowCache& cache) {
    struct Expanding {
        PageRowCache& cache;
        ~Expanding() {
            cache.naming->expanding = nullptr;
            cache.naming->planned = nullptr;
            SettleOwedShow(cache);
        }
    } expanding{cache};
    cache.naming->expanding = &t->format;
    if (t->paramCount == 0) {
        callback(t->format, nullptr, cache);
        return;
    }
    int sets = t->setCount;
    int substituted = -1;
    size_t first = 0;
    if (t->repeat > 0) {
        if (a < 0)
            sets = t->setCount * t->repeat;
        else if (t->IsPaged())
            first = static_cast<size_t>(a);
    } else {
        substituted = -t->repeat;
    }
    const size_t params = static_cast<size_t>(t->paramCount);
    for (int s = 0; s < sets; ++s) {
        const size_t range = first + static_cast<size_t>(s) * params;
        if (range + params > t->ranges.size()) return;
        FieldParams p;
        p.count = t->paramCount;
        for (size_t k = 0; k < params; ++k) p.values[k] = t->ranges[range + k].lo;
        if (substituted >= 0 && substituted < t->paramCount && a >= 0) p.values[substituted] = static_cast<uint16_t>(a);
        ExpandLevelWith(*t, t->paramCount - 1, range, substituted, p, callback, cache);
        if (cache.overflow) return;
    }
}

// The script's values of a template.
void ExpandScriptTemplate(const FieldTemplate* t, int a, PageRowCache& cache) {
    if (!t) return;
    ExpandTemplateWith(
        t, a,
        [](const std::string& format, const FieldParams* params, PageRowCache& c) { FindValueOf(format, params, c); },
        cache);
}

}  // namespace

PageRowCache::PageRowCache() : naming(std::make_unique<PageNaming>()) {}

PageRowCache::~PageRowCache() = default;

void PageRowCache::Clear() {
    rowCount = 0;
    currentRow = 0;
}

[[gnu::noinline]] void AddRowRoom(PageRowCache& cache) { cache.rows.emplace_back(); }

[[gnu::noinline]] void PageScript::MakeRoom(size_t n) {
    const size_t room = std::max(2 * m_room, m_size + n);
    auto bytes = std::make_unique_for_overwrite<char[]>(room);
    if (m_size > 0) std::memcpy(bytes.get(), m_bytes.get(), m_size);
    m_bytes = std::move(bytes);
    m_room = room;
}

void PageValueCallback(const std::string& format, const FieldParams* params, PageRowCache& cache) {
    FindValueOf(format, params, cache);
}

void ExpandTemplateLevel(const FieldTemplate& t, int level, size_t firstRange, int substituted, FieldParams& params,
                         PageValueFunction callback, PageRowCache& cache) {
    ExpandLevelWith(t, level, firstRange, substituted, params, callback, cache);
}

void ExpandFieldTemplate(const FieldTemplate* t, int a, PageValueFunction callback, PageRowCache& cache) {
    if (!t || !callback) return;
    ExpandTemplateWith(t, a, callback, cache);
}

int BuildPageFormatArrays(const FieldTemplate& t, int block, std::string& out, size_t& room) {
    if (block < 0 || block >= t.repeat) return 0;
    if (room <= 15) return -1;
    out += "var arFormat=[\"";
    room -= 15;
    const std::string& f = t.format;
    for (size_t i = 0; i < f.size();) {
        const size_t percent = f.find('%', i);
        const std::string piece = f.substr(i, percent == std::string::npos ? std::string::npos : percent - i);
        if (piece.empty() && percent == std::string::npos) break;
        if (room <= piece.size()) return -1;
        out += piece;
        room -= piece.size();
        if (percent == std::string::npos) break;
        size_t j = percent + 1;
        if (j < f.size() && f[j] == '0') {
            const int width = static_cast<int>(ReadDecimal(f.c_str() + j, 16));
            if (static_cast<size_t>(width) >= room) return -1;
            out.append(static_cast<size_t>(width), '0');
            room -= static_cast<size_t>(width);
        }
        const size_t d = f.find('d', j);
        i = d == std::string::npos ? f.size() : d + 1;
        if (room <= 3) return -1;
        out += SEPARATOR;
        room -= 3;
    }
    if (room <= 13) return -1;
    out.resize(out.size() - 2);
    out += "];\r\nvar arSeq=[";
    room -= 13;
    for (int k = 0; k < t.paramCount; ++k) {
        if (room <= 2) return -1;
        out += std::to_string(t.loopOrder[k]) + ",";
        room -= 2;
    }
    if (room <= 18) return -1;
    out += "0];\r\nvar arParam=[";
    room -= 18;
    const size_t r = static_cast<size_t>(block) * static_cast<size_t>(t.setCount) * static_cast<size_t>(t.paramCount);
    for (size_t k = 0; k < static_cast<size_t>(t.setCount * t.paramCount) && r + k < t.ranges.size(); ++k) {
        if (room <= 12) return -1;
        const std::string pair = std::to_string(t.ranges[r + k].lo) + "," + std::to_string(t.ranges[r + k].hi) + ",";
        out += pair;
        room -= pair.size();
    }
    if (room <= 5) return -1;
    out.pop_back();
    out += "];\r\n\r\n";
    room -= 5;
    return static_cast<int>(r);
}

int BuildPageValues(const char* key, char* out, size_t limit, const char* query) {
    if (out && limit > 0) out[0] = '\0';
    if (!key || !out || limit <= 16) return -1;
    const char* underscore = std::strchr(key, '_');
    if (!underscore) return -1;
    const unsigned long page = ReadDecimal(key, PAGE_COUNT);
    const unsigned long list = ReadDecimal(underscore + 1, 1000);
    if (page < 1 || page > PAGE_COUNT || list < 1 ||
        list > static_cast<unsigned long>(PageListCount(static_cast<int>(page))))
        return -1;
    const FieldList& fields = *PageList(static_cast<int>(page), static_cast<int>(list));

    unsigned long number = query ? ReadDecimal(query, 0xFFFF) : 0;
    if (number > 0xFFFF) number = 0;
    const int queryNumber = static_cast<int>(number);

    // Room for the whole script at once, and for the last value written
    // past its limit: it is never copied as it grows.
    PageScript script(limit + SCRIPT_MARGIN);
    script.Append(OPENER);
    size_t room = limit - script.Size();
    const FieldTemplate* first = fields.templates.empty() ? nullptr : &fields.templates[0];
    PageRowCache cache;
    cache.output = &script;
    cache.limit = limit;

    auto fail = [&] {
        out[0] = '\0';
        return -1;
    };
    int answer = 0;
    if (first && first->IsPaged()) {
        std::string arrays;
        const int range = BuildPageFormatArrays(*first, queryNumber - 1, arrays, room);
        if (range < 0 || room <= VALUES_OPENER_LENGTH) return fail();
        script.Append(arrays);
        answer = static_cast<int>(room);
        script.Append(VALUES_OPENER);
        ExpandScriptTemplate(first, range, cache);
    } else {
        if (first && first->repeat == 1 && queryNumber != 0) {
            std::memcpy(out, OPENER, sizeof OPENER);
            return -1;
        }
        answer = static_cast<int>(room);
        script.Append(VALUES_OPENER);
        for (const FieldTemplate& t : fields.templates) ExpandScriptTemplate(&t, queryNumber, cache);
    }
    if (cache.overflow) return fail();
    script.Cut(2);
    script.Append(VALUES_CLOSING);
    if (!cache.keep.empty()) {
        std::string keep = KEEP_OPENER;
        for (size_t k = 0; k < cache.keep.size(); ++k) {
            if (k) keep += ',';
            keep += std::to_string(cache.keep[k]);
        }
        keep += "];\r\n";
        script.Append(keep);
    }
    script.Append(SCRIPT_CLOSING);
    const std::string_view text = script.Text();
    if (text.size() + 1 > limit) return fail();
    std::memcpy(out, text.data(), text.size());
    out[text.size()] = '\0';
    return answer;
}
