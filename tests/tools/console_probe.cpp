// console-probe: runs requests read from standard input, one a line, and
// answers each with one line on standard output; `console-probe help`, or
// the request help, prints how. Its verbs are the rows of tests/tools/console_probe_verbs.def, which
// give each verb's fields, what it answers and the function below (or of
// tests/support/) that answers it: the dispatch and the help are both made
// from that table.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/cold_start.h"
#include "engine/console.h"
#include "engine/executor.h"
#include "engine/system_image.h"
#include "phonebook/call_history.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/file_reading.h"
#include "phonebook/key_data.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/ascii.h"
#include "platform/message_box.h"
#include "testing/fake_message_box.h"
#include "tests/support/probe_file_verbs.h"
#include "tests/support/probe_link_verbs.h"
#include "tests/support/probe_text.h"
#include "tests/support/scaled_time_seam.h"
#include "tests/support/start_state.h"
#include "web/form_requests.h"
#include "web/http_server.h"
#include "web/image_lock.h"
#include "web/page_data.h"

namespace {

// The web editor server's mark of a form posted to a phone-book page, for
// the page and post verbs.
int g_phoneBookPosted = 0;
// What the last post did, for the next page verb, as the server keeps it.
FormReport g_formReport;

// Every message shown outside the link verbs, which keep their own.
FakeMessageBox g_messages;

// The server of serve, with its pauses.
struct ServedEditor {
    // Members are built in the order declared and destroyed in reverse, so the seam is installed
    // before the server exists and stays installed until the server is gone. Keep seam, installed
    // and server in this order.
    explicit ServedEditor(double scale) : seam(scale), installed(&seam) {}
    ScaledTimeSeam seam;
    ScopedTimeSeam installed;
    CEasyHttpServer server;
};
// Set only while a server runs: RunServe fills it after a successful start and StopServing empties
// it. The handlers that need a server, or need none, test this pointer.
std::unique_ptr<ServedEditor> g_served;

// Also clears what the post and page verbs keep between requests. A running server and the
// messages already collected are left as they are.
void ResetImage() {
    ResetToStartState();
    g_phoneBookPosted = 0;
    g_formReport.Clear();
}

// The fields of a text between its separators.
std::vector<std::string> Split(const std::string& text, char separator) {
    // Empty fields are kept, so n separators give n + 1 parts: "page", tab, "22_1", tab gives
    // three parts, the last one empty. Even an empty line gives one empty part, which is why
    // Answer may read parts[0] unchecked.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        parts.push_back(text.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return parts;
        start = at + 1;
    }
}

// The bytes of an escaped text; an error text on failure.
bool Unescape(const std::string& in, std::string& out, std::string& error) {
    // After a failure out holds the part decoded so far; the callers drop it and answer with error
    // instead.
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
        if (in[i] != '\\') {
            out += in[i];
            continue;
        }
        if (i + 1 < in.size() && in[i + 1] == '\\') {
            out += '\\';
            ++i;
            continue;
        }
        // Both hex digits must lie inside the text. For the three characters \x0, i + 3 is 3 and
        // not below the size 3, so the text falls through to "bad escape at character 1".
        if (i + 3 < in.size() && in[i + 1] == 'x' && IsHexDigit(in[i + 2]) && IsHexDigit(in[i + 3])) {
            const int value = HexPairToByte(in.data() + i + 2);
            // The decoded texts go on as C strings, which a zero byte would cut short, so it is
            // refused here.
            if (value == 0) {
                error = "a text cannot hold \\x00";
                return false;
            }
            out += static_cast<char>(value);
            // Skips the x and the two digits; the loop's own step passes the backslash. The escape
            // \x41 at i = 0 thus leaves i at 4.
            i += 3;
            continue;
        }
        error = "bad escape at character " + std::to_string(i + 1);
        return false;
    }
    return true;
}

// Takes a length and does not stop at a NUL, for replies and terminal lines of fixed size.
std::string Escape(const char* bytes, size_t n) { return ProbeEscape(std::string(bytes, n)); }

// A NUL-terminated field of at most n bytes.
std::string Field(const char* text, size_t n) { return ProbeEscape(std::string(text, strnlen(text, n))); }

// A decimal number of at most nine digits.
std::optional<unsigned long> ParseNumber(const std::string& text) {
    // Nine digits reach 999999999 at most, which fits unsigned long and also int, so neither the
    // sum below nor the callers' casts to int overflow. Leading zeros count as digits, and a sign
    // or a space is refused.
    if (text.empty() || text.size() > 9) return std::nullopt;
    unsigned long value = 0;
    for (char c : text) {
        if (!IsDigit(c)) return std::nullopt;
        value = value * 10 + static_cast<unsigned long>(c - '0');
    }
    return value;
}

// A hex number of one to four digits.
std::optional<uint16_t> ParseHexCode(const std::string& text) {
    // Four digits are at most 0xFFFF, so the final cast loses nothing.
    if (text.empty() || text.size() > 4) return std::nullopt;
    unsigned value = 0;
    for (char c : text) {
        const int digit = HexDigitValue(c);
        if (digit < 0) return std::nullopt;
        value = value * 16 + static_cast<unsigned>(digit);
    }
    return static_cast<uint16_t>(value);
}

// One key on a terminal, as the command executor feeds the keys of a text.
std::string PressKey(uint8_t terminal, uint16_t code) {
    // RunKey has already checked that this terminal has a line, so the pointer is used without a
    // test.
    TerminalLine* line = TerminalLineOf(terminal);
    // The two selected terminals are saved and put back after the key, so that a key request does
    // not change which terminal later work applies to.
    const uint8_t active = GetActiveTerminal();
    const uint8_t command = GetCommandTerminal();
    SetActiveTerminal(terminal);
    SetCommandTerminal(terminal);
    SetKeyCode(code);
    DispatchConsoleKey();
    SetActiveTerminal(active);
    SetCommandTerminal(command);
    // The line is copied at its full fixed size, without relying on a NUL at its end.
    const std::string text(reinterpret_cast<const char*>(line->text), TERMINAL_TEXT_SIZE);
    // A refusal shows as a text within the line. It is answered as "(null)", the same word
    // RunTerminal gives for a command without a reply.
    return text.find(REFUSED_REPLY) != std::string::npos ? "(null)" : Escape(text.data(), text.size());
}

// The new server is held in a local pointer until it has started. Any earlier return destroys it
// together with its time seam, and g_served stays empty, so serve can be tried again.
std::string RunServe(const std::vector<std::string>& parts) {
    if (parts.size() != 4) return "error: serve needs FOLDER, INDEX and SCALE";
    if (g_served) return "error: a server runs";
    double scale = 1;
    if (!ParseTimeScale(parts[3], scale)) return "error: SCALE is a number of 0 or more";
    if (parts[1].empty() || parts[2].empty()) return "error: FOLDER and INDEX are not empty";
    auto served = std::make_unique<ServedEditor>(scale);
    // Port 0 is the socket convention for any free port, so the caller learns the real one from
    // the URL in the answer.
    served->server.SetPort(0);
    // The root is handed over with a slash at its end, whether or not the request had one. Calling
    // back() is defined because an empty FOLDER was refused above.
    served->server.SetDocumentRoot(parts[1].back() == '/' ? parts[1] : parts[1] + "/");
    served->server.SetIndexPage(parts[2]);
    if (!served->server.Start()) return "error: the server did not start";
    // The menu starts editing with fresh copies of the phone book.
    SyncPhoneBookCopies(0);
    g_served = std::move(served);
    return g_served->server.DrawLaunchUrl();
}

// The phone-book menu's close. Runs without ImageLock held by the caller.
std::string StopServing() {
    if (!g_served) return "error: no server runs";
    {
        // The lock covers only the stop and the copying of the phone book. It must be free again
        // before WaitForWorkers: a worker still busy with a request may be waiting for ImageLock,
        // and waiting for it with the lock held would never end.
        std::lock_guard lock(ImageLock);
        g_served->server.Stop();
        if (g_duplicateCheck == 1) SyncPhoneBookCopies(1);
    }
    g_served->server.WaitForWorkers();
    // Destroys the server first and then takes the time seam out, which leaves serve free to start
    // another.
    g_served.reset();
    return "ok";
}

// Taking the calls empties the list, so each message is answered once and a second request in a
// row gets an empty line. Tabs inside a message are escaped, so a bare tab in the answer separates
// two messages.
std::string TakeMessages() {
    std::string line;
    for (const FakeMessageBox::Call& call : g_messages.TakeCalls()) {
        if (!line.empty()) line += '\t';
        line += ProbeEscape(call.text);
    }
    return line;
}

// Items 1 to count: the three caller kinds, each answered and not, the
// answerer kinds in turn, and every seventh call without a date.
void FillCallHistory(int count) {
    using F = CallHistoryField;
    // Clearing first means that a shorter fill leaves no items of a longer one behind, and that a
    // count of 0 gives an empty history.
    ClearCallHistory();
    for (int item = 1; item <= count; ++item) {
        CallHistoryRecord r;
        char text[32];
        r.SetItemNumber(static_cast<uint16_t>(item));
        if (item % 7 != 0) {
            // The day runs from 1 to 28: item 30 gets 2026/12/03. Items 7, 14, 21 and so on skip
            // this.
            std::snprintf(text, sizeof text, "2026/12/%02d", 1 + item % 28);
            r.SetText(F::Date, text);
        }
        // Hours, minutes and seconds are each kept in range by their remainder: item 75 gives
        // 01:15:45.
        std::snprintf(text, sizeof text, "%02d:%02d:%02d", item / 60 % 24, item % 60, item * 7 % 60);
        r.SetText(F::CallTime, text);
        r.SetText(F::RingEndTime, text);
        std::snprintf(text, sizeof text, "%d", 101 + item % 60);
        r.SetText(F::CallerExtension, text);
        std::snprintf(text, sizeof text, "CALLER%d", item % 1000);
        r.SetText(F::CallerName, text);
        // The pattern repeats every six items: items 1 to 3 are answered calls of caller kinds 0,
        // 1 and 2, items 4 to 6 unanswered ones of the same kinds, and item 7 begins again.
        const int mix = (item - 1) % 6;
        r.SetCallerKind(static_cast<uint8_t>(mix % 3));
        r.SetAnswered(mix < 3);
        // Changes only at multiples of six, so it varies independently of the caller kind: items 1
        // to 5 get 0, items 6 to 11 get 1, items 12 to 17 get 2.
        r.SetAnswererKind(static_cast<uint8_t>((item / 6) % 3));
        r.SetTelephoneGroup(static_cast<uint8_t>(item % 16));
        std::snprintf(text, sizeof text, "%d", 201 + item % 48);
        r.SetText(F::CalledParty, text);
        // text still holds the called number from above. An answered call names it as the
        // answerer, an unanswered one as the call-back caller.
        if (mix < 3) {
            r.SetText(F::Answerer, text);
            r.SetText(F::EndTime, "23:59:59");
            r.SetText(F::TalkTime, "00:01:30");
        } else {
            r.SetText(F::CallBackCaller, text);
        }
        std::snprintf(text, sizeof text, "%02d", item % 4);
        r.SetText(F::ReasonCode, text);
        // Item numbers begin at 1 and slots at 0, so item 1 goes to slot 0.
        StoreCallHistoryRecord(static_cast<uint16_t>(item - 1), r);
    }
}

// As in the other handlers, parts[0] is the verb itself, so a request without arguments has one
// part and one with two arguments has three.
std::string RunReset(const std::vector<std::string>& parts) {
    if (parts.size() != 1) return "error: reset takes no argument";
    ResetImage();
    return "ok";
}

std::string RunPeek(const std::vector<std::string>& parts) {
    if (parts.size() != 4) return "error: peek needs ENTRY, OFFSET and COUNT";
    auto entry = ParseNumber(parts[1]);
    auto offset = ParseNumber(parts[2]);
    auto count = ParseNumber(parts[3]);
    if (!entry || !offset || !count) return "error: ENTRY, OFFSET and COUNT are decimal numbers";
    if (*entry >= static_cast<unsigned long>(BLOCK_DIRECTORY_SIZE)) return "error: no directory entry " + parts[1];
    unsigned long length = BlockDirectory[*entry].length;
    // The offset is tested first so that length - *offset cannot wrap below zero. In an entry of 4
    // bytes, offset 3 with count 2 is refused since 2 > 1, while a count of 0 is accepted up to
    // offset 4 and answers an empty line.
    if (*offset > length || *count > length - *offset) return "error: outside entry " + parts[1];
    const uint8_t* area = BlockArea(static_cast<int>(*entry));
    std::string out;
    for (unsigned long i = 0; i < *count; ++i) {
        if (i) out += ' ';
        AppendHexByte(out, area[*offset + i], HexCase::Lower);
    }
    return out;
}

std::string RunPrep(const std::vector<std::string>& parts) {
    if (parts.size() != 2) return "error: prep needs one TEXT";
    std::string text, error;
    if (!Unescape(parts[1], text, error)) return "error: " + error;
    // PrepareCommandText rewrites the text in place, so it gets a writable copy with its NUL. The
    // copy has no room beyond the length of the original text.
    std::vector<char> buffer(text.begin(), text.end());
    buffer.push_back('\0');
    PrepareCommandText(buffer.data());
    // Read again up to the NUL, because the rewritten text can be shorter: "*161101      #"
    // becomes "*161100#".
    std::string rewritten(buffer.data());
    return Escape(rewritten.data(), rewritten.size());
}

std::string RunExportOrImport(const std::vector<std::string>& parts) {
    const std::string& verb = parts[0];
    if (parts.size() != 3) return "error: " + verb + " needs KIND and PATH";
    auto kind = ParseNumber(parts[1]);
    if (!kind) return "error: KIND is a decimal number";
    if (parts[2].empty()) return "error: PATH is empty";
    size_t slash = parts[2].rfind('/');
    // The folder keeps its final slash: "/tmp/a/naisen.txt" splits into "/tmp/a/" and
    // "naisen.txt". A bare name is taken from the current folder.
    std::string folder = slash == std::string::npos ? "./" : parts[2].substr(0, slash + 1);
    std::string name = slash == std::string::npos ? parts[2] : parts[2].substr(slash + 1);
    SetDataFileLocation(folder, name);
    // Both verbs share this handler, and whatever is not "export" is handled as an import, which
    // matters if a further row of the table is given this function.
    if (verb == "export") return std::to_string(ExportDataFile(static_cast<int>(*kind)));
    // An import whose rows were not all read whole tells, after its result,
    // how many were not read and the line of the first, then how many were
    // read in part and the line of the first.
    FileReadReport report;
    std::string result = std::to_string(ImportDataFile(static_cast<int>(*kind), &report));
    if (report.notStored > 0)
        result +=
            "\tnot stored " + std::to_string(report.notStored) + ", first at line " + std::to_string(report.firstLine);
    if (report.inPart > 0)
        result +=
            "\tin part " + std::to_string(report.inPart) + ", first at line " + std::to_string(report.firstInPartLine);
    return result;
}

std::string RunSpeedDial(const std::vector<std::string>& parts) {
    if (parts.size() != 2) return "error: sd needs N";
    auto n = ParseNumber(parts[1]);
    // The limit keeps the cast below from wrapping: 65536 would otherwise read entry 0.
    if (!n || *n > 0xFFFF) return "error: N is a number of at most 65535";
    SpeedDialRecord r;
    LoadSpeedDialEntry(static_cast<uint16_t>(*n), r);
    // The line group is a single character without a NUL, so it is put in a variable that Field
    // can read as a text of one byte. A zero there gives an empty field.
    char lineGroup = static_cast<char>(r.LineGroup());
    return Field(r.Number(), SD_NUMBER_SIZE) + "\t" + Field(r.Name(), SD_NAME_SIZE) + "\t" +
           Field(r.Reading(), SD_READING_SIZE) + "\t" + Field(r.Usage(), SD_USAGE_SIZE) + "\t" +
           Field(r.Group(), SD_GROUP_SIZE) + "\t" + Field(&lineGroup, 1);
}

std::string RunExtension(const std::vector<std::string>& parts) {
    if (parts.size() != 2) return "error: ext needs POSITION";
    auto position = ParseNumber(parts[1]);
    if (!position || *position > 0xFFFF) return "error: POSITION is a number of at most 65535";
    ExtensionDirectoryEntry e;
    LoadExtensionDirectoryEntry(0, static_cast<uint16_t>(*position), e);
    return Field(e.Number(), EXT_NUMBER_SIZE) + "\t" + Field(e.Name(), EXT_NAME_SIZE) + "\t" +
           Field(e.Reading(), EXT_READING_SIZE);
}

std::string RunKeyText(const std::vector<std::string>& parts) {
    if (parts.size() != 3) return "error: keytext needs EXTENSION and KEY";
    auto extension = ParseNumber(parts[1]);
    auto key = ParseNumber(parts[2]);
    // These limits match the widths in the name below: extension 5 and key 7 give "i92_005_07",
    // and the longest name is 10 characters, well within the buffer.
    if (!extension || *extension > 999 || !key || *key > 99)
        return "error: EXTENSION has at most three digits and KEY at most two";
    char name[16];
    std::snprintf(name, sizeof name, "i92_%03lu_%02lu", *extension, *key);
    // Zeroed so that a text the call leaves unwritten is answered as an empty field.
    char label[KEY_LABEL_SIZE] = {};
    char code[KEY_CODE_TEXT_SIZE] = {};
    KeyAssignmentToText(name, label, code);
    return Field(code, sizeof code) + "\t" + Field(label, sizeof label);
}

std::string RunPage(const std::vector<std::string>& parts) {
    if (parts.size() != 3) return "error: page needs KEY and QUERY";
    // Done before the key is looked up. This is the step by which a posted phone-book form leaves
    // the working copy: an sd request shows the new entry only after a page request has followed
    // the post.
    PreparePageDataCopies(g_phoneBookPosted);
    // The buffer and the limit with which the web editor's worker asks.
    std::vector<char> script(1024000);
    // An empty QUERY is passed as a null pointer, not as an empty text.
    const int result =
        BuildPageValues(parts[1].c_str(), script.data(), 12000, parts[2].empty() ? nullptr : parts[2].c_str());
    // Returning here leaves the form report untaken, so it goes out with the next page that can be
    // built.
    if (result < 0) return "-1";
    const std::string text = script.data() + TakeFormReportScript(g_formReport);
    return Escape(text.data(), text.size());
}

std::string RunKey(const std::vector<std::string>& parts) {
    if (parts.size() != 3) return "error: key needs T and CODE";
    auto terminal = ParseNumber(parts[1]);
    auto code = ParseHexCode(parts[2]);
    // The terminal is tested at its full value, before the cast to a byte, so 257 is refused and
    // does not become terminal 1.
    if (!terminal || TerminalLineOf(static_cast<int>(*terminal)) == nullptr) return "error: T is a terminal 1-249";
    if (!code) return "error: CODE is one to four hex digits";
    return PressKey(static_cast<uint8_t>(*terminal), *code);
}

std::string RunPost(const std::vector<std::string>& parts) {
    if (parts.size() != 3) return "error: post needs PATH and BODY";
    std::string path, body, error;
    // PATH is decoded first and BODY only if that worked, so the error told is that of the first
    // bad field.
    if (!Unescape(parts[1], path, error) || !Unescape(parts[2], body, error)) return "error: " + error;
    const int steps = ApplyFormRequest(path, body.c_str(), g_phoneBookPosted, &g_formReport, path);
    // The first pair tells the duplicate found: a count of 1 with 0 and 49 means entries 0000 and
    // 0049. The error number can be left from an earlier post, so read it only when the usage
    // error before it is set.
    return std::to_string(steps) + "\t" + std::to_string(g_usageError) + "\t" + std::to_string(g_usageErrorNumber) +
           "\t" + std::to_string(g_duplicateCount) + "\t" + std::to_string(g_duplicatePairs[0].lower) + "\t" +
           std::to_string(g_duplicatePairs[0].higher);
}

std::string RunStop(const std::vector<std::string>& parts) {
    if (parts.size() != 1) return "error: stop takes no argument";
    return StopServing();
}

std::string RunLaunch(const std::vector<std::string>& parts) {
    if (parts.size() != 1) return "error: launch takes no argument";
    if (!g_served) return "error: no server runs";
    // Each request draws another URL. A URL opens the session once, so this is how a further
    // browser window gets in while the server runs.
    return g_served->server.DrawLaunchUrl();
}

std::string RunMessages(const std::vector<std::string>& parts) {
    if (parts.size() != 1) return "error: messages takes no argument";
    return TakeMessages();
}

std::string RunHistory(const std::vector<std::string>& parts) {
    if (parts.size() != 2) return "error: history needs COUNT";
    auto count = ParseNumber(parts[1]);
    // Compared before the cast to int. COUNT may be 0, which only empties the history.
    if (!count || *count > static_cast<unsigned long>(CALL_HISTORY_SLOTS))
        return "error: COUNT is a number of at most 3000";
    FillCallHistory(static_cast<int>(*count));
    return "ok";
}

std::string RunTerminal(const std::vector<std::string>& parts) {
    const std::string& verb = parts[0];
    if (parts.size() != 2) return "error: a terminal needs one TEXT";
    auto terminal = ParseNumber(verb);
    // The number is read without a test because FindVerb sends a request here only when its first
    // field parses as a number. It can still be too large for a byte, such as 256.
    if (*terminal > 255) return "error: terminal " + verb + " is not a byte";
    std::string text, error;
    if (!Unescape(parts[1], text, error)) return "error: " + error;
    const char* reply = ExecuteCommandText(static_cast<uint8_t>(*terminal), text.c_str());
    // A reply is 27 characters, padded with spaces, and is copied by that length and not up to a
    // NUL.
    return reply ? Escape(reply, 27) : "(null)";
}

// Declared ahead because the table below holds a pointer to it, while its body needs the finished
// table to print.
std::string RunHelp(const std::vector<std::string>& parts);

// ---- The verbs ------------------------------------------------------------------

enum class VerbLock { Locked, Unlocked };

// One row of the table. The arguments are field names with one space between them, or an empty
// text for none; RequestForm depends on that. The handler receives the whole split request and
// checks the number of fields itself.
struct ProbeVerb {
    const char* name;
    const char* arguments;
    const char* description;
    std::string (*run)(const std::vector<std::string>& parts);
    VerbLock lock;
};

// The macro fills the members in the order of ProbeVerb, so both must change together. A row
// writes its lock as the bare word Locked or Unlocked, which the macro completes to the
// enumerator.
constexpr ProbeVerb kVerbs[] = {
#define PROBE_VERB(name, arguments, description, handler, lock) {name, arguments, description, handler, VerbLock::lock},
#include "tests/tools/console_probe_verbs.def"
#undef PROBE_VERB
};

// The row that stands for every terminal number.
constexpr std::string_view kTerminalVerb = "T";

// The row of a request's first field; none for an unknown one.
const ProbeVerb* FindVerb(const std::string& name) {
    const bool terminal = ParseNumber(name).has_value();
    for (const ProbeVerb& verb : kVerbs) {
        // A first field of one to nine digits matches only the T row, whatever its value; the
        // range is left to RunTerminal. The letter T typed as a request matches nothing and is
        // answered as unknown.
        if (terminal ? verb.name == kTerminalVerb : verb.name == name && name != kTerminalVerb) return &verb;
    }
    return nullptr;
}

std::string Answer(const std::string& line) {
    const std::vector<std::string> parts = Split(line, '\t');
    const ProbeVerb* verb = FindVerb(parts[0]);
    if (verb == nullptr) return "error: unknown request \"" + Escape(parts[0].data(), parts[0].size()) + "\"";
    // An Unlocked handler takes ImageLock itself where it needs it. StopServing has to let the
    // lock go while it waits for the workers, so the row of stop must not be Locked.
    if (verb->lock == VerbLock::Unlocked) return verb->run(parts);
    // Held until the handler has built its whole answer, so a request served at the same time
    // cannot change the image halfway through it.
    std::lock_guard lock(ImageLock);
    return verb->run(parts);
}

// ---- The help -------------------------------------------------------------------

constexpr const char* kProtocol =
    "console-probe runs requests read from standard input, one a line, and answers each with one line on "
    "standard output. The fields of a request and of its answer are separated by tabs (<TAB> below); a line may "
    "end in CR LF. A TEXT and the answers write each byte below 0x20 or above 0x7E as \\xHH and the backslash as "
    "\\\\. A malformed request answers \"error: \" and the reason, a request of no verb below \"error: unknown "
    "request\" and its first field, and the program goes on with the next line.";

constexpr const char* kEndOfInput = "At the end of its input the program closes a server that still runs, and ends.";

constexpr size_t kHelpWidth = 79;

// Text in lines of at most kHelpWidth characters, each begun by indent.
void PrintWrapped(std::ostream& out, const std::string& text, const std::string& indent) {
    std::string line = indent;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        const std::string word = text.substr(start, end - start);
        // The line is longer than its indent once it holds a word, so a word too long for the
        // width gets a line of its own and no blank line comes before it. With 75 characters on
        // the line, a word of 3 still fits at 79 and one of 4 moves down.
        if (line.size() > indent.size() && line.size() + 1 + word.size() > kHelpWidth) {
            out << line << '\n';
            line = indent;
        }
        if (line.size() > indent.size()) line += ' ';
        line += word;
        start = end + 1;
    }
    out << line << '\n';
}

// A verb's request as help writes it: the name and its fields, <TAB> between.
std::string RequestForm(const ProbeVerb& verb) {
    std::string form = verb.name;
    // Split gives one empty part for an empty text, which would add a <TAB> with nothing behind
    // it, so a verb without fields returns here.
    if (*verb.arguments == '\0') return form;
    for (const std::string& argument : Split(verb.arguments, ' ')) form += "<TAB>" + argument;
    return form;
}

// Which verbs run under the image lock: all but the table's Unlocked rows.
std::string LockSentence() {
    std::vector<std::string> unlocked;
    for (const ProbeVerb& verb : kVerbs) {
        if (verb.lock == VerbLock::Unlocked) unlocked.push_back(verb.name);
    }
    std::string names;
    for (size_t i = 0; i < unlocked.size(); ++i) {
        // Only the last name is joined with "and": three names read "a, b and c", two read "a and
        // b".
        if (i > 0) names += i + 1 == unlocked.size() ? " and " : ", ";
        names += unlocked[i];
    }
    return "Every verb" + (names.empty() ? std::string() : " but " + names) +
           " runs under the image lock, taking turns with the requests of the server that serve starts.";
}

void PrintHelp(std::ostream& out) {
    PrintWrapped(out, std::string(kProtocol) + " " + LockSentence() + " " + kEndOfInput, "");
    out << "\nVerbs:\n";
    for (const ProbeVerb& verb : kVerbs) {
        // The request form is not wrapped, so it stands whole on one line, where the test program
        // looks for it.
        out << '\n' << RequestForm(verb) << '\n';
        PrintWrapped(out, verb.description, "    ");
    }
}

std::string RunHelp(const std::vector<std::string>& parts) {
    if (parts.size() != 1) return "error: help takes no argument";
    std::ostringstream help;
    PrintHelp(help);
    const std::string text = help.str();
    // Escaping turns each line end into \x0A, which puts the whole help on the single line that an
    // answer may take.
    return Escape(text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
    // Help is printed before any cold start, so it touches neither the image nor standard input.
    if (argc == 2 && std::strcmp(argv[1], "help") == 0) {
        PrintHelp(std::cout);
        return 0;
    }
    if (argc != 1) {
        std::cerr << "usage: console-probe [help]\n";
        return 2;
    }
    // A new process starts with the image zeroed and every global at its
    // start value: the cold start alone brings it to the start state.
    ScopedMessageBox messages(&g_messages);
    // The fake message box is already installed at this point, so a message shown during the cold
    // start is collected as well.
    ColdStartImage();
    std::string line;
    while (std::getline(std::cin, line)) {
        // getline removes the LF; a CR left by a CR LF line end would otherwise become part of the
        // last field.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Flushed after each answer because a program driving the probe through pipes waits for
        // this line before it sends the next request.
        std::cout << Answer(line) << '\n' << std::flush;
    }
    // Stops the server and waits for its workers while the globals they may use still exist. The
    // "ok" is dropped, as no request is waiting for it.
    if (g_served) StopServing();
    return 0;
}
