#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "engine/dispatch.h"
#include "engine/executor.h"
#include "engine/line_writer.h"
#include "engine/system_image.h"
#include "phonebook/call_history.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/record_text.h"
#include "phonebook/speed_dial.h"
#include "tests/support/image_fixture.h"
#include "web/page_data.h"
#include "web/page_field_map.h"
#include "web/texts.h"
#include "web/web_items.h"

namespace {

constexpr size_t LIMIT = 12000;

struct Script {
    int result;
    std::string text;
};

Script Build(const char* key, const char* query = nullptr, size_t limit = LIMIT) {
    std::vector<char> out(1024000, 'x');
    int result = BuildPageValues(key, out.data(), limit, query);
    return {result, std::string(out.data())};
}

// The elements of arVals as they stand between the quotes (escapes kept).
// The script ends behind them, or behind the array arKeep after them.
std::vector<std::string> ArVals(const std::string& script) {
    std::vector<std::string> values;
    size_t i = script.find("arVals=[");
    if (i == std::string::npos) return values;
    i += 8;
    if (script[i] == ' ') ++i;
    const auto* p = reinterpret_cast<const uint8_t*>(script.data());
    while (i < script.size() && script[i] == '"') {
        std::string value;
        for (++i; i < script.size() && script[i] != '"';) {
            size_t n = IsDoubleByteAt(p, i, script.size()) ? 2 : script[i] == '\\' ? 2 : 1;
            value += script.substr(i, n);
            i += n;
        }
        values.push_back(value);
        ++i;
        if (i < script.size() && script[i] == ',') ++i;
    }
    const std::string rest = script.substr(i);
    const bool closed = rest == "];\r\n//-->" || (rest.rfind("];\r\nvar arKeep=[", 0) == 0 && rest.size() > 26 &&
                                                  rest.compare(rest.size() - 9, 9, "];\r\n//-->") == 0);
    EXPECT_TRUE(closed) << rest.substr(0, 40);
    return values;
}

// The indexes of arKeep, none when the script has no such array.
std::vector<int> ArKeep(const std::string& script) {
    std::vector<int> keep;
    const size_t at = script.find("var arKeep=[");
    if (at == std::string::npos) return keep;
    for (size_t i = at + 12; i < script.size() && script[i] != ']';) {
        keep.push_back(std::atoi(script.c_str() + i));
        while (i < script.size() && script[i] != ',' && script[i] != ']') ++i;
        if (script[i] == ',') ++i;
    }
    return keep;
}

SpeedDialRecord Record(const char* number, const char* name, const char* reading) {
    SpeedDialRecord r;
    std::strcpy(r.Number(), number);
    std::strcpy(r.Name(), name);
    std::strcpy(r.Reading(), reading);
    std::strcpy(r.Usage(), "101");
    return r;
}

void StoreCurrent(uint16_t n, const char* number, const char* name = "N", const char* reading = "R") {
    SpeedDialRecord r = Record(number, name, reading);
    ASSERT_EQ(StoreSpeedDialEntry(n, r), 1);
}

class PageData : public ImageTest {
protected:
    void TearDown() override {
        g_duplicateCheck = 1;
        g_usageError = 0;
        SetPageShowFunction(nullptr);
        SetWebItemRegion(nullptr, 0);
        SetPageDataReading(PageDataReading::Direct);
    }
};

TEST_F(PageData, SpeedDialBlockWithFormatArrays) {
    StoreCurrent(100, "0312345678", "ABC", "abc");
    StoreCurrent(149, "99");
    SyncPhoneBookCopies(0);
    Script s = Build("16_1.js", "3");
    const std::string head =
        "<!--\r\nvar arFormat=[\"m070_0000\",\"n\"];\r\nvar arSeq=[1,0,0];\r\nvar arParam=[100,149,1,6];\r\n\r\n";
    ASSERT_EQ(s.text.compare(0, head.size(), head), 0) << s.text.substr(0, 200);
    EXPECT_EQ(s.result, static_cast<int>(LIMIT - head.size()));
    std::vector<std::string> v = ArVals(s.text);
    ASSERT_EQ(v.size(), 300u);
    EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 6),
              (std::vector<std::string>{"0312345678", "ABC", "abc", "101", "01", "0"}));
    EXPECT_EQ(v[49 * 6], "99");
    EXPECT_EQ(v[6], "");  // entry 101 is empty
}

// A paged template of two sets a block: the block's ranges start at block x
// sets x parameters.
TEST_F(PageData, PagedListOfTwoSetsABlock) {
    Script s = Build("6_14", "2");
    const std::string head =
        "<!--\r\nvar arFormat=[\"h652_00\",\"_00\"];\r\nvar arSeq=[1,0,0];\r\n"
        "var arParam=[1,15,13,18,1,15,19,24];\r\n\r\narVals=[ \"";
    EXPECT_EQ(s.text.compare(0, head.size(), head), 0) << s.text.substr(0, 200);
    EXPECT_EQ(ArVals(s.text).size(), 180u);
}

TEST_F(PageData, SpeedDialBlockWithoutOrOutsideTheQuery) {
    StoreCurrent(0, "12");
    StoreCurrent(50, "34");
    SyncPhoneBookCopies(0);
    for (const char* query : {static_cast<const char*>(nullptr), "", "201", "0", "70000"}) {
        SCOPED_TRACE(query ? query : "(none)");
        Script s = Build("16_1", query);
        EXPECT_EQ(s.text.find("arFormat"), std::string::npos);
        EXPECT_EQ(s.result, static_cast<int>(LIMIT - 6));
        std::vector<std::string> v = ArVals(s.text);
        ASSERT_EQ(v.size(), 300u);
        EXPECT_EQ(v[0], "12");
        EXPECT_EQ(std::count(v.begin(), v.end(), "34"), 0);
    }
}

TEST_F(PageData, QueryOnPlainAndUnconvertedLists) {
    Script plain = Build("1_2", "5");
    EXPECT_EQ(plain.result, -1);
    EXPECT_EQ(plain.text, "<!--\r\n");
    // The first template of 1_1 has no conversions (repeat 0): the query is not looked at.
    EXPECT_EQ(Build("1_1", "5").text, Build("1_1").text);
    EXPECT_NE(Build("1_1").result, -1);
}

TEST_F(PageData, EmptyAndSourcelessLists) {
    EXPECT_EQ(Build("22_1").text, "<!--\r\narVals=[];\r\n//-->");
    EXPECT_EQ(Build("17_10").text, "<!--\r\narVals=[];\r\n//-->");
    EXPECT_EQ(Build("20_1").text, "<!--\r\narVals=[ \"\",\"\",\"\",\"\",\"\",\"\"];\r\n//-->");
}

TEST_F(PageData, TelephoneKeysOfTheQueriedExtension) {
    Script s = Build("19_1", "101");
    std::vector<std::string> v = ArVals(s.text);
    ASSERT_EQ(v.size(), 108u);
    // Key 1 of the factory telephone 101: outside line 01 (label without its "c").
    EXPECT_EQ(v[0],
              "\x8A"
              "O\x90\xFC"
              "01         ");
    EXPECT_EQ(v[1], "B");
    EXPECT_EQ(v[2], "01");
    EXPECT_EQ(v[107], "36");
    // Without the query the placeholder position 0 names no telephone.
    EXPECT_NE(ArVals(Build("19_1").text)[1], "B");
}

TEST_F(PageData, BadKeysWriteNothing) {
    for (const char* key : {"28_1", "0_1", "1_0", "1_12", "16", "_1", "x_1", "99999999999999999999_1"}) {
        SCOPED_TRACE(key);
        Script s = Build(key);
        EXPECT_EQ(s.result, -1);
        EXPECT_EQ(s.text, "");
    }
    char out[32] = "x";
    EXPECT_EQ(BuildPageValues(nullptr, out, sizeof out, nullptr), -1);
    EXPECT_EQ(BuildPageValues("22_1", out, 16, nullptr), -1);
    EXPECT_EQ(BuildPageValues("22_1", nullptr, 100, nullptr), -1);
}

TEST_F(PageData, AScriptThatDoesNotFitFailsWhole) {
    Script s = Build("16_1", "3", 400);
    EXPECT_EQ(s.result, -1);
    EXPECT_EQ(s.text, "");
    // The arrays alone do not fit.
    EXPECT_EQ(Build("16_1", "3", 60).text, "");
    // The exact size fits, one byte less does not.
    const std::string whole = Build("20_1").text;
    EXPECT_EQ(Build("20_1", nullptr, whole.size() + 1).text, whole);
    EXPECT_EQ(Build("20_1", nullptr, whole.size()).result, -1);
}

TEST_F(PageData, SpeedDialSourceFollowsTheDuplicateCheck) {
    // Current 222, staging 111, working 333.
    StoreCurrent(0, "333");
    SyncPhoneBookCopies(0);
    StoreCurrent(0, "111");
    std::memcpy(SpeedDialSlot(g_phoneBookStaging, 0), SpeedDialSlot(g_phoneBook, 0), SPEED_DIAL_ENTRY_SIZE);
    StoreCurrent(0, "222");

    struct Case {
        int duplicateCheck, usageError;
        const char* number;
    };
    for (Case c : {Case{1, 0, "333"}, Case{1, 1, "111"}, Case{0, 0, "222"}, Case{0, 1, "222"}}) {
        g_duplicateCheck = c.duplicateCheck;
        g_usageError = c.usageError;
        EXPECT_EQ(ArVals(Build("16_1").text)[0], c.number) << c.duplicateCheck << c.usageError;
    }
}

TEST_F(PageData, ValuesAreEscapedAsJavaScriptStrings) {
    g_duplicateCheck = 0;
    StoreCurrent(0, "1",
                 "\x83\x5C"
                 "A",
                 "r");  // ソ: its trail byte is a backslash
    // Item 19 (page 24, list 10) reads a name with a quote, a "<" and a control byte.
    std::vector<uint8_t> region(4096, 0);
    std::memcpy(region.data(), "A\"B<\\\x01", 6);
    SetWebItemRegion(region.data(), region.size());

    EXPECT_EQ(ArVals(Build("16_1").text)[1],
              "\x83\x5C"
              "A");
    // The list ends with the eight values of m019_%d, whatever the ranges
    // found for the command fields before them.
    const std::vector<std::string> items = ArVals(Build("24_10").text);
    ASSERT_GE(items.size(), 8u);
    EXPECT_EQ(items[items.size() - 8], "A\\\"B\\x3C\\\\\\x01");

    // Bytes without a character read as the browser reads them: the
    // replacement mark, an ASCII trail byte after it on its own.
    const struct {
        std::string bytes;
        std::string text;
        bool faithful;
    } cases[] = {
        {"\x83\x22\x81", "\\uFFFD\\\"\\uFFFD", false},   // lead bytes without a valid trail byte
        {"A\x85\x5C", "A\\uFFFD\\\\", false},            // a pair without a character, trail 0x5C
        {"\x85\x41\x85\xA0", "\\uFFFDA\\uFFFD", false},  // an ASCII trail byte stays, a high one goes
        {"\x80\x5C", "\\x80\\\\", true},                 // 0x80 is a single byte, sent back as it is
        {"\xFD\x5C\xA0", "\\uFFFD\\\\\\uFFFD", false},
        {"\xB1\x81\x40\x83\x5C", "\xB1\x81\x40\x83\x5C", true},
        {"\xED\x40", "\xED\x40", false},  // shown, but sent back as 0xFA5C
        {"\xF0\x40", "\xF0\x40", false},  // user-defined: shown, but sent back as "&#57344;"
        {"a\"<\\\x01", "a\\\"\\x3C\\\\\\x01", true},
    };
    for (const auto& c : cases) {
        std::string out;
        EXPECT_EQ(AppendJsStringText(out, c.bytes.data(), c.bytes.size()), c.faithful) << c.text;
        EXPECT_EQ(out, c.text);
    }
}

// A name without a character (from a form, a CSV file or the main unit)
// leaves every other value of the block in place and is listed in arKeep,
// with the name of a second code.
TEST_F(PageData, NamesWithoutACharacterKeepTheScriptWhole) {
    g_duplicateCheck = 0;
    StoreCurrent(5, "1", "A\x85\x5C", "R");
    StoreCurrent(6, "2", "\xED\x40", "R");
    StoreCurrent(7, "3", "B\x82\x5C", "\xEB\x40");  // a reading may hold such a pair too
    StoreCurrent(8, "4", "OK", "R");
    const Script s = Build("16_1");
    const std::vector<std::string> v = ArVals(s.text);
    ASSERT_EQ(v.size(), 300u);
    EXPECT_EQ(v[5 * 6 + 1], "A\\uFFFD\\\\");
    EXPECT_EQ(v[6 * 6 + 1], "\xED\x40");
    EXPECT_EQ(v[7 * 6 + 2], "\\uFFFD@");
    EXPECT_EQ(v[8 * 6 + 1], "OK");
    EXPECT_EQ(v[8 * 6], "4");
    EXPECT_EQ(ArKeep(s.text), (std::vector<int>{5 * 6 + 1, 6 * 6 + 1, 7 * 6 + 1, 7 * 6 + 2}));
    // Without such a value the script has no arKeep.
    EXPECT_EQ(Build("16_1", "2").text.find("arKeep"), std::string::npos);
}

TEST_F(PageData, CallHistoryRecordWithAndWithoutDate) {
    CallHistoryRecord r;
    r.SetItemNumber(1);
    r.SetText(CallHistoryField::Date, "2026/12/15");
    r.SetText(CallHistoryField::CallerName, "Q\"");
    r.SetCallerKind(1);
    r.SetAnswered(true);
    r.SetAnswererKind(0);
    r.SetTelephoneGroup(7);
    ASSERT_EQ(StoreCallHistoryRecord(0, r), 1);
    r.SetText(CallHistoryField::Date, "");
    ASSERT_EQ(StoreCallHistoryRecord(1, r), 1);

    std::vector<std::string> v = ArVals(Build("24_1").text);
    ASSERT_EQ(v.size(), 750u);
    EXPECT_EQ(v[0], "2026/12/15");
    EXPECT_EQ(v[4], "Q\\\"");
    EXPECT_EQ(v[5], CALLER_KIND_KEMTORU);
    EXPECT_EQ(v[7], CALL_ANSWERED);
    EXPECT_EQ(v[10], CALLER_KIND_INTERCOM);
    EXPECT_EQ(v[13], "07");
    const std::vector<std::string> undated(v.begin() + 15, v.begin() + 30);
    EXPECT_EQ(undated[4], "Q\\\"");
    for (int k : {5, 7, 10, 13}) EXPECT_EQ(undated[k], "") << k;
    EXPECT_EQ(v[30 + 7], "");  // record 3 is empty
}

TEST(FieldNameToCommand, MakesTheShowCommandAndTheDataField) {
    const struct {
        const char* name;
        const char* command;
        int field;
    } cases[] = {
        {"h000", "*000#", 0},        {"h001_2", "*0012#", 0},
        {"h013_05s", "*01305##", 0}, {"h009_101sn3", "*009101##", 3},
        {"h089_07n2", "*08907#", 2}, {"h030_101s_05", "*030101#05#", 0},
    };
    for (const auto& c : cases) {
        std::string command;
        EXPECT_EQ(FieldNameToCommand(command, c.name), c.field) << c.name;
        EXPECT_EQ(command, c.command) << c.name;
    }
}

// ---- The row cache, with canned show replies ----------------------------------------

std::vector<std::string> g_commands;

const char* CannedShow(uint8_t terminal, const char* text) {
    static std::string reply;
    g_commands.push_back(std::to_string(terminal) + ":" + text);
    const std::string t = text;
    if (t.rfind("*009", 0) == 0) {  // 009 AAA: AAA1 to AAA4
        const std::string a = t.substr(4, 3);
        reply = "009=" + a + "-" + a + "1," + a + "2," + a + "3," + a + "4c";
        return reply.c_str();
    }
    if (t == "*9334#") return "9334=1,2,3,4,5c   ";
    if (t == "*32301##") return "323=01-5c";
    if (t == "*32302##") return "323=02-6,7c";
    if (t == "*000#") return "000=5c";
    if (t == "*0011#") return nullptr;
    if (t == "*0012#") return "001=2-7c";
    if (t == "*002#") return "002=9c";
    if (t == "*9241#") return "9241=1-2c";  // a dash inside a value of a command without address
    if (t == "*0031#") return "003=1-4";    // no closing "c"
    return nullptr;
}

class RowCache : public PageData {
protected:
    void SetUp() override {
        PageData::SetUp();
        g_commands.clear();
        SetPageShowFunction(CannedShow);
    }

    std::vector<std::string> Expand(const FieldTemplate& t, int a = 0) {
        PageScript script;
        script.Append("arVals=[ \"");
        PageRowCache cache;
        cache.output = &script;
        cache.limit = 1 << 20;
        ExpandFieldTemplate(&t, a, PageValueCallback, cache);
        script.Cut(2);
        return ArVals(std::string(script.Text()) + "];\r\n//-->");
    }

    static FieldTemplate Plain(const char* format, std::vector<FieldRange> ranges, std::vector<int8_t> loop) {
        FieldTemplate t;
        t.format = format;
        t.paramCount = static_cast<int>(FormatConversionWidths(format).size());
        t.repeat = 1;
        t.ranges = ranges;
        t.setCount = static_cast<int>(ranges.size()) / t.paramCount;
        for (size_t k = 0; k < loop.size() && k < FIELD_PARAMETER_LIMIT; ++k) t.loopOrder[k] = loop[k];
        return t;
    }
};

// A format object whose text changes between two names is read again, as a
// caller of its own may hand one over.
TEST_F(RowCache, AFormatWrittenOverInPlaceIsReadAgain) {
    PageScript script;
    script.Append("arVals=[ \"");
    PageRowCache cache;
    cache.output = &script;
    cache.limit = 1 << 20;
    FieldParams params;
    params.count = 1;
    std::string format = "h323%02dsn1";
    params.values[0] = 1;
    PageValueCallback(format, &params, cache);
    format = "h323%02dsn2";
    params.values[0] = 2;
    PageValueCallback(format, &params, cache);
    script.Cut(2);
    EXPECT_EQ(ArVals(std::string(script.Text()) + "];\r\n//-->"), (std::vector<std::string>{"5", "7"}));
    EXPECT_EQ(g_commands, (std::vector<std::string>{"249:*32301##", "249:*32302##"}));
}

TEST_F(RowCache, OuterValueNumberReplaysTheRowsOfEachSet) {
    const FieldTemplate& t = PageList(1, 1)->templates[4];
    ASSERT_EQ(t.format, "h009_%dsn%d");
    std::vector<std::string> v = Expand(t);
    EXPECT_EQ(g_commands.size(), 104u);
    ASSERT_EQ(v.size(), 416u);
    EXPECT_EQ(g_commands[0], "249:*009101##");
    EXPECT_EQ(v[0], "1011");
    EXPECT_EQ(v[13], "1141");
    EXPECT_EQ(v[14], "1012");  // h009_101sn2 replays the first row
    EXPECT_EQ(v[14 * 4 - 1], "1144");
    EXPECT_EQ(v[14 * 4], "1151");  // the next set reads again
    EXPECT_EQ(v.back(), "2484");
}

TEST_F(RowCache, InnerValueNumberReadsOneReply) {
    EXPECT_EQ(Expand(Plain("h9334n%d", {{1, 5}}, {0})), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(g_commands, std::vector<std::string>{"249:*9334#"});
}

TEST_F(RowCache, OneValueOfATwoFieldCommandFillsItsFields) {
    EXPECT_EQ(Expand(Plain("h323_%02dsn%d", {{1, 2}, {1, 2}}, {1, 0})), (std::vector<std::string>{"5", "5", "6", "7"}));
    EXPECT_EQ(g_commands.size(), 2u);
}

TEST_F(RowCache, AFailedShowKeepsEveryLaterValueInPlace) {
    std::vector<std::string> v = ArVals(Build("1_1").text);
    ASSERT_GE(v.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(v.begin(), v.begin() + 4), (std::vector<std::string>{"5", "", "7", "9"}));
    // The list ends with the 416 values of h009_%dsn%d, whatever the ranges
    // found for the templates between.
    ASSERT_GE(v.size(), 4u + 416u);
    EXPECT_EQ(v[v.size() - 416], "1011");
}

// The direct way makes each name and its show command from the pieces of
// the format, read once: the commands, and the data field numbers by which a
// single value stands for every field, are those of the typed way, which
// reads each name as it stands.
TEST_F(RowCache, CommandsPlannedFromTheFormatAreThoseOfEachName) {
    const std::vector<FieldTemplate> templates = {
        Plain("h323_%02dsn%d", {{1, 2}, {1, 2}}, {1, 0}),              // field number from a conversion
        Plain("h323_%02dsn2", {{1, 2}}, {0}),                          // from the text
        Plain("h323_%02dsn%02d", {{1, 2}, {1, 2}}, {1, 0}),            // a zero-padded one: its first digit, 0
        Plain("h9334n%d", {{1, 5}}, {0}),                              // no address: one reply for all
        Plain("h%03d#", {{9, 10}}, {0}),                               // a conversion inside the number
        Plain("h32%d_%02ds n5", {{3, 3}, {1, 2}}, {0, 1}),             // a blank ends the command
        Plain("h0%d_%ds_%d\"x", {{0, 1}, {1, 2}, {2, 2}}, {2, 1, 0}),  // a double quote ends it
        Plain("h%dn%d", {{9, 9}, {1, 2}}, {1, 0}),                     // the number a conversion alone
        // Names made again from the last one: counts of digits that change
        // within a range, in the inner and in the outer loop.
        Plain("h113_%ds_%d", {{98, 101}, {8, 11}}, {1, 0}),  // the inner loop
        Plain("h113_%ds_%d", {{98, 101}, {8, 11}}, {0, 1}),  // the outer loop
        Plain("h0%d_%02ds", {{8, 11}, {99, 101}}, {1, 0}),
        Plain("h009_%dsn%d", {{9, 10}, {1, 4}, {9, 10}, {3, 4}}, {1, 0}),
        // Row keys that the next name begins with: "h113_5s_1" and
        // "h113_5s_10", "h1" and "h12n1" read one row.
        Plain("h113_%ds_%d", {{5, 5}, {1, 1}, {5, 5}, {10, 12}}, {1, 0}),
        Plain("h%dn%d", {{1, 1}, {1, 1}, {12, 12}, {1, 2}}, {1, 0}),
        Plain("h11%d3_%d", {{1, 2}, {1, 2}}, {1, 0}),  // a digit after a conversion
    };
    for (const FieldTemplate& t : templates) {
        SCOPED_TRACE(t.format);
        SetPageDataReading(PageDataReading::Typed);
        g_commands.clear();
        const std::vector<std::string> typed = Expand(t);
        const std::vector<std::string> typedCommands = g_commands;
        SetPageDataReading(PageDataReading::Direct);
        g_commands.clear();
        EXPECT_EQ(Expand(t), typed);
        EXPECT_EQ(g_commands, typedCommands);
    }
    // The single value of 323 stands for its second field too.
    SetPageDataReading(PageDataReading::Direct);
    EXPECT_EQ(Expand(Plain("h323_%02dsn2", {{1, 2}}, {0})), (std::vector<std::string>{"5", "7"}));
}

TEST_F(RowCache, SplitsRepliesAtTheEchoAndTheLastC) {
    struct Case {
        const char* reply;
        int count;
        std::vector<std::string> values;
    } cases[] = {
        {"001=1-101c", 1, {"101"}},
        {"9241=0,1,0,0,5c      ", 5, {"0", "1", "0", "0", "5"}},
        {"9241=1-2c", 1, {"1-2"}},  // no address fields: a dash is a value character
        {"001=1-1P-c,2c", 2, {"1P-c", "2"}},
        {"001=1-101", -1, {}},
        {"001=101c", -1, {}},  // an address command without its echo
        {"001", -1, {}},
        // The sixteenth value ends at the next comma.
        {"9241=1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17c",
         16,
         {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"}},
        {"001=1,,1-,5,c  ", 3, {"", "5", ""}},  // empty values at both ends
        // The longest reply that is read, and one character more.
        {"9241=123456789012345678901234567890123456789012345678901234567c",
         1,
         {"123456789012345678901234567890123456789012345678901234567"}},
        {"9241=123456789012345678901234567890123456789012345678901234567 c", -1, {}},
    };
    for (const Case& c : cases) {
        PageRowCache cache;
        EXPECT_EQ(SplitReplyToRow(c.reply, cache), c.count) << c.reply;
        if (c.count < 0) {
            EXPECT_EQ(cache.RowCount(), 0u) << c.reply;
        } else if (!c.values.empty()) {
            const PageRow& row = cache.LastRow();
            std::vector<std::string> values;
            for (size_t k = 0; k < row.Count(); ++k) values.emplace_back(row.Value(k));
            EXPECT_EQ(values, c.values) << c.reply;
        }
    }
}

// ---- The direct way beside the typed way -------------------------------------------

// What the show commands of a script leave in the console: the terminal
// lines, the key records and the dispatch's record of the last command.
class ConsoleState {
public:
    static ConsoleState Take() {
        ConsoleState s;
        for (const Region& r : Regions()) s.m_bytes.insert(s.m_bytes.end(), r.bytes, r.bytes + r.size);
        return s;
    }
    void Put() const {
        size_t at = 0;
        for (const Region& r : Regions()) {
            std::memcpy(r.bytes, m_bytes.data() + at, r.size);
            at += r.size;
        }
    }
    bool operator==(const ConsoleState&) const = default;

private:
    struct Region {
        uint8_t* bytes;
        size_t size;
    };
    static std::vector<Region> Regions() {
        return {{reinterpret_cast<uint8_t*>(TerminalLines), sizeof TerminalLines},
                {KeyInputBlock, sizeof KeyInputBlock},
                {reinterpret_cast<uint8_t*>(&g_commandIndex), sizeof g_commandIndex},
                {&g_commandLong, sizeof g_commandLong}};
    }
    std::vector<uint8_t> m_bytes;
};

std::vector<uint8_t> ImageCopy() {
    ImageGuardsLifted lifted;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&g_image);
    return std::vector<uint8_t>(bytes, bytes + sizeof g_image);
}

// Every page key, without a query and, for a paged list, with its first and
// last block, or, for a list that takes the query number, with an extension.
std::vector<std::pair<std::string, std::optional<std::string>>> EveryKeyAndQuery() {
    std::vector<std::pair<std::string, std::optional<std::string>>> keys;
    for (int page = 1; page <= PAGE_COUNT; ++page) {
        for (int l = 1; l <= PageListCount(page); ++l) {
            const std::string key = std::to_string(page) + "_" + std::to_string(l) + ".js";
            keys.emplace_back(key, std::nullopt);
            const FieldList& list = *PageList(page, l);
            if (!list.templates.empty() && list.templates.front().IsPaged()) {
                keys.emplace_back(key, "1");
                keys.emplace_back(key, std::to_string(list.templates.front().repeat));
            }
            for (const FieldTemplate& t : list.templates) {
                if (t.repeat > 0 || t.paramCount == 0) continue;
                keys.emplace_back(key, "101");
                break;
            }
        }
    }
    return keys;
}

// Every speed-dial entry and every extension directory slot filled, a few
// names with a trail byte 0x5C or without a character among them.
void FillThePhoneBook() {
    for (uint16_t n = 0; n < SPEED_DIAL_SLOTS_FOUR_DIGIT; ++n) {
        SpeedDialRecord r;
        std::snprintf(r.Number(), SD_NUMBER_SIZE, "03%08u", 10000000u + n);
        if (n % 97 == 0)
            std::strcpy(r.Name(), n % 2 ? "\x83\x5C"
                                          "A"
                                        : "A\x85\x5C");
        else
            std::snprintf(r.Name(), SD_NAME_SIZE, "NAME%04u", n);
        std::snprintf(r.Reading(), SD_READING_SIZE, "READ%04u", n);
        std::strcpy(r.Usage(), "1");
        ASSERT_EQ(StoreSpeedDialEntry(n, r), 1) << n;
    }
    for (uint16_t position = 100; position < 700; ++position) {
        ExtensionDirectoryEntry e;
        std::snprintf(e.Number(), EXT_NUMBER_SIZE, "%u", position);
        std::snprintf(e.Name(), EXT_NAME_SIZE, "EXT%03u", position);
        std::snprintf(e.Reading(), EXT_READING_SIZE, "R%03u", position);
        StoreExtensionDirectoryEntry(0, position, e);
    }
    SyncPhoneBookCopies(0);
}

// Settings that differ from the factory's, each stored by a set command.
void ChangeSomeSettings() {
    for (const char* set : {"*0011102#", "*01305#1#", "*113101#80#", "*61501015#", "*952010A1B2C3D#",
                            "*9521301123456789#", "*830112105106#"}) {
        const char* reply = ExecuteCommandText(COMMAND_TERMINAL, set);
        ASSERT_NE(reply, nullptr) << set;
        EXPECT_NE(std::strchr(reply, 'P'), nullptr) << set << ": " << reply;
    }
}

// The typed way (names formatted by snprintf, every show typed key by key)
// is the yardstick: the direct way makes every script byte for byte alike,
// leaves the console as it leaves it, and, like it, changes nothing else.
TEST_F(PageData, TheDirectWayMakesTheScriptsOfTheTypedWay) {
    const auto keys = EveryKeyAndQuery();
    auto compareEveryScript = [&keys] {
        const std::vector<uint8_t> before = ImageCopy();
        const ConsoleState console = ConsoleState::Take();
        size_t made = 0;
        for (const auto& [key, query] : keys) {
            SCOPED_TRACE(key + (query ? "?" + *query : ""));
            const char* q = query ? query->c_str() : nullptr;
            const ConsoleState start = ConsoleState::Take();
            SetPageDataReading(PageDataReading::Typed);
            const Script typed = Build(key.c_str(), q);
            const ConsoleState afterTyped = ConsoleState::Take();
            start.Put();
            SetPageDataReading(PageDataReading::Direct);
            const Script direct = Build(key.c_str(), q);
            ASSERT_EQ(direct.result, typed.result);
            ASSERT_EQ(direct.text, typed.text);
            ASSERT_TRUE(ConsoleState::Take() == afterTyped);
            made += typed.result >= 0;
        }
        EXPECT_GT(made, keys.size() * 9 / 10);
        console.Put();
        EXPECT_TRUE(ImageCopy() == before);
    };
    {
        SCOPED_TRACE("factory settings, empty phone book");
        compareEveryScript();
    }
    {
        SCOPED_TRACE("settings changed, every entry filled");
        ChangeSomeSettings();
        FillThePhoneBook();
        compareEveryScript();
    }
}

// A show's reply copied off the line, which the page data then splits as a
// text of its own.
const char* CopiedReply(uint8_t terminal, const char* text) {
    static std::string copy;
    const char* reply = ExecuteCommandTextInOnePass(terminal, text);
    if (!reply) return nullptr;
    copy = reply;
    return copy.c_str();
}

// A reply on the page read terminal's line is split by the marks of the
// line's own bytes: every script is the one that a copy of each reply makes.
TEST_F(PageData, AReplyOnTheLineSplitsAsItsCopy) {
    ChangeSomeSettings();
    for (const auto& [key, query] : EveryKeyAndQuery()) {
        SCOPED_TRACE(key + (query ? "?" + *query : ""));
        const char* q = query ? query->c_str() : nullptr;
        const Script onLine = Build(key.c_str(), q);
        SetPageShowFunction(CopiedReply);
        const Script copied = Build(key.c_str(), q);
        SetPageShowFunction(nullptr);
        ASSERT_EQ(onLine.result, copied.result);
        ASSERT_EQ(onLine.text, copied.text);
    }
}

// Values that a handler leaves on the line where no reply on it reads them
// whole: the bit of "113=PPP,,b-" tells which.
uint8_t ShowAwkwardValues(TerminalLine& line) {
    switch (LineCharAt(line, 9)) {
        case '1': AppendLineText(line, "ab"); break;
        case '2': AppendLineText(line, "-P"); break;  // a refusal with the echo's dash
        case '3': AppendLineText(line, "x\0y", 3); break;
        case '4': AppendLineText(line, "1234567890123456"); break;  // the line full, no "c"
        case '5': AppendLineText(line, "1,2,3"); break;
        case '6': break;
        case '7': AppendLineText(line, "9--P,1"); break;
        default: AppendLineText(line, "7 ,  "); break;
    }
    return HANDLER_OK;
}

// The values that the handler leaves on the line are read as the reply
// that the ended show leaves is split.
TEST_F(RowCache, ValuesLeftOnTheLineReadAsTheirReply) {
    ScopedHandlerPair pair(CommandDescriptorTable[LookupCommandNumber(113)].handlerSlot, nullptr, ShowAwkwardValues);
    const FieldTemplate t = Plain("h113_%ds_%dn%d", {{101, 102}, {1, 8}, {1, 3}}, {2, 1, 0});
    SetPageShowFunction(CopiedReply);
    const std::vector<std::string> copied = Expand(t);
    const ConsoleState afterCopied = ConsoleState::Take();
    SetPageShowFunction(nullptr);
    EXPECT_EQ(Expand(t), copied);
    EXPECT_TRUE(ConsoleState::Take() == afterCopied);
    ASSERT_EQ(copied.size(), 48u);
    EXPECT_EQ(std::vector<std::string>(copied.begin(), copied.begin() + 3), (std::vector<std::string>{"ab", "", ""}));
    EXPECT_EQ(std::vector<std::string>(copied.begin() + 12, copied.begin() + 15),
              (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
