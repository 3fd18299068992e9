/*
 * Drives the console's key handling one key at a time and checks what is left on the terminal
 * line: text, state, cursor and field counters. A key is given by setting the active terminal and
 * the key code and then calling the dispatcher, which reports through the key result and key
 * status. Ordinary commands run against fake handlers placed in the slot that the descriptor table
 * selects, and these share their answers and records with the tests through globals. The later
 * tests cover the memory view, the confirmation of 007 and the one-digit choices, where 9361 and
 * 169 use their real handlers and change the image.
 */
#include "engine/console.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/bit_fields.h"
#include "engine/command_descriptors.h"
#include "engine/dispatch.h"
#include "engine/line_writer.h"
#include "engine/system_image.h"
#include "tests/support/image_fixture.h"

namespace {

constexpr uint8_t TERMINAL = 7;

// What the fake handlers answer and show.
uint8_t g_setResult;
std::string g_shown;
int g_setCalls;
std::string g_lineAtSet;

// Handlers are plain function pointers and cannot reach the fixture, so the answer and the records
// pass through globals. The line is copied at the moment of the call, before the console adds its
// reply mark.
uint8_t FakeSet(TerminalLine& line) {
    ++g_setCalls;
    g_lineAtSet = std::string(reinterpret_cast<const char*>(line.text), line.length);
    return g_setResult;
}
// Appends just the value. The "c" that the tests see behind it is added by the console after the
// handler returns.
uint8_t FakeShow(TerminalLine& line) {
    AppendLineText(line, g_shown.c_str());
    return HANDLER_OK;
}
uint8_t FailingShow(TerminalLine&) { return HANDLER_BAD_INPUT; }

class Console : public ImageTest {
protected:
    // The globals outlive a single test, so each test starts again with an accepting set handler
    // and the shown value "12".
    void SetUp() override {
        ImageTest::SetUp();
        g_setResult = HANDLER_OK;
        g_shown = "12";
        g_setCalls = 0;
        g_lineAtSet.clear();
    }

    // Installs the fake pair in the slot that `command` selects.
    void Fake(unsigned command, CommandHandler show = FakeShow) {
        // The slot comes from the descriptor table, not from the command number, so the fakes end
        // up where the console will look for that command's handlers.
        uint8_t slot = CommandDescriptorTable[LookupCommandNumber(command)].handlerSlot;
        // The new pair is built before an assignment would destroy the old one. Without this reset
        // the old pair would restore the slot after the new fakes were installed and take them out
        // again.
        m_pair.reset();  // restore the slot before it is taken again
        m_pair = std::make_unique<ScopedHandlerPair>(slot, FakeSet, show);
    }

    // Presses each key of `keys`; "<" stands for back-space. Returns the
    // keyResult of the last key.
    uint16_t Type(const std::string& keys) {
        for (char c : keys) {
            SetActiveTerminal(TERMINAL);
            SetKeyCode(c == '<' ? KEY_BACKSPACE : static_cast<uint8_t>(c));
            DispatchConsoleKey();
        }
        // A result of 1 means the last key was taken, even if it changed nothing, and 0 means the
        // state does not accept it. An empty key string presses nothing and returns whatever the
        // previous key left.
        return GetKeyResult();
    }

    TerminalLine& Line() { return *TerminalLineOf(TERMINAL); }
    // Text covers the full width, while Typed below ends at the cursor. After "*00" the first
    // begins with "00 =" and the second is "00", because the "=" is drawn ahead of the cursor.
    std::string Text() { return std::string(reinterpret_cast<const char*>(Line().text), TERMINAL_TEXT_SIZE); }
    std::string Typed() { return std::string(reinterpret_cast<const char*>(Line().text), Line().length); }

    // Owns the installed fakes. The slot gets its handlers back when this is reset or when the
    // fixture is destroyed.
    std::unique_ptr<ScopedHandlerPair> m_pair;
};

// The text must not be longer than the line: the subtraction is unsigned and would wrap to a huge
// count of blanks.
std::string Padded(const std::string& s) { return s + std::string(TERMINAL_TEXT_SIZE - s.size(), ' '); }

TEST(ConsoleKeys, ClassifiesKeysAndMapsStatesToRows) {
    // The whole 16-bit code is classified, so 0x0130 is not a digit although its low byte is "0".
    // Letters count as hex digits only in upper case and up to "F".
    const std::pair<uint16_t, uint8_t> keys[] = {{'0', 0},
                                                 {'9', 0},
                                                 {'*', 1},
                                                 {'#', 2},
                                                 {'A', 3},
                                                 {'F', 3},
                                                 {'G', 8},
                                                 {'a', 8},
                                                 {KEY_STEP_FORWARD, 4},
                                                 {KEY_STEP_BACK, 5},
                                                 {KEY_RESTART_ADDRESS, 6},
                                                 {KEY_BACKSPACE, 7},
                                                 {' ', 8},
                                                 {0xFF80, 8},
                                                 {0xFFB0, 8},
                                                 {0x0130, 8}};
    for (auto [code, cls] : keys) EXPECT_EQ(ClassifyConsoleKey(code), cls) << code;
    const std::pair<uint8_t, uint8_t> rows[] = {{0x00, 0},
                                                {0x10, 1},
                                                {0x11, 2},
                                                {0x20, 3},
                                                {0x30, 4},
                                                {0x31, 5},
                                                {0x40, 6},
                                                {0x42, 8},
                                                {0x50, 9},
                                                {0x54, 13},
                                                {0x60, 14},
                                                {0x62, 16},
                                                {0x70, 17},
                                                {0x73, 20},
                                                {0x80, 21},
                                                {0x90, 22},
                                                {0xA0, 23},
                                                {0xA3, 26},
                                                // Unlisted values take a row where only "*" is taken.
                                                {0x05, 6},
                                                {0x12, 6},
                                                {0x32, 6},
                                                {0x55, 6},
                                                {0xA4, 6},
                                                {0xFF, 6}};
    for (auto [state, row] : rows) EXPECT_EQ(GetEntryStateIndex(state), row) << int(state);
    // The table has nine cells for each state row, one per key class, and class 1 is "*". For row
    // 2 that is cell 19. Every row must hold StartCommandEntry there, so that a new entry can
    // begin from any state.
    for (int row = 0; row < ENTRY_STATE_ROWS; ++row) EXPECT_EQ(KeyStateTable[row * 9 + 1], &StartCommandEntry);
}

TEST_F(Console, KeySequencesLeaveTextStateAndCounters) {
    // The length counts the separators that the console inserts, so "080=1-" is 6. The field
    // number is 0 while the command number is typed, then counts addresses and data fields
    // together from 1, and moves one past the last when the entry is full.
    struct Case {
        unsigned command;  // the command whose slot gets the fake pair
        const char* keys;
        const char* text;
        EntryState state;
        uint8_t length;
        uint8_t fieldNumber;
    };
    // Trace of "*01312#1": the digits 12 fill the first address and bring the comma, "#" closes
    // the second address empty and brings the "-", and 1 fills the data field. That leaves
    // "013=12,-1" with length 9, field number 4 and the entry complete.
    const Case cases[] = {
        // Three-digit number: "=" at 3, fields from 4.
        {5, "*00", "00 =", ENTRY_COMMAND, 2, 0},
        {5, "*005", "005=", ENTRY_DATA, 4, 1},
        {5, "*005#", "005=12c", ENTRY_DATA, 7, 1},  // show right after "="
        {5, "*005#3", "005=3", ENTRY_DATA, 5, 1},   // the digit blanks the shown value
        {5, "*005#34", "005=34", ENTRY_DATA_COMPLETE, 6, 2},
        {5, "*005#34#", "005=34P", ENTRY_IDLE, 7, 2},
        {5, "*0053#", "005=3", ENTRY_DATA, 5, 1},    // too few digits: "#" has no effect
        {5, "*005##", "005=12c", ENTRY_DATA, 7, 1},  // pending overwrite: "#" has no effect
        {5, "*005#<", "005=12c", ENTRY_DATA, 7, 1},  // nor has back-space
        // Four-digit number: "=" moves to 4.
        {9210, "*9", "9   =", ENTRY_LONG_COMMAND, 1, 0},
        {9210, "*9<", "   =", ENTRY_COMMAND, 0, 0},
        {9210, "*9210", "9210=", ENTRY_ADDRESS, 5, 1},
        {9210, "*921012", "9210=1,2-", ENTRY_DATA, 9, 3},
        {9210, "*921012#", "9210=1,2-12c", ENTRY_ADDRESS, 12, 2},  // resume at field 2
        {9210, "*921012#3", "9210=1,3-", ENTRY_DATA, 9, 3},        // new address from field 2
        // Address fields: closed by the digit limit or by "#".
        {80, "*0801", "080=1-", ENTRY_DATA, 6, 2},
        {80, "*0801#", "080=1-12c", ENTRY_ADDRESS, 9, 1},
        {80, "*0801#2", "080=2-", ENTRY_DATA, 6, 2},
        {80, "*0801#<", "080=1-12c", ENTRY_ADDRESS, 9, 1},
        {82, "*08212#", "082=12", ENTRY_ADDRESS, 6, 1},  // below the minimum of 3
        {82, "*082123", "082=123-", ENTRY_DATA, 8, 2},
        {82, "*08212345#", "082=123-45P", ENTRY_ADDRESS, 11, 1},
        {13, "*01312#", "013=12,-", ENTRY_DATA, 8, 3},  // minimum 0: closes empty
        {13, "*01312#1", "013=12,-1", ENTRY_DATA_COMPLETE, 9, 4},
        {13, "*013123", "013=12,3", ENTRY_ADDRESS, 8, 2},
        {13, "*0131234", "013=12,34-", ENTRY_DATA, 10, 3},
        // Back-space across fields.
        {13, "*01312#<", "013=12,", ENTRY_ADDRESS, 7, 2},  // the field was empty
        {13, "*01312#<<", "013=1", ENTRY_ADDRESS, 5, 1},
        {13, "*01312#<<<", "013=", ENTRY_ADDRESS, 4, 1},
        {13, "*01312#<<<<", "01 =", ENTRY_COMMAND, 2, 0},  // "=" kept in its place
        {13, "*01312#<<<<3", "013=", ENTRY_ADDRESS, 4, 1},
        {13, "*0131234<", "013=12,3", ENTRY_ADDRESS, 8, 2},
        {9210, "*9210<", "921 =", ENTRY_LONG_COMMAND, 3, 0},
        {5, "*00512<", "005=1", ENTRY_DATA, 5, 1},
        {5, "*005<", "00 =", ENTRY_COMMAND, 2, 0},
        {10, "*0101234", "010=1234-", ENTRY_SHOW_ONLY, 9, 2},
        {10, "*0101234<", "010=123", ENTRY_ADDRESS, 7, 1},
        {10, "*0101234#", "010=1234-12c", ENTRY_ADDRESS, 12, 1},
        {10, "*0101#", "010=1-", ENTRY_SHOW_ONLY, 6, 2},
        // Numbers outside the table and unsupported numbers: typed as show-only.
        {9100, "*200", "200=", ENTRY_SHOW_ONLY, 4, 1},
        {9100, "*200<", "20 =", ENTRY_COMMAND, 2, 0},
        {9100, "*9100", "9100=", ENTRY_SHOW_ONLY, 5, 1},
        // A new "*" abandons the entry.
        {5, "*0801*00", "00 =", ENTRY_COMMAND, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // Each case begins from a fresh image, since the state, cursor and counters of the
        // previous entry would otherwise decide how the first keys are read.
        ResetImageForTest();
        Fake(c.command);
        Type(c.keys);
        // Comparing the full padded width also finds leftovers, such as the end of a shown value
        // that a newly typed digit should have blanked.
        EXPECT_EQ(Text(), Padded(c.text));
        EXPECT_EQ(Line().state, c.state);
        EXPECT_EQ(Line().length, c.length);
        EXPECT_EQ(Line().fieldNumber, c.fieldNumber);
        EXPECT_EQ(Line().terminator, 0);
        m_pair.reset();
    }
}

TEST_F(Console, RefusedAndMismatchedEntriesShowTheErrorLine) {
    // No handler: the slot refuses.
    Type("*200#");
    // "--P" marks a refused entry and "--c" a mismatch. In both cases the typed text is gone and
    // the cursor is back at 0, so the entry has to be started again with "*".
    EXPECT_EQ(Text(), Padded("--P"));
    EXPECT_EQ(Line().state, ENTRY_IDLE);
    EXPECT_EQ(Line().length, 0);
    Type("*9100#");
    EXPECT_EQ(Text(), Padded("--P"));
    // After "--P" digits and "#" are not taken until "*".
    EXPECT_EQ(Type("1"), 0);
    EXPECT_EQ(GetKeyStatus(), KEY_NOT_TAKEN);
    EXPECT_EQ(Type("#"), 0);
    EXPECT_EQ(Text(), Padded("--P"));
    EXPECT_EQ(Type("*"), 1);
    EXPECT_EQ(Text(), Padded("   ="));

    Fake(5);
    g_setResult = HANDLER_MISMATCH;
    Type("*00512#");
    EXPECT_EQ(Text(), Padded("--c"));
    g_setResult = HANDLER_BAD_INPUT;
    Type("*00512#");
    EXPECT_EQ(Text(), Padded("--P"));
    g_setResult = 7;  // any other non-zero answer reads as a mismatch
    Type("*00512#");
    EXPECT_EQ(Text(), Padded("--c"));
    // A show handler that fails is reported like a refused set: the line becomes "--P" and no part
    // of the entry is kept.
    Fake(5, FailingShow);
    Type("*005#");
    EXPECT_EQ(Text(), Padded("--P"));
}

TEST_F(Console, SetSeesTheTypedLineAndMarksKeyStatus) {
    Fake(80);
    Type("*0803");
    // The value is complete after this digit, but the set handler runs only on "#". The state is
    // therefore checked between the two keys.
    Type("4");
    EXPECT_EQ(Line().state, ENTRY_DATA_COMPLETE);
    Type("#");
    // The handler gets the line as it was typed. The "P" is added after it has accepted the entry,
    // which is why it appears in Typed but not here.
    EXPECT_EQ(g_lineAtSet, "080=3-4");
    EXPECT_EQ(GetKeyStatus(), KEY_SET_STORED);
    EXPECT_EQ(Typed(), "080=3-4P");
    // Typing resumes at the address: the next digit blanks from position 4.
    Type("5");
    // Command 080 resumes at its only address, position 4. The 5 wipes the old "3-4P", fills the
    // one-digit address and so brings the "-". No second set call results from this.
    EXPECT_EQ(Text(), Padded("080=5-"));
    EXPECT_EQ(g_setCalls, 1);
}

TEST_F(Console, ShowLengthRuleAroundTwentyCharacters) {
    Fake(5);
    g_shown = std::string(19, '1');
    Type("*005#");
    // Position 4 plus 19 characters puts the "c" at index 23, and the cursor goes one past it.
    // With 20 characters the "c" is at index 24 and the cursor stays on it, so the length is 24 in
    // both cases and only the place of the "c" tells them apart.
    EXPECT_EQ(Line().length, 4 + 19 + 1);
    EXPECT_EQ(Line().text[23], 'c');
    g_shown = std::string(20, '2');
    Type("*005#");
    EXPECT_EQ(Line().length, 24);  // the cursor stays on the "c"
    EXPECT_EQ(Line().text[24], 'c');
    EXPECT_EQ(Line().displayStart, 4);
    Type("3");  // a new value starts at the data start
    EXPECT_EQ(Text(), Padded("005=3"));
    EXPECT_EQ(Line().displayStart, 0);
    // A show-only entry always steps past its "c".
    Fake(10);
    Type("*0101#");
    Type("#");
    EXPECT_EQ(Text(), "010=1-" + std::string(20, '2') + "c");
    // Six characters of entry, 20 of value and the "c" fill the 27 characters exactly, so the
    // cursor can step past the "c" and still stay within the line.
    EXPECT_EQ(Line().length, 27);
    EXPECT_EQ(Line().state, ENTRY_ADDRESS);
}

uint8_t SetLeavingStatus(TerminalLine&) {
    SetKeyStatus(6);
    return HANDLER_OK;
}

TEST_F(Console, SetKeepsAKeyStatusLeftByItsHandler) {
    // Fake would install FakeSet, so this pair is set up by hand. The status 6 left by the handler
    // must survive, where a handler that sets none ends with KEY_SET_STORED. The "P" is shown
    // either way.
    ScopedHandlerPair pair(CommandDescriptorTable[LookupCommandNumber(5)].handlerSlot, SetLeavingStatus, FakeShow);
    Type("*00512#");
    EXPECT_EQ(Typed(), "005=12P");
    EXPECT_EQ(GetKeyStatus(), 6);
}

TEST_F(Console, LongestEntriesStayInsideTheLine) {
    // 089: "089=" NN "-" 3 digits "," 16 digits fills all 27 characters.
    Fake(89);
    Type("*08912345");
    Type("1234567890123456");
    EXPECT_EQ(Line().state, ENTRY_DATA_COMPLETE);
    EXPECT_EQ(Line().length, 27);
    // The set handler is called although the line is already full. Its "P" finds no room and is
    // left out, so the text, the cursor and the terminator stay as they were.
    Type("#");
    EXPECT_EQ(g_setCalls, 1);
    EXPECT_EQ(Line().length, 27);
    EXPECT_EQ(Line().terminator, 0);
    EXPECT_EQ(Text(), "089=12-345,1234567890123456");
    EXPECT_EQ(Line().displayStart, 7);
    // Its show answers 20 characters after "-": the "c" has no room.
    g_shown = "345,1234567890123456";
    Type("*08912#");
    EXPECT_EQ(Text(), "089=12-345,1234567890123456");
    EXPECT_EQ(Line().terminator, 0);
    EXPECT_EQ(Line().length, 27);
}

TEST_F(Console, KindsChooseTheirStates) {
    // The special states follow from the kind in the command descriptor and are reached while
    // typing, so no fake handlers are needed.
    const std::pair<const char*, EntryState> cases[] = {
        {"*007", ENTRY_CONFIRM}, {"*023", ENTRY_MEMORY_VIEW},        {"*024", ENTRY_MEMORY_VIEW},
        {"*9361", ENTRY_CHOICE}, {"*16912#1", ENTRY_CHOICE_CONFIRM}, {"*95201", ENTRY_DATA}};
    for (auto [keys, state] : cases) {
        ResetImageForTest();
        Type(keys);
        EXPECT_EQ(Line().state, state) << keys;
    }
    EXPECT_EQ(Line().dataStart, 5);  // 9520 resumes at its address field
    ResetImageForTest();
    Type("*023");
    EXPECT_EQ(Line().dataStart, 4);
}

TEST_F(Console, HexDigitsOnlyForTheHexKind) {
    Fake(9520);
    // The 1 fills the one-digit address and brings the "-", so the "A" arrives in the data field,
    // where this kind accepts hex digits. An ordinary command takes the same key without changing
    // the line.
    Type("*95201A");
    EXPECT_EQ(Typed(), "9520=1-A");
    Fake(5);
    EXPECT_EQ(Type("*005A"), 1);  // taken, no effect
    EXPECT_EQ(Typed(), "005=");
}

TEST_F(Console, KeysThatAStateDoesNotExpectAreNotTaken) {
    EXPECT_EQ(Type("1"), 0);  // idle
    EXPECT_EQ(Type("#"), 0);
    Type("*");
    // Type can send characters and back-space only, so the step key has to be set and dispatched
    // by hand.
    SetActiveTerminal(TERMINAL);
    SetKeyCode(KEY_STEP_FORWARD);
    DispatchConsoleKey();
    EXPECT_EQ(GetKeyResult(), 0);
    EXPECT_EQ(Type("#"), 0);
    Line().state = 0x05;  // a damaged state takes only "*"
    EXPECT_EQ(Type("1"), 0);
    EXPECT_EQ(Type("*"), 1);
    EXPECT_EQ(Line().state, ENTRY_COMMAND);
}

TEST_F(Console, TerminalsOutsideTheTableAreNotTouched) {
    // Valid terminals run from 1 to TERMINAL_COUNT. The key must be ignored for numbers on either
    // side, and the loop below looks at every line to make sure that no other terminal received it
    // instead.
    for (uint8_t terminal : {0, 250, 255}) {
        SetActiveTerminal(terminal);
        SetKeyCode('*');
        DispatchConsoleKey();
        EXPECT_EQ(GetKeyResult(), 0);
    }
    for (int n = 1; n <= TERMINAL_COUNT; ++n) EXPECT_EQ(TerminalLineOf(n)->state, 0);
}

TEST_F(Console, ErrorLineAndDigitCount) {
    TerminalLine line{};
    std::memcpy(line.text, "12345", 5);
    line.length = 5;
    EXPECT_EQ(CountDigitsBeforeCursor(line), 4);  // position 0 is never examined
    // The count runs back from the cursor and stops at the first character that is no digit. With
    // the cursor at 6 it passes "4" and "3" and stops at "=", giving 2. At 4 the "=" comes first
    // and gives 0.
    std::memcpy(line.text, "005=34", 6);
    line.length = 6;
    EXPECT_EQ(CountDigitsBeforeCursor(line), 2);
    line.length = 4;
    EXPECT_EQ(CountDigitsBeforeCursor(line), 0);
    line.state = ENTRY_DATA;
    ShowErrorLine(line, 2);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(line.text), 27), Padded("--c"));
    EXPECT_EQ(line.length, 0);
    EXPECT_EQ(line.state, ENTRY_IDLE);
}

TEST_F(Console, KeyInputFieldsAreLittleEndianInTheFirstRecord) {
    // The two bytes of the code differ, so a swapped byte order would show. 0xB03C must be stored
    // as 0x3C followed by 0xB0.
    SetKeyCode(0xB03C);
    SetAssignCode(0x1234);
    SetActiveTerminal(9);
    EXPECT_EQ(KeyInputBlock[40], 0x3C);
    EXPECT_EQ(KeyInputBlock[41], 0xB0);
    EXPECT_EQ(KeyInputBlock[80], 0x34);
    EXPECT_EQ(KeyInputBlock[81], 0x12);
    EXPECT_EQ(KeyInputBlock[3], 9);
    // The same offset in the second record must stay 0, since these setters serve the first record
    // alone.
    EXPECT_EQ(records::KeyInputBlock[1][3], 0);
}

}  // namespace

// ---- The hex memory view, the confirmation of 007, the one-digit choice -----

class ExtendedStates : public Console {
protected:
    // Presses one key code on the terminal, as a command of that terminal.
    uint16_t Press(uint16_t code) {
        // Unlike Type, this also sets the command terminal. It takes a full key code, so the step
        // and restart keys can be sent as well.
        SetActiveTerminal(TERMINAL);
        SetCommandTerminal(TERMINAL);
        SetKeyCode(code);
        DispatchConsoleKey();
        return GetKeyResult();
    }
    uint16_t Keys(const std::string& keys) {
        uint16_t result = 0;
        for (char c : keys) result = Press(c == '<' ? KEY_BACKSPACE : static_cast<uint8_t>(c));
        return result;
    }
    // Enters terminal 7 in one of the two bytes that name the terminals allowed to use the memory
    // view. Without this the view answers "--P".
    void AllowTerminal() { AreaByte(OptionBlock003, 43) = TERMINAL; }
};

TEST_F(ExtendedStates, MemoryViewReadsStepsAndWrites) {
    AllowTerminal();
    // The area starts at address 00100000, so index 1 is read back under 00100001. The byte
    // appears as soon as the eighth address digit is typed, without "#".
    MemoryViewArea[1] = 0xA5;
    Keys("*02300100001");
    EXPECT_EQ(Text(), Padded("023=00100001 A5"));  // no reply mark
    EXPECT_EQ(Line().state, 0x52);
    EXPECT_EQ(Keys("1"), 1);  // 023 takes no value
    EXPECT_EQ(Text(), Padded("023=00100001 A5"));
    // A step moves the address by one and reads again. The first step reaches 00100000. The second
    // would leave the window, which ends the view with the error line.
    Press(KEY_STEP_BACK);
    EXPECT_EQ(Text(), Padded("023=00100000 00"));
    Press(KEY_STEP_BACK);  // before the first address of the window
    EXPECT_EQ(Text(), Padded("--P"));
    EXPECT_EQ(Line().state, ENTRY_IDLE);

    // 024: the typed value is written and read back, the next can follow.
    Keys("*024FFF02FFF");
    EXPECT_EQ(Text(), Padded("024=FFF02FFF 00-"));
    EXPECT_EQ(Keys("3"), 1);
    EXPECT_EQ(Keys("#"), 0);  // before both digits
    // The refused "#" has not disturbed the 3 typed before it: C completes the value 3C, and this
    // "#" writes it. The view stays open with the cursor behind the "-", so 41 can follow below
    // without typing the address again.
    Keys("C#");
    EXPECT_EQ(Text(), Padded("024=FFF02FFF 3C-"));
    EXPECT_EQ(Line().length, 16);
    EXPECT_EQ(Line().state, 0x52);
    EXPECT_EQ(*MemoryViewByte(0xFFF02FFF), 0x3C);
    Keys("41#");
    EXPECT_EQ(Text(), Padded("024=FFF02FFF 41-"));
    EXPECT_EQ(Keys("<"), 0);  // back-space is not taken in the view
    Press(KEY_STEP_FORWARD);  // past the last address of the window
    EXPECT_EQ(Text(), Padded("--P"));

    Keys("*02400100002");
    // Restart drops the address but keeps the command, so eight new digits open another byte.
    // 001002DF is the last address of the area.
    Press(KEY_RESTART_ADDRESS);
    EXPECT_EQ(Text(), Padded("024="));
    EXPECT_EQ(Line().state, ENTRY_MEMORY_VIEW);
    Keys("001002DF");
    EXPECT_EQ(Text(), Padded("024=001002DF 00-"));
}

TEST_F(ExtendedStates, MemoryViewRefusesOtherTerminalsAndAddresses) {
    Keys("*02300100000");  // terminal 7 is not named by 001
    EXPECT_EQ(Text(), Padded("--P"));
    AllowTerminal();
    // The first four addresses lie just outside the two windows: 001002E0 and 000FFFFF around the
    // area, FFF01FFF and FFF03000 around the unit window. The last two are the ends of the address
    // range.
    for (const char* address : {"001002E0", "000FFFFF", "FFF01FFF", "FFF03000", "00000000", "FFFFFFFF"}) {
        Keys(std::string("*023") + address);
        EXPECT_EQ(Text(), Padded("--P")) << address;
    }
    // An entry of 0 names no terminal.
    AreaByte(OptionBlock003, 42) = 0;
    // Both entries are cleared, so neither can match. Terminal number 0 must be refused too,
    // although it equals the value of an empty entry.
    AreaByte(OptionBlock003, 43) = 0;
    EXPECT_FALSE(IsMaintenanceTerminal(0));
    EXPECT_FALSE(IsMaintenanceTerminal(TERMINAL));
}

// The unit window is a buffer of its own: nothing outside it is reached, and
// the image reset clears it.
TEST_F(ExtendedStates, UnitWindowIsClearedWithTheImage) {
    EXPECT_EQ(MemoryViewByte(UNIT_WINDOW_BASE + UNIT_WINDOW_SIZE), nullptr);
    EXPECT_EQ(MemoryViewByte(MEMORY_VIEW_AREA_BASE + sizeof MemoryViewArea), nullptr);
    *MemoryViewByte(UNIT_WINDOW_BASE) = 7;
    ResetImageForTest();
    EXPECT_EQ(*MemoryViewByte(UNIT_WINDOW_BASE), 0);
}

TEST_F(ExtendedStates, ConfirmationOf007) {
    Fake(7);
    // Bit 7 of this byte selects the wording of the prompt for code 00. It is cleared here and set
    // further down, where the prompt begins with "CLR".
    AreaByte(OptionBlock055, 11) &= 0x7F;
    Keys("*00700");
    EXPECT_EQ(Line().state, 0x71);
    Keys("#");
    // "#" after the two-digit code does not run the command yet but asks for an answer. The prompt
    // takes 16 characters, and the cursor waits behind it for a 0 or a 1.
    EXPECT_EQ(Text(), Padded("007=\xB8\xD8\xB1 Y:1/N:0 "));
    EXPECT_EQ(Line().length, 16);
    EXPECT_EQ(Keys("2"), 1);  // only 0 and 1 answer
    EXPECT_EQ(Line().length, 16);
    Keys("1");
    // Back-space removes the answer only and returns to the state that waits for one. The prompt
    // stays, so a new 1 followed by "#" completes the command.
    Keys("<");
    EXPECT_EQ(Line().state, 0x72);
    Keys("1#");
    EXPECT_EQ(g_setCalls, 1);
    EXPECT_EQ(Text(), Padded("007=\xB8\xD8\xB1 Y:1/N:0 1P"));
    EXPECT_EQ(Line().state, ENTRY_IDLE);

    AreaByte(OptionBlock055, 11) |= 0x80;
    Keys("*00700#");
    EXPECT_EQ(Text(), Padded("007=CLR Y:1/N:0 "));
    Keys("*00799#");
    EXPECT_EQ(Text(), Padded("007=\xD8\xBE\xAF\xC4 Y:1/N:0 "));
    // The prompt word for code 99 is one character longer than the one for 00, so the answer
    // position moves from 16 to 17.
    EXPECT_EQ(Line().length, 17);
    g_setResult = HANDLER_BAD_INPUT;
    Keys("0#");
    EXPECT_EQ(Text(), Padded("--P"));
    Keys("*00712#");
    EXPECT_EQ(Text(), Padded("--P"));
}

TEST_F(ExtendedStates, BackSpaceInTheCodeOf007) {
    Keys("*0079<");
    EXPECT_EQ(Typed(), "007=");
    EXPECT_EQ(Line().state, ENTRY_CONFIRM);
    Keys("<");  // right after "007": back into the command number
    EXPECT_EQ(Typed(), "00");
    EXPECT_EQ(Line().state, ENTRY_COMMAND);
    // The 7 completes "007=", the two nines fill the code and the 0 finds no room. One back-space
    // therefore leaves "007=9". Had the 0 been stored, a second 9 would remain.
    Keys("7990<");
    EXPECT_EQ(Typed(), "007=9");
    EXPECT_EQ(Line().state, ENTRY_CONFIRM);
}

// 9361 and 169 through their own handlers: 9361's mode is bits 7-6 of
// OptionBlock080 byte 40 (1 after the cold start), 169's value bits 1-0 of
// byte 4 of each FlagValueTable8B record.
TEST_F(ExtendedStates, ChoiceWithConfirmation) {
    // This is a reference into the image, so each check below reads the value stored at that
    // moment. Two bits hold 0 to 3.
    const uint8_t& mode = AreaByte(OptionBlock080, 40);
    Keys("*9361#");
    EXPECT_EQ(Text(), Padded("9361=1c"));
    EXPECT_EQ(Line().length, 5);  // on the shown digit
    EXPECT_EQ(Line().state, ENTRY_CHOICE);
    // The cursor stands on the shown digit, so the new digit replaces it and the "c" disappears as
    // well.
    Keys("2");
    EXPECT_EQ(Text(), Padded("9361=2"));
    Keys("#");
    EXPECT_EQ(Text(), Padded("9361=2 Y:1/N:0"));
    EXPECT_EQ(Keys("5"), 1);  // not an answer
    // The choice is on the line but not yet in the image. The stored mode stays 1 through the
    // prompt and a wrong answer, and changes only with the confirmed 1 below.
    EXPECT_EQ(GetBits76(&mode), 1);
    Keys("1#");
    EXPECT_EQ(GetBits76(&mode), 2);
    EXPECT_EQ(Text(), Padded("9361=2P"));
    EXPECT_EQ(Line().state, ENTRY_IDLE);
    EXPECT_EQ(GetKeyStatus(), KEY_SET_STORED);

    Keys("*93613#0#");  // answer 0: a fresh entry
    EXPECT_EQ(Text(), Padded("   ="));
    EXPECT_EQ(Line().state, ENTRY_COMMAND);
    // Choice 3 was typed and then declined, so the stored mode is still 2.
    EXPECT_EQ(GetBits76(&mode), 2);
    Keys("*93614#");
    EXPECT_EQ(Text(), Padded("--P"));
}

TEST_F(ExtendedStates, ChoiceOverARangeOfLines) {
    auto value = [](unsigned n) { return GetBits10(records::FlagValueTable8B[n - 1] + 4); };
    Keys("*16903#2#1#");
    EXPECT_EQ(Text(), Padded("169=03,-2P"));
    EXPECT_EQ(value(3), 2);
    Keys("*16903053#1#");
    EXPECT_EQ(Text(), Padded("169=03,05-3P"));
    EXPECT_EQ(value(3) + value(4) + value(5), 9);
    // The refused entries include a range that runs backwards from 05 to 03, the line numbers 49
    // and 00, and the value 4.
    for (const char* keys : {"*16905031#", "*16949#1#", "*16900#1#", "*169035#1#", "*16903#4#"}) {
        Keys(keys);
        EXPECT_EQ(Text(), Padded("--P")) << keys;
    }
    EXPECT_EQ(value(2) + value(3) + value(4) + value(5) + value(6), 9);
}
