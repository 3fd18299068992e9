/*
 * Feeds url-encoded form bodies to the form bridge and checks what comes out. The table tests put
 * recording targets in place of the engine and the stores, so that they compare the exact calls
 * and their order. The engine tests run the same bodies against the real phone book and follow a
 * row from the editing copies to the commit, the report given back for the page, and the data
 * files. State passes through globals such as g_duplicateCheck, g_usageError and the duplicate
 * pairs, so a test sets those it depends on before it posts.
 */
#include "web/posted_form.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/executor.h"
#include "phonebook/data_files.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "phonebook/text_file.h"
#include "platform/local_clock.h"
#include "platform/sjis.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"
#include "web/form_requests.h"
#include "web/page_data.h"
#include "web/texts.h"

namespace {

// The length is bounded by the size of the field, so a text that fills its field without a
// terminating zero is still read within it.
std::string Text(const char* field, size_t size) { return std::string(field, strnlen(field, size)); }

// Records what the bridge hands on, one line a call: "*...#" for a command
// run on terminal 1 after it was rewritten, "stage N ..." and "store N ..."
// for speed-dial rows (number|name|reading|usage|group|outside-line group),
// "dir P number|name|reading" and "key TEXT FLAG".
class RecordingTargets : public IFormBridgeTargets {
public:
    std::vector<std::string> calls;

    int PrepareCommand(char* text) override {
        m_prepared = text;
        return 0;
    }
    // A command is logged bare only if it goes to terminal 1 with the very text that
    // PrepareCommand saw last. Otherwise the line starts with "unprepared" and matches no expected
    // call, so the order prepare, then execute is checked without a test of its own.
    const char* ExecuteCommand(uint8_t terminal, const char* text) override {
        const bool ready = terminal == 1 && m_prepared == text;
        calls.push_back(ready ? text : "unprepared " + std::to_string(terminal) + " " + text);
        return nullptr;
    }
    // Answers Stored, as StageSpeedDial answers NoUsageError, so the bridge goes on as after a
    // success. Which of the two is called shows in the first word of the logged line.
    SpeedDialStore StoreSpeedDial(uint16_t n, SpeedDialRecord& r) override {
        Row("store", n, r);
        return SpeedDialStore::Stored;
    }
    SpeedDialStage StageSpeedDial(uint16_t n, SpeedDialRecord& r) override {
        Row("stage", n, r);
        return SpeedDialStage::NoUsageError;
    }
    uint8_t ReadStoredSpeedDial(uint16_t, SpeedDialRecord& out) override {
        out.Clear();
        return 1;
    }
    // Every position holds the number 4321, the name OLD and the reading OLDR.
    uint8_t LoadDirectory(uint16_t, ExtensionDirectoryEntry& out) override {
        // Fixed old values make it visible which fields a form replaced: an expected
        // "4321|NAME|OLDR" would mean that only the name came from the body, while number and
        // reading were carried over from the stored entry.
        out.Clear();
        std::strcpy(out.Number(), "4321");
        std::strcpy(out.Name(), "OLD");
        std::strcpy(out.Reading(), "OLDR");
        return 1;
    }
    uint8_t StoreDirectory(uint16_t position, ExtensionDirectoryEntry& e) override {
        calls.push_back("dir " + std::to_string(position) + " " + Text(e.Number(), EXT_NUMBER_SIZE) + "|" +
                        Text(e.Name(), EXT_NAME_SIZE) + "|" + Text(e.Reading(), EXT_READING_SIZE));
        return 1;
    }
    int StoreKeyData(const char* text, int flag) override {
        calls.push_back("key " + std::string(text) + " " + std::to_string(flag));
        return 1;
    }

private:
    void Row(const char* kind, uint16_t n, SpeedDialRecord& r) {
        calls.push_back(std::string(kind) + " " + std::to_string(n) + " " + Text(r.Number(), SD_NUMBER_SIZE) + "|" +
                        Text(r.Name(), SD_NAME_SIZE) + "|" + Text(r.Reading(), SD_READING_SIZE) + "|" +
                        Text(r.Usage(), SD_USAGE_SIZE) + "|" + Text(r.Group(), SD_GROUP_SIZE) + "|" +
                        std::to_string(r.LineGroup()));
    }
    std::string m_prepared;
};

// One body and what must come of it. steps is the return value of ApplyPostedForm and may exceed
// the number of calls, because a name that is skipped or a value that runs nothing is still
// counted: "h001_1=&h001_2=5" takes 2 steps but makes 1 call.
struct FormCase {
    const char* what;
    std::string body;
    int duplicateCheck;
    int steps;
    std::vector<std::string> calls;
};

class PostedFormTest : public ImageTest {
protected:
    // The duplicate count and the first pair are filled with junk before the call, so the zeros
    // expected afterwards prove that ApplyPostedForm clears them itself. The targets are made anew
    // for each case, and they are declared before the scope object that installs them, so they
    // outlive it.
    void Check(const FormCase& c) {
        RecordingTargets targets;
        ScopedFormBridgeTargets installed(&targets);
        g_duplicateCheck = c.duplicateCheck;
        g_duplicateCount = 7;
        g_duplicatePairs[0] = {1, 2};
        EXPECT_EQ(ApplyPostedForm(c.body.c_str()), c.steps) << c.what;
        EXPECT_EQ(targets.calls, c.calls) << c.what;
        EXPECT_EQ(g_duplicateCount, 0) << c.what;
        EXPECT_EQ(g_duplicatePairs[0].lower, 0) << c.what;
    }
};

// Builds the six members of one row, with reading YOMI, group 02 and outside-line group 3 fixed.
// Number 5 gives the stem m070_0005n and the names m070_0005n1 to m070_0005n6. The values go in as
// they are, so a caller must pass a name already escaped.
std::string SpeedDialRow(int n, const std::string& number, const std::string& name, const std::string& usage) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "m070_%04dn", n);
    const std::string s = stem;
    return s + "1=" + number + "&" + s + "2=" + name + "&" + s + "3=YOMI&" + s + "4=" + usage + "&" + s + "5=02&" + s +
           "6=3";
}

// What the engine and the stores receive for the bodies the pages post.
TEST_F(PostedFormTest, FieldsBecomeCommandsAndRecords) {
    // Nineteen bytes put the next character on the edge of the 20-byte name. A two-byte character
    // makes 21 and the name is dropped; a lone lead byte makes 20 but is cut off again; 18 bytes
    // and a two-byte character make 20 and are kept whole.
    const std::string nineteen(19, 'N');
    // A command is the digits of the name, its segments and the value between * and #: h001_1=102
    // becomes *001 1 102#, written without blanks. A segment marked s is written twice, as both
    // ends of a range, so h009_102sn1=34 becomes *009 102 102 34#. For speed-dial rows the third
    // value chooses the store: 1 leads to a "stage" line, 0 to a "store" line.
    const FormCase cases[] = {
        {"of two fields of one name the later is applied", "h001_1=101&h001_1=102", 1, 2, {"*0011102#"}},
        {"the members of a one-field command after the first are passed over",
         "h009_101sn1=12&h009_101sn2=1&h009_101sn3=2&h009_101sn4=3&h009_102sn1=34&h009_102sn2=5",
         1,
         2,
         {"*00910110112#", "*00910210234#"}},
        {"a two-digit field posted with one digit runs without data", "h087=5", 1, 1, {"*087#"}},
        {"a range segment and a further segment", "h030_101s_01=101", 1, 1, {"*03010110101101#"}},
        {"an empty single value runs nothing", "h001_1=&h001_2=5", 1, 2, {"*0012#"}},
        {"the variable field with no more than its minimum ends the command",
         "h9309_01n1=12&h9309_01n2=&h9309_01n3=7",
         1,
         1,
         {"*93090112#"}},
        {"a first field of 0 before an optional second ends the command",
         "h9309_01n1=00&h9309_01n2=5&h9309_01n3=7",
         1,
         1,
         {"*93090100#"}},
        {"every data field, in any order", "h9309_01n3=7&h9309_01n1=12&h9309_01n2=5", 1, 1, {"*9309011257#"}},
        {"a missing member runs nothing", "h9309_01n1=12&h9309_01n2=5", 1, 1, {}},
        {"a member below its minimum drops the command", "h9309_01n1=1&h9309_01n2=5&h9309_01n3=7", 1, 1, {}},
        {"a data value is taken whole or not at all: past a stop character or its field's digits it runs without data",
         "h001_1=102@5&h035_1=" + std::string(17, '7') + "&h001_2=1023&h035_2=" + std::string(16, '7'),
         1,
         4,
         {"*0011#", "*0351#", "*0012#", "*0352" + std::string(16, '7') + "#"}},
        {"a group member past its field's digits drops the command",
         "h009_101sn1=001&h009_102sn1=00",
         1,
         2,
         {"*00910210200#"}},
        {"hex digits only for 9520", "h9520_1=0A1B2C3D&h001_1=A", 1, 2, {"*952010A1B2C3D#", "*0011#"}},
        {"a speed-dial row to the staged store",
         SpeedDialRow(5, "03-1234", "A%82%A0+B", "101"),
         1,
         1,
         {"stage 5 03-1234|A\x82\xA0 B|YOMI|101|02|3"}},
        {"a speed-dial row to the current phone book",
         SpeedDialRow(9999, "1", "X", "1"),
         0,
         1,
         {"store 9999 1|X|YOMI|1|02|3"}},
        {"a name of 21 bytes is not stored, the rest of its row is",
         SpeedDialRow(1, "1", nineteen + "%82%A0", "1"),
         1,
         1,
         {"stage 1 1||YOMI|1|02|3"}},
        {"a name that fills its 20 bytes with a lead byte loses it",
         SpeedDialRow(1, "1", nineteen + "%82", "1"),
         1,
         1,
         {"stage 1 1|" + nineteen + "|YOMI|1|02|3"}},
        {"a name of 20 bytes ending in a double-byte character keeps it",
         SpeedDialRow(1, "1", std::string(18, 'N') + "%82%A0", "1"),
         1,
         1,
         {"stage 1 1|" + std::string(18, 'N') + "\x82\xA0|YOMI|1|02|3"}},
        {"missing members are empty, the outside-line group 0", "s070_0042n2=ONLY", 1, 1, {"stage 42 |ONLY||||0"}},
        {"a number past 24 characters or one with a stop character is not stored",
         "m070_0002n1=" + std::string(25, '1') +
             "&m070_0002n2=A&m070_0002n4=1&m070_0003n1=12=3&m070_0003n4=1&"
             "m070_0004n1=" +
             std::string(24, '1') + "&m070_0004n4=1",
         1,
         3,
         {"stage 2 |A||1||0", "stage 3 |||1||0", "stage 4 " + std::string(24, '1') + "|||1||0"}},
        {"a usage or group past its room leaves the whole row out",
         "m070_0002n1=1&m070_0002n4=1010&m070_0003n1=1&m070_0003n4=1&m070_0003n5=123",
         1,
         2,
         {}},
        {"a key without function stores its letter as code",
         "i92_101_01n1=LABEL&i92_101_01n2=A&i92_101_01n3=",
         1,
         1,
         {"key i92_101_01nA,A 1"}},
        {"a key code of three characters", "i92_101_02n2=F&i92_101_02n3=101", 1, 1, {"key i92_101_02nF,101 1"}},
        {"a type with a two-character code stores nothing", "i92_101_01n2=B&i92_101_01n3=12", 1, 1, {}},
        {"an empty type stores nothing", "i92_101_01n2=&i92_101_01n3=101", 1, 1, {}},
        {"an escaped zero byte ends a value", "i14_101_01_1n2=%00F,101&i92_101_03n2=%00&i92_101_03n3=101", 1, 2, {}},
        {"a console key field, its first five characters",
         "i14_101_01_1n2=F%2C10199",
         1,
         1,
         {"key i14_101_01_1nF,101 1"}},
        {"an unknown i name is skipped", "i00=5&h001_1=101", 1, 2, {"*0011101#"}},
        {"a directory row keeps the number it holds",
         "m072_101n1=999&m072_101n2=NAME&m072_101n3=YOMI",
         1,
         1,
         {"dir 101 4321|NAME|YOMI"}},
        {"directory texts past 10 bytes keep the stored ones",
         "m072_102n2=123456789%82%A0&m072_102n3=ABCDEFGHIJK&m072_103n2=123456789%82&m072_103n3=ABCDEFGHIJ&"
         "t104_001n2=ABCDEFGHIJK",
         1,
         3,
         {"dir 102 4321|OLD|OLDR", "dir 103 4321|123456789|ABCDEFGHIJ", "dir 104 4321|OLD|OLDR"}},
        {"a t group changes only the name",
         "t101_001n1=1&t101_001n2=NEW&t101_001n3=R",
         1,
         1,
         {"dir 101 4321|NEW|OLDR"}},
        {"groups one after the other",
         "m072_101n2=A&m072_101n3=B&m072_102n2=C&h001_1=101",
         1,
         3,
         {"dir 101 4321|A|B", "dir 102 4321|C|", "*0011101#"}},
    };
    for (const FormCase& c : cases) Check(c);
}

// Bodies no page posts: nothing runs that the pages would not run.
TEST_F(PostedFormTest, HostileBodies) {
    // The name has 10001 characters. It must be passed over as a whole and still count as a step,
    // and the field after it must be applied as usual.
    const std::string longName = "h" + std::string(10000, '1');
    // A bad single value and a bad group member end differently: h001_1=1# still runs as *0011#,
    // which carries no data, while one bad member drops the command of its group. The length cases
    // sit on a limit: 5 + 58 characters make a name of 63, which is accepted, but its command has
    // 1 + 3 + 58 + 3 + 1 = 66 characters and is not run.
    const FormCase cases[] = {
        {"a name of 10 KB is skipped", longName + "=5&h001_1=101", 1, 2, {"*0011101#"}},
        {"a name of 64 characters is skipped", "h001_" + std::string(59, '1') + "=1", 1, 1, {}},
        {"a command text over 63 characters is not run", "h001_" + std::string(58, '1') + "=111", 1, 1, {}},
        {"a single value with * runs without data", "h001_1=1*1", 1, 1, {"*0011#"}},
        {"a single value with # runs without data", "h001_1=1#", 1, 1, {"*0011#"}},
        {"an escaped back-space is refused", "h001_1=10%08", 1, 1, {"*0011#"}},
        {"an escaped * is refused", "h001_1=%2A", 1, 1, {"*0011#"}},
        {"a blank from + is refused", "h001_1=1+1", 1, 1, {"*0011#"}},
        {"a group value with # drops the command", "h009_101sn1=1#", 1, 1, {}},
        {"a group value with an escaped * drops the command", "h9309_01n1=12&h9309_01n2=%2A&h9309_01n3=7", 1, 1, {}},
        {"a truncated escape is a % and refused", "h001_1=10%4", 1, 1, {"*0011#"}},
        {"a truncated escape in a name stays", "m072_101n2=AB%4", 1, 1, {"dir 101 4321|AB%4|"}},
        {"a value that spells a name stays a value",
         "m070_0001n2=m070_0001n4=5&h001_1=h001_1=102",
         1,
         2,
         {"stage 1 |||||0", "*0011#"}},
        {"a body without = applies nothing", "h001_1", 1, 0, {}},
        {"the walk ends at a piece without =", "h001_1=101&junk&h001_2=102", 1, 1, {"*0011101#"}},
        {"leading and doubled & are passed over", "&&h001_1=101&&h001_2=102&", 1, 2, {"*0011101#", "*0012102#"}},
        {"web items, w names and console key labels are skipped",
         "m059_101=5&m014_0001=3&m073_0001n01=x&w001=1&i14_101_01_1n1=LABEL&h001_1=101",
         1,
         6,
         {"*0011101#"}},
        {"commands no page shows never run from a form", "h007=1&h023_0000=12&h024_0000=12&h120=2", 1, 4, {}},
        {"an h name out of its form is skipped", "h001-1=1&h001_=1&h001_1x=1&h001_1n=1&h001_1n12=1", 1, 5, {}},
        {"a value of 2 MB is not stored", "m070_0003n2=" + std::string(2000000, 'A'), 1, 1, {"stage 3 |||||0"}},
        {"a repeated member starts a later copy of the group",
         "m072_101n2=A&m072_101n2=B&m072_101n3=C",
         1,
         2,
         {"dir 101 4321|A|", "dir 101 4321|B|C"}},
    };
    for (const FormCase& c : cases) Check(c);
}

TEST(PostedFormDecoders, DecodeAndCut) {
    // The second argument lists the characters that end a value, the third the most characters
    // taken. Although % and + are in the list, %41 becomes A and + becomes a blank; the bare & is
    // what ends this text.
    EXPECT_EQ(UrlDecodeField("a%41+b&c", "%+&=\r\n", 63), "aA b");
    EXPECT_EQ(UrlDecodeField("%26x=y", "%+&=\r\n", 63), "&x");  // an escaped stop character is taken
    // An escape without two hex digits is no escape: the % and what follows stay as they are.
    EXPECT_EQ(UrlDecodeField("12%zz", "&", 63), "12%zz");
    EXPECT_EQ(UrlDecodeField("123456", "&", 4), "1234");
    EXPECT_EQ(UrlDecodeText("ab,cd", 63), "ab");
    EXPECT_EQ(UrlDecodeText("ab\tcd", 63), "ab");
    EXPECT_EQ(UrlDecodeText("a<b", 63), "a");
    // Twenty pieces, then decoding ends before the next escape.
    std::string pieces, decoded;
    // Each round adds two pieces, the plain run "a" and the escape "%41", so ten rounds reach the
    // limit of twenty. A plain run after that is still copied, which is why the "b" below arrives,
    // but the %42 behind it does not.
    for (int i = 0; i < 10; ++i) {
        pieces += "a%41";
        decoded += "aA";
    }
    EXPECT_EQ(UrlDecodeText(pieces + "%42", 63), decoded);
    EXPECT_EQ(UrlDecodeText(pieces + "b%42", 63), decoded + "b");

    // When the text fills the width, the run of lead-range bytes at its end decides. Bytes of an
    // even run pair up and stay; an odd run leaves a lead byte without its trail byte, and that
    // one is cut. With "ab" and three such bytes, two form a character and the third goes, so 4 of
    // 5 bytes are kept. 0xFD is outside the lead range and stays.
    const struct {
        std::string text;
        size_t width;
        size_t kept;
    } cuts[] = {
        {"abc", 5, 3},
        {"abcd\x82", 5, 4},
        {"abc\x82\xA0", 5, 5},
        {"ab\x82\x82\x82", 5, 4},     // three lead-range bytes at the end: odd
        {"a\x82\x82\x82\x82", 5, 5},  // four: even
        {"abcd\xE0", 5, 4},
        {"abcd\xFD", 5, 5},
    };
    for (const auto& c : cuts) EXPECT_EQ(CutShiftJisText(c.text, c.width), c.kept) << c.text;
}

// With the real engine and stores.
class PostedFormEngineTest : public ImageTest {};

// Rows 0 to 49, posted in one body like a block of the editor. Row 7 gets the number 03120007 and
// the name NAME7, the values looked up after the commit.
std::string SpeedDialBlock() {
    std::string body;
    for (int n = 0; n < 50; ++n) {
        if (n) body += "&";
        char number[16];
        std::snprintf(number, sizeof number, "0312%04d", n);
        body += SpeedDialRow(n, number, "NAME" + std::to_string(n), "1");
    }
    return body;
}

// Serves one page the way a request does: the editing copies are settled first, then the values
// are built from them. A posted flag of 1 makes PreparePageDataCopies commit and set the flag back
// to 0; with 0 it refreshes the copies from the phone book. Calling this twice after a post
// therefore runs both halves of the cycle.
void RunPage(int& posted) {
    PreparePageDataCopies(posted);
    std::vector<char> script(1024000);
    BuildPageValues("16_1.js", script.data(), 12000, nullptr);
}

TEST_F(PostedFormEngineTest, PostsSurviveTheEditingCycle) {
    int posted = 0;
    EXPECT_EQ(ApplyFormRequest("\\hoshu\\16tansyuku_1.html", SpeedDialBlock().c_str(), posted), 50);
    EXPECT_EQ(posted, 1);
    // Set back by hand, so that the 1 expected below must come from the second request and not
    // from the first.
    posted = 0;
    EXPECT_EQ(ApplyFormRequest("\\hoshu\\17tel_1.html", "m072_101n1=9&m072_101n2=KITCHEN&m072_101n3=KI", posted), 1);
    EXPECT_EQ(posted, 1);
    // The staged rows wait in the working copy; the directory row is
    // already in the phone book.
    SpeedDialRecord r;
    LoadSpeedDialEntry(7, r);
    EXPECT_STREQ(r.Number(), "");

    RunPage(posted);  // commits
    EXPECT_EQ(posted, 0);
    RunPage(posted);         // refreshes the copies from the phone book
    SyncPhoneBookCopies(1);  // the menu's close

    LoadSpeedDialEntry(7, r);
    EXPECT_STREQ(r.Number(), "03120007");
    EXPECT_STREQ(r.Name(), "NAME7");
    ExtensionDirectoryEntry e;
    LoadExtensionDirectoryEntry(0, 101, e);
    // The form posted the number 9 for this row, but a directory row takes only its name and
    // reading from the form; the number held by the entry stays.
    EXPECT_STREQ(e.Number(), "101");
    EXPECT_STREQ(e.Name(), "KITCHEN");
    EXPECT_STREQ(e.Reading(), "KI");
}

TEST_F(PostedFormEngineTest, WithoutTheDuplicateCheckRowsGoStraightIntoThePhoneBook) {
    // With the check off a row skips the editing copies. It is in the phone book at once, without
    // a commit, and the working copy of the same entry stays empty.
    g_duplicateCheck = 0;
    int posted = 0;
    ApplyFormRequest("\\hoshu\\16tansyuku_1.html", SpeedDialRow(3, "0451", "DIRECT", "1").c_str(), posted);
    SpeedDialRecord r;
    LoadSpeedDialEntry(3, r);
    EXPECT_STREQ(r.Number(), "0451");
    EXPECT_STREQ(r.Name(), "DIRECT");
    LoadWorkingSpeedDialEntry(3, r);
    EXPECT_STREQ(r.Number(), "");
}

TEST_F(PostedFormEngineTest, UsageErrorsAndDuplicatesAreReported) {
    int posted = 0;
    // A leftover error from an earlier post. The request must clear it, since neither of its two
    // rows has a bad usage.
    g_usageError = 1;
    const std::string body = SpeedDialRow(0, "111", "A", "1") + "&" + SpeedDialRow(49, "111", "B", "1");
    ApplyFormRequest("\\hoshu\\16tansyuku_1.html", body.c_str(), posted);
    EXPECT_EQ(g_usageError, 0);
    EXPECT_EQ(g_duplicateCount, 1);
    // Rows 0 and 49 share the number 111, which gives one pair with the smaller entry number in
    // lower.
    EXPECT_EQ(g_duplicatePairs[0].lower, 0);
    EXPECT_EQ(g_duplicatePairs[0].higher, 49);

    // Usage 0 is the error here, and its entry number 60 is kept for the message. The count of 1
    // from the request before must fall to 0, so duplicates do not carry over from post to post.
    ApplyFormRequest("\\hoshu\\16tansyuku_1.html", SpeedDialRow(60, "222", "C", "0").c_str(), posted);
    EXPECT_EQ(g_usageError, 1);
    EXPECT_EQ(g_usageErrorNumber, 60);
    EXPECT_EQ(g_duplicateCount, 0);
}

TEST_F(PostedFormEngineTest, TheNumberOfADirectoryRowStaysInThe990Layout) {
    g_speedDialMemoryMode[0] = SPEED_DIAL_MEMORY_990;
    ExtensionDirectoryEntry e;
    std::strcpy(e.Number(), "1234");
    ASSERT_EQ(StoreExtensionDirectoryEntry(0, 201, e), 1);
    // The posted 999 must not replace the 1234 stored above, in this layout as in the other one.
    ApplyPostedForm("m072_201n1=999&m072_201n2=HALL&m072_201n3=HO");
    LoadExtensionDirectoryEntry(0, 201, e);
    EXPECT_STREQ(e.Number(), "1234");
    EXPECT_STREQ(e.Name(), "HALL");
    // The editing copies hold the same row.
    const int slot = PositionToDirectorySlot(201);
    // Directory rows do not wait for a commit: the same bytes must be in the phone book, the
    // working copy and the staging copy. A copy left behind could bring the old row back when it
    // is written over the phone book.
    EXPECT_EQ(std::memcmp(DirectorySlot(g_phoneBookWorking, slot), DirectorySlot(g_phoneBook, slot), 79), 0);
    EXPECT_EQ(std::memcmp(DirectorySlot(g_phoneBookStaging, slot), DirectorySlot(g_phoneBook, slot), 79), 0);
}

// The report of a form: "NAME" for what was stored, "NAME: REASON" for
// what was refused, "note: TEXT" for the notes, in that order.
std::vector<std::string> Reported(const std::string& body) {
    // The three kinds of lines are joined into one list so that a case can state the whole report
    // at once. An empty list thus means that nothing was stored, refused or noted, as for a row
    // posted exactly as it stands.
    FormReport report;
    int posted = 0;
    ApplyFormRequest("\\hoshu\\settings.html", body.c_str(), posted, &report, "/x");
    EXPECT_EQ(report.target, "/x");
    std::vector<std::string> lines = report.stored;
    for (const FormReport::Refusal& r : report.refused) lines.push_back(r.name + ": " + r.reason);
    for (const std::string& note : report.notes) lines.push_back("note: " + note);
    return lines;
}

// Unlike SpeedDialRow, this leaves reading and group to the caller, because their refusals are
// under test here; the name is N and the outside-line group 0.
std::string Row(int n, const std::string& number, const std::string& reading, const std::string& usage,
                const std::string& group) {
    char stem[16];
    std::snprintf(stem, sizeof stem, "m070_%04dn", n);
    const std::string s = stem;
    return s + "1=" + number + "&" + s + "2=N&" + s + "3=" + reading + "&" + s + "4=" + usage + "&" + s + "5=" + group +
           "&" + s + "6=0";
}

// What each posted field did reaches the page: the commands that the console
// refused or that their values cannot make, and each field of a row that the
// stores kept or changed.
TEST_F(PostedFormEngineTest, TheReportNamesWhatWasRefusedAndWhy) {
    // Thirty entries with usage 102 use up the room of that extension, so a 31st with the same
    // usage must be refused. SyncPhoneBookCopies(0) then brings them into the editing copies,
    // where the staged store looks; without it only the direct store would meet a full extension.
    for (int n = 0; n < 30; ++n) {
        SpeedDialRecord r;
        std::snprintf(r.Number(), SD_NUMBER_SIZE, "0399%04d", n);
        std::strcpy(r.Usage(), "102");
        ASSERT_EQ(StoreSpeedDialEntry(static_cast<uint16_t>(1000 + n), r), 1);
    }
    SyncPhoneBookCopies(0);
    const std::string usageError = "短縮番号 0003 の用途が「0」または範囲外に設定されています。"_sjis;
    char full[256];
    std::snprintf(full, sizeof full, FORM_USAGE_FULL_FORMAT, "102");
    const std::string rowOut = FORM_ROW_NOT_STORED;
    // Expected lines for a row that was left out entirely: the field k0 carries the real reason,
    // and the other five say that their row was not stored. With k0 = 4 that is the usage.
    auto wholeRow = [&](const std::string& stem, int k0, const std::string& reason) {
        std::vector<std::string> lines;
        for (int k = 1; k <= 6; ++k) lines.push_back(stem + std::to_string(k) + ": " + (k == k0 ? reason : rowOut));
        return lines;
    };
    const std::string twoByte = "%82%A0";
    // Eleven double-byte characters are 22 bytes, one character more than the 20 bytes of a name
    // hold.
    std::string elevenWide;
    for (int i = 0; i < 11; ++i) elevenWide += twoByte;
    const struct {
        const char* what;
        std::string body;
        // A single value is reported under its full name, a group under its stem: h009_101sn
        // stands for its members together. A row that was stored in part appears twice, once as
        // the stem m070_0006n and again with the number of each member that was refused.
        std::vector<std::string> lines;
        // Most rows go to the staged store. The case that needs the direct store sets 0, since the
        // two treat a full extension differently: the staged one refuses only the usage, the
        // direct one the whole row.
        int duplicateCheck = 1;
    } cases[] = {
        {"a setting stored", "h031=0", {"h031"}},
        {"a value that the console refuses", "h002=2", {std::string("h002: ") + FORM_REFUSED_BY_UNIT}},
        {"star and hash are no digits",
         "h001_1=1%2A2&h001_2=10%23",
         {std::string("h001_1: ") + FORM_NOT_DIGITS, std::string("h001_2: ") + FORM_NOT_DIGITS}},
        {"fewer digits than the field takes", "h001_1=12", {std::string("h001_1: ") + FORM_TOO_FEW_DIGITS}},
        {"more digits than the field takes",
         "h001_1=1023&h009_102sn1=001",
         {"h001_1: 桁数が多すぎます（3 桁まで）。"_sjis, "h009_102sn: 桁数が多すぎます（2 桁まで）。"_sjis}},
        {"an empty value", "h001_1=", {std::string("h001_1: ") + FORM_VALUE_EMPTY}},
        {"the data fields of one command", "h009_101sn1=00&h009_101sn2=9&h009_102sn1=00", {"h009_101sn", "h009_102sn"}},
        {"a command missing a data field", "h323_01sn1=000", {std::string("h323_01sn: ") + FORM_DATA_MISSING}},
        {"a key whose code is too short",
         "i92_101_01n2=B&i92_101_01n3=01",
         {std::string("i92_101_01n: ") + FORM_KEY_CODE_SHORT}},
        {"rows stored as posted, and their duplicates",
         Row(0, "111", "A", "1", "02") + "&" + Row(49, "111", "B", "1", "02"),
         {"m070_0000n", "m070_0049n",
          "note: " + "短縮番号0000番と0049番が重複して登録されています。\n"_sjis +
              "このままファイルの保存やダウンロードも可能ですが確認してください。"_sjis}},
        {"a usage error: every field of the row is not stored", Row(3, "222", "C", "0", "02"),
         wholeRow("m070_0003n", 4, usageError)},
        {"a number and a reading past their room keep the stored ones, the name is stored",
         Row(6, std::string(27, '1'), std::string(21, 'R'), "1", "02"),
         {"m070_0006n", "m070_0006n1: 長すぎます（24 文字まで）。"_sjis,
          "m070_0006n3: 長すぎます（20 文字まで）。"_sjis}},
        {"a name past its room",
         "m070_0007n1=1&m070_0007n2=" + elevenWide + "&m070_0007n4=1",
         {"m070_0007n", "m070_0007n2: 長すぎます（全角 10 文字、半角 20 文字まで）。"_sjis}},
        {"a usage past its room: the row is not stored", Row(8, "1", "R", "1010", "01"),
         wholeRow("m070_0008n", 4, "長すぎます（3 文字まで）。"_sjis)},
        {"a row posted as the entry holds it is not counted",
         "m070_1000n1=03990000&m070_1000n2=&m070_1000n3=&m070_1000n4=102&m070_1000n5=01&m070_1000n6=0",
         {}},
        {"a full-width reading, a bad number, the group of an extension",
         Row(4, "03x", "%83A", "101", "05"),
         {"m070_0004n", std::string("m070_0004n1: ") + FORM_NUMBER_KEPT,
          std::string("m070_0004n3: ") + FORM_READING_KEPT, std::string("m070_0004n5: ") + FORM_GROUP_SET_BY_USAGE}},
        {"the 31st entry of an extension: the staged store keeps out its usage",
         Row(5, "333", "E", "102", "01"),
         {"m070_0005n", "m070_0005n4: " + std::string(full)}},
        {"the 31st entry of an extension: the direct store keeps out the row", Row(9, "333", "E", "102", "01"),
         wholeRow("m070_0009n", 4, full), 0},
        {"a directory row with a full-width reading",
         "m072_101n1=101&m072_101n2=A&m072_101n3=%83A",
         {"m072_101n", std::string("m072_101n3: ") + FORM_READING_KEPT}},
        {"a directory name past its room",
         "m072_102n1=102&m072_102n2=ABCDEFGHIJK&m072_102n3=KI",
         {"m072_102n", "m072_102n2: 長すぎます（全角 5 文字、半角 10 文字まで）。"_sjis}},
        {"a directory row posted as it stands is not counted", "m072_103n1=103&m072_103n2=&m072_103n3=", {}},
    };
    // The cases share one phone book and nothing in the loop restores it, so what an earlier case
    // stored is still there. The speed-dial and directory cases therefore use row numbers of their
    // own, and a new case should take an unused one.
    for (const auto& c : cases) {
        g_duplicateCheck = c.duplicateCheck;
        EXPECT_EQ(Reported(c.body), c.lines) << c.what;
    }
}

std::string Show(const char* command) {
    // A null reply is turned into a text, because building a std::string from a null pointer is
    // undefined.
    const char* reply = ExecuteCommandText(249, command);
    return reply ? reply : "(null)";
}

TEST_F(PostedFormEngineTest, CommandsChangeTheSettings) {
    // Without data the command only reads, so the reply taken here is the state to compare with
    // after the post.
    const std::string second = Show("*0012#");
    // 101 is run first and 102 after it, so the reply shows 102. The value 1%2A2 decodes to 1*2
    // and is refused; its command runs as *0012# and leaves the setting alone.
    ApplyPostedForm("h001_1=101&h001_1=102&h001_2=1%2A2");
    EXPECT_EQ(Show("*0011#").substr(0, 10), "001=1-102c");
    EXPECT_EQ(Show("*0012#"), second);  // the refused value changed nothing
}

TEST_F(PostedFormEngineTest, RefreshWithoutAPostDropsTheEditingCopies) {
    int posted = 0;
    ApplyFormRequest("\\hoshu\\16tansyuku_1.html", SpeedDialRow(5, "999", "X", "1").c_str(), posted);
    // With the flag at 0 the copies are refreshed instead of committed, which drops the staged row
    // 5. The sync that follows would carry a surviving row into the phone book, so the empty
    // number at the end proves that it was gone.
    posted = 0;  // as if the post had gone to another page
    g_usageError = 1;
    PreparePageDataCopies(posted);
    EXPECT_EQ(g_usageError, 0);
    SyncPhoneBookCopies(1);
    SpeedDialRecord r;
    LoadSpeedDialEntry(5, r);
    EXPECT_STREQ(r.Number(), "");
}

}  // namespace

namespace {

// A text as a browser posts it: every byte escaped.
std::string Escaped(const std::string& bytes) {
    std::string text;
    char escape[4];
    for (char c : bytes) {
        // The cast to uint8_t matters where char is signed: the byte 0x82 would otherwise widen to
        // FFFFFF82 and be cut to "%FF" in the four-byte buffer. With it the result is "%82" and
        // the closing zero, an exact fit.
        std::snprintf(escape, sizeof escape, "%%%02X", unsigned(uint8_t(c)));
        text += escape;
    }
    return text;
}

// The files that the tool writes of a book edited in the web editor, with
// every form of each field that its pages let a user type (a group of one
// digit or of a value outside 1-15, any usage of an empty entry, names of
// every character of code page 932, readings of ASCII and half-width
// katakana), read back without a word and are written again to the same
// bytes.
TEST_F(PostedFormEngineTest, TheFilesOfABookEditedInTheEditorReadBackWithoutAWordToTheSameBytes) {
    // Both exports are made under one set time, so the comparison at the end cannot depend on when
    // the test runs.
    SetLocalClock({2026, 12, 18, 4, 0, 0});
    // The fixed seed makes a failing run repeatable. Each call of pick advances the generator, so
    // a call added or removed changes all the data drawn after it.
    std::mt19937 random(65);
    const auto pick = [&](size_t n) { return size_t(random() % n); };
    std::vector<std::string> readingCharacters, nameCharacters;
    for (int c = 0x20; c < 0x7F; ++c)
        if (std::string_view(",\"\\<>").find(char(c)) == std::string_view::npos) readingCharacters.push_back({char(c)});
    for (int c = 0xA1; c <= 0xDF; ++c) readingCharacters.push_back({char(c)});
    nameCharacters = readingCharacters;
    // The lead loop also runs over the half-width katakana, which are single bytes, so
    // IsShiftJisLeadByte has to sort them out before a pair is classified.
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead)
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
            if (IsShiftJisLeadByte(uint8_t(lead)) &&
                ClassifyShiftJisPair(uint8_t(lead), uint8_t(trail)) == ShiftJisPair::Character)
                nameCharacters.push_back({char(lead), char(trail)});
    // Draws up to most characters but counts the size in bytes. A character that no longer fits is
    // skipped as a whole, so a double-byte one is never split: at 19 of 20 bytes it is left out,
    // while a single-byte one drawn later still goes in. The result may be empty.
    const auto text = [&](const std::vector<std::string>& characters, size_t most) {
        std::string t;
        for (size_t n = pick(most + 1); n > 0; --n) {
            const std::string& c = characters[pick(characters.size())];
            if (t.size() + c.size() <= most) t += c;
        }
        return t;
    };
    const auto digits = [&](size_t most) {
        std::string t;
        for (size_t n = pick(most + 1); n > 0; --n) t += char('0' + pick(10));
        return t;
    };
    for (int form = 0; form < 8; ++form) {
        // Starts at 0, 50, 100, 150, 200 or 250. Eight forms over six blocks must hit some block
        // twice, so rows already filled are also overwritten, partly by empty ones.
        const int first = 50 * int(pick(6));
        std::string body;
        for (int n = first; n < first + 50; ++n) {
            std::string number, name, reading;
            // About a third of the rows get no number, name or reading. They still post a random
            // usage and group, which may be empty or out of range, since the editor lets a user
            // type those into an empty entry.
            if (pick(3) != 0) {
                for (size_t k = pick(25); k > 0; --k) number += "0123456789*#PM-"[pick(15)];
                name = text(nameCharacters, 20);
                reading = text(readingCharacters, 20);
            }
            // Tested on the texts and not on the draw above, because all three can come out empty
            // by chance, and such a row counts as an empty entry.
            const bool filled = !number.empty() || !name.empty() || !reading.empty();
            const bool extension = filled && pick(6) == 0;
            std::string usage = digits(3), group = digits(2), lineGroup = std::to_string(pick(7));
            if (filled)
                usage = extension ? std::to_string((pick(2) == 0 ? 101 : 201) + pick(40)) : std::to_string(1 + pick(7));
            // The group of an extension is set by its usage and not by the form, so the row posts
            // 01 and 0, the values such an entry holds.
            if (extension) {
                group = "01";
                lineGroup = "0";
            }
            char stem[16];
            std::snprintf(stem, sizeof stem, "m070_%04dn", n);
            const std::string s = stem;
            // Name and reading may contain & or =, which would break the body apart, so they are
            // escaped. The number is drawn from digits and *#PM-, none of which has a meaning in a
            // form body, and goes in plain.
            body += (body.empty() ? "" : "&") + s + "1=" + number + "&" + s + "2=" + Escaped(name) + "&" + s +
                    "3=" + Escaped(reading) + "&" + s + "4=" + usage + "&" + s + "5=" + group + "&" + s +
                    "6=" + lineGroup;
        }
        int posted = 0;
        ApplyFormRequest("\\hoshu\\16tansyuku_1.html", body.c_str(), posted);
        std::string directory;
        for (int position = 101; position <= 110; ++position)
            directory += (directory.empty() ? "" : "&") + ("m072_" + std::to_string(position)) +
                         "n2=" + Escaped(text(nameCharacters, 10)) + "&m072_" + std::to_string(position) +
                         "n3=" + Escaped(text(readingCharacters, 10));
        ApplyFormRequest("\\hoshu\\17tel_naisen.html", directory.c_str(), posted);
        // Moves the rows staged by this form into the phone book before the next form, perhaps for
        // the same block, is applied.
        SyncPhoneBookCopies(1);
    }
    TempFolder folder;
    // For each kind the book is exported, read back over itself and exported again under another
    // name. Anything that the import alters would show as a difference between the two files.
    for (int kind : {DATA_FILE_SPEED_DIAL, DATA_FILE_EXTENSIONS}) {
        SCOPED_TRACE(kind);
        SetDataFileLocation(folder.Path() + "/", "own.csv");
        ASSERT_EQ(ExportDataFile(kind), 0);
        std::string exported, again;
        ASSERT_TRUE(ReadWholeFile(folder.File("own.csv"), exported));
        FileReadReport report;
        EXPECT_EQ(ImportDataFile(kind, &report), 0);
        // The zero counts below would also hold for a file from which nothing was read, so at
        // least one stored entry is required.
        EXPECT_GT(report.stored, 0);
        EXPECT_EQ(report.notStored, 0);
        EXPECT_EQ(report.inPart, 0) << report.firstInPartLine << " " << report.firstInPartColumn;
        EXPECT_EQ(report.zerosLost, 0) << report.firstZerosLostLine;
        SetDataFileLocation(folder.Path() + "/", "again.csv");
        ASSERT_EQ(ExportDataFile(kind), 0);
        ASSERT_TRUE(ReadWholeFile(folder.File("again.csv"), again));
        // Compared inside EXPECT_TRUE, so a mismatch does not print two whole files into the test
        // log.
        EXPECT_TRUE(again == exported);
    }
    ResetLocalClock();
}

}  // namespace
