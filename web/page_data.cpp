#include "web/page_data.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>

#include "engine/command_descriptors.h"
#include "engine/decimal_numbers.h"
#include "engine/dispatch.h"
#include "engine/executor.h"
#include "engine/field_parsers.h"
#include "engine/terminal_line.h"
#include "phonebook/call_history.h"
#include "phonebook/extension_directory.h"
#include "phonebook/key_data.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/record_text.h"
#include "phonebook/speed_dial.h"
#include "platform/ascii.h"
#include "platform/byte_marks.h"
#include "platform/sjis.h"
#include "web/texts.h"
#include "web/web_items.h"

namespace {

PageShowFunction g_installedShow = nullptr;
PageDataReading g_reading = PageDataReading::Direct;

const char* RunShow(uint8_t terminal, const char* text) {
    if (g_installedShow) return g_installedShow(terminal, text);
    return g_reading == PageDataReading::Typed ? ExecuteCommandText(terminal, text)
                                               : ExecuteCommandTextInOnePass(terminal, text);
}

constexpr char OPENER[] = "<!--\r\n";
constexpr char REPLACEMENT_ESCAPE[] = "\\uFFFD";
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
constexpr std::array<bool, 256> kPlainJsBytes = MakePlainJsBytes();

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

// One row more of room, out of the way of the rows used again.
[[gnu::noinline]] void AddRowRoom(PageRowCache& cache) { cache.rows.emplace_back(); }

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
PageRow& AppendRow(PageRowCache& cache, size_t emptyValues) {
    PageRow& row = AppendRowToFill(cache, emptyValues);
    std::fill_n(row.pieces, row.count, PageRow::Piece{});
    return row;
}

const char* CallerKindText(uint8_t kind) {
    switch (kind) {
        case 0: return CALLER_KIND_INTERCOM;
        case 1: return CALLER_KIND_KEMTORU;
        default: return CALLER_KIND_EXTENSION;
    }
}

// A speed-dial entry: number, name, reading, usage, group, outside-line group.
int FetchSpeedDialRow(const std::string& name, PageRowCache& cache) {
    constexpr int VALUES = 6;
    PageRow& row = AppendRow(cache, VALUES);
    const uint16_t n = name.size() > 5 ? ParseDecimal4(name.c_str() + 5) : FIELD_INVALID16;
    SpeedDialRecord r;
    uint8_t loaded = 0;
    if (g_duplicateCheck == 1)
        loaded = g_usageError ? LoadStagedSpeedDialEntry(n, r) : LoadWorkingSpeedDialEntry(n, r);
    else
        loaded = LoadSpeedDialEntry(n, r);
    if (!loaded) return VALUES;
    row.Set(0, RecordFieldText(r.Number(), SD_NUMBER_SIZE));
    row.Set(1, RecordFieldText(r.Name(), SD_NAME_SIZE));
    row.Set(2, RecordFieldText(r.Reading(), SD_READING_SIZE));
    row.Set(3, RecordFieldText(r.Usage(), SD_USAGE_SIZE));
    row.Set(4, RecordFieldText(r.Group(), SD_GROUP_SIZE));
    const char lineGroup = static_cast<char>(r.LineGroup());
    if (lineGroup != 0) row.Set(5, std::string_view(&lineGroup, 1));
    return VALUES;
}

// The extension number of a position, as "*082" + position + "#" shows it on
// terminal 1.
int FetchPositionNumberRow(const std::string& name, PageRowCache& cache) {
    PageRow& row = AppendRow(cache, 1);
    unsigned position = 0;
    for (size_t i = 5; i < name.size() && i < 8 && IsDigit(name[i]); ++i) position = position * 10 + (name[i] - '0');
    std::string command = "*082";
    AppendDecimal(command, position, 3);
    command += '#';
    const char* reply = RunShow(COMMAND_TERMINAL, command.c_str());
    if (reply) {
        size_t i = 8;
        while (i < 12 && reply[i] != '\0' && reply[i] != 'c') ++i;
        row.Set(0, std::string_view(reply + 8, i - 8));
    }
    return 1;
}

// An extension directory entry: number, name, reading.
int FetchDirectoryRow(const std::string& name, PageRowCache& cache) {
    constexpr int VALUES = 3;
    PageRow& row = AppendRow(cache, VALUES);
    const uint16_t position = name.size() > 5 ? ParseDecimal4(name.c_str() + 5) : FIELD_INVALID16;
    ExtensionDirectoryEntry e;
    if (!LoadExtensionDirectoryEntry(0, position, e)) return VALUES;
    row.Set(0, RecordFieldText(e.Number(), EXT_NUMBER_SIZE));
    row.Set(1, RecordFieldText(e.Name(), EXT_NAME_SIZE));
    row.Set(2, RecordFieldText(e.Reading(), EXT_READING_SIZE));
    return VALUES;
}

// A call-history record: fifteen values.
int FetchCallHistoryRow(const std::string& name, PageRowCache& cache) {
    constexpr int VALUES = 15;
    constexpr int REPORTED = 3;
    PageRow& row = AppendRow(cache, VALUES);
    const uint16_t item = name.size() > 5 ? ParseDecimal4(name.c_str() + 5) : FIELD_INVALID16;
    CallHistoryRecord r;
    if (!LoadCallHistoryRecord(static_cast<uint16_t>(item - 1), r)) return REPORTED;
    using F = CallHistoryField;
    const bool dated = r.Text(F::Date)[0] != '\0';
    std::string group;
    AppendDecimal(group, r.TelephoneGroup() & 0x0Fu, 2);
    const std::string values[VALUES] = {
        r.Text(F::Date),
        r.Text(F::CallTime),
        r.Text(F::RingEndTime),
        r.Text(F::CallerExtension),
        r.Text(F::CallerName),
        dated ? CallerKindText(r.CallerKind()) : "",
        r.Text(F::CalledParty),
        dated ? (r.Answered() ? CALL_ANSWERED : CALL_NOT_ANSWERED) : "",
        r.Text(F::CallBackCaller),
        r.Text(F::Answerer),
        dated && r.Answered() ? CallerKindText(r.AnswererKind()) : "",
        r.Text(F::EndTime),
        r.Text(F::TalkTime),
        dated ? group : "",
        r.Text(F::ReasonCode),
    };
    for (size_t k = 0; k < row.count; ++k) row.Set(k, values[k]);
    return REPORTED;
}

// The key data of a telephone key ("i92": label, type letter, code) or of a
// console key ("i14": label, code text with "_").
int FetchKeyRow(const std::string& name, PageRowCache& cache) {
    char label[KEY_LABEL_SIZE] = {};
    char code[KEY_CODE_TEXT_SIZE] = {};
    KeyAssignmentToText(name.c_str(), label, code);
    const size_t labelLength = strnlen(label, sizeof label);
    const std::string labelText(label, labelLength > 0 ? labelLength - 1 : 0);
    std::string codeText = RecordFieldText(code, sizeof code);
    if (name.compare(0, 3, "i92") == 0) {
        PageRow& row = AppendRow(cache, 3);
        row.Set(0, labelText);
        if (!codeText.empty() && codeText[0] != 'A') row.Set(1, std::string_view(codeText).substr(0, 1));
        if (codeText.size() > 2) row.Set(2, std::string_view(codeText).substr(2));
        return 3;
    }
    PageRow& row = AppendRow(cache, 2);
    row.Set(0, labelText);
    if (codeText.size() > 1) codeText[1] = '_';
    row.Set(1, codeText);
    return 2;
}

int PlannedCommand(const FieldNamePlan& plan, const FieldParams& params, std::string& command, MadeFieldText& made,
                   bool& writtenOver);

// SplitReplyToRow with the descriptor of the reply's number.
int SplitReplyByDescriptor(const char* reply, const CommandDescriptor& d, PageRowCache& cache);

// SplitReplyByDescriptor for the reply that stands on the line.
int SplitLineReply(const TerminalLine& line, const CommandDescriptor& d, PageRowCache& cache);

int CompleteShowRow(int count, const CommandDescriptor& descriptor, int field, PageRowCache& cache);
const CommandDescriptor& PlannedDescriptor(const FieldNamePlan& plan, const std::string& command);
bool ReadsValuesAtCursor(const ShowForm& show, const char* command, const CommandDescriptor& descriptor);
int ReadValuesAtCursor(PageRowCache& cache);

// Ends the show that the line still owes (see FetchPlannedShowRow).
void SettleOwedShow(PageRowCache& cache) {
    if (!cache.showEndOwed) return;
    cache.showEndOwed = false;
    FinishShowTextOfForm(PAGE_READ_TERMINAL, cache.showForm, HANDLER_OK);
}

// Whether a reply of at least four characters starts with the command
// number at the start of `number`.
bool SameNumberOnLine(const char* reply, const char* number) {
    static_assert(TERMINAL_TEXT_SIZE >= 4);
    return CommandNumberDigits(*number) == 4 ? std::memcmp(reply, number, 4) == 0 : std::memcmp(reply, number, 3) == 0;
}

// The show of a planned command. In the direct way a command of the show
// form of the last one runs from that form; a command whose digits alone
// were written over, after a fixed command number, has the last one's form.
[[gnu::noinline]] const char* RunPlannedShowOfAnotherForm(PageRowCache& cache, bool writtenOver) {
    const std::string& command = cache.command;
    SettleOwedShow(cache);
    if (g_installedShow || g_reading == PageDataReading::Typed) return RunShow(PAGE_READ_TERMINAL, command.c_str());
    const bool sameForm = writtenOver && cache.plan.numberDigits > 0 && cache.showFormTried;
    if (!sameForm) {
        const bool kept = cache.showFormKnown && HasCommandForm(cache.showForm.form, command.data(), command.size());
        if (!kept) cache.showFormKnown = LearnShowForm(command.data(), command.size(), cache.showForm);
        cache.showFormTried = true;
        cache.showFormRead = cache.showFormKnown && ReadsValuesAtCursor(cache.showForm, command.c_str(),
                                                                        PlannedDescriptor(cache.plan, command));
    }
    if (!cache.showFormKnown) return RunShow(PAGE_READ_TERMINAL, command.c_str());
    return ExecuteShowTextInOnePass(PAGE_READ_TERMINAL, cache.showForm, command.c_str());
}

// Whether the planned command, whose digits alone were written over when
// `writtenOver`, has the show form of the last one.
inline bool HasLastShowForm(const PageRowCache& cache, bool writtenOver) {
    return writtenOver && cache.plan.numberDigits > 0 && cache.showFormTried && cache.showFormKnown &&
           !g_installedShow && g_reading == PageDataReading::Direct;
}

inline const char* RunPlannedShow(PageRowCache& cache, bool writtenOver) {
    // Mostly the digits of the last command were written over: its form.
    if (!HasLastShowForm(cache, writtenOver)) return RunPlannedShowOfAnotherForm(cache, writtenOver);
    return ExecuteShowTextInOnePass(PAGE_READ_TERMINAL, cache.showForm, cache.command.c_str());
}

// The split of a reply that does not stand on the page read terminal's line
// (`line`), or that stands there but does not start with the command's
// number.
[[gnu::noinline]] int SplitOtherReply(const char* reply, const TerminalLine* line, const char* number,
                                      const CommandDescriptor& descriptor, PageRowCache& cache) {
    const bool sameNumber = !line && std::strncmp(reply, number, CommandNumberDigits(*number)) == 0;
    const CommandDescriptor& d = sameNumber ? descriptor : CommandDescriptorTable[LookupCommandDescriptorText(reply)];
    return line ? SplitLineReply(*line, d, cache) : SplitReplyByDescriptor(reply, d, cache);
}

// The row of a show's reply to `command` of the descriptor and the data
// field number `field` (see FieldNameToCommand); answers the number of
// values.
inline int AppendShowRow(const char* reply, const std::string& command, const CommandDescriptor& descriptor, int field,
                         PageRowCache& cache) {
    int count = -1;
    if (reply) {
        // The reply's descriptor is the command's while it starts with the
        // same number.
        const char* number = command.c_str() + 1;
        const TerminalLine& line = *TerminalLineOf(PAGE_READ_TERMINAL);
        const bool onLine = reply == reinterpret_cast<const char*>(line.text);
        // The line's text holds the digits, whatever its end.
        if (onLine && SameNumberOnLine(reply, number)) [[likely]]
            count = SplitLineReply(line, descriptor, cache);
        else
            count = SplitOtherReply(reply, onLine ? &line : nullptr, number, descriptor, cache);
    }
    return CompleteShowRow(count, descriptor, field, cache);
}

// The row of a show reply split into `count` values (-1 for none), of the
// descriptor and the data field number `field`; answers the number of
// values.
inline int CompleteShowRow(int count, const CommandDescriptor& descriptor, int field, PageRowCache& cache) {
    if (count >= 0 && !(count == 1 && field >= 1)) [[likely]]
        return count;
    // A refused command gives a row of empty values; a single value of a
    // command with more data fields stands for each of them.
    const int reported = descriptor.DataFieldCount();
    if (count < 0) {
        AppendRow(cache, static_cast<size_t>(reported));
    } else {
        PageRow& row = cache.LastRow();
        row.count = std::clamp<size_t>(static_cast<size_t>(reported), 1, PAGE_ROW_VALUE_LIMIT);
        std::fill(row.pieces + 1, row.pieces + row.count, row.pieces[0]);
    }
    return reported;
}

// The descriptor of the planned command.
const CommandDescriptor& PlannedDescriptor(const FieldNamePlan& plan, const std::string& command) {
    return plan.numberDigits > 0 ? *plan.commandDescriptor
                                 : CommandDescriptorTable[LookupCommandDescriptorText(command.c_str() + 1)];
}

// The row of the show of the name being read, made from the plan. A show
// of the last form whose values are read where its handler leaves them is
// not ended until the next show on the line, or the end of the template's
// names, ends it.
inline int FetchPlannedShowRow(PageRowCache& cache) {
    bool writtenOver = false;
    const int field = PlannedCommand(cache.plan, *cache.nameParams, cache.command, cache.madeCommand, writtenOver);
    const CommandDescriptor& descriptor = PlannedDescriptor(cache.plan, cache.command);
    if (cache.showFormRead && HasLastShowForm(cache, writtenOver)) [[likely]] {
        const uint8_t result = ExecuteShowHandlerOfForm(PAGE_READ_TERMINAL, cache.showForm, cache.command.c_str());
        const int count = result == HANDLER_OK ? ReadValuesAtCursor(cache) : -1;
        cache.showEndOwed = count >= 0;
        if (count >= 0) [[likely]]
            return CompleteShowRow(count, descriptor, field, cache);
        const char* reply = FinishShowTextOfForm(PAGE_READ_TERMINAL, cache.showForm, result);
        return AppendShowRow(reply, cache.command, descriptor, field, cache);
    }
    const char* reply = RunPlannedShow(cache, writtenOver);
    return AppendShowRow(reply, cache.command, descriptor, field, cache);
}

int FetchShowRow(const std::string& name, PageRowCache& cache) {
    if (cache.nameParams && cache.plan.commandPlanned) return FetchPlannedShowRow(cache);
    cache.madeCommand.valid = false;
    SettleOwedShow(cache);
    const int field = FieldNameToCommand(cache.command, name);
    const CommandDescriptor& descriptor =
        CommandDescriptorTable[LookupCommandDescriptorText(cache.command.c_str() + 1)];
    return AppendShowRow(RunShow(PAGE_READ_TERMINAL, cache.command.c_str()), cache.command, descriptor, field, cache);
}

// The value number of a name: "n" and one digit at the end (two for a
// call-history name), counted from 0.
int ValueIndexOf(std::string_view name) {
    const size_t n = name.size();
    const bool history = name.size() >= 4 && name[0] == 'm' && name[3] == '3';
    if (history) {
        if (n >= 3 && name[n - 3] == 'n' && IsDigit(name[n - 2]) && IsDigit(name[n - 1]))
            return (name[n - 2] - '0') * 10 + (name[n - 1] - '0') - 1;
        return 0;
    }
    if (n >= 2 && name[n - 2] == 'n' && IsDigit(name[n - 1])) return name[n - 1] - '0' - 1;
    return 0;
}

void AppendWebItemValue(const std::string& format, const FieldParams* params, PageRowCache& cache) {
    const int item = static_cast<int>(ReadDecimal(format.c_str() + 1, WEB_ITEM_COUNT));
    char text[64];
    size_t n = params ? GetWebItemText(item, params->values, params->count, text, sizeof text) : 0;
    AppendValue(cache, std::string_view(text, n));
}

}  // namespace

[[gnu::noinline]] void PageScript::MakeRoom(size_t n) {
    const size_t room = std::max(2 * m_room, m_size + n);
    auto bytes = std::make_unique_for_overwrite<char[]>(room);
    if (m_size > 0) std::memcpy(bytes.get(), m_bytes.get(), m_size);
    m_bytes = std::move(bytes);
    m_room = room;
}

void PageRowCache::Clear() {
    rowCount = 0;
    currentRow = 0;
}

PageShowFunction SetPageShowFunction(PageShowFunction show) {
    PageShowFunction before = g_installedShow;
    g_installedShow = show;
    return before;
}

void SetPageDataReading(PageDataReading reading) { g_reading = reading; }

PageDataReading GetPageDataReading() { return g_reading; }

size_t WriteJsStringText(char* to, const char* text, size_t n, bool& faithful) {
    const auto* p = reinterpret_cast<const uint8_t*>(text);
    char* const first = to;
    faithful = true;
    for (size_t i = 0; i < n;) {
        const uint8_t c = p[i];
        if (kPlainJsBytes[c]) {
            const size_t plain = CopyPlainJsBytes(to, text + i, n - i);
            to += plain;
            i += plain;
            continue;
        }
        if (IsShiftJisLeadByte(c) && i + 1 < n && IsShiftJisTrailByte(p[i + 1])) {
            const ShiftJisPair pair = ClassifyShiftJisPair(c, p[i + 1]);
            if (pair != ShiftJisPair::NoCharacter) {
                *to++ = static_cast<char>(c);
                *to++ = static_cast<char>(p[i + 1]);
                faithful = faithful && pair == ShiftJisPair::Character;
                i += 2;
                continue;
            }
            // No character: the browser's mark, and an ASCII trail byte is
            // read alone as the browser reads it, so that a backslash
            // cannot escape the closing quote.
            to = WriteText(to, REPLACEMENT_ESCAPE);
            faithful = false;
            i += p[i + 1] < 0x80 ? 1 : 2;
            continue;
        }
        if (c == '\\' || c == '"') {
            *to++ = '\\';
            *to++ = static_cast<char>(c);
        } else if (c == '<' || c < 0x20 || c == 0x7F || c == 0x80) {
            // 0x80 is U+0080 to the browser too, and goes back as 0x80.
            *to++ = '\\';
            *to++ = 'x';
            *to++ = HexDigitOf(c >> 4);
            *to++ = HexDigitOf(c & 0x0Fu);
        } else {
            // A lead byte without its trail byte, 0xA0, 0xFD-0xFF: no
            // character to the browser.
            to = WriteText(to, REPLACEMENT_ESCAPE);
            faithful = false;
        }
        ++i;
    }
    return static_cast<size_t>(to - first);
}

bool AppendJsStringText(std::string& out, const char* text, size_t n) {
    const size_t at = out.size();
    out.resize(at + JS_TEXT_ROOM * n);
    bool faithful = true;
    out.resize(at + WriteJsStringText(out.data() + at, text, n, faithful));
    return faithful;
}

namespace {

// The characters that end a piece of an "h" name, marked in a table of
// every byte.
constexpr std::array<bool, 256> MakeNamePieceEnds() {
    std::array<bool, 256> ends{};
    for (char c : {'_', 's', 'n', '"', ' '}) ends[static_cast<uint8_t>(c)] = true;
    return ends;
}
constexpr std::array<bool, 256> kNamePieceEnds = MakeNamePieceEnds();
constexpr bool EndsNamePiece(char c) { return kNamePieceEnds[static_cast<uint8_t>(c)]; }

// The widest conversion that a name takes; FormatFieldName writes no more.
constexpr int NAME_WIDTH_LIMIT = 8;

// The command pieces of a format's names, as FieldNameToCommand reads each
// name: the digits of a conversion are never a character that ends a piece.
void PlanFieldCommand(const std::string& format, FieldNamePlan& plan) {
    plan.commandPlanned = false;
    plan.commandText.clear();
    plan.commandPieces.clear();
    plan.commandRoom = 0;
    plan.fieldDigit = 0;
    plan.fieldConversion = -1;
    plan.numberDigits = 0;
    plan.commandRow = 0;
    plan.commandDescriptor = nullptr;
    if (plan.pieces.empty() || plan.pieces[0].width >= 0) return;
    struct Token {
        char c;
        int conversion;  // -1 for a character of text
    };
    std::vector<Token> tokens;
    for (const FieldNamePiece& piece : plan.pieces) {
        if (piece.width >= 0)
            tokens.push_back({'\0', piece.conversion});
        else
            for (size_t k = 0; k < piece.length; ++k) tokens.push_back({format[piece.from + k], -1});
    }
    auto addChar = [&](char c) {
        if (plan.commandPieces.empty() || plan.commandPieces.back().width >= 0)
            plan.commandPieces.push_back({plan.commandText.size(), 0, -1, -1});
        plan.commandText += c;
        ++plan.commandPieces.back().length;
        ++plan.commandRoom;
    };
    addChar('*');
    for (size_t i = 1;;) {
        for (; i < tokens.size() && (tokens[i].conversion >= 0 || !EndsNamePiece(tokens[i].c)); ++i) {
            if (tokens[i].conversion < 0) {
                addChar(tokens[i].c);
                continue;
            }
            const FieldNamePiece& conversion =
                *std::find_if(plan.pieces.begin(), plan.pieces.end(),
                              [&](const auto& p) { return p.conversion == tokens[i].conversion; });
            plan.commandPieces.push_back(conversion);
            plan.commandRoom += DECIMAL_TEXT_ROOM;
        }
        const char stop = i < tokens.size() ? tokens[i].c : '\0';
        ++i;
        if (stop == '_') continue;
        addChar('#');
        if (stop == 's') continue;
        if (stop == 'n' && i < tokens.size()) {
            if (tokens[i].conversion >= 0)
                plan.fieldConversion = tokens[i].conversion;
            else if (IsDigit(tokens[i].c))
                plan.fieldDigit = tokens[i].c - '0';
        }
        break;
    }
    plan.commandPlanned = true;
    const FieldNamePiece& first = plan.commandPieces.front();
    const size_t digits = first.length > 1 ? CommandNumberDigits(plan.commandText[1]) : 0;
    if (digits > 0 && first.length >= 1 + digits) {
        plan.numberDigits = digits;
        plan.commandRow = LookupCommandDescriptorText(plan.commandText.substr(1, digits).c_str());
        plan.commandDescriptor = &CommandDescriptorTable[plan.commandRow];
    }
}

// The row key and the value number of an "h" format's names, read from
// its pieces. The key, the name up to its first "n", is told by the
// parameters alone while each conversion in it is followed by a character
// of text that is no digit: names of other parameters then differ in it,
// but where the conversion ends the key, whose digits may begin the other
// name's.
void PlanFieldKey(const std::string& format, FieldNamePlan& plan) {
    plan.keyPlanned = false;
    plan.keyConversions.clear();
    plan.tailIndex = 0;
    plan.tailConversion = -1;
    plan.tailBefore = '\0';
    plan.tailWidth = 0;
    if (!plan.commandPlanned || format.empty() || format[0] != 'h') return;
    const std::vector<FieldNamePiece>& pieces = plan.pieces;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const FieldNamePiece& piece = pieces[i];
        if (piece.width < 0) {
            if (std::memchr(format.data() + piece.from, 'n', piece.length)) break;
            continue;
        }
        if (i + 1 == pieces.size()) {
            plan.keyConversions.push_back({piece.conversion, piece.width, true});
            break;
        }
        const FieldNamePiece& next = pieces[i + 1];
        if (next.width >= 0 || IsDigit(format[next.from])) return;
        plan.keyConversions.push_back({piece.conversion, piece.width, format[next.from] == 'n'});
    }
    // The last two characters of a name: the format's, or a conversion's
    // digits after the character before them (a digit of a conversion is
    // as good as any other).
    const FieldNamePiece& last = pieces.back();
    if (last.width < 0) {
        plan.tailIndex = ValueIndexOf(format);
    } else {
        plan.tailConversion = last.conversion;
        plan.tailWidth = last.width;
        const FieldNamePiece* before = pieces.size() > 1 ? &pieces[pieces.size() - 2] : nullptr;
        plan.tailBefore = before && before->width < 0 ? format[before->from + before->length - 1] : '0';
    }
    plan.keyPlanned = true;
}

void PlanFieldName(const std::string& format, FieldNamePlan& plan) {
    plan.format = format;
    plan.pieces.clear();
    plan.room = 0;
    size_t text = 0;
    int conversions = 0;
    auto addText = [&](size_t end) {
        if (end <= text) return;
        plan.pieces.push_back({text, end - text, -1, -1});
        plan.room += end - text;
    };
    for (size_t i = 0; i < format.size(); ++i) {
        const auto conversion = FormatConversionAt(format, i);
        if (!conversion) continue;
        addText(i);
        plan.pieces.push_back({0, 0, std::min(conversion->width, NAME_WIDTH_LIMIT), conversions++});
        plan.room += DECIMAL_TEXT_ROOM;
        i = conversion->last;
        text = i + 1;
    }
    addText(format.size());
    PlanFieldCommand(format, plan);
    PlanFieldKey(format, plan);
}

unsigned ParameterValue(const FieldParams& params, int k) {
    return k < params.count && k < FIELD_PARAMETER_LIMIT ? params.values[k] : 0;
}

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

// Makes `out` of the pieces (each piece of text from `text`, each
// conversion the decimal digits of its parameter), written over from
// `made` where it can be; true when it was, every conversion keeping its
// count of digits.
void MakeAnewFromPieces(std::string& out, size_t room, const std::vector<FieldNamePiece>& pieces, const char* text,
                        const FieldParams& params, MadeFieldText& made);

inline bool MakeFromPieces(std::string& out, size_t room, const std::vector<FieldNamePiece>& pieces, const char* text,
                           const FieldParams& params, MadeFieldText& made) {
    if (RemakeDigits(out, params, made)) return true;
    MakeAnewFromPieces(out, room, pieces, text, params, made);
    return false;
}

void MakeAnewFromPieces(std::string& out, size_t room, const std::vector<FieldNamePiece>& pieces, const char* text,
                        const FieldParams& params, MadeFieldText& made) {
    made.valid = true;
    made.params = params;
    std::fill(std::begin(made.width), std::end(made.width), -1);
    out.resize(room);
    char* to = out.data();
    size_t n = 0;
    for (const FieldNamePiece& piece : pieces) {
        if (piece.width < 0) {
            std::memcpy(to + n, text + piece.from, piece.length);
            n += piece.length;
            continue;
        }
        const size_t digits = WriteDecimal(to + n, ParameterValue(params, piece.conversion), piece.width);
        const int k = piece.conversion;
        if (k >= 0 && k < FIELD_PARAMETER_LIMIT) {
            // A conversion that stands twice is made anew each time.
            if (made.width[k] >= 0) made.valid = false;
            made.at[k] = n;
            made.digits[k] = digits;
            made.width[k] = piece.width;
        }
        n += digits;
    }
    out.resize(n);
}

// The command and the data field number that FieldNameToCommand gives for
// the name of the planned format and these parameters; `writtenOver` tells
// whether only the digits of the last command were written over.
int PlannedCommand(const FieldNamePlan& plan, const FieldParams& params, std::string& command, MadeFieldText& made,
                   bool& writtenOver) {
    writtenOver = MakeFromPieces(command, plan.commandRoom, plan.commandPieces, plan.commandText.data(), params, made);
    if (plan.fieldConversion < 0) return plan.fieldDigit;
    const auto& conversion = *std::find_if(plan.pieces.begin(), plan.pieces.end(),
                                           [&](const auto& p) { return p.conversion == plan.fieldConversion; });
    char digits[DECIMAL_TEXT_ROOM + NAME_WIDTH_LIMIT];
    WriteDecimal(digits, ParameterValue(params, plan.fieldConversion), conversion.width);
    return digits[0] - '0';
}

// The row key kept as the plan's parameters, spelled out as the name.
void SpellPlannedKey(PageRowCache& cache) {
    if (!cache.keyPlanned) return;
    cache.keyPlanned = false;
    MadeFieldText made;
    MakeFromPieces(cache.cacheKey, cache.plan.room, cache.plan.pieces, cache.plan.format.data(), cache.keyParams, made);
    const size_t n = cache.cacheKey.find('n');
    cache.keyLength = n == std::string::npos ? cache.cacheKey.size() : n;
}

// Whether the names of the planned format with these parameters have the
// same row key, as the names themselves would be compared: the key's
// leading characters, those of the other name's key ending it.
bool SamePlannedKey(const FieldNamePlan& plan, const FieldParams& key, const FieldParams& params) {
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

// The value number of the name of the planned format and these parameters,
// as ValueIndexOf reads it: after an "n", a conversion that writes one digit
// gives it; two digits end the name in no "n" and a digit.
int PlannedValueIndex(const FieldNamePlan& plan, const FieldParams& params) {
    if (plan.tailConversion < 0) return plan.tailIndex;
    if (plan.tailBefore != 'n') return 0;
    const unsigned value = ParameterValue(params, plan.tailConversion);
    return DecimalTextLength(value, plan.tailWidth) == 1 ? static_cast<int>(value) - 1 : 0;
}

// The plan of the format, made anew for another format; a row key kept as
// the parameters of the plan before is spelled out first.
void PlanAgainFor(const std::string& format, PageRowCache& cache);

inline const FieldNamePlan& UsePlanOf(const std::string& format, PageRowCache& cache) {
    // The format of the template being expanded stands still while its
    // names are made: the plan made for that object holds for it.
    if (&format != cache.planned || &format != cache.expanding) PlanAgainFor(format, cache);
    return cache.plan;
}

void PlanAgainFor(const std::string& format, PageRowCache& cache) {
    const bool expanding = &format == cache.expanding;
    if (!(expanding && cache.planned == &format) && cache.plan.format != format) {
        SpellPlannedKey(cache);
        PlanFieldName(format, cache.plan);
        cache.madeName.valid = false;
        cache.madeCommand.valid = false;
    }
    cache.planned = expanding ? &format : nullptr;
}

// The name of a format and its parameters, as FormatFieldName makes it: in
// the direct way from the pieces of the format, read once for the names of
// one template; in the typed way by FormatFieldName itself.
const std::string& NameOf(const std::string& format, const FieldParams* params, PageRowCache& cache) {
    cache.nameParams = nullptr;
    if (!params) return format;
    if (g_reading == PageDataReading::Typed) {
        cache.madeName.valid = false;
        cache.name = FormatFieldName(format, params);
        return cache.name;
    }
    UsePlanOf(format, cache);
    MakeFromPieces(cache.name, cache.plan.room, cache.plan.pieces, format.data(), *params, cache.madeName);
    cache.nameParams = params;
    return cache.name;
}

}  // namespace

std::string FormatFieldName(const std::string& format, const FieldParams* params) {
    if (!params) return format;
    std::string name;
    int next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const auto conversion = FormatConversionAt(format, i);
        if (!conversion) {
            name += format[i];
            continue;
        }
        const unsigned value = next < params->count && next < FIELD_PARAMETER_LIMIT ? params->values[next] : 0;
        ++next;
        char digits[16];
        std::snprintf(digits, sizeof digits, "%0*u", std::min(conversion->width, NAME_WIDTH_LIMIT), value);
        name += digits;
        i = conversion->last;
    }
    return name;
}

int FieldNameToCommand(std::string& command, const std::string& name) {
    // Each character of the name gives at most one of the command, and the
    // end one "#" more.
    const char* in = name.data();
    const size_t size = name.size();
    command.resize(size + 2);
    char* out = command.data();
    size_t n = 0;
    out[n++] = '*';
    for (size_t i = 1;;) {
        while (i < size && !EndsNamePiece(in[i])) out[n++] = in[i++];
        const char stop = i < size ? in[i] : '\0';
        ++i;
        switch (stop) {
            case '_': break;
            case 's': out[n++] = '#'; break;
            case 'n':
                out[n++] = '#';
                command.resize(n);
                return i < size && IsDigit(in[i]) ? in[i] - '0' : 0;
            default:  // end of the name, a blank or a double quote
                out[n++] = '#';
                command.resize(n);
                return 0;
        }
    }
}

int SplitReplyToRow(const char* reply, PageRowCache& cache) {
    if (!reply) return -1;
    return SplitReplyByDescriptor(reply, CommandDescriptorTable[LookupCommandDescriptorText(reply)], cache);
}

namespace {

// The characters of a reply that its split looks at, a bit each, from
// the first character up (bit k for character k).
struct ReplyMarks {
    uint64_t equals = 0;
    uint64_t dashes = 0;
    uint64_t commas = 0;
    uint64_t blanks = 0;
    uint64_t ends = 0;  // NUL
};

// The marks of `blocks` blocks of bytes (one or two).
inline ReplyMarks MarkReply(const char* bytes, size_t blocks) {
    ReplyMarks m;
    for (size_t b = 0; b < blocks; ++b) {
        const ByteBlock block(bytes + b * BYTE_BLOCK_SIZE);
        const unsigned shift = unsigned(b * BYTE_BLOCK_SIZE);
        m.equals |= uint64_t(block.Marks('=')) << shift;
        m.dashes |= uint64_t(block.Marks('-')) << shift;
        m.commas |= uint64_t(block.Marks(',')) << shift;
        m.blanks |= uint64_t(block.Marks(' ')) << shift;
        m.ends |= uint64_t(block.Marks('\0')) << shift;
    }
    return m;
}

// The bits above the lowest bit of `marks`; all for no bit.
constexpr uint64_t BitsAboveFirst(uint64_t marks) { return ~(((marks & -marks) << 1) - 1); }

// The values of a row of reply characters from `start` to `last` (its
// closing "c"), at the commas marked between them: the sixteenth ends at
// the next comma. Answers their number.
inline int TakeValuePieces(PageRow& row, unsigned start, unsigned last, uint64_t commas) {
    size_t values = 0;
    for (unsigned at = start;; ++values) {
        const unsigned end = commas != 0 ? unsigned(std::countr_zero(commas)) : last;
        row.pieces[values] = {at, end - at};
        if (commas == 0 || values + 1 == PAGE_ROW_VALUE_LIMIT) break;
        commas &= commas - 1;
        at = end + 1;
    }
    row.count = ++values;
    return static_cast<int>(values);
}

// The split of a reply whose characters, `size` of them, are marked (a NUL
// among them).
template <size_t size>
inline int SplitMarkedReply(const char (&text)[size], const ReplyMarks& m, const CommandDescriptor& d,
                            PageRowCache& cache) {
    static_assert(size <= PAGE_ROW_REPLY_SIZE);
    const uint64_t inside = (m.ends & -m.ends) - 1;  // the characters before the first NUL
    const uint64_t equals = m.equals & inside;
    if (equals == 0) return -1;
    const uint64_t body = BitsAboveFirst(equals) & inside;
    const uint64_t shown = body & ~m.blanks;
    if (shown == 0) return -1;
    const unsigned last = 63u - unsigned(std::countl_zero(shown));  // the closing "c"
    if (text[last] != 'c') return -1;
    uint64_t from = body;
    if (d.AddressFieldCount() > 0) {
        const uint64_t dashes = m.dashes & body;
        if (dashes == 0) return -1;
        from = BitsAboveFirst(dashes);
    }
    const unsigned start = unsigned(std::countr_zero(from));
    if (start > last) return -1;
    // The commas between the values: each value ends at the next one, the
    // last at the "c".
    uint64_t commas = m.commas & from & ((uint64_t(1) << last) - 1);
    // The reply's characters kept whole, each value a piece of them; the
    // sixteenth ends at the next comma.
    PageRow& row = AppendRowToFill(cache, PAGE_ROW_VALUE_LIMIT);
    std::memcpy(row.reply, text, size);
    row.ofReply = true;
    return TakeValuePieces(row, start, last, commas);
}

// The line's text, its terminator and the entry bytes after it, marked as
// they stand: the reply ends at the terminator (a show leaves it 0), or at
// a NUL before it.
int SplitLineReply(const TerminalLine& line, const CommandDescriptor& d, PageRowCache& cache) {
    char text[BYTE_BLOCK_SIZE];
    CopyLineTextBlock(line, text);
    return SplitMarkedReply(text, MarkReply(text, 1), d, cache);
}

// Whether every planned command of the show form has its values read where
// the handler leaves them, from the form's cursor to the line's: the reply
// of the form's own text with no values, split as a reply on the line is,
// begins its one value at the cursor, and that text holds only blanks after
// the cursor (which the "c" and the values then take).
bool ReadsValuesAtCursor(const ShowForm& show, const char* command, const CommandDescriptor& descriptor) {
    if (!IsDirectShowText(show, command)) return false;
    const size_t cursor = ShowFormCursor(show);
    if (cursor >= TERMINAL_TEXT_SIZE) return false;
    TerminalLine line{};
    std::memcpy(reinterpret_cast<uint8_t*>(&line) + LINE_ENTRY_FIRST_BYTE, show.form.entry, sizeof show.form.entry);
    const auto* text = reinterpret_cast<const char*>(line.text);
    for (size_t k = cursor; k < TERMINAL_TEXT_SIZE; ++k)
        if (text[k] != ' ') return false;
    line.text[cursor] = 'c';
    line.terminator = 0;
    if (!SameNumberOnLine(text, command + 1)) return false;
    PageRowCache scratch;
    if (SplitLineReply(line, descriptor, scratch) != 1) return false;
    const PageRow::Piece value = scratch.LastRow().pieces[0];
    return value.from == cursor && value.length == 0;
}

// The row of the values that the handler appended on the page read
// terminal's line, from the form's cursor to the line's, as the line's reply
// is split once the show is ended; -1 when they fill the line or hold a NUL,
// or the line holds a refusal, which only the reply tells (the "c" that
// ends the show cannot end one).
int ReadValuesAtCursor(PageRowCache& cache) {
    const TerminalLine& line = *TerminalLineOf(PAGE_READ_TERMINAL);
    const unsigned cursor = ShowFormCursor(cache.showForm);
    const unsigned end = line.length;
    if (end >= TERMINAL_TEXT_SIZE || end < cursor) return -1;
    uint64_t commas = 0;
    for (unsigned k = cursor; k < end; ++k) {
        if (line.text[k] == ',') commas |= uint64_t(1) << k;
        if (line.text[k] == '\0') return -1;
    }
    if (HoldsRefusal(line)) return -1;
    PageRow& row = AppendRowToFill(cache, PAGE_ROW_VALUE_LIMIT);
    static_assert(sizeof row.reply >= BYTE_BLOCK_SIZE);
    CopyLineTextBlock(line, row.reply);
    row.ofReply = true;
    return TakeValuePieces(row, cursor, end, commas);
}

int SplitReplyByDescriptor(const char* reply, const CommandDescriptor& d, PageRowCache& cache) {
    if (!reply) return -1;
    // The reply padded with NULs to two blocks.
    char text[2 * BYTE_BLOCK_SIZE] = {};
    static_assert(REPLY_TEXT_LIMIT < sizeof text);
    const size_t n = strnlen(reply, REPLY_TEXT_LIMIT + 1);
    if (n > REPLY_TEXT_LIMIT) return -1;
    std::memcpy(text, reply, n);
    return SplitMarkedReply(text, MarkReply(text, 2), d, cache);
}

}  // namespace

int FetchPageRowValues(const std::string& name, PageRowCache& cache) {
    const char kind = name.empty() ? '\0' : name[0];
    if (kind == 'h') return FetchShowRow(name, cache);
    if (kind == 'i') return FetchKeyRow(name, cache);
    if (kind == 'm' && name.size() >= 4) {
        switch (name[3]) {
            case '0': return FetchSpeedDialRow(name, cache);
            case '1': return FetchPositionNumberRow(name, cache);
            case '2': return FetchDirectoryRow(name, cache);
            case '3': return FetchCallHistoryRow(name, cache);
            default: break;
        }
    }
    AppendRow(cache, 1);
    return 1;
}

namespace {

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
void AppendPlannedShowValue(const FieldParams& params, PageRowCache& cache) {
    const bool sameKey = SamePlannedKey(cache.plan, cache.keyParams, params);
    cache.nameParams = &params;
    MoveToRow(
        cache, sameKey,
        [&] {
            cache.keyPlanned = true;
            cache.keyParams = params;
        },
        [&] { return FetchPlannedShowRow(cache); });
    AppendRowValue(cache, PlannedValueIndex(cache.plan, params));
    cache.nameParams = nullptr;
}

}  // namespace

namespace {

void AppendValueOfName(const std::string& format, const FieldParams* params, PageRowCache& cache);

}  // namespace

void PageValueCallback(const std::string& format, const FieldParams* params, PageRowCache& cache) {
    if (cache.overflow || !cache.output) return;
    // Most names are of a show whose key the plan tells.
    const bool planned = params && !format.empty() && format[0] == 'h' && g_reading == PageDataReading::Direct &&
                         UsePlanOf(format, cache).keyPlanned && cache.keyPlanned;
    if (planned) {
        AppendPlannedShowValue(*params, cache);
        return;
    }
    AppendValueOfName(format, params, cache);
}

namespace {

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
        params && kind == 'h' && g_reading == PageDataReading::Direct && UsePlanOf(format, cache).keyPlanned;
    // The name, compared with the key of the cached rows as its text.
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
            const size_t n = name.find('n');
            cache.keyLength = n == std::string::npos ? name.size() : n;
        },
        [&] { return plannedKey ? FetchShowRow(name, cache) : FetchPageRowValues(name, cache); });
    AppendRowValue(cache, plannedKey ? PlannedValueIndex(cache.plan, *params) : ValueIndexOf(name));
    cache.nameParams = nullptr;
}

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
            cache.expanding = nullptr;
            cache.planned = nullptr;
            SettleOwedShow(cache);
        }
    } expanding{cache};
    cache.expanding = &t->format;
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
        [](const std::string& format, const FieldParams* params, PageRowCache& c) {
            PageValueCallback(format, params, c);
        },
        cache);
}

}  // namespace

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
