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

// A speed-dial row as it was posted, read back once the whole form is
// applied (the block stores may still change it).
struct PostedRow {
    uint16_t n;
    std::string stem;
    SpeedDialRecord posted;
    bool usageError;
};
std::vector<PostedRow> g_postedRows;

void ReportStored(std::string_view name) {
    if (g_report) g_report->stored.emplace_back(name);
}

void ReportRefused(std::string_view name, const std::string& reason) {
    if (g_report) g_report->refused.push_back({std::string(name), reason});
}

// Stored, or refused for `why` when that is not null.
void Report(std::string_view name, const char* why) {
    if (why)
        ReportRefused(name, why);
    else
        ReportStored(name);
}

// A name less its last digit: the name of its group.
std::string_view StemOf(std::string_view name) { return name.substr(0, name.size() - 1); }

// ---- Names ------------------------------------------------------------------

// The values of the record rows and key groups.
constexpr int SPEED_DIAL_MEMBERS = 6;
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

// Widths of the record fields that the form fills.
constexpr size_t NUMBER_WIDTH = 24;
constexpr size_t SPEED_DIAL_TEXT_WIDTH = 20;
constexpr size_t USAGE_WIDTH = 3;
constexpr size_t GROUP_WIDTH = 2;
constexpr size_t CONSOLE_KEY_VALUE_WIDTH = 5;

// `count` digits at `at`.
bool DigitsAt(std::string_view s, size_t at, size_t count) {
    if (s.size() < at + count) return false;
    return std::all_of(s.begin() + at, s.begin() + at + count, IsDigit);
}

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
    const size_t digits = name.size() > 1 && name[1] == '9' ? 4 : 3;
    if (!DigitsAt(name, 1, digits)) return -1;
    size_t p = 1 + digits;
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
    return DecimalAt(name, 1, digits);
}

// The commands that the editing pages show: only these are set from a form.
bool IsPageCommand(int number) {
    static const std::bitset<10000> commands = [] {
        std::bitset<10000> set;
        for (const FieldMapPage& page : GetPageFieldMap().pages)
            for (const FieldList& list : page.lists)
                for (const FieldTemplate& t : list.templates) {
                    // The number of a format is the number of its names.
                    const std::string_view format = t.format;
                    const size_t digits = format.size() > 1 && format[1] == '9' ? 4 : 3;
                    if (!format.empty() && format[0] == 'h' && DigitsAt(format, 1, digits))
                        set.set(static_cast<size_t>(DecimalAt(format, 1, digits)));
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
// limit is not run. Null when the console stored it, else why not.
const char* RunCommand(std::string& command) {
    command += '#';
    if (command.size() > FORM_TEXT_LIMIT) return FORM_COMMAND_TOO_LONG;
    char text[FORM_TEXT_LIMIT + 1] = {};
    std::memcpy(text, command.data(), command.size());
    g_targets->PrepareCommand(text);
    return SetReplyRefusal(g_targets->ExecuteCommand(EXECUTOR_TERMINAL, text));
}

// AppendDataFields, with the reason of a refusal in `why`.
int AppendDataFieldsWhy(std::string& command, const PostedForm& form, const FieldSpec& spec, const char*& why) {
    for (int i = 0; i < spec.dataCount; ++i) {
        const int index = i + 1 < FORM_MEMBER_SLOTS ? spec.values[static_cast<size_t>(i + 1)] : NO_FORM_FIELD;
        if (index == NO_FORM_FIELD) {
            why = FORM_DATA_MISSING;
            return 0;
        }
        const std::string value =
            UrlDecodeField(form.fields[static_cast<size_t>(index)].value, DATA_VALUE_STOPS, FORM_DATA_VALUE_LIMIT);
        const bool keys = std::all_of(value.begin(), value.end(), [&](char c) {
            return spec.hexData ? IsHexDigitChar(static_cast<uint8_t>(c)) : IsDigit(c);
        });
        if (!keys) {
            why = spec.hexData ? FORM_NOT_HEX_DIGITS : FORM_NOT_DIGITS;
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

// Writes `text` at `field`, cut to `width` bytes without splitting a
// double-byte character; the bytes behind it stay as they are (zero).
void PutCutText(uint8_t* field, const std::string& text, size_t width) {
    std::memcpy(field, text.data(), CutShiftJisText(text, width));
}

void PutText(uint8_t* field, const std::string& text, size_t width) {
    std::memcpy(field, text.data(), std::min(text.size(), width));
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

// Each field of a speed-dial row that the phone book does not hold as it
// was posted, with the reason.
void ReportSpeedDialRow(const PostedRow& row) {
    auto field = [&](int k) { return row.stem + static_cast<char>('0' + k); };
    if (row.usageError) {
        char text[256];
        std::snprintf(text, sizeof text, HTTP_USAGE_ERROR_FORMAT, static_cast<int>(row.n));
        ReportRefused(field(4), text);
        return;
    }
    ReportStored(row.stem);
    const SpeedDialRecord& p = row.posted;
    const std::string name = RecordFieldText(p.Name(), SD_NAME_SIZE),
                      reading = RecordFieldText(p.Reading(), SD_READING_SIZE);
    const std::string number = RecordFieldText(p.Number(), SD_NUMBER_SIZE);
    if (number.empty() && name.empty() && reading.empty()) return;  // an emptied entry
    SpeedDialRecord s;
    g_targets->ReadStoredSpeedDial(row.n, s);
    if (RecordFieldText(s.Number(), SD_NUMBER_SIZE) != number) ReportRefused(field(1), FORM_NUMBER_KEPT);
    if (RecordFieldText(s.Name(), SD_NAME_SIZE) != name) ReportRefused(field(2), TextRefusal(name, false));
    if (RecordFieldText(s.Reading(), SD_READING_SIZE) != reading) ReportRefused(field(3), TextRefusal(reading, true));
    // A usage code may be written with leading zeros ("005" is stored as "5").
    const std::string usage = RecordFieldText(p.Usage(), SD_USAGE_SIZE),
                      storedUsage = RecordFieldText(s.Usage(), SD_USAGE_SIZE);
    if (storedUsage != usage &&
        ReadTextAsNumber(storedUsage.c_str(), SD_USAGE_SIZE) != ReadTextAsNumber(usage.c_str(), SD_USAGE_SIZE)) {
        const int value = ReadTextAsNumber(usage.c_str(), SD_USAGE_SIZE);
        const bool extension = usage.size() == 3 && ((value >= 101 && value <= 160) || (value >= 201 && value <= 248));
        if (extension) {
            char text[256];
            std::snprintf(text, sizeof text, FORM_USAGE_FULL_FORMAT, usage.c_str());
            ReportRefused(field(4), text);
        } else {
            ReportRefused(field(4), FORM_USAGE_CHANGED);
        }
    }
    const char* groupReason = storedUsage.size() == 3 ? FORM_GROUP_SET_BY_USAGE : FORM_TEXT_CHANGED;
    if (RecordFieldText(s.Group(), SD_GROUP_SIZE) != RecordFieldText(p.Group(), SD_GROUP_SIZE))
        ReportRefused(field(5), groupReason);
    if (s.LineGroup() != '0' + p.LineGroup()) ReportRefused(field(6), groupReason);
}

// The name and the reading of a directory row as the directory holds them.
void ReportDirectoryRow(const std::string& stem, uint16_t position, const ExtensionDirectoryEntry& posted,
                        bool nameOnly) {
    ReportStored(stem);
    ExtensionDirectoryEntry e;
    g_targets->LoadDirectory(position, e);
    const std::string name = RecordFieldText(posted.Name(), EXT_NAME_SIZE);
    if (RecordFieldText(e.Name(), EXT_NAME_SIZE) != name) ReportRefused(stem + '2', TextRefusal(name, false));
    const std::string reading = RecordFieldText(posted.Reading(), EXT_READING_SIZE);
    if (!nameOnly && RecordFieldText(e.Reading(), EXT_READING_SIZE) != reading)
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
               g_targets->StoreKeyData(text.c_str(), UNKNOWN_LETTER_CHANGES_NOTHING) == 0 ? FORM_KEY_HELD : nullptr);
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
    Report(field.name,
           g_targets->StoreKeyData(text.c_str(), UNKNOWN_LETTER_CHANGES_NOTHING) == 0 ? FORM_KEY_HELD : nullptr);
    return index + 1;
}

// "m070_" + entry + "n" + k: number, name, reading, usage, speed-dial group,
// outside-line group.
size_t ApplySpeedDialGroup(const PostedForm& form, size_t index, FieldSpec& spec) {
    GatherFieldGroup(form, index, SPEED_DIAL_MEMBERS, spec);
    SpeedDialRecord r;
    PutText(r.bytes + SD_NUMBER, UrlDecodeField(MemberValue(form, spec, 1), VALUE_STOPS, NUMBER_WIDTH), NUMBER_WIDTH);
    PutCutText(r.bytes + SD_NAME, UrlDecodeText(MemberValue(form, spec, 2), SPEED_DIAL_TEXT_WIDTH),
               SPEED_DIAL_TEXT_WIDTH);
    PutCutText(r.bytes + SD_READING, UrlDecodeField(MemberValue(form, spec, 3), VALUE_STOPS, SPEED_DIAL_TEXT_WIDTH),
               SPEED_DIAL_TEXT_WIDTH);
    PutText(r.bytes + SD_USAGE, UrlDecodeField(MemberValue(form, spec, 4), VALUE_STOPS, USAGE_WIDTH), USAGE_WIDTH);
    PutText(r.bytes + SD_GROUP, UrlDecodeField(MemberValue(form, spec, 5), VALUE_STOPS, GROUP_WIDTH), GROUP_WIDTH);
    r.LineGroup() = ByteValue(MemberValue(form, spec, 6));
    const auto n = static_cast<uint16_t>(DecimalAt(form.fields[index].name, 5, 4));
    const SpeedDialRecord posted = r;  // the stores change the record they are given
    bool usageError = false;
    if (g_duplicateCheck == 1)
        usageError = g_targets->StageSpeedDial(n, r) == SpeedDialStage::UsageError;
    else
        g_targets->StoreSpeedDial(n, r);
    if (g_report) g_postedRows.push_back({n, std::string(StemOf(form.fields[index].name)), posted, usageError});
    return spec.resume;
}

// A directory row, "m072_" + position + "n" + k (k: extension number, not
// taken; name; reading) or, names only, "t" + position + "_" + three digits
// + "n" + k (k = 2 the name). The row keeps the number that the directory
// holds, and a "t" row its reading too.
size_t ApplyDirectoryGroup(const PostedForm& form, size_t index, FieldSpec& spec, bool nameOnly) {
    GatherFieldGroup(form, index, DIRECTORY_MEMBERS, spec);
    const auto position = static_cast<uint16_t>(DecimalAt(form.fields[index].name, nameOnly ? 1 : 5, 3));
    ExtensionDirectoryEntry e;
    g_targets->LoadDirectory(position, e);
    std::memset(e.Name(), 0, EXT_NAME_SIZE);
    const size_t nameWidth = nameOnly ? SPEED_DIAL_TEXT_WIDTH : EXT_TEXT_CHARS;
    PutCutText(e.bytes + EXT_NAME, UrlDecodeText(MemberValue(form, spec, 2), nameWidth), nameWidth);
    if (!nameOnly) {
        std::memset(e.Reading(), 0, EXT_READING_SIZE);
        PutCutText(e.bytes + EXT_READING, UrlDecodeText(MemberValue(form, spec, 3), EXT_TEXT_CHARS), EXT_TEXT_CHARS);
    }
    const ExtensionDirectoryEntry posted = e;  // the store cleans the record it is given
    if (!g_targets->StoreDirectory(position, e)) {
        ReportRefused(StemOf(form.fields[index].name), FORM_NOT_SETTABLE);
        return spec.resume;
    }
    if (g_report) ReportDirectoryRow(std::string(StemOf(form.fields[index].name)), position, posted, nameOnly);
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
    for (int i = 0; i < spec.dataCount && i < FORM_MEMBER_SLOTS; ++i) {
        const auto k = static_cast<unsigned>(spec.addressCount + i + 1);
        spec.minimum[static_cast<size_t>(i)] = row.FieldMinimum(k);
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
    const char* why = nullptr;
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
    const char* why = nullptr;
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
    const char* why = spec.dataCount == 1 ? nullptr : FORM_NOT_SETTABLE;
    if (spec.dataCount == 1) {
        spec.values.fill(NO_FORM_FIELD);
        spec.values[1] = static_cast<int>(index);
        AppendDataFieldsWhy(command, form, spec, why);
    }
    // A refused value runs the command without data, which changes nothing.
    const char* ran = RunCommand(command);
    Report(field.name, why ? why : ran);
    return index + 1;
}

int AppendSingleDataField(std::string& command, const PostedForm& form, FieldSpec& spec, size_t index) {
    if (spec.dataCount != 1) return 0;
    spec.values.fill(NO_FORM_FIELD);
    spec.values[1] = static_cast<int>(index);
    return AppendDataFields(command, form, spec);
}

std::string UrlDecodeField(std::string_view value, std::string_view stops, size_t limit) {
    std::string out;
    for (size_t p = 0; p < value.size() && out.size() < limit; ++p) {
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
    return out;
}

std::string UrlDecodeText(std::string_view value, size_t limit) {
    std::string out;
    int pieces = 0;
    bool inRun = false;
    for (size_t p = 0; p < value.size() && out.size() < limit; ++p) {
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
