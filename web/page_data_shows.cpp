// The rows of "h" names: a name's show command run on the page read
// terminal, and the values of its reply split into a row.
//
// The plain way types each command key by key and splits the reply that it
// leaves. The direct way runs a planned command in one pass, from the show
// form of the last command while only its digits changed, and mostly reads
// the values where the show's handler leaves them on the line
// (ReadValuesAtCursor), ending the show only when the next one, or the end
// of the template, needs the line. Either way the values are found by the
// same marks of the same characters (FindReplyValues, TakeValuePieces), so
// that both make the same rows.
#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "engine/command_descriptors.h"
#include "engine/dispatch.h"
#include "engine/executor.h"
#include "engine/terminal_line.h"
#include "platform/byte_marks.h"
#include "web/page_data_internal.h"

PageShowFunction g_pageShowFunction = nullptr;
PageDataReading g_pageDataReading = PageDataReading::Direct;

PageShowFunction SetPageShowFunction(PageShowFunction show) {
    PageShowFunction before = g_pageShowFunction;
    g_pageShowFunction = show;
    return before;
}

void SetPageDataReading(PageDataReading reading) { g_pageDataReading = reading; }

PageDataReading GetPageDataReading() { return g_pageDataReading; }

const char* RunShow(uint8_t terminal, const char* text) {
    if (g_pageShowFunction) return g_pageShowFunction(terminal, text);
    return g_pageDataReading == PageDataReading::Typed ? ExecuteCommandText(terminal, text)
                                                       : ExecuteCommandTextInOnePass(terminal, text);
}

void SettleOwedShow(PageRowCache& cache) {
    PageNaming& naming = *cache.naming;
    if (!naming.showEndOwed) return;
    naming.showEndOwed = false;
    FinishShowTextOfForm(PAGE_READ_TERMINAL, naming.showForm, HANDLER_OK);
}

namespace {

// ---- Splitting a reply ------------------------------------------------------------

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

// Where the values of a reply stand among its characters: from `start` to
// `last` (its closing "c"), at the commas marked between them.
struct ReplyValues {
    unsigned start = 0;
    unsigned last = 0;
    uint64_t commas = 0;
};

// The values of a reply whose characters are marked (a NUL among them):
// behind the address echo's "-" for a command with address fields, else
// behind the "=", up to the last "c"; none for a reply that has no such
// values.
inline std::optional<ReplyValues> FindReplyValues(const char* text, const ReplyMarks& m, const CommandDescriptor& d) {
    const uint64_t inside = (m.ends & -m.ends) - 1;  // the characters before the first NUL
    const uint64_t equals = m.equals & inside;
    if (equals == 0) return std::nullopt;
    const uint64_t body = BitsAboveFirst(equals) & inside;
    const uint64_t shown = body & ~m.blanks;
    if (shown == 0) return std::nullopt;
    const unsigned last = 63u - unsigned(std::countl_zero(shown));  // the closing "c"
    if (text[last] != 'c') return std::nullopt;
    uint64_t from = body;
    if (d.AddressFieldCount() > 0) {
        const uint64_t dashes = m.dashes & body;
        if (dashes == 0) return std::nullopt;
        from = BitsAboveFirst(dashes);
    }
    const unsigned start = unsigned(std::countr_zero(from));
    if (start > last) return std::nullopt;
    // The commas between the values: each value ends at the next one, the
    // last at the "c".
    return ReplyValues{start, last, m.commas & from & ((uint64_t(1) << last) - 1)};
}

// The values of a row of reply characters from `start` to `last`, at the
// commas marked between them: the sixteenth ends at the next comma.
// Answers their number.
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

// The split of a reply whose characters, `size` of them, are marked: a row
// of them kept whole, each value a piece of them.
template <size_t size>
inline int SplitMarkedReply(const char (&text)[size], const ReplyMarks& m, const CommandDescriptor& d,
                            PageRowCache& cache) {
    static_assert(size <= PAGE_ROW_REPLY_SIZE);
    const std::optional<ReplyValues> values = FindReplyValues(text, m, d);
    if (!values) return -1;
    PageRow& row = AppendRowToFill(cache, PAGE_ROW_VALUE_LIMIT);
    std::memcpy(row.reply, text, size);
    row.ofReply = true;
    return TakeValuePieces(row, values->start, values->last, values->commas);
}

// The line's text, its terminator and the entry bytes after it, marked as
// they stand: the reply ends at the terminator (a show leaves it 0), or at
// a NUL before it.
int SplitLineReply(const TerminalLine& line, const CommandDescriptor& d, PageRowCache& cache) {
    char text[BYTE_BLOCK_SIZE];
    CopyLineTextBlock(line, text);
    return SplitMarkedReply(text, MarkReply(text, 1), d, cache);
}

// SplitReplyToRow with the descriptor of the reply's number.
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

// Whether a reply of at least four characters starts with the command
// number at the start of `number`.
bool SameNumberOnLine(const char* reply, const char* number) {
    static_assert(TERMINAL_TEXT_SIZE >= COMMAND_NUMBER_TEXT_SIZE);
    return CommandNumberDigits(*number) == 4 ? std::memcmp(reply, number, 4) == 0 : std::memcmp(reply, number, 3) == 0;
}

// ---- The row of a show ------------------------------------------------------------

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
    char block[BYTE_BLOCK_SIZE];
    CopyLineTextBlock(line, block);
    const std::optional<ReplyValues> values = FindReplyValues(block, MarkReply(block, 1), descriptor);
    return values && values->commas == 0 && values->start == cursor && values->last == cursor;
}

// The row of the values that the handler appended on the page read
// terminal's line, from the form's cursor to the line's, as the line's reply
// is split once the show is ended; -1 when they fill the line or hold a NUL,
// or the line holds a refusal, which only the reply tells (the "c" that
// ends the show cannot end one).
int ReadValuesAtCursor(PageRowCache& cache) {
    const TerminalLine& line = *TerminalLineOf(PAGE_READ_TERMINAL);
    const unsigned cursor = ShowFormCursor(cache.naming->showForm);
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

// The descriptor of the planned command.
const CommandDescriptor& PlannedDescriptor(const FieldNamePlan& plan, const std::string& command) {
    return plan.numberDigits > 0 ? *plan.commandDescriptor
                                 : CommandDescriptorTable[LookupCommandDescriptorText(command.c_str() + 1)];
}

// Whether the planned command, whose digits alone were written over when
// `writtenOver`, has the show form of the last one.
inline bool HasLastShowForm(const PageNaming& naming, bool writtenOver) {
    return writtenOver && naming.plan.numberDigits > 0 && naming.showFormTried && naming.showFormKnown &&
           !g_pageShowFunction && g_pageDataReading == PageDataReading::Direct;
}

// The show of a planned command of another form than the last one's. In the
// direct way a command of the show form of the last one runs from that
// form; a command whose digits alone were written over, after a fixed
// command number, has the last one's form.
[[gnu::noinline]] const char* RunPlannedShowOfAnotherForm(PageRowCache& cache, const CommandDescriptor& descriptor,
                                                          bool writtenOver) {
    PageNaming& naming = *cache.naming;
    const std::string& command = naming.command;
    SettleOwedShow(cache);
    if (g_pageShowFunction || g_pageDataReading == PageDataReading::Typed)
        return RunShow(PAGE_READ_TERMINAL, command.c_str());
    const bool sameForm = writtenOver && naming.plan.numberDigits > 0 && naming.showFormTried;
    if (!sameForm) {
        const bool kept = naming.showFormKnown && HasCommandForm(naming.showForm.form, command.data(), command.size());
        if (!kept) naming.showFormKnown = LearnShowForm(command.data(), command.size(), naming.showForm);
        naming.showFormTried = true;
        naming.showFormRead = naming.showFormKnown && ReadsValuesAtCursor(naming.showForm, command.c_str(), descriptor);
    }
    if (!naming.showFormKnown) return RunShow(PAGE_READ_TERMINAL, command.c_str());
    return ExecuteShowTextInOnePass(PAGE_READ_TERMINAL, naming.showForm, command.c_str());
}

}  // namespace

// A show of the last form whose values are read where its handler leaves
// them is not ended until the next show on the line, or the end of the
// template's names, ends it.
int FetchPlannedShowRow(PageRowCache& cache) {
    PageNaming& naming = *cache.naming;
    bool writtenOver = false;
    const int field = PlannedCommand(naming.plan, *naming.nameParams, naming.command, naming.madeCommand, writtenOver);
    const CommandDescriptor& descriptor = PlannedDescriptor(naming.plan, naming.command);
    // Mostly the digits of the last command were written over: its form.
    const bool lastForm = HasLastShowForm(naming, writtenOver);
    if (lastForm && naming.showFormRead) [[likely]] {
        const uint8_t result = ExecuteShowHandlerOfForm(PAGE_READ_TERMINAL, naming.showForm, naming.command.c_str());
        const int count = result == HANDLER_OK ? ReadValuesAtCursor(cache) : -1;
        naming.showEndOwed = count >= 0;
        if (count >= 0) [[likely]]
            return CompleteShowRow(count, descriptor, field, cache);
        const char* reply = FinishShowTextOfForm(PAGE_READ_TERMINAL, naming.showForm, result);
        return AppendShowRow(reply, naming.command, descriptor, field, cache);
    }
    const char* reply = lastForm ? ExecuteShowTextInOnePass(PAGE_READ_TERMINAL, naming.showForm, naming.command.c_str())
                                 : RunPlannedShowOfAnotherForm(cache, descriptor, writtenOver);
    return AppendShowRow(reply, naming.command, descriptor, field, cache);
}

int FetchShowRow(const std::string& name, PageRowCache& cache) {
    PageNaming& naming = *cache.naming;
    if (naming.nameParams && naming.plan.commandPlanned) return FetchPlannedShowRow(cache);
    naming.madeCommand.valid = false;
    SettleOwedShow(cache);
    const int field = FieldNameToCommand(naming.command, name);
    const CommandDescriptor& descriptor =
        CommandDescriptorTable[LookupCommandDescriptorText(naming.command.c_str() + 1)];
    return AppendShowRow(RunShow(PAGE_READ_TERMINAL, naming.command.c_str()), naming.command, descriptor, field, cache);
}

int SplitReplyToRow(const char* reply, PageRowCache& cache) {
    if (!reply) return -1;
    return SplitReplyByDescriptor(reply, CommandDescriptorTable[LookupCommandDescriptorText(reply)], cache);
}
