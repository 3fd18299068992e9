#include "web/posted_form.h"

#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cstring>
#include <utility>

#include "engine/command_descriptors.h"
#include "engine/console.h"
#include "engine/executor.h"
#include "engine/field_parsers.h"
#include "engine/terminal_line.h"
#include "phonebook/key_data.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/record_text.h"
#include "phonebook/speed_dial.h"
#include "platform/ascii.h"
#include "platform/sjis.h"
#include "web/page_field_map.h"
#include "web/texts.h"

namespace {

// ---- The real targets -------------------------------------------------------

class RealFormBridgeTargets : public IFormBridgeTargets {
public:
    int PrepareCommand(char* text) override { return PrepareCommandText(text); }
    const char* ExecuteCommand(uint8_t terminal, const char* text) override {
        return ExecuteCommandText(terminal, text);
    }
    SpeedDialStore StoreSpeedDial(uint16_t n, SpeedDialRecord& record) override {
        return StoreSpeedDialEntry(n, record) == 1 ? SpeedDialStore::Stored : SpeedDialStore::NoSlot;
    }
    SpeedDialStage StageSpeedDial(uint16_t n, SpeedDialRecord& record) override {
        return StageSpeedDialEntry(n, record) == 1 ? SpeedDialStage::UsageError : SpeedDialStage::NoUsageError;
    }
    uint8_t ReadStoredSpeedDial(uint16_t n, SpeedDialRecord& out) override {
        return g_duplicateCheck == 1 ? PeekWorkingSpeedDialEntry(n, out) : LoadSpeedDialEntry(n, out);
    }
    uint8_t LoadDirectory(uint16_t position, ExtensionDirectoryEntry& out) override {
        return LoadExtensionDirectoryEntry(0, position, out);
    }
    uint8_t StoreDirectory(uint16_t position, ExtensionDirectoryEntry& record) override {
        return StoreDirectoryEverywhere(position, record);
    }
    int StoreKeyData(const char* text, int flag) override { return StoreKeyDataText(text, flag); }
};

RealFormBridgeTargets g_realTargets;
IFormBridgeTargets* g_targets = &g_realTargets;

// ---- The report -------------------------------------------------------------

// The report of the form being applied, or null when none was asked for.
FormReport* g_report = nullptr;

// The members of a speed-dial row, numbered as in its names.
constexpr int SPEED_DIAL_MEMBERS = 6;
constexpr int USAGE_MEMBER = 4;

// What became of a posted speed-dial row in the store it went to.
enum class RowOutcome : uint8_t {
    Stored,      // stored; the stores may still have kept fields out
    UsageError,  // the staged store kept it out of the working copy
    NoSlot,      // the number has no slot: nothing changed
    NotStored,   // a field that decides the row did not fit: not stored
};

// A speed-dial row as it was posted, read back once the whole form is
// applied (the block stores may still change it).
struct PostedRow {
    uint16_t n;
    std::string stem;
    SpeedDialRecord posted;  // the fields as decoded, before any cut
    SpeedDialRecord before;  // the entry before the form
    RowOutcome outcome;
    bool staged;
    // Per member number: why the field's value was refused before any
    // store; empty for a value taken.
    std::array<std::string, SPEED_DIAL_MEMBERS + 1> refusals;
};
std::vector<PostedRow> g_postedRows;

void ReportStored(std::string_view name) {
    if (g_report) g_report->stored.emplace_back(name);
}

void ReportRefused(std::string_view name, const std::string& reason) {
    if (g_report) g_report->refused.push_back({std::string(name), reason});
}

// Stored, or refused for `why` when that is not empty.
void Report(std::string_view name, const std::string& why) {
    if (!why.empty())
        ReportRefused(name, why);
    else
        ReportStored(name);
}

// A reason with numbers in it.
std::string Formatted(const char* format, int a, int b = 0) {
    char text[256];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// A name less its last digit: the name of its group.
std::string_view StemOf(std::string_view name) { return name.substr(0, name.size() - 1); }

// ---- Names ------------------------------------------------------------------

// The values of the directory rows and key groups.
constexpr int DIRECTORY_MEMBERS = 3;
constexpr int KEY_GROUP_MEMBERS = 3;

// The key data store's flag: a type letter it does not know neither stores
// nor locks the key.
constexpr int UNKNOWN_LETTER_CHANGES_NOTHING = 1;

// Stop characters of the plain value decoders ("%" and "+" are decoded).
constexpr std::string_view VALUE_STOPS = "%+&=\r\n";
constexpr std::string_view DATA_VALUE_STOPS = "&=@,<>\r\n\t";
constexpr std::string_view TEXT_STOPS = "&=,<>\r\n\t";
constexpr int TEXT_PIECE_LIMIT = 20;

constexpr size_t CONSOLE_KEY_VALUE_WIDTH = 5;

int DecimalAt(std::string_view s, size_t at, size_t count) {
    int value = 0;
    for (size_t i = at; i < at + count; ++i) value = value * 10 + (s[i] - '0');
    return value;
}

// True when `s` is `pattern`, where "#" stands for any digit.
bool MatchesForm(std::string_view s, std::string_view pattern) {
    if (s.size() != pattern.size()) return false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (pattern[i] == '#' ? !IsDigit(s[i]) : s[i] != pattern[i]) return false;
    }
    return true;
}

// The number of an "h" name in its generated form: "h" + three digits (four
// when the first is "9"), then segments "_" + digits, each optionally
// followed by "s", then optionally "n" and one digit. -1 for any other name.
int ParseCommandName(std::string_view name, bool& grouped) {
    grouped = false;
    const std::string_view number = CommandDigitsOfName(name);
    if (number.empty()) return -1;
    size_t p = 1 + number.size();
    while (p < name.size()) {
        if (name[p] == '_') {
            const size_t start = ++p;
            while (p < name.size() && IsDigit(name[p])) ++p;
            if (p == start) return -1;
            if (p < name.size() && name[p] == 's') ++p;
        } else if (name[p] == 'n' && p + 2 == name.size() && IsDigit(name[p + 1])) {
            grouped = true;
            break;
        } else {
            return -1;
        }
    }
    return DecimalAt(number, 0, number.size());
}

// The commands that the editing pages show: only these are set from a form.
bool IsPageCommand(int number) {
    static const std::bitset<10000> commands = [] {
        std::bitset<10000> set;
        for (const FieldMapPage& page : GetPageFieldMap().pages)
            for (const FieldList& list : page.lists)
                for (const FieldTemplate& t : list.templates) {
                    // The number of a format is the number of its names.
                    const std::string_view number = CommandDigitsOfName(t.format);
                    if (!number.empty()) set.set(static_cast<size_t>(DecimalAt(number, 0, number.size())));
                }
        return set;
    }();
    return number >= 0 && number < 10000 && commands.test(static_cast<size_t>(number));
}

std::string_view FirstFive(std::string_view name) { return name.substr(0, 5); }

// True when value[p] is "%" followed by two hexadecimal digits.
bool IsEscapeAt(std::string_view value, size_t p) {
    return value[p] == '%' && p + 2 < value.size() && IsHexDigit(value[p + 1]) && IsHexDigit(value[p + 2]);
}

// How a posted value fits the field it is for.
enum class Fit : uint8_t {
    Whole,     // taken whole, within the field's room
    TooLong,   // it runs on past the room
    Unusable,  // a stop character or an escaped zero byte ends it early: a
               // character that the field cannot hold
};

enum class Decoding : uint8_t {
    Plain,  // UrlDecodeField with VALUE_STOPS
    Data,   // UrlDecodeField with DATA_VALUE_STOPS: command data
    Text,   // UrlDecodeText: names and readings
};

struct RoomValue {
    std::string text;
    Fit fit;
};

// Decodes a value for a field that holds `room` bytes. What the decoder
// leaves of the value says why it does not fit: nothing, more of it, or the
// character that ended it.
RoomValue DecodeForRoom(std::string_view value, Decoding how, size_t room) {
    const std::string_view stops = how == Decoding::Text   ? TEXT_STOPS
                                   : how == Decoding::Data ? DATA_VALUE_STOPS
                                                           : VALUE_STOPS;
    size_t taken = 0;
    RoomValue v;
    v.text = how == Decoding::Text ? UrlDecodeText(value, room, &taken) : UrlDecodeField(value, stops, room, &taken);
    if (taken >= value.size()) {
        v.fit = Fit::Whole;
        return v;
    }
    const char c = value[taken];
    const bool zero = IsEscapeAt(value, taken) && HexPairToByte(value.data() + taken + 1) == 0;
    const bool stop = c != '%' && c != '+' && stops.find(c) != std::string_view::npos;
    v.fit = zero || stop ? Fit::Unusable : Fit::TooLong;
    return v;
}

// True when the value's leading decimal digits read as the number 0 (also
// when there are none).
bool ReadsAsZero(const std::string& value) {
    for (char c : value) {
        if (!IsDigit(c)) return true;
        if (c != '0') return false;
    }
    return true;
}

// ---- Running a command ------------------------------------------------------

// Why the console's reply to a set command is no stored set: refused, not
// read back, or a show of the setting; null for a set ("P" at its end).
const char* SetReplyRefusal(const char* reply) {
    if (!reply) return FORM_REFUSED_BY_UNIT;
    std::string_view text(reply);
    if (text.find(MISMATCH_REPLY) != std::string_view::npos) return FORM_NOT_READ_BACK;
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    return !text.empty() && text.back() == 'P' ? nullptr : FORM_REFUSED_BY_UNIT;
}

// Closes, rewrites and runs a command text on terminal 1; a text over the
// limit is not run. Empty when the console stored it, else why not.
std::string RunCommand(std::string& command) {
    command += '#';
    if (command.size() > FORM_TEXT_LIMIT) return FORM_COMMAND_TOO_LONG;
    char text[FORM_TEXT_LIMIT + 1] = {};
    std::memcpy(text, command.data(), command.size());
    g_targets->PrepareCommand(text);
    const char* why = SetReplyRefusal(g_targets->ExecuteCommand(EXECUTOR_TERMINAL, text));
    return why ? why : "";
}

// AppendDataFields, with the reason of a refusal in `why`. A value is taken
// whole or not at all: one with more digits than its field takes is
// refused, since the console would take the digits beyond as the next
// field's or drop them.
int AppendDataFieldsWhy(std::string& command, const PostedForm& form, const FieldSpec& spec, std::string& why) {
    for (int i = 0; i < spec.dataCount; ++i) {
        const int index = i + 1 < FORM_MEMBER_SLOTS ? spec.values[static_cast<size_t>(i + 1)] : NO_FORM_FIELD;
        if (index == NO_FORM_FIELD) {
            why = FORM_DATA_MISSING;
            return 0;
        }
        const size_t maximum = spec.maximum[static_cast<size_t>(i)];
        const RoomValue decoded = DecodeForRoom(form.fields[static_cast<size_t>(index)].value, Decoding::Data, maximum);
        const std::string& value = decoded.text;
        const bool keys = std::all_of(value.begin(), value.end(), [&](char c) {
            return spec.hexData ? IsUpperHexDigitChar(static_cast<uint8_t>(c)) : IsDigit(c);
        });
        if (!keys || decoded.fit == Fit::Unusable) {
            why = spec.hexData ? FORM_NOT_HEX_DIGITS : FORM_NOT_DIGITS;
            return 0;
        }
        if (decoded.fit == Fit::TooLong) {
            why = Formatted(FORM_TOO_MANY_DIGITS_FORMAT, static_cast<int>(maximum));
            return 0;
        }
        const size_t minimum = spec.minimum[static_cast<size_t>(i)];
        if (i == spec.variableField && value.size() <= minimum) {
            command += value;
            return i + 1;
        }
        if (value.size() < minimum) {
            why = value.empty() ? FORM_VALUE_EMPTY : FORM_TOO_FEW_DIGITS;
            return 0;
        }
        command += value;
        if (i == 0 && spec.variableField == 1 && spec.minimum[1] == 0 && ReadsAsZero(value)) return 1;
    }
    return spec.dataCount;
}

// ---- Text fields ------------------------------------------------------------

// The value of member k, or an empty view when it was not gathered.
std::string_view MemberValue(const PostedForm& form, const FieldSpec& spec, int k) {
    const int index = spec.values[static_cast<size_t>(k)];
    return index == NO_FORM_FIELD ? std::string_view() : form.fields[static_cast<size_t>(index)].value;
}

// The leading decimal digits of a value, 255 when they exceed a byte.
uint8_t ByteValue(std::string_view value) {
    unsigned n = 0;
    for (char c : value) {
        if (!IsDigit(c)) break;
        n = std::min(256u, n * 10 + static_cast<unsigned>(c - '0'));
    }
    return static_cast<uint8_t>(std::min(n, 255u));
}

enum class TextKind : uint8_t {
    Plain,    // a telephone number, usage or group
    Name,     // Shift_JIS text
    Reading,  // single-byte text
};

// A text field of a record row that the form fills: the member it comes
// from, where it lies in the record, the bytes that the stored field keeps
// (its room), and how its value is decoded.
struct RowText {
    int member;
    size_t offset;
    size_t room;
    Decoding decoding;
    TextKind kind;
};

constexpr int GROUP_MEMBER = 5;
constexpr int LINE_GROUP_MEMBER = 6;

constexpr RowText kSpeedDialTexts[] = {
    {1, SD_NUMBER, SD_NUMBER_SIZE - 1, Decoding::Plain, TextKind::Plain},
    {2, SD_NAME, SD_NAME_SIZE - 1, Decoding::Text, TextKind::Name},
    {3, SD_READING, SD_READING_SIZE - 1, Decoding::Plain, TextKind::Reading},
    {USAGE_MEMBER, SD_USAGE, SD_USAGE_SIZE - 1, Decoding::Plain, TextKind::Plain},
    {GROUP_MEMBER, SD_GROUP, SD_GROUP_SIZE - 1, Decoding::Plain, TextKind::Plain},
};

// The directory keeps EXT_TEXT_CHARS bytes of a name or reading, though its
// record's fields are wider.
constexpr RowText kDirectoryTexts[] = {
    {2, EXT_NAME, EXT_TEXT_CHARS, Decoding::Text, TextKind::Name},
    {3, EXT_READING, EXT_TEXT_CHARS, Decoding::Text, TextKind::Reading},
};

// Puts a posted value into its field of `record` when it fits the field's
// room, whole; answers why not otherwise, leaving the field as it was.
std::string PutRowText(const RowText& t, std::string_view value, uint8_t* record) {
    const RoomValue v = DecodeForRoom(value, t.decoding, t.room);
    if (v.fit == Fit::Unusable) return FORM_UNUSABLE_CHARACTER;
    if (v.fit == Fit::TooLong) {
        const int room = static_cast<int>(t.room);
        return t.kind == TextKind::Name ? Formatted(FORM_NAME_TOO_LONG_FORMAT, room / 2, room)
                                        : Formatted(FORM_TOO_LONG_FORMAT, room);
    }
    std::memset(record + t.offset, 0, t.room);
    std::memcpy(record + t.offset, v.text.data(), v.text.size());
    return {};
}

// Cuts the names and readings of a record as the stores take them: a text
// that fills its room loses a last byte that would split a double-byte
// character (CutShiftJisText).
template <size_t N>
void CutRowTexts(uint8_t* record, const RowText (&texts)[N]) {
    for (const RowText& t : texts) {
        if (t.kind == TextKind::Plain) continue;
        uint8_t* field = record + t.offset;
        const std::string text(reinterpret_cast<const char*>(field), strnlen(reinterpret_cast<char*>(field), t.room));
        const size_t kept = CutShiftJisText(text, t.room);
        std::memset(field + kept, 0, text.size() - kept);
    }
}

// ---- Reading rows back ------------------------------------------------------

// A reading that the stores keep out.
bool HasNonReadingByte(const std::string& reading) {
    return std::any_of(reading.begin(), reading.end(),
                       [](char c) { return IsNonReadingByte(static_cast<uint8_t>(c)); });
}

// Why a stored name or reading differs from the posted one.
const char* TextRefusal(const std::string& posted, bool reading) {
    return reading && HasNonReadingByte(posted) ? FORM_READING_KEPT : FORM_TEXT_CHANGED;
}

bool SameRecord(const uint8_t* a, const uint8_t* b, size_t size) { return std::memcmp(a, b, size) == 0; }

// Each field of a speed-dial row that the phone book does not hold as it
// was posted, with the reason. The row counts as stored only when the form
// changed the entry: the page posts its whole block.
void ReportSpeedDialRow(const PostedRow& row) {
    auto field = [&](int k) { return row.stem + static_cast<char>('0' + k); };
    // A row that no store took: every field is named, each with its own
    // reason or with that of the row.
    auto refuseRow = [&](int k0, const std::string& reason, const char* others) {
        for (int k = 1; k <= SPEED_DIAL_MEMBERS; ++k) {
            const std::string& own = k == k0 ? reason : row.refusals[static_cast<size_t>(k)];
            ReportRefused(field(k), own.empty() ? others : own);
        }
    };
    char usageError[256];
    std::snprintf(usageError, sizeof usageError, HTTP_USAGE_ERROR_FORMAT, static_cast<int>(row.n));
    switch (row.outcome) {
        case RowOutcome::NotStored: return refuseRow(0, {}, FORM_ROW_NOT_STORED);
        case RowOutcome::NoSlot: return refuseRow(0, {}, FORM_NOT_SETTABLE);
        case RowOutcome::UsageError: return refuseRow(USAGE_MEMBER, usageError, FORM_ROW_NOT_STORED);
        case RowOutcome::Stored: break;
    }
    const SpeedDialRecord& p = row.posted;
    const std::string usage = RecordFieldText(p.Usage(), SD_USAGE_SIZE);
    const int usageValue = ReadTextAsNumber(usage.c_str(), SD_USAGE_SIZE);
    const bool extension =
        usage.size() == 3 && ((usageValue >= 101 && usageValue <= 160) || (usageValue >= 201 && usageValue <= 248));
    SpeedDialRecord s;
    g_targets->ReadStoredSpeedDial(row.n, s);
    const std::string storedUsage = RecordFieldText(s.Usage(), SD_USAGE_SIZE);
    const bool usageKept = storedUsage != usage && ReadTextAsNumber(storedUsage.c_str(), SD_USAGE_SIZE) != usageValue;
    char full[256];
    std::snprintf(full, sizeof full, FORM_USAGE_FULL_FORMAT, usage.c_str());
    // The direct store keeps the whole entry for the 31st entry of an
    // extension; the staged store keeps out only the usage.
    if (!row.staged && extension && usageKept) return refuseRow(USAGE_MEMBER, full, FORM_ROW_NOT_STORED);

    if (!SameRecord(s.bytes, row.before.bytes, SPEED_DIAL_ENTRY_SIZE)) ReportStored(row.stem);
    bool refused = false;
    for (int k = 1; k <= SPEED_DIAL_MEMBERS; ++k) {
        if (row.refusals[static_cast<size_t>(k)].empty()) continue;
        ReportRefused(field(k), row.refusals[static_cast<size_t>(k)]);
        refused = true;
    }
    auto posted = [&](int k) { return row.refusals[static_cast<size_t>(k)].empty(); };
    const std::string name = RecordFieldText(p.Name(), SD_NAME_SIZE),
                      reading = RecordFieldText(p.Reading(), SD_READING_SIZE);
    const std::string number = RecordFieldText(p.Number(), SD_NUMBER_SIZE);
    if (!refused && number.empty() && name.empty() && reading.empty()) return;  // an emptied entry
    if (posted(1) && RecordFieldText(s.Number(), SD_NUMBER_SIZE) != number) ReportRefused(field(1), FORM_NUMBER_KEPT);
    if (posted(2) && RecordFieldText(s.Name(), SD_NAME_SIZE) != name) ReportRefused(field(2), TextRefusal(name, false));
    if (posted(3) && RecordFieldText(s.Reading(), SD_READING_SIZE) != reading)
        ReportRefused(field(3), TextRefusal(reading, true));
    // A usage code may be written with leading zeros ("005" is stored as "5").
    if (usageKept) ReportRefused(field(USAGE_MEMBER), extension ? full : FORM_USAGE_CHANGED);
    const char* groupReason = storedUsage.size() == 3 ? FORM_GROUP_SET_BY_USAGE : FORM_TEXT_CHANGED;
    // A group of one digit is kept with its leading zero.
    const std::string storedGroup = RecordFieldText(s.Group(), SD_GROUP_SIZE),
                      postedGroup = RecordFieldText(p.Group(), SD_GROUP_SIZE);
    if (storedGroup != postedGroup && !(postedGroup.size() == 1 && storedGroup == "0" + postedGroup))
        ReportRefused(field(GROUP_MEMBER), groupReason);
    if (s.LineGroup() != '0' + p.LineGroup()) ReportRefused(field(LINE_GROUP_MEMBER), groupReason);
}

// The name and the reading of a directory row as the directory holds them.
void ReportDirectoryRow(const std::string& stem, uint16_t position, const ExtensionDirectoryEntry& before,
                        const ExtensionDirectoryEntry& posted, const std::string (&refusals)[DIRECTORY_MEMBERS + 1],
                        bool nameOnly) {
    ExtensionDirectoryEntry e;
    g_targets->LoadDirectory(position, e);
    if (!SameRecord(e.bytes, before.bytes, DIRECTORY_ENTRY_SIZE)) ReportStored(stem);
    for (int k = 2; k <= DIRECTORY_MEMBERS; ++k)
        if (!refusals[k].empty()) ReportRefused(stem + static_cast<char>('0' + k), refusals[k]);
    const std::string name = RecordFieldText(posted.Name(), EXT_NAME_SIZE);
    if (refusals[2].empty() && RecordFieldText(e.Name(), EXT_NAME_SIZE) != name)
        ReportRefused(stem + '2', TextRefusal(name, false));
    const std::string reading = RecordFieldText(posted.Reading(), EXT_READING_SIZE);
    if (!nameOnly && refusals[3].empty() && RecordFieldText(e.Reading(), EXT_READING_SIZE) != reading)
        ReportRefused(stem + '3', TextRefusal(reading, true));
}

// ---- Kinds of fields --------------------------------------------------------

// "i92_" + extension + "_" + key + "n" + k: label, type letter, code.
size_t ApplyKeyGroup(const PostedForm& form, size_t index, FieldSpec& spec) {
    GatherFieldGroup(form, index, KEY_GROUP_MEMBERS, spec);
    const std::string_view name = form.fields[index].name;
    const std::string type = UrlDecodeField(MemberValue(form, spec, 2), VALUE_STOPS, FORM_TEXT_LIMIT);
    if (type.empty()) {
        ReportRefused(StemOf(name), FORM_KEY_TYPE_MISSING);
        return spec.resume;
    }
    const std::string code = UrlDecodeField(MemberValue(form, spec, 3), VALUE_STOPS, FORM_TEXT_LIMIT);
    if (type[0] != 'A' && code.size() < 3) {
        ReportRefused(StemOf(name), FORM_KEY_CODE_SHORT);
        return spec.resume;
    }
    std::string text(name.substr(0, name.size() - 1));
    text += type[0];
    text += ',';
    text += type[0] == 'A' ? type : code;
    if (text.size() > FORM_TEXT_LIMIT)
        ReportRefused(StemOf(name), FORM_COMMAND_TOO_LONG);
    else
        Report(StemOf(name),
               g_targets->StoreKeyData(text.c_str(), UNKNOWN_LETTER_CHANGES_NOTHING) == 0 ? FORM_KEY_HELD : "");
    return spec.resume;
}

// "i14_" + extension + "_" + key + "_" + console + "n" + k, one field at a
// time; k = 1 is the key's label, which is not stored.
size_t ApplyConsoleKeyField(const PostedForm& form, size_t index) {
    const FormField& field = form.fields[index];
    if (field.name.back() == '1') return index + 1;
    const std::string value = UrlDecodeField(field.value, VALUE_STOPS, CONSOLE_KEY_VALUE_WIDTH);
    if (value.empty()) {
        ReportRefused(field.name, FORM_VALUE_EMPTY);
        return index + 1;
    }
    std::string text(field.name.substr(0, field.name.size() - 1));
    text += value;
    Report(field.name, g_targets->StoreKeyData(text.c_str(), UNKNOWN_LETTER_CHANGES_NOTHING) == 0 ? FORM_KEY_HELD : "");
    return index + 1;
}

// "m070_" + entry + "n" + k: number, name, reading, usage, speed-dial group,
// outside-line group. A value that does not fit its field is not stored: a
// number, name or reading keeps what the entry holds, while without its
// usage or group, which decide the row's other fields and the extension
// it is filed under, the row is not stored.
size_t ApplySpeedDialGroup(const PostedForm& form, size_t index, FieldSpec& spec) {
    GatherFieldGroup(form, index, SPEED_DIAL_MEMBERS, spec);
    PostedRow row;
    row.n = static_cast<uint16_t>(DecimalAt(form.fields[index].name, 5, 4));
    row.stem = std::string(StemOf(form.fields[index].name));
    row.staged = g_duplicateCheck == 1;
    g_targets->ReadStoredSpeedDial(row.n, row.before);
    SpeedDialRecord r;
    bool decided = true;
    for (const RowText& t : kSpeedDialTexts) {
        std::string& why = row.refusals[static_cast<size_t>(t.member)];
        why = PutRowText(t, MemberValue(form, spec, t.member), r.bytes);
        if (why.empty()) continue;
        if (t.member >= USAGE_MEMBER)
            decided = false;
        else
            std::memcpy(r.bytes + t.offset, row.before.bytes + t.offset, t.room);
    }
    r.LineGroup() = ByteValue(MemberValue(form, spec, LINE_GROUP_MEMBER));
    row.posted = r;
    CutRowTexts(r.bytes, kSpeedDialTexts);
    // A group is kept as the tool writes it and its files read it back (a
    // "6" typed stands for "06", a value outside 1-15 for "01"), so that a
    // file written of the entry reads back without a word to the same
    // bytes.
    if (r.Group()[0] != '\0') PutSpeedDialGroup(r.bytes + SD_GROUP, RecordFieldText(r.Group(), SD_GROUP_SIZE));
    if (!decided)
        row.outcome = RowOutcome::NotStored;
    else if (row.staged)
        row.outcome = g_targets->StageSpeedDial(row.n, r) == SpeedDialStage::UsageError ? RowOutcome::UsageError
                                                                                        : RowOutcome::Stored;
    else
        row.outcome =
            g_targets->StoreSpeedDial(row.n, r) == SpeedDialStore::Stored ? RowOutcome::Stored : RowOutcome::NoSlot;
    if (g_report) g_postedRows.push_back(std::move(row));
    return spec.resume;
}

// A directory row, "m072_" + position + "n" + k (k: extension number, not
// taken; name; reading) or, names only, "t" + position + "_" + three digits
// + "n" + k (k = 2 the name). The row keeps the number that the directory
// holds, and a "t" row its reading too; a value that does not fit its field
// keeps the field as it is.
size_t ApplyDirectoryGroup(const PostedForm& form, size_t index, FieldSpec& spec, bool nameOnly) {
    GatherFieldGroup(form, index, DIRECTORY_MEMBERS, spec);
    const auto position = static_cast<uint16_t>(DecimalAt(form.fields[index].name, nameOnly ? 1 : 5, 3));
    ExtensionDirectoryEntry e;
    g_targets->LoadDirectory(position, e);
    const ExtensionDirectoryEntry before = e;
    std::string refusals[DIRECTORY_MEMBERS + 1];
    for (const RowText& t : kDirectoryTexts)
        if (!nameOnly || t.kind == TextKind::Name)
            refusals[t.member] = PutRowText(t, MemberValue(form, spec, t.member), e.bytes);
    const ExtensionDirectoryEntry posted = e;  // the store cleans the record it is given
    CutRowTexts(e.bytes, kDirectoryTexts);
    if (!g_targets->StoreDirectory(position, e)) {
        ReportRefused(StemOf(form.fields[index].name), FORM_NOT_SETTABLE);
        return spec.resume;
    }
    if (g_report)
        ReportDirectoryRow(std::string(StemOf(form.fields[index].name)), position, before, posted, refusals, nameOnly);
    return spec.resume;
}

}  // namespace

// ---- The walk ---------------------------------------------------------------

PostedForm SplitPostedForm(std::string_view body) {
    PostedForm form;
    size_t start = 0;
    while (start < body.size()) {
        size_t end = body.find('&', start);
        if (end == std::string_view::npos) end = body.size();
        const std::string_view piece = body.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        const size_t equals = piece.find('=');
        if (equals == std::string_view::npos) break;
        form.fields.push_back({piece.substr(0, equals), piece.substr(equals + 1)});
    }
    for (size_t i = 0; i < form.fields.size(); ++i) {
        const std::string_view name = form.fields[i].name;
        if (name.size() < 2 || name.size() > FORM_TEXT_LIMIT || !IsDigit(name.back())) continue;
        form.stems[name.substr(0, name.size() - 1)].push_back(static_cast<uint32_t>(i));
    }
    return form;
}

void FormReport::Clear() {
    target.clear();
    stored.clear();
    refused.clear();
    notes.clear();
}

int ApplyPostedForm(const char* body, FormReport* report) {
    g_duplicateCount = 0;
    std::memset(g_duplicatePairs, 0, sizeof g_duplicatePairs);
    if (body == nullptr) return 0;
    const PostedForm form = SplitPostedForm(body);
    g_report = report;
    g_postedRows.clear();

    int steps = 0;
    int previousCommand = -1;
    FieldSpec spec;
    size_t i = 0;
    while (i < form.fields.size()) {
        ++steps;
        const std::string_view name = form.fields[i].name;
        size_t next = i + 1;
        int command = -1;
        if (name.size() > FORM_TEXT_LIMIT || name.empty()) {
            // skipped
        } else if (name[0] == 'h') {
            bool grouped = false;
            command = ParseCommandName(name, grouped);
            if (command >= 0 && IsPageCommand(command)) {
                if (command != previousCommand) LoadFieldSpec(std::string(name.substr(1)).c_str(), spec);
                next = grouped ? ApplyMultiFieldCommand(form, i, spec) : ApplySingleFieldCommand(form, i, spec);
            } else {
                command = -1;
            }
        } else if (MatchesForm(name, "i92_###_##n#")) {
            next = ApplyKeyGroup(form, i, spec);
        } else if (MatchesForm(name, "i14_###_##_#n#")) {
            next = ApplyConsoleKeyField(form, i);
        } else if ((name[0] == 'm' || name[0] == 's') && MatchesForm(name.substr(1), "070_####n#")) {
            next = ApplySpeedDialGroup(form, i, spec);
        } else if ((name[0] == 'm' || name[0] == 's') && MatchesForm(name.substr(1), "072_###n#")) {
            next = ApplyDirectoryGroup(form, i, spec, false);
        } else if (MatchesForm(name, "t###_###n#")) {
            next = ApplyDirectoryGroup(form, i, spec, true);
        }
        previousCommand = command;
        i = next;
    }
    if (report) {
        for (const PostedRow& row : g_postedRows) ReportSpeedDialRow(row);
        if (g_duplicateCount > 0) {
            char text[512];
            std::snprintf(text, sizeof text, HTTP_DUPLICATE_FORMAT, static_cast<int>(g_duplicatePairs[0].lower),
                          static_cast<int>(g_duplicatePairs[0].higher));
            report->notes.emplace_back(text);
        }
    }
    g_postedRows.clear();
    g_report = nullptr;
    return steps;
}

int LoadFieldSpec(const char* commandNumber, FieldSpec& spec) {
    const CommandDescriptor& row = CommandDescriptorTable[LookupCommandDescriptorText(commandNumber)];
    spec.addressCount = row.AddressFieldCount();
    spec.dataCount = row.DataFieldCount();
    spec.hexData = row.kind == KIND_HEX_DATA;
    spec.variableField = -1;
    spec.minimum.fill(0);
    spec.maximum.fill(0);
    for (int i = 0; i < spec.dataCount && i < FORM_MEMBER_SLOTS; ++i) {
        const auto k = static_cast<unsigned>(spec.addressCount + i + 1);
        spec.minimum[static_cast<size_t>(i)] = row.FieldMinimum(k);
        spec.maximum[static_cast<size_t>(i)] = row.FieldMaximum(k);
        if (spec.variableField < 0 && i + 1 < spec.dataCount && row.FieldMinimum(k) < row.FieldMaximum(k))
            spec.variableField = i;
    }
    return spec.dataCount;
}

int GatherFieldGroup(const PostedForm& form, size_t index, int expected, FieldSpec& spec) {
    spec.values.fill(NO_FORM_FIELD);
    const std::string_view name = form.fields[index].name;
    const char opening = name.back();
    auto member = [&](char digit) { return digit - '0'; };
    auto inGroup = [&](int k) { return k >= 1 && k <= expected; };

    int count = 0;
    bool seen[FORM_MEMBER_SLOTS] = {};
    seen[member(opening)] = true;
    if (inGroup(member(opening))) {
        spec.values[static_cast<size_t>(member(opening))] = static_cast<int>(index);
        ++count;
    }
    const auto stem = form.stems.find(name.substr(0, name.size() - 1));
    if (stem != form.stems.end()) {
        const std::vector<uint32_t>& later = stem->second;
        for (auto it = std::upper_bound(later.begin(), later.end(), index); it != later.end() && count < expected;
             ++it) {
            const int k = member(form.fields[*it].name.back());
            if (seen[k]) break;  // a later copy of the group
            seen[k] = true;
            if (!inGroup(k)) continue;
            spec.values[static_cast<size_t>(k)] = static_cast<int>(*it);
            ++count;
        }
    }

    size_t resume = index + 1;
    for (int k = std::min(expected, FORM_MEMBER_SLOTS - 1); k >= 1; --k) {
        if (spec.values[static_cast<size_t>(k)] != NO_FORM_FIELD) {
            resume = static_cast<size_t>(spec.values[static_cast<size_t>(k)]) + 1;
            break;
        }
    }
    while (resume < form.fields.size() && FirstFive(form.fields[resume].name) == FirstFive(name) &&
           form.fields[resume].name.back() != opening)
        ++resume;
    spec.resume = resume;
    return count;
}

size_t ApplyMultiFieldCommand(const PostedForm& form, size_t index, FieldSpec& spec) {
    const int gathered = GatherFieldGroup(form, index, spec.dataCount, spec);
    const std::string_view stem = StemOf(form.fields[index].name);
    if (spec.dataCount == 0 || gathered < spec.dataCount) {
        ReportRefused(stem, spec.dataCount == 0 ? FORM_NOT_SETTABLE : FORM_DATA_MISSING);
        return spec.resume;
    }
    std::string command;
    BuildGroupCommandPrefix(command, form.fields[index].name);
    std::string why;
    if (AppendDataFieldsWhy(command, form, spec, why) > 0) why = RunCommand(command);
    Report(stem, why);
    return spec.resume;
}

void BuildGroupCommandPrefix(std::string& command, std::string_view name) {
    command.assign(1, '*');
    size_t runStart = 1;
    for (size_t p = 1; p <= name.size(); ++p) {
        const char c = p < name.size() ? name[p] : 'n';
        if (c != '_' && c != 's' && c != 'n') continue;
        const std::string_view run = name.substr(runStart, p - runStart);
        command += run;
        if (c == 's') command += run;
        if (c == 'n') return;
        // After "s" the run before it stays the one that a further "s" repeats.
        runStart = p + 1;
    }
}

int AppendDataFields(std::string& command, const PostedForm& form, const FieldSpec& spec) {
    std::string why;
    return AppendDataFieldsWhy(command, form, spec, why);
}

size_t ApplySingleFieldCommand(const PostedForm& form, size_t index, FieldSpec& spec) {
    const FormField& field = form.fields[index];
    if (field.value.empty()) {
        ReportRefused(field.name, FORM_VALUE_EMPTY);
        return index + 1;
    }
    if (index + 1 < form.fields.size() && form.fields[index + 1].name == field.name) return index + 1;
    std::string command;
    BuildGroupCommandPrefix(command, field.name);
    std::string why = spec.dataCount == 1 ? "" : FORM_NOT_SETTABLE;
    if (spec.dataCount == 1) {
        spec.values.fill(NO_FORM_FIELD);
        spec.values[1] = static_cast<int>(index);
        AppendDataFieldsWhy(command, form, spec, why);
    }
    // A refused value runs the command without data, which changes nothing.
    const std::string ran = RunCommand(command);
    Report(field.name, why.empty() ? ran : why);
    return index + 1;
}

int AppendSingleDataField(std::string& command, const PostedForm& form, FieldSpec& spec, size_t index) {
    if (spec.dataCount != 1) return 0;
    spec.values.fill(NO_FORM_FIELD);
    spec.values[1] = static_cast<int>(index);
    return AppendDataFields(command, form, spec);
}

std::string UrlDecodeField(std::string_view value, std::string_view stops, size_t limit, size_t* taken) {
    std::string out;
    size_t p = 0;
    for (; p < value.size() && out.size() < limit; ++p) {
        const char c = value[p];
        if (c == '+') {
            out += ' ';
        } else if (IsEscapeAt(value, p)) {
            const char byte = static_cast<char>(HexPairToByte(value.data() + p + 1));
            if (byte == '\0') break;
            out += byte;
            p += 2;
        } else if (c != '%' && stops.find(c) != std::string_view::npos) {
            break;
        } else {
            out += c;
        }
    }
    if (taken) *taken = p;
    return out;
}

std::string UrlDecodeText(std::string_view value, size_t limit, size_t* taken) {
    std::string out;
    int pieces = 0;
    bool inRun = false;
    size_t p = 0;
    for (; p < value.size() && out.size() < limit; ++p) {
        const char c = value[p];
        if (IsEscapeAt(value, p)) {
            const char byte = static_cast<char>(HexPairToByte(value.data() + p + 1));
            if (pieces >= TEXT_PIECE_LIMIT || byte == '\0') break;
            out += byte;
            p += 2;
            ++pieces;
            inRun = false;
        } else if (c == '+') {
            out += ' ';
            ++pieces;
            inRun = false;
        } else if (TEXT_STOPS.find(c) != std::string_view::npos) {
            break;
        } else {
            if (!inRun) ++pieces;
            inRun = true;
            out += c;
        }
    }
    if (taken) *taken = p;
    return out;
}

size_t CutShiftJisText(const std::string& text, size_t width) {
    if (text.size() < width) return text.size();
    size_t leads = 0;
    for (size_t i = width; i > 0; --i) {
        if (!IsShiftJisLeadByte(static_cast<uint8_t>(text[i - 1]))) break;
        ++leads;
    }
    return leads % 2 == 1 ? width - 1 : width;
}

IFormBridgeTargets* SetFormBridgeTargets(IFormBridgeTargets* targets) {
    IFormBridgeTargets* previous = g_targets == &g_realTargets ? nullptr : g_targets;
    g_targets = targets ? targets : &g_realTargets;
    return previous;
}

uint8_t StoreDirectoryEverywhere(uint16_t position, ExtensionDirectoryEntry& record) {
    if (!StoreExtensionDirectoryEntry(0, position, record)) return 0;
    const int slot = PositionToDirectorySlot(position);
    const uint8_t* stored = DirectorySlot(std::as_const(g_phoneBook), slot);
    std::memcpy(DirectorySlot(g_phoneBookWorking, slot), stored, DIRECTORY_ENTRY_SIZE);
    std::memcpy(DirectorySlot(g_phoneBookStaging, slot), stored, DIRECTORY_ENTRY_SIZE);
    return 1;
}
