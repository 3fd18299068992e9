#include "engine/executor.h"

#include <bit>
#include <cstring>
#include <string_view>

#include "engine/console.h"
#include "engine/decimal_numbers.h"
#include "engine/dispatch.h"
#include "engine/key_tables.h"
#include "engine/numbering.h"
#include "engine/port_records.h"
#include "engine/system_image.h"
#include "platform/ascii.h"
#include "platform/byte_marks.h"

// The refusal anywhere in the text. Its last character is rare on a line
// (a reply is mostly digits): its places are marked at once and the
// characters before each compared.
bool HoldsRefusal(const TerminalLine& line) {
    constexpr std::string_view refusal = REFUSED_REPLY;
    constexpr size_t before = refusal.size() - 1;
    char bytes[BYTE_BLOCK_SIZE];
    CopyLineTextBlock(line, bytes);
    constexpr uint32_t places = ((uint32_t(1) << TERMINAL_TEXT_SIZE) - 1) & ~((uint32_t(1) << before) - 1);
    for (uint32_t ends = ByteBlock(bytes).Marks(uint8_t(refusal.back())) & places; ends != 0; ends &= ends - 1) {
        const auto at = static_cast<size_t>(std::countr_zero(ends));
        if (std::memcmp(bytes + at - before, refusal.data(), before) == 0) return true;
    }
    return false;
}

namespace {

// Feeds every byte of the text to the console on the terminals already set.
void FeedKeys(const char* text) {
    for (const char* p = text; *p; ++p) {
        SetKeyCode(KeyCodeOfTextByte(*p));
        DispatchConsoleKey();
    }
}

// The key record's active and command terminal set to one terminal while
// the guard lives, then given back.
class TerminalsSetTo {
public:
    explicit TerminalsSetTo(uint8_t terminal) : m_active(GetActiveTerminal()), m_command(GetCommandTerminal()) {
        SetActiveTerminal(terminal);
        SetCommandTerminal(terminal);
    }
    ~TerminalsSetTo() {
        SetActiveTerminal(m_active);
        SetCommandTerminal(m_command);
    }
    TerminalsSetTo(const TerminalsSetTo&) = delete;
    TerminalsSetTo& operator=(const TerminalsSetTo&) = delete;

private:
    uint8_t m_active;
    uint8_t m_command;
};

// What a command text answers once its keys are typed: the line's text, or
// null for a refusal.
const char* ReplyOnLine(TerminalLine& line) {
    line.terminator = 0;
    if (HoldsRefusal(line)) return nullptr;
    return reinterpret_cast<const char*>(line.text);
}

}  // namespace

// The function codes that a key assignment of the web editor may store.
struct CodeRange {
    uint16_t first, last;
};
constexpr CodeRange kAssignableCodes[] = {
    {0, 48},    {701, 706}, {710, 725}, {800, 815}, {831, 846}, {850, 858}, {861, 888},
    {899, 899}, {900, 915}, {920, 923}, {927, 927}, {932, 932}, {934, 935}, {938, 952},
    {963, 969}, {972, 972}, {975, 979}, {981, 990}, {992, 996}, {998, 999},
};

bool IsAssignableKeyCode(unsigned code) {
    for (const CodeRange& r : kAssignableCodes)
        if (code >= r.first && code <= r.last) return true;
    return false;
}

namespace {

// The text typed into the terminal by `type`, between the saved and the
// restored terminals of the key record.
template <typename Type>
const char* RunCommandText(uint8_t terminal, const char* text, Type type) {
    TerminalLine* line = TerminalLineOf(terminal);
    if (line == nullptr || text == nullptr) return nullptr;
    {
        const TerminalsSetTo typing(terminal);
        type(text);
    }
    return ReplyOnLine(*line);
}

}  // namespace

const char* ExecuteCommandText(uint8_t terminal, const char* text) { return RunCommandText(terminal, text, FeedKeys); }

const char* ExecuteCommandTextInOnePass(uint8_t terminal, const char* text) {
    return RunCommandText(terminal, text, TypeConsoleText);
}

uint8_t ExecuteShowHandlerOfForm(uint8_t terminal, const ShowForm& show, const char* text) {
    TerminalLine* line = TerminalLineOf(terminal);
    if (line == nullptr) return HANDLER_BAD_INPUT;
    const TerminalsSetTo showing(terminal);
    return RunShowOfForm(*line, show, text);
}

const char* FinishShowTextOfForm(uint8_t terminal, const ShowForm& show, uint8_t result) {
    TerminalLine* line = TerminalLineOf(terminal);
    if (line == nullptr) return nullptr;
    EndShowOfForm(*line, show, result);
    return ReplyOnLine(*line);
}

const char* ExecuteShowTextInOnePass(uint8_t terminal, const ShowForm& show, const char* text) {
    if (text == nullptr || !IsDirectShowText(show, text))
        return RunCommandText(terminal, text, [&show](const char* t) { TypeShowText(show, t); });
    return FinishShowTextOfForm(terminal, show, ExecuteShowHandlerOfForm(terminal, show, text));
}

// ---- Rewriting -------------------------------------------------------------

namespace {

// A command text with its length; positions past the end match nothing.
class CommandText {
public:
    explicit CommandText(char* text) : m_text(text), m_size(std::strlen(text)) {}

    size_t size() const { return m_size; }
    bool Inside(size_t p) const { return p < m_size; }
    bool Is(size_t p, char c) const { return Inside(p) && m_text[p] == c; }
    bool IsDigit(size_t p) const { return Inside(p) && ::IsDigit(m_text[p]); }
    int Digit(size_t p) const { return m_text[p] - '0'; }

    // True when positions 1.. hold exactly this command number.
    bool IsCommand(const char* number) const {
        size_t n = std::strlen(number);
        if (m_size < n + 1) return false;
        if (n != CommandNumberDigits(m_text[1])) return false;
        return std::memcmp(m_text + 1, number, n) == 0;
    }

    void Write(size_t p, char c) { m_text[p] = c; }

    // "#" at p and the end right after it; only inside the text.
    void Cut(size_t p) {
        if (!Inside(p)) return;
        m_text[p] = '#';
        m_text[p + 1] = '\0';
        m_size = p + 1;
    }

private:
    char* m_text;
    size_t m_size;
};

constexpr uint16_t KEY_CODE_WITH_TERMINAL_CHECK = 932;
constexpr uint8_t NO_ASSIGNMENT_TYPE = 12;

// Command 030: the key assignment typed into the text is applied to the
// telephone's key table directly.
void ApplyKeyAssignment(CommandText& t) {
    // The extension number: positions 4..6, leading blanks skipped.
    size_t p = 4;
    while (p < 7 && t.Is(p, ' ')) ++p;
    unsigned extension = 0;
    for (; p < 7 && t.IsDigit(p); ++p) extension = extension * 10 + t.Digit(p);

    if (!t.IsDigit(10) || !t.IsDigit(11)) return;
    unsigned key = t.Digit(10) * 10u + t.Digit(11);
    if (key < 1 || key > TELEPHONE_KEY_COUNT) return;
    size_t codeDigits = t.size() >= 16 ? 3 : 2;
    unsigned code = 0;
    for (size_t i = 0; i < codeDigits; ++i) {
        if (!t.IsDigit(12 + i)) return;
        code = code * 10 + t.Digit(12 + i);
    }

    uint8_t terminal = LookupTerminalIndex(static_cast<uint16_t>(extension));
    SetAssignTerminal(terminal);
    SetAssignKey(static_cast<uint8_t>(key));
    SetAssignCode(static_cast<uint16_t>(code));

    if (terminal < 1 || terminal > KEY_TELEPHONE_COUNT || !IsAssignableKeyCode(code)) return;
    if (code == KEY_CODE_WITH_TERMINAL_CHECK && (GetPortFieldB(TerminalIndexToPort(terminal)) == 1 || key >= 31))
        return;

    StoreKeyAssignment(terminal, static_cast<int>(key), ToBcd(code));

    // No other key of the telephone keeps the same assignment.
    uint8_t type = GetTelephoneKeyType(terminal, static_cast<int>(key));
    uint8_t value = GetTelephoneKeyCode(terminal, static_cast<int>(key));
    for (int k = 1; k <= TELEPHONE_KEY_COUNT; ++k) {
        if (k == static_cast<int>(key)) continue;
        if (GetTelephoneKeyType(terminal, k) == type && GetTelephoneKeyCode(terminal, k) == value)
            SetTelephoneKey(terminal, k, NO_ASSIGNMENT_TYPE, 0);
    }
}

// Command 619: a flag per (first field, first digit of the second field)
// remembers whether the last text of that row cleared its value, so that a
// following text with "2" in position 7 is cut short.
constexpr int COMMAND619_ROWS = records::Command619Flags.Count();
constexpr int COMMAND619_COLUMNS = records::Command619Flags.Size() / 4;  // a 32-bit flag a column

uint8_t* Command619Flag(int row, int column) {
    return &records::Command619Flags.Byte(static_cast<size_t>(row), static_cast<size_t>(4 * column));
}

int32_t ReadFlag(const uint8_t* f) {
    return static_cast<int32_t>(static_cast<uint32_t>(f[0]) | static_cast<uint32_t>(f[1]) << 8 |
                                static_cast<uint32_t>(f[2]) << 16 | static_cast<uint32_t>(f[3]) << 24);
}

void WriteFlag(uint8_t* f, int32_t value) {
    uint32_t v = static_cast<uint32_t>(value);
    for (int i = 0; i < 4; ++i) f[i] = static_cast<uint8_t>(v >> (8 * i));
}

void ApplyCommand619(CommandText& t) {
    if (!t.IsDigit(4) || !t.IsDigit(5) || !t.IsDigit(6)) return;
    int row = t.Digit(4) * 10 + t.Digit(5) - 1;
    int column = t.Digit(6);
    if (row < 0 || row >= COMMAND619_ROWS || column >= COMMAND619_COLUMNS) return;
    uint8_t* flag = Command619Flag(row, column);
    if (t.Is(7, '2')) {
        if (ReadFlag(flag) == 1) t.Cut(8);
        return;
    }
    WriteFlag(flag, t.Is(8, '0') && t.Is(9, ' ') ? 1 : 0);
}

}  // namespace

int PrepareCommandText(char* text) {
    if (text == nullptr) return 0;
    CommandText t(text);
    uint8_t active = GetActiveTerminal();
    uint8_t command = GetCommandTerminal();

    if (t.IsCommand("030")) {
        ApplyKeyAssignment(t);
    } else if (t.IsCommand("085")) {
        if (t.Is(5, '0') && t.Is(6, '0') && t.Is(7, ' ')) t.Cut(7);
    } else if (t.IsCommand("161")) {
        if (t.Is(6, '0')) {
            t.Cut(7);
        } else if (t.Is(12, ' ')) {
            t.Write(6, '0');
            t.Cut(7);
        }
    } else if (t.IsCommand("165") || t.IsCommand("166")) {
        if (t.Is(6, '0') && t.Inside(8)) {
            t.Write(6, '1');
            t.Write(7, '0');
            t.Cut(8);
        }
    } else if (t.IsCommand("185")) {
        if (t.Is(6, '0')) t.Cut(7);
    } else if (t.IsCommand("351")) {
        if (t.Is(6, '0') && t.Is(7, '0') && t.Is(8, '0')) t.Cut(9);
    } else if (t.IsCommand("619")) {
        ApplyCommand619(t);
    } else if (t.IsCommand("9309")) {
        if (t.Is(7, '0') && t.Is(8, '0')) t.Cut(9);
    } else if (t.IsCommand("9316")) {
        if (t.Is(7, ' ')) t.Cut(7);
    } else if (t.IsCommand("9337")) {
        if (t.Is(5, '0') && t.Is(6, '0') && t.Is(7, '0')) t.Cut(8);
    } else if (t.IsCommand("9500")) {
        // Run once here; the caller runs the unchanged text a second time.
        SetActiveTerminal(COMMAND_TERMINAL);
        SetCommandTerminal(COMMAND_TERMINAL);
        FeedKeys(text);
        SetActiveTerminal(active);
        SetCommandTerminal(command);
    } else if (t.IsCommand("9311")) {
        if (t.Is(5, '0') && t.Is(6, '0')) t.Cut(7);
    }
    return 0;
}

// ---- Data-file entry points ------------------------------------------------

int BuildCommandSheet(char group) {
    if (!IsDigit(group)) return 3;
    std::memset(g_dataRecords, ' ', sizeof g_dataRecords);
    return 0;
}

int ReplayCommandRecords(char group) { return IsDigit(group) ? 0 : 2; }

void PressConsoleKey(uint8_t key) {
    KeyInputByte(KEY_INPUT_KEY_BYTES) = key;
    KeyInputByte(KEY_INPUT_KEY_BYTES + 1) = 0;
    KeyInputByte(KEY_INPUT_KEY_BYTES + 2) = 0;
    SetActiveTerminal(COMMAND_TERMINAL);
    SetCommandTerminal(COMMAND_TERMINAL);
    SetKeyCode(key);
    for (size_t i = 0; i < 4; ++i) KeyInputByte(KEY_INPUT_PRESS_BYTES + i) = 0;
    DispatchConsoleKey();

    const TerminalLine* line = TerminalLineOf(COMMAND_TERMINAL);
    size_t n = 0;
    while (n < TERMINAL_TEXT_SIZE && n < sizeof g_lcdLine && line->text[n] != 0) {
        AreaByte(g_lcdLine, n) = line->text[n];
        ++n;
    }
    std::memset(g_lcdLine + n, ' ', sizeof g_lcdLine - n);
}
