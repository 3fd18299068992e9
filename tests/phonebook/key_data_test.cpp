#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "engine/system_image.h"
#include "phonebook/key_data.h"
#include "phonebook/phone_book_image.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"

namespace {

std::vector<uint8_t> KeyTableBytes() {
    return std::vector<uint8_t>(std::begin(TelephoneKeyTable), std::end(TelephoneKeyTable));
}

// A 15-character label padded with blanks, then "c".
std::string Label(const std::string& text) { return text + std::string(15 - text.size(), ' ') + "c"; }
const std::string LOCKED = "変更不可 c"_sjis;

TEST(KeyLabelTextTest, LabelsByType) {
    struct Case {
        uint8_t type, code;
        std::string label;
    };
    const std::vector<Case> cases = {
        {0, 0, Label("登録なし"_sjis)},
        {10, 2, Label("内線ﾜﾝﾀｯﾁ:102"_sjis)},
        {10, 109, Label("内線ﾜﾝﾀｯﾁ:301"_sjis)},
        {0xC4, 0xD2, Label("短縮 :1234"_sjis)},
        {12, 0x25, Label("外線25"_sjis)},
        {12, 0x00, Label("機能なし"_sjis)},
        {124, 0x05, Label("ﾒｯｾｰｼﾞ5"_sjis)},
        {140, 0x99, Label("夜間切替DH"_sjis)},
        {156, 0x50, Label("転送/留守録"_sjis)},
        {13, 57, Label("ﾎﾞｯｸｽ:201"_sjis)},
        {13, 250, Label("ﾎﾞｯｸｽ:801"_sjis)},
        {15, 12, Label("<ﾀﾞｲﾔﾙ:#>"_sjis)},
        {0x3B, 0x21, Label("短縮 :312"_sjis)},
        {0xAB, 0x00, Label("短縮 :0"_sjis)},  // nibble 0 is a blank
        {28, 3, Label("呼出あり-VM"_sjis)},
        {30, 7, Label("DILIN:07")},
        {46, 7, Label("ﾊﾟｰｸ:07"_sjis)},
        {62, 42, Label("着信I:42"_sjis)},
        {78, 0, Label("着信D:00"_sjis)},
        // No label: locked text.
        {12, 0x49, LOCKED},
        {124, 0x26, LOCKED},
        {15, 22, LOCKED},
        {28, 0x81, LOCKED},
        {180, 0, LOCKED},
        {191, 0, LOCKED},
        {0xFF, 0xFF, LOCKED},
        {2, 0, LOCKED},
        {30, 100, LOCKED},
    };
    for (const Case& c : cases) {
        char label[KEY_LABEL_SIZE + 8];
        std::memset(label, 'x', sizeof label);
        KeyLabelText(c.type, c.code, label);
        EXPECT_EQ(std::string(label), c.label) << int(c.type) << " " << int(c.code);
    }
}

class KeyTextTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        SpeedDialSlot(g_phoneBook, 1234)[0] = 0x01;  // entry 1234 in use
        SpeedDialSlot(g_phoneBook, 5)[0] = 0x01;
    }

    static std::pair<std::string, std::string> Show(const std::string& name) {
        char label[KEY_LABEL_SIZE], code[KEY_CODE_TEXT_SIZE];
        KeyAssignmentToText(name.c_str(), label, code);
        return {code, label};
    }
};

// Telephone key texts: "i92_101_KK" then the letter at 11 and the code at 13.
std::string PhoneText(const std::string& key, const std::string& letterAndCode) {
    return "i92_101_" + key + "_" + letterAndCode.substr(0, 1) + "," + letterAndCode.substr(1);
}
// Console key texts: console at 11, letter at 13, code at 15.
std::string ConsoleText(const std::string& key, char console, const std::string& letterAndCode) {
    return "i14_101_" + key + "_" + console + "_" + letterAndCode.substr(0, 1) + "," + letterAndCode.substr(1);
}

TEST_F(KeyTextTest, EveryLetterRoundTrips) {
    struct Case {
        std::string input, codeText, label;
        uint8_t type, code;
    };
    const std::vector<Case> cases = {
        {"B25", "B,25", Label("外線25"_sjis), 12, 0x25},
        {"A00", "B,00", Label("機能なし"_sjis), 12, 0},  // no function: line 0
        {"C705", "C,705", Label("ﾒｯｾｰｼﾞ5"_sjis), 124, 0x05},
        {"C899", "C,899", Label("夜間切替DH"_sjis), 140, 0x99},
        {"C950", "C,950", Label("転送/留守録"_sjis), 156, 0x50},
        {"E#", "E,#", Label("<ﾀﾞｲﾔﾙ:#>"_sjis), 15, 12},
        {"EK", "E,K", Label("<内線>"_sjis), 15, 20},
        {"F102", "F,102", Label("内線ﾜﾝﾀｯﾁ:102"_sjis), 10, 2},
        {"G923", "G,923", Label("一時停止-VM"_sjis), 28, 4},
        {"H301", "H,301", Label("ﾎﾞｯｸｽ:301"_sjis), 13, 109},
        {"I07", "I,07", Label("DILIN:07"), 30, 7},
        {"J12", "J,12", Label("ﾊﾟｰｸ:12"_sjis), 46, 12},
        {"K99", "K,99", Label("着信I:99"_sjis), 62, 99},
        {"L00", "L,00", Label("着信D:00"_sjis), 78, 0},
        {"11234", "1,1234", Label("短縮 :1234"_sjis), 0xC4, 0xD2},
        {"00005", "1,0005", Label("短縮 :0005"_sjis), 0xC0, 0x05},
    };
    for (const Case& c : cases) {
        std::string text = PhoneText("07", c.input);
        EXPECT_EQ(StoreKeyDataText(text.c_str(), 0), 1) << text;
        EXPECT_EQ(GetTelephoneKeyType(1, 7), c.type) << text;
        EXPECT_EQ(GetTelephoneKeyCode(1, 7), c.code) << text;
        auto [codeText, label] = Show("i92_101_07");
        EXPECT_EQ(codeText, c.codeText) << text;
        EXPECT_EQ(label, c.label) << text;
        // The code text read back stores the same pair again.
        if (c.codeText[0] != '1') {
            SetTelephoneKey(1, 7, 0, 0);
            std::string again = PhoneText("07", c.codeText.substr(0, 1) + c.codeText.substr(2));
            StoreKeyDataText(again.c_str(), 0);
            EXPECT_EQ(GetTelephoneKeyType(1, 7), c.type) << again;
            EXPECT_EQ(GetTelephoneKeyCode(1, 7), c.code) << again;
        }
    }
}

// Key pairs that no key data text gives: their code texts.
TEST_F(KeyTextTest, CodeTextsOfPairsWithoutText) {
    struct Case {
        uint8_t type, code;
        std::string codeText, label;
    };
    for (const Case& c : std::vector<Case>{
             {13, 250, "H,801", Label("ﾎﾞｯｸｽ:801"_sjis)},  // special box numbers
             {0x3B, 0x21, "", Label("短縮 :312"_sjis)},    // older speed-dial form
             {0xE7, 0x0F, "1,9999", Label("短縮 :9999"_sjis)},
             {0xE7, 0x10, "", LOCKED},  // beyond entry 9999
             {180, 0, "", LOCKED},
         }) {
        SetTelephoneKey(1, 9, c.type, c.code);
        EXPECT_EQ(Show("i92_101_09"), std::make_pair(c.codeText, c.label)) << int(c.type) << " " << int(c.code);
    }
}

TEST_F(KeyTextTest, ConsoleKeys) {
    EXPECT_EQ(StoreKeyDataText(ConsoleText("16", '8', "F102").c_str(), 0), 1);
    EXPECT_EQ(GetConsoleKeyType(1, 8, 16), 10);
    EXPECT_EQ(GetConsoleKeyCode(1, 8, 16), 2);
    EXPECT_EQ(Show("i14_101_16_8").first, "F,102");

    // On a console "A" stays a key without function.
    StoreKeyDataText(ConsoleText("03", '2', "A00").c_str(), 0);
    EXPECT_EQ(Show("i14_101_03_2"), std::make_pair(std::string("A,00"), Label("登録なし"_sjis)));

    // A console speed-dial key has a label but no code text.
    StoreKeyDataText(ConsoleText("04", '2', "11234").c_str(), 0);
    EXPECT_EQ(GetConsoleKeyType(1, 2, 4), 0xC4);
    EXPECT_EQ(Show("i14_101_04_2"), std::make_pair(std::string(""), Label("短縮 :1234"_sjis)));

    // Console byte layout: console c, key k at 32(c-1) + 2(k-1).
    EXPECT_EQ(ConsoleKeyRecordOf(1)[32 * 7 + 2 * 15], 10);

    // Key 17, console 0 or 9: nothing changes.
    const std::vector<uint8_t> before(std::begin(DssConsoleKeyTable), std::end(DssConsoleKeyTable));
    for (const std::string& text : {ConsoleText("17", '1', "B25"), ConsoleText("01", '9', "B25"),
                                    ConsoleText("01", '0', "B25"), std::string("i14_101_01_9")})
        EXPECT_EQ(StoreKeyDataText(text.c_str(), 0), 1) << text;
    EXPECT_EQ(std::vector<uint8_t>(std::begin(DssConsoleKeyTable), std::end(DssConsoleKeyTable)), before);
    for (int c = 1; c <= 8; ++c)
        for (int k = 1; k <= 16; ++k) EXPECT_EQ(GetConsoleKeyLock(1, c, k), 0);
}

TEST_F(KeyTextTest, LocksAreKeptPerKey) {
    StoreKeyDataText(PhoneText("05", "B25").c_str(), 0);
    EXPECT_EQ(StoreKeyDataText("i92_101_05n", 0), 1);  // no letter: lock
    EXPECT_EQ(GetTelephoneKeyLock(1, 5), 1);
    EXPECT_EQ(GetTelephoneKeyLock(1, 4), 0);
    EXPECT_EQ(GetTelephoneKeyLock(1, 6), 0);
    EXPECT_EQ(Show("i92_101_05"), std::make_pair(std::string(""), LOCKED));
    EXPECT_EQ(GetTelephoneKeyCode(1, 5), 0x25);  // the assignment stays

    // Any key data text unlocks it again.
    StoreKeyDataText(PhoneText("05", "B26").c_str(), 0);
    EXPECT_EQ(Show("i92_101_05").first, "B,26");

    // An unknown letter: with the flag nothing happens; without it a short
    // text locks the key.
    EXPECT_EQ(StoreKeyDataText("i92_101_05_Z", 1), 1);
    EXPECT_EQ(GetTelephoneKeyLock(1, 5), 0);
    EXPECT_EQ(StoreKeyDataText("i92_101_05_Z", 0), 1);
    EXPECT_EQ(GetTelephoneKeyLock(1, 5), 1);
    StoreKeyDataText(PhoneText("05", "B26").c_str(), 0);
    EXPECT_EQ(StoreKeyDataText("i92_101_05_Z,12", 0), 1);  // 14 characters: not short
    EXPECT_EQ(GetTelephoneKeyLock(1, 5), 0);

    StoreKeyDataText("i14_101_05_3", 0);
    EXPECT_EQ(GetConsoleKeyLock(1, 3, 5), 1);
    EXPECT_EQ(GetConsoleKeyLock(1, 2, 5), 0);
    EXPECT_EQ(Show("i14_101_05_3").second, LOCKED);
}

TEST_F(KeyTextTest, RefusedTextsStoreNothing) {
    SetTelephoneKey(1, 7, 12, 0x11);
    const auto before = KeyTableBytes();
    for (const std::string& text : {
             PhoneText("07", "F161"),   // not an extension number
             PhoneText("07", "F10"),    // too short
             PhoneText("07", "H801"),   // special box numbers have no text
             PhoneText("07", "11233"),  // empty speed-dial entry
             PhoneText("07", "1123"),   // too short
             PhoneText("07", "C105"),   // type digit not 7-9
             PhoneText("07", "C70"),
             PhoneText("07", "B2"),
             PhoneText("07", "Ixy"),
             PhoneText("37", "B25"),  // no such key
             PhoneText("00", "B25"),
             std::string("i92_999_07_B,25"),  // no such extension
             std::string("i92_349_07_B,25"),  // a terminal beyond the key tables
             std::string("i92_1x1_07_B,25"),
             std::string("i92_101_0"),
             std::string(""),
         }) {
        EXPECT_EQ(StoreKeyDataText(text.c_str(), 0), 1) << text;
        EXPECT_EQ(GetTelephoneKeyLock(1, 7), 0) << text;
    }
    EXPECT_EQ(KeyTableBytes(), before);

    char label[KEY_LABEL_SIZE], code[KEY_CODE_TEXT_SIZE];
    EXPECT_EQ(KeyAssignmentToText("i92_999_01", label, code), 0);
    EXPECT_EQ(std::string(label), LOCKED);
    EXPECT_EQ(std::string(code), "");
    EXPECT_EQ(KeyAssignmentToText("i92_101_37", label, code), 0);
    EXPECT_EQ(KeyAssignmentToText("i9", label, code), 0);
}

TEST_F(KeyTextTest, ClassFunctionsHoldTelephoneKeys) {
    // Extension 101 (port 1) and 301 (port 129) in class 3.
    records::PortTable52[0][2] = 0xC3;  // bits 7-6 are not the class
    records::PortTable52[128][2] = 3;
    uint8_t* dil = records::GroupMemberTable[3];
    // The incoming tables are those of the console's second and third
    // classification: I in GroupMemberTableB, D in GroupMemberTableC.
    uint8_t* incomingI = records::GroupMemberTableB[3];
    uint8_t* incomingD = records::GroupMemberTableC[3];
    uint8_t* park = records::GroupListTable24[3];
    dil[4] = 17;         // key 5: DIL 17
    dil[30] = 9;         // key 31: beyond the DIL keys
    incomingI[32] = 42;  // key 33
    incomingD[1] = 8;    // key 2
    incomingI[2] = 4;    // key 3 in both incoming tables: I answers
    incomingD[2] = 6;
    park[23] = 36;  // key 36 in the last park entry

    struct Case {
        int terminal, key, found;
        uint8_t type, code;
    };
    for (Case c : std::vector<Case>{{1, 5, 1, 30, 17},
                                    {1, 31, 0, 0, 0},
                                    {1, 33, 1, 62, 42},
                                    {1, 2, 1, 78, 8},
                                    {1, 3, 1, 62, 4},
                                    {1, 36, 1, 46, 36},
                                    {1, 1, 0, 0, 0},
                                    {109, 5, 1, 30, 17},
                                    {2, 5, 0, 0, 0},
                                    {1, 37, 0, 0, 0},
                                    {129, 5, 0, 0, 0}}) {
        uint8_t type = 0, code = 0;
        EXPECT_EQ(FindKeyHolder(c.terminal, c.key, 0, &type, &code), c.found) << c.terminal << " " << c.key;
        EXPECT_EQ(type, c.type) << c.terminal << " " << c.key;
        EXPECT_EQ(code, c.code) << c.terminal << " " << c.key;
    }

    // A held key is shown with its class function and refuses key data.
    EXPECT_EQ(Show("i92_101_05"), std::make_pair(std::string("I,17"), Label("DILIN:17")));
    EXPECT_EQ(Show("i92_101_36"), std::make_pair(std::string("J,36"), Label("ﾊﾟｰｸ:36"_sjis)));
    const auto before = KeyTableBytes();
    EXPECT_EQ(StoreKeyDataText(PhoneText("05", "B25").c_str(), 0), 0);
    EXPECT_EQ(StoreKeyDataText("i92_101_05", 0), 0);
    EXPECT_EQ(GetTelephoneKeyLock(1, 5), 0);
    EXPECT_EQ(KeyTableBytes(), before);

    // A console key that repeats telephone key 33 shows its class function.
    SetConsoleKey(1, 1, 1, 0x0E, 33);
    EXPECT_EQ(Show("i14_101_01_1").first, "K,42");

    // A class beyond the tables holds nothing.
    records::PortTable52[0][2] = 16;
    EXPECT_EQ(FindKeyHolder(1, 5, 0, nullptr, nullptr), 0);
}

}  // namespace
