// The posted-form bridge of the web editor: the body of a posted editing page
// ("application/x-www-form-urlencoded", name=value pairs joined by "&") turned
// into changes of the system's data.
//
//   "h" names    set commands of the programming console, run on terminal 1
//   "i92", "i14" key data texts (StoreKeyDataText)
//   "m070_"      speed-dial entries ("s070_" alike)
//   "m072_", "t" extension directory entries ("s072_" alike)
//
// The body is split once into its pairs; names are compared whole and nothing
// is searched for inside values, so the work grows with the body's length.
// Fields that belong together (a command's data fields, the columns of a
// record row) form a group: their names differ only in the last digit, which
// says which member a field is. Every other name is skipped: web items ("m"
// names of other numbers), "w" names, the label of a console key ("i14" names
// ending in "n1"), "h" names of commands that no editing page shows.
//
// An "h" value holds only digits ("A"-"F" too for the hex data of 9520): the
// console takes every byte as a key, so a value holding "*", "#" or any other
// byte is refused and can neither end its command nor start another one.
//
// The speed-dial stores record usage errors and duplicates in g_usageError,
// g_usageErrorNumber, g_duplicateCount and g_duplicatePairs. Given a
// FormReport, the bridge also says field by field what it stored and what it
// did not store, and why, for the page that posted the form.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "platform/scoped_seam.h"

// A name, a command text and a key data text hold at most this many
// characters; longer ones are skipped or not run.
constexpr size_t FORM_TEXT_LIMIT = 63;

// Group members are numbered by the name's last digit.
constexpr int FORM_MEMBER_SLOTS = 10;
constexpr int NO_FORM_FIELD = -1;

// One pair of the body.
struct FormField {
    std::string_view name;
    std::string_view value;
};

// The body split into its pairs, with the fields of each stem (a name less
// its last digit) in body order.
struct PostedForm {
    std::vector<FormField> fields;
    std::unordered_map<std::string_view, std::vector<uint32_t>> stems;
};

// Splits at "&" and at the first "=" of each piece. An empty piece (a leading
// or doubled "&") is passed over; the first other piece without "=" ends the
// form. The views point into `body`.
PostedForm SplitPostedForm(std::string_view body);

// What a field group gathered and, for an "h" group, the command's layout.
struct FieldSpec {
    int addressCount = 0;
    int dataCount = 0;
    // The first data field whose minimum digits are below its maximum and
    // that is not the last one; -1 when there is none.
    int variableField = -1;
    std::array<uint8_t, FORM_MEMBER_SLOTS> minimum{};  // per data field, from 0
    std::array<uint8_t, FORM_MEMBER_SLOTS> maximum{};  // per data field: the most digits it takes
    bool hexData = false;                              // data digits may be "A"-"F"
    // Per member number k (1..9): the index of its field in the form, or
    // NO_FORM_FIELD. Data field i is member i + 1.
    std::array<int, FORM_MEMBER_SLOTS> values{};
    size_t resume = 0;  // the field the walk goes on with after the group
};

// What a posted form did. A name is a field's name, or for the data fields
// of one command and for the fields of one key or record row the group's
// name (the fields' name less its last digit).
struct FormReport {
    struct Refusal {
        std::string name;
        std::string reason;  // Shift_JIS
    };
    // The request target the form was posted to, as the browser sent it.
    std::string target;
    // The commands and keys stored, and the rows that the form changed (a
    // row with some fields refused too); a row posted as it stood is not
    // one of them, since the speed-dial page posts its whole block.
    std::vector<std::string> stored;
    // The fields and groups not stored as posted.
    std::vector<Refusal> refused;
    // What the stores found in what they stored (duplicate numbers).
    std::vector<std::string> notes;

    bool Empty() const { return target.empty() && stored.empty() && refused.empty() && notes.empty(); }
    void Clear();
};

// Applies every field of a NUL-terminated body; answers the number of fields
// and groups stepped through. Clears g_duplicateCount and g_duplicatePairs
// first (the caller clears g_usageError). With a report, fills its stored
// and refused lists: a command that its field values cannot make or that the
// console refuses, a key that is not stored, each field of a speed-dial or
// directory row that the stores kept or changed (read back after the whole
// form, once the blocks of 50 are stored again), and every field of a row
// that was not stored. A value longer than its field's room (the digits of
// the command's data field, the characters of the record's field) is not
// cut: nothing of it is stored and the field is refused.
int ApplyPostedForm(const char* body, FormReport* report = nullptr);

// The layout of a command given by its number text: address and data field
// counts, fewest and most digits, variable field. Answers the data field
// count.
int LoadFieldSpec(const char* commandNumber, FieldSpec& spec);

// Gathers the group that field `index` opens: the later fields of the same
// stem, each the member of its last digit, until `expected` members 1 ..
// `expected` are there, a member number comes again (a later copy of the
// group) or the stem has no more fields. Sets spec.values and spec.resume:
// behind the member of the highest number, passing over the fields that
// share the group's first five characters but not the opening field's last
// digit. Answers the number of members gathered.
int GatherFieldGroup(const PostedForm& form, size_t index, int expected, FieldSpec& spec);

// An "h" name ending in "n" and a digit: the group of the command's data
// fields, run as one set command when every member is there and the values
// pass. Answers the field the walk goes on with.
size_t ApplyMultiFieldCommand(const PostedForm& form, size_t index, FieldSpec& spec);

// Appends "*" and the name from its second character up to an "n": every run
// between "_" marks is appended, and a run followed by "s" twice (a range
// whose end is its start). "h009_101sn1" gives "*009101101".
void BuildGroupCommandPrefix(std::string& command, std::string_view name);

// Appends the data values of spec.values to a command text; answers the
// number appended, 0 when the command is refused (a missing member, a value
// below its minimum digits or above its maximum, a byte that is no digit).
int AppendDataFields(std::string& command, const PostedForm& form, const FieldSpec& spec);

// An "h" name without a data field mark: one set command, unless the value
// is empty or the next field has the same name (the later one is applied).
// A refused value runs the command without data, which changes nothing.
// Answers the field the walk goes on with.
size_t ApplySingleFieldCommand(const PostedForm& form, size_t index, FieldSpec& spec);

// The value of field `index` as the command's only data field; 0 (nothing
// appended) when the command has not exactly one data field.
int AppendSingleDataField(std::string& command, const PostedForm& form, FieldSpec& spec, size_t index);

// Decodes a value up to its first stop character or its end, at most `limit`
// bytes: "%" and two hexadecimal digits give that byte, "+" a blank, a "%"
// without two hexadecimal digits stays a "%". "%" and "+" are decoded even
// when `stops` names them. An escaped zero byte ends the text, as it ends
// the texts that the stores are given. With `taken`, says how many
// characters of `value` were read: fewer than its length when a stop
// character, an escaped zero byte or the limit ended the text.
std::string UrlDecodeField(std::string_view value, std::string_view stops, size_t limit, size_t* taken = nullptr);

// The decoder of names and readings: stops at "&", "=", ",", "<", ">", CR,
// LF and TAB, and ends before an escape once 20 pieces (runs of plain
// characters, escapes and "+") have been taken. `taken` as above.
std::string UrlDecodeText(std::string_view value, size_t limit, size_t* taken = nullptr);

// Cuts Shift_JIS text to a fixed width: of its first `width` bytes, the lead
// bytes (IsShiftJisLeadByte) that end them are counted; an odd count drops
// the last byte, so that no double-byte character is split. Answers the
// length kept.
size_t CutShiftJisText(const std::string& text, size_t width);

// ---- Where the bridge's changes go ------------------------------------------

// What the direct store did with a speed-dial row.
enum class SpeedDialStore : uint8_t {
    Stored,  // into the current phone book
    NoSlot,  // the number has no slot in the current layout; nothing changed
};

// What the staged store found in a speed-dial row.
enum class SpeedDialStage : uint8_t {
    NoUsageError,
    UsageError,  // the row's usage raised a usage error (g_usageError)
};

// The engine and the stores as the bridge calls them; tests install a
// recording implementation.
class IFormBridgeTargets {
public:
    virtual ~IFormBridgeTargets() = default;
    virtual int PrepareCommand(char* text) = 0;
    virtual const char* ExecuteCommand(uint8_t terminal, const char* text) = 0;
    // The direct store (g_duplicateCheck 0) and the staged store (1).
    virtual SpeedDialStore StoreSpeedDial(uint16_t n, SpeedDialRecord& record) = 0;
    virtual SpeedDialStage StageSpeedDial(uint16_t n, SpeedDialRecord& record) = 0;
    // The entry as the stores left it, without changing any copy: the
    // working copy's with the duplicate check on, else the current one's.
    virtual uint8_t ReadStoredSpeedDial(uint16_t n, SpeedDialRecord& out) = 0;
    virtual uint8_t LoadDirectory(uint16_t position, ExtensionDirectoryEntry& out) = 0;
    // Into the current phone book and, at the same slot, both editing copies.
    virtual uint8_t StoreDirectory(uint16_t position, ExtensionDirectoryEntry& record) = 0;
    virtual int StoreKeyData(const char* text, int flag) = 0;
};

// Installs an implementation (nullptr restores the real one); answers the one
// installed before (nullptr for the real one).
IFormBridgeTargets* SetFormBridgeTargets(IFormBridgeTargets* targets);

using ScopedFormBridgeTargets = ScopedSeam<IFormBridgeTargets*, SetFormBridgeTargets>;

// The real directory store: StoreExtensionDirectoryEntry into g_phoneBook,
// then the stored slot copied into g_phoneBookWorking and g_phoneBookStaging,
// so that a later commit of the working copy cannot bring the old row back.
uint8_t StoreDirectoryEverywhere(uint16_t position, ExtensionDirectoryEntry& record);
