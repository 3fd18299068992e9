#include "engine/executor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "engine/command_descriptors.h"
#include "engine/console.h"
#include "engine/dispatch.h"
#include "engine/key_tables.h"
#include "engine/line_writer.h"
#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

std::string Padded(const std::string& s) { return s + std::string(TERMINAL_TEXT_SIZE - s.size(), ' '); }

int g_sets;
uint8_t g_terminalSeen;
uint8_t CountingSet(TerminalLine&) {
    ++g_sets;
    g_terminalSeen = GetCommandTerminal();
    return HANDLER_OK;
}
uint8_t ShowValue(TerminalLine& line) {
    g_terminalSeen = GetCommandTerminal();
    AppendLineText(line, "42");
    return HANDLER_OK;
}
uint8_t MismatchSet(TerminalLine&) { return HANDLER_MISMATCH; }

uint8_t SlotOf(unsigned command) { return CommandDescriptorTable[LookupCommandNumber(command)].handlerSlot; }

class Executor : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        g_sets = 0;
        g_terminalSeen = 0;
    }
};

TEST_F(Executor, ReturnsTheLineOrNullForARefusal) {
    ScopedHandlerPair pair(SlotOf(5), CountingSet, ShowValue);
    const char* reply = ExecuteCommandText(PAGE_READ_TERMINAL, "*005#");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(reply, reinterpret_cast<const char*>(TerminalLineOf(PAGE_READ_TERMINAL)->text));
    EXPECT_EQ(std::string(reply), Padded("005=42c"));
    EXPECT_EQ(g_terminalSeen, PAGE_READ_TERMINAL);

    // A text that stops before "#" returns the partial line.
    EXPECT_EQ(std::string(ExecuteCommandText(1, "*0051")), Padded("005=1"));
}

TEST_F(Executor, UnknownAndUnsupportedNumbersAnswerNull) {
    EXPECT_EQ(ExecuteCommandText(1, "*200#"), nullptr);
    EXPECT_EQ(ExecuteCommandText(1, "*9100#"), nullptr);
    EXPECT_EQ(ExecuteCommandText(249, "*9100#"), nullptr);
}

TEST_F(Executor, MismatchIsReturnedLikeAnyAnswer) {
    ScopedHandlerPair pair(SlotOf(5), MismatchSet, ShowValue);
    const char* reply = ExecuteCommandText(1, "*00512#");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reply), Padded("--c"));
}

TEST_F(Executor, RestoresTheTwoTerminalFields) {
    ScopedHandlerPair pair(SlotOf(5), CountingSet, ShowValue);
    SetActiveTerminal(5);
    SetCommandTerminal(6);
    ExecuteCommandText(1, "*00512#");
    EXPECT_EQ(g_sets, 1);
    EXPECT_EQ(g_terminalSeen, 1);
    EXPECT_EQ(GetActiveTerminal(), 5);
    EXPECT_EQ(GetCommandTerminal(), 6);
}

TEST_F(Executor, BytesFromOx80AreNeverTaken) {
    ScopedHandlerPair pair(SlotOf(5), CountingSet, ShowValue);
    const char* reply = ExecuteCommandText(1,
                                           "*005\xb1"
                                           "1\x80\xff"
                                           "2#");
    ASSERT_NE(reply, nullptr);
    EXPECT_EQ(std::string(reply), Padded("005=12P"));
    ExecuteCommandText(1, "*\x80");
    EXPECT_EQ(GetKeyCode(), 0xFF80);
    EXPECT_EQ(GetKeyResult(), 0);
}

TEST_F(Executor, TerminalsOutsideTheTableTouchNothing) {
    std::vector<uint8_t> keys(KeyInputBlock, KeyInputBlock + sizeof KeyInputBlock);
    for (uint8_t terminal : {0, 250, 255}) EXPECT_EQ(ExecuteCommandText(terminal, "*005#"), nullptr);
    EXPECT_EQ(ExecuteCommandText(1, nullptr), nullptr);
    EXPECT_EQ(std::vector<uint8_t>(KeyInputBlock, KeyInputBlock + sizeof KeyInputBlock), keys);
    for (int n = 1; n <= TERMINAL_COUNT; ++n) EXPECT_EQ(TerminalLineOf(n)->state, 0);
}

// ---- Rewriting -------------------------------------------------------------

std::string Prepared(const std::string& in) {
    std::vector<char> buffer(in.begin(), in.end());
    buffer.push_back('\0');
    EXPECT_EQ(PrepareCommandText(buffer.data()), 0);
    return std::string(buffer.data());
}

TEST_F(Executor, PrepareRewritesTextsByTheirCommand) {
    const std::pair<const char*, const char*> cases[] = {
        {"*161101      #", "*161100#"},  // empty second field: default 0
        {"*16110012345#", "*161100#"},
        {"*1611011234567#", "*1611011234567#"},
        {"*1651205#", "*1651210#"},
        {"*1651235#", "*1651235#"},
        {"*1661205#", "*1661210#"},
        {"*085100 #", "*085100#"},
        {"*0851001#", "*0851001#"},
        {"*1851203#", "*185120#"},
        {"*351120001#", "*35112000#"},
        {"*351120101#", "*351120101#"},
        {"*9309120012#", "*93091200#"},
        {"*931612 45#", "*931612#"},
        {"*93370001#", "*9337000#"},
        {"*9311003#", "*931100#"},
        {"*9311013#", "*9311013#"},
        {"*0051#", "*0051#"},  // other commands are not touched
        {"*1161101      #", "*1161101      #"},
        // Positions past the end never match and cuts stay inside the text.
        {"", ""},
        {"*16", "*16"},
        {"*161", "*161"},
        {"*16110", "*16110"},
        {"*1611010", "*1611010"},
        {"*165120", "*165120"},
        {"*1651205", "*1651205"},
        {"*085100", "*085100"},
        {"*9316123", "*9316123"},
        {"*931612", "*931612"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(Prepared(in), out) << in;
}

struct KeyPair {
    uint8_t type, code;
    bool operator==(const KeyPair&) const = default;
};
KeyPair KeyOf(int telephone, int key) {
    return {GetTelephoneKeyType(telephone, key), GetTelephoneKeyCode(telephone, key)};
}

TEST_F(Executor, KeyAssignmentStoresFieldsAndTheKey) {
    // Code 932 on key 33: the fields are kept, the key table is not touched.
    std::vector<uint8_t> keys(TelephoneKeyTable, TelephoneKeyTable + sizeof TelephoneKeyTable);
    EXPECT_EQ(Prepared("*03010100033932#"), "*03010100033932#");
    EXPECT_EQ(GetAssignTerminal(), 1);
    EXPECT_EQ(GetAssignKey(), 33);
    EXPECT_EQ(GetAssignCode(), 932);
    EXPECT_EQ(std::vector<uint8_t>(TelephoneKeyTable, TelephoneKeyTable + sizeof TelephoneKeyTable), keys);

    // The pair that code 12 gives key 5 of telephone 1.
    StoreKeyAssignment(1, 5, 0x0012);
    KeyPair assigned = KeyOf(1, 5);
    ResetImageForTest();
    SetTelephoneKey(1, 9, assigned.type, assigned.code);  // the same pair elsewhere
    SetTelephoneKey(1, 10, 12, 7);
    SetTelephoneKey(2, 9, assigned.type, assigned.code);  // another telephone
    EXPECT_EQ(Prepared("*03010100005012#"), "*03010100005012#");
    EXPECT_EQ(KeyOf(1, 5), assigned);
    EXPECT_EQ(KeyOf(1, 9), (KeyPair{12, 0}));
    EXPECT_EQ(KeyOf(1, 10), (KeyPair{12, 7}));
    EXPECT_EQ(KeyOf(2, 9), assigned);
    EXPECT_EQ(GetAssignCode(), 12);

    // Fifteen characters: the code is two digits.
    ResetImageForTest();
    EXPECT_EQ(Prepared("*0302010000607#"), "*0302010000607#");
    EXPECT_EQ(GetAssignTerminal(), 57);
    EXPECT_EQ(GetAssignKey(), 6);
    EXPECT_EQ(GetAssignCode(), 7);
}

TEST_F(Executor, KeyAssignmentRefusesWhatItCannotStore) {
    std::vector<uint8_t> keys(TelephoneKeyTable, TelephoneKeyTable + sizeof TelephoneKeyTable);
    auto unchangedKeys = [&] {
        return std::vector<uint8_t>(TelephoneKeyTable, TelephoneKeyTable + sizeof TelephoneKeyTable) == keys;
    };
    // A code outside the assignable list, and a telephone past 128: fields only.
    EXPECT_EQ(Prepared("*03010100005049#"), "*03010100005049#");
    EXPECT_EQ(GetAssignCode(), 49);
    EXPECT_TRUE(unchangedKeys());
    EXPECT_EQ(Prepared("*03036000005012#"), "*03036000005012#");
    EXPECT_EQ(GetAssignTerminal(), 168);
    EXPECT_TRUE(unchangedKeys());
    // Code 932 with the terminal's field B at 1.
    PortTable52[16] = 0x04;
    EXPECT_EQ(Prepared("*03010100005932#"), "*03010100005932#");
    EXPECT_TRUE(unchangedKeys());
    // Telephone 110 (extension 302) is port 130: that port's record decides.
    ResetImageForTest();
    records::PortTable52[130 - 1][16] = 0x04;
    EXPECT_EQ(Prepared("*03030200005932#"), "*03030200005932#");
    EXPECT_EQ(GetAssignTerminal(), 110);
    EXPECT_TRUE(unchangedKeys());
    ResetImageForTest();
    records::PortTable52[110 - 1][16] = 0x04;
    Prepared("*03030200005932#");
    EXPECT_FALSE(unchangedKeys());
    // Keys outside 1..36 and codes with non-digits store nothing at all.
    ResetImageForTest();
    for (const char* text : {"*03010100000012#", "*03010100037012#", "*0301010001/012#", "*030101000051 2#",
                             "*0301010000", "*03010100005"}) {
        EXPECT_EQ(Prepared(text), text);
        EXPECT_EQ(GetAssignKey(), 0) << text;
        EXPECT_EQ(GetAssignCode(), 0) << text;
        EXPECT_TRUE(unchangedKeys()) << text;
    }
}

TEST_F(Executor, KeyAssignmentTakesOnlyTheAssignableCodes) {
    // Both ends of every run of the list, and the codes right outside them.
    const unsigned stored[] = {0,   1,   48,  701, 706, 710, 725, 800, 815, 831, 846, 850, 858,
                               861, 888, 899, 900, 915, 920, 923, 927, 932, 934, 935, 938, 952,
                               963, 969, 972, 975, 979, 981, 990, 992, 996, 998, 999};
    const unsigned refused[] = {49,  100, 700, 707, 709, 726, 799, 816, 830, 847, 849, 859, 860, 889, 898, 916, 919,
                                924, 926, 928, 931, 933, 936, 937, 953, 962, 970, 971, 973, 974, 980, 991, 997};
    auto assigns = [](unsigned code) {
        ResetImageForTest();
        SetTelephoneKey(1, 5, 0x0E, 0xEE);  // a pair that no code gives
        char text[17];
        std::snprintf(text, sizeof text, "*03010100005%03u#", code);
        EXPECT_EQ(Prepared(text), text);
        EXPECT_EQ(GetAssignCode(), code);
        return !(KeyOf(1, 5) == KeyPair{0x0E, 0xEE});
    };
    for (unsigned code : stored) EXPECT_TRUE(assigns(code)) << code;
    for (unsigned code : refused) EXPECT_FALSE(assigns(code)) << code;
}

int32_t Flag619(int row, int column) {
    const uint8_t* f = Command619Flags + (row * 6 + column) * 4;
    return static_cast<int32_t>(f[0] | f[1] << 8 | f[2] << 16 | static_cast<uint32_t>(f[3]) << 24);
}

TEST_F(Executor, Command619RemembersClearedRows) {
    EXPECT_EQ(Prepared("*61901010 #"), "*61901010 #");  // value cleared: flag set
    EXPECT_EQ(Flag619(0, 0), 1);
    EXPECT_EQ(Prepared("*61901020000#"), "*6190102#");  // cut short while the flag is set
    EXPECT_EQ(Prepared("*6150525000#"), "*6150525000#");
    EXPECT_EQ(Prepared("*6191551234#"), "*6191551234#");
    EXPECT_EQ(Flag619(14, 5), 0);
    EXPECT_EQ(Prepared("*61915510 #"), "*61915510 #");
    EXPECT_EQ(Flag619(14, 5), 1);
    EXPECT_EQ(Prepared("*61901011 #"), "*61901011 #");  // any other value: flag cleared
    EXPECT_EQ(Flag619(0, 0), 0);
    EXPECT_EQ(Prepared("*61901020000#"), "*61901020000#");
    // Rows and columns outside the table neither read nor write it.
    std::vector<uint8_t> flags(Command619Flags, Command619Flags + sizeof Command619Flags);
    for (const char* text : {"*6190010 #", "*6191610 #", "*6190160 #", "*6199910 #", "*619a110 #", "*619011"})
        EXPECT_EQ(Prepared(text), text);
    EXPECT_EQ(std::vector<uint8_t>(Command619Flags, Command619Flags + sizeof Command619Flags), flags);
}

TEST_F(Executor, Command9500RunsOnceOnTerminalOne) {
    ScopedHandlerPair pair(SlotOf(9500), CountingSet, ShowValue);
    SetActiveTerminal(9);
    SetCommandTerminal(10);
    EXPECT_EQ(Prepared("*950012312312#"), "*950012312312#");
    EXPECT_EQ(g_sets, 1);
    EXPECT_EQ(g_terminalSeen, 1);
    EXPECT_EQ(GetActiveTerminal(), 9);
    EXPECT_EQ(GetCommandTerminal(), 10);
}

// ---- Sheets and the one-key driver -------------------------------------------

TEST_F(Executor, CommandSheetsAnswerByGroup) {
    g_dataRecords[0] = 'x';
    EXPECT_EQ(BuildCommandSheet('a'), 3);
    EXPECT_EQ(g_dataRecords[0], 'x');
    EXPECT_EQ(BuildCommandSheet('0'), 0);
    EXPECT_EQ(std::count(std::begin(g_dataRecords), std::end(g_dataRecords), ' '),
              static_cast<long>(sizeof g_dataRecords));
    EXPECT_EQ(ReplayCommandRecords('9'), 0);
    EXPECT_EQ(ReplayCommandRecords('/'), 2);
}

TEST_F(Executor, PressConsoleKeyDrivesTerminalOneAndTheDisplayCopy) {
    std::memset(KeyInputBlock + KEY_INPUT_PRESS_BYTES, 0xEE, 4);
    SetActiveTerminal(7);
    for (char c : std::string("*005")) PressConsoleKey(static_cast<uint8_t>(c));
    EXPECT_EQ(std::string(reinterpret_cast<char*>(g_lcdLine), sizeof g_lcdLine), "005=" + std::string(44, ' '));
    EXPECT_EQ(KeyInputBlock[0], '5');
    EXPECT_EQ(KeyInputBlock[1], 0);
    EXPECT_EQ(KeyInputBlock[2], 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(KeyInputBlock[KEY_INPUT_PRESS_BYTES + i], 0);
    EXPECT_EQ(GetActiveTerminal(), 1);
    EXPECT_EQ(GetCommandTerminal(), 1);
}

// ---- The one-pass text path --------------------------------------------------

// What a run of command texts leaves behind: each answer, the whole image
// (the terminal lines, the key records and the dispatch's record of the last
// command among its areas) and the unit window of the memory view.
struct CommandTrace {
    std::vector<std::string> answers;
    std::vector<uint8_t> image;
    std::vector<uint8_t> unitWindow;
    std::pair<uint16_t, uint8_t> command;  // the row and length of the last command that reached a handler
};

using Execute = const char* (*)(uint8_t terminal, const char* text);

CommandTrace RunFromTheStart(Execute execute, const std::vector<std::pair<uint8_t, std::string>>& texts) {
    ResetImageForTest();
    AreaByte(OptionBlock003, 43) = COMMAND_TERMINAL;  // the memory view's terminal
    AreaByte(OptionBlock055, 11) &= 0x7F;             // 007 prompts in katakana
    SetActiveTerminal(3);
    SetCommandTerminal(4);
    CommandTrace trace;
    for (const auto& [terminal, text] : texts) {
        const char* answer = execute(terminal, text.c_str());
        trace.answers.push_back(answer ? answer : "(none)");
    }
    ImageGuardsLifted lifted;
    const auto* bytes = reinterpret_cast<const uint8_t*>(&g_image);
    trace.image.assign(bytes, bytes + sizeof g_image);
    trace.command = {g_commandIndex, g_commandLong};
    for (uint32_t a = 0; a < UNIT_WINDOW_SIZE; ++a) trace.unitWindow.push_back(*MemoryViewByte(UNIT_WINDOW_BASE + a));
    return trace;
}

// The name of the image area that holds byte `offset`.
std::string AreaAt(size_t offset) {
    for (const ImageAreaSpan& a : ImageAreaSpans())
        if (offset >= a.offset && offset < a.offset + a.size)
            return a.name + std::string(" +") + std::to_string(offset - a.offset);
    return "offset " + std::to_string(offset);
}

// Typed in one pass, every text answers as typed key by key and leaves the
// lines, the key records, the image and the unit window as those keys do:
// shows and sets with and without address fields, entries resumed by a
// later text, every state of the memory view and of the confirmations,
// back-spaces, blanks, hex digits, bytes no state takes, refusals and texts
// cut short.
using TextRuns = std::vector<std::vector<std::pair<uint8_t, std::string>>>;

TextRuns TextsOfEveryState() {
    return {
        {{249, "*005#"}, {249, "*0011#"}, {249, "*0012#"}, {249, "*000#"}},
        {{249, "*009101##"}, {249, "*01305##"}, {249, "*030101#05#"}, {249, "*9334#"}, {249, "*113101#1#"}},
        {{249, "*9334#"}, {249, "*9335#"}, {249, "*9535"}, {249, "*95353011#"}, {1, "*0801#"}, {1, "*080"}},
        {{249, "*0801#"}, {249, "2#"}, {249, "3"}, {249, "#"}},
        {{1, "*00512#"}, {1, "*0011102#"}, {1, "*01305#1#"}, {1, "*113101#80#"}, {249, "*113101#8#"}},
        {{1, "*952010A1B2C3D#"}, {1, "*9520"}, {1, "1A#"}, {1, "*0051A#"}},
        {{1, "*9521301123456789#"}, {1, "*830112105106#"}, {1, "*141101#"}, {1, "*6150101#"}},
        {{1, "*0801\x08"},
         {1,
          "*01312#\x08\x08"
          "3#"},
         {1,
          "*9\x08"
          "005#"},
         {1, "*0101234\x08#"}},
        {{1, "*005 1 2 #"},
         {1, "*161101      #"},
         {1,
          "*005\xb1"
          "1\x80\xff"
          "2#"},
         {1, "*\x80"}},
        {{1, "*200#"}, {1, "*200#12*005#"}, {1, "#12"}, {1, ""}, {1, "005#"}, {1, "*9100#3"}},
        {{1, "*0801*005#"}, {1, "*08212#"}, {1, "*08212345#"}, {1, "*01312#"}, {1, "*0131234#"}},
        {{1, "*0890712345678901234567"}, {249, "*089071234567890123456"}, {249, "7#"}},
        {{1, "*02300100001"}, {1, "1#"}, {249, "*02300100000"}, {1, "*024FFF02FFF3C#41#"}},
        {{1, "*00700#2"}, {1, "*00700#0#"}, {1, "*9361#2#5"}, {1, "1#"}, {1, "*93613#0#"}},
        {{1, "*16903#2#1#"}, {1, "*16903053#1#"}, {1, "*16905031#"}, {1, "*00799#1#"}},
        // Texts of the forms typed above with other digits, put on the line
        // from the kept forms: digits at the same places, digits dropped past
        // the text's end, and digits of other counts, which make other forms.
        {{249, "*113160#8#"}, {249, "*113201#3#"}, {1, "*113102#81#"}, {249, "*009160##"}, {249, "*03024836#"}},
        {{249, "*0899876543210987654321"}, {1, "*0890798765432109876543"}, {249, "*01348##"}, {1, "*0135#1#"}},
        {{1, "*00598#"}, {1, "*00577#"}, {1, "*0059#"}, {249, "*0012#"}, {249, "*0019#"}, {249, "*9335#"}},
        {{1, "*95353781#"}, {1, "*9520"}, {1, "*95209F8E7D6C#"}, {1, "*01399#1#"}, {249, "*08297#"}},
    };
}

// Each run of texts, from the start, gives through `execute` the answers,
// the image, the unit window and the last command that reached a handler
// that the texts typed key by key give.
void ExpectWhatTheKeysLeave(Execute execute, const TextRuns& runs) {
    for (const auto& texts : runs) {
        std::string name;
        for (const auto& [terminal, text] : texts) name += std::to_string(terminal) + ":" + text + " ";
        SCOPED_TRACE(name);
        const CommandTrace keyByKey = RunFromTheStart(ExecuteCommandText, texts);
        const CommandTrace other = RunFromTheStart(execute, texts);
        EXPECT_EQ(other.answers, keyByKey.answers);
        if (other.image != keyByKey.image) {
            const auto differs = std::mismatch(other.image.begin(), other.image.end(), keyByKey.image.begin());
            ADD_FAILURE() << "first difference at " << AreaAt(static_cast<size_t>(differs.first - other.image.begin()));
        }
        EXPECT_EQ(other.unitWindow, keyByKey.unitWindow);
        EXPECT_EQ(other.command, keyByKey.command);
    }
}

TEST_F(Executor, OnePassLeavesWhatTheKeysLeave) {
    ExpectWhatTheKeysLeave(ExecuteCommandTextInOnePass, TextsOfEveryState());
    // The terminals of the key record come back as for ExecuteCommandText.
    EXPECT_EQ(GetActiveTerminal(), 3);
    EXPECT_EQ(GetCommandTerminal(), 4);
    EXPECT_EQ(ExecuteCommandTextInOnePass(0, "*005#"), nullptr);
    EXPECT_EQ(ExecuteCommandTextInOnePass(1, nullptr), nullptr);
}

// A text run from its show form, learnt from the text itself.
const char* ExecuteFromShowForm(uint8_t terminal, const char* text) {
    ShowForm show;
    if (text == nullptr || !LearnShowForm(text, std::strlen(text), show))
        return ExecuteCommandTextInOnePass(terminal, text);
    return ExecuteShowTextInOnePass(terminal, show, text);
}

// A show whose "#" the dispatch hands to EndDataEntry or ShowCompleteEntry
// is run by calling its handler; every other text of a form is typed. Both
// leave what the keys typed one by one leave, the command row and length
// that the handlers read included.
TEST_F(Executor, ShowFormsLeaveWhatTheKeysLeave) {
    struct Case {
        const char* text;
        bool direct;
    };
    const Case cases[] = {
        {"*009101##", true},   // after the address fields, no data typed
        {"*9334#", true},      // a command without fields
        {"*0801#", true},      // an address field full at its one digit
        {"*113101#", false},   // the "#" closes an address field
        {"*01305#1#", false},  // the "#" stores
    };
    for (const Case& c : cases) {
        ShowForm show;
        ASSERT_TRUE(LearnShowForm(c.text, std::strlen(c.text), show)) << c.text;
        EXPECT_EQ(show.direct, c.direct) << c.text;
    }
    ShowForm none;
    EXPECT_FALSE(LearnShowForm("#12", 3, none));
    EXPECT_FALSE(LearnShowForm("*9", 2, none));

    TextRuns runs = TextsOfEveryState();
    runs.push_back({{249, "*009101##"}, {249, "*009160##"}, {1, "*009999##"}, {249, "*9334#"}, {1, "*9335#"}});
    ExpectWhatTheKeysLeave(ExecuteFromShowForm, runs);
    EXPECT_EQ(GetActiveTerminal(), 3);
    EXPECT_EQ(GetCommandTerminal(), 4);
}

}  // namespace
