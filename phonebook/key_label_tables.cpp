#include "phonebook/key_label_tables.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// A run of rows that share a label pattern: `text`, then (when `digits` is
// not 0) the row's number counted from `numberFrom`, written with `digits`
// digits (1: as many as it needs), then `suffix`. `feature`: the row's
// feature flag index is its row number.
struct LabelRun {
    uint8_t first, last;
    const char* text;
    uint8_t numberFrom, digits;
    const char* suffix;
    bool feature;
};

constexpr const char* UNUSED = "(未使用)";

constexpr LabelRun OUTSIDE_LINE_RUNS[] = {
    {0, 0, "機能なし", 0, 0, "", false},
    {1, 48, "外線", 1, 2, "", true},
};

constexpr LabelRun MESSAGE_RUNS[] = {
    {0, 0, "機能なし", 0, 0, "", false},
    {1, 6, "ﾒｯｾｰｼﾞ", 1, 1, "", false},
    {7, 9, "機能なし", 0, 0, "", false},
    {10, 25, "お待たせ", 0, 2, "", false},
};

// The 15th byte of row 58 is the first byte of a further double-byte
// character, as the unit shows it.
constexpr LabelRun FEATURE_8_RUNS[] = {
    {0, 0, "省電力", 0, 0, "", false},
    {1, 15, "FAX受信", 1, 2, "", true},
    {16, 30, UNUSED, 0, 0, "", false},
    {31, 44, "転送先", 1, 2, "", true},
    {45, 45, "転送先①切替", 0, 0, "", true},
    {46, 46, "転送先②切替", 0, 0, "", true},
    {47, 49, UNUSED, 0, 0, "", false},
    {50, 50, "留守録通知", 0, 0, "", true},
    {51, 57, "留守録通知", 1, 1, "", true},
    {58, 58, "留守録通知先切" "\x91", 0, 0, "", true},
    {59, 60, UNUSED, 0, 0, "", false},
    {61, 75, "再生", 1, 1, "", true},
    {76, 76, "再生速度", 0, 0, "", true},
    {77, 77, "戻り", 0, 0, "", true},
    {78, 78, "送り", 0, 0, "", true},
    {79, 79, "消去", 0, 0, "", true},
    {80, 80, "停止", 0, 0, "", true},
    {81, 88, "なんでも", 1, 1, "", true},
    {89, 98, UNUSED, 0, 0, "", false},
    {99, 99, "夜間切替DH", 0, 0, "", true},
};

constexpr LabelRun FEATURE_9_RUNS[] = {
    {0, 0, "夜間切替", 0, 2, "", false},
    {1, 15, "夜間切替", 1, 2, "", true},
    {16, 19, UNUSED, 0, 0, "", false},
    {20, 20, "ｺﾒﾝﾄ-VM", 0, 0, "", true},
    {21, 21, "呼出なし-VM", 0, 0, "", true},
    {22, 22, "呼出あり-VM", 0, 0, "", true},
    {23, 23, "一時停止-VM", 0, 0, "", true},
    {24, 26, UNUSED, 0, 0, "", false},
    {27, 27, "録音取消", 0, 0, "", true},
    {28, 31, UNUSED, 0, 0, "", false},
    {32, 32, "音量ｱｯﾌﾟ", 0, 0, "", true},
    {33, 33, UNUSED, 0, 0, "", false},
    {34, 34, "規制解除", 0, 0, "", true},
    {35, 35, "非通知拒否", 0, 0, "", true},
    {36, 37, UNUSED, 0, 0, "", false},
    {38, 38, "拒否登録", 0, 0, "", true},
    {39, 39, "番号通知", 0, 0, "", true},
    {40, 40, "番号非通知", 0, 0, "", true},
    {41, 41, "転送電話", 0, 0, "", true},
    {42, 42, "追っかけ転送", 0, 0, "", true},
    {43, 43, "ﾂｲﾝ転送", 0, 0, "", true},
    {44, 44, "不応答転送", 0, 0, "", true},
    {45, 45, "不応答追っかけ", 0, 0, "", true},
    {46, 46, "不応答ﾂｲﾝ", 0, 0, "", true},
    {47, 47, "留守録", 0, 0, "", true},
    {48, 48, "応答専用", 0, 0, "", true},
    {49, 49, "話中処理", 0, 0, "", true},
    {50, 50, "転送/留守録", 0, 0, "", true},
    {51, 51, "通常着信", 0, 0, "", true},
    {52, 52, "留守録+転送", 0, 0, "", true},
    {53, 62, UNUSED, 0, 0, "", false},
    {63, 63, "ｱｯﾌﾟﾃﾞｰﾄ", 0, 0, "", true},
    {64, 64, "内線電話帳", 0, 0, "", true},
    {65, 65, "発信", 0, 0, "", true},
    {66, 66, "留守録ﾓﾆﾀ", 0, 0, "", true},
    {67, 67, "ﾍｯﾄﾞｾｯﾄ切替", 0, 0, "", true},
    {68, 68, "再発信", 0, 0, "", true},
    {69, 69, "短縮/電話帳", 0, 0, "", true},
    {70, 71, UNUSED, 0, 0, "", false},
    {72, 72, "録音", 0, 0, "", true},
    {73, 74, UNUSED, 0, 0, "", false},
    {75, 75, "ﾌﾟﾘｾｯﾄ", 0, 0, "", true},
    {76, 79, "出退", 1, 1, "", true},
    {80, 80, UNUSED, 0, 0, "", false},
    {81, 81, "留守切替", 0, 0, "", true},
    {82, 82, "ﾏｲｸ", 0, 0, "", true},
    {83, 83, "3者会議", 0, 0, "", true},
    {84, 84, "不在設定", 0, 0, "", true},
    {85, 85, "盗聴防止", 0, 0, "", true},
    {86, 89, "ﾘﾓｺﾝ", 1, 1, "", true},
    {90, 90, "聴話", 0, 0, "", true},
    {91, 91, UNUSED, 0, 0, "", false},
    {92, 92, "ｷｰﾊﾟｯﾄﾞ", 0, 0, "", true},
    {93, 93, "ｻｰﾋﾞｽ", 0, 0, "", true},
    {94, 94, "ﾌｯｸ/ｸﾘｱ", 0, 0, "", true},
    {95, 95, "転送", 0, 0, "", true},
    {96, 96, "代理応答/切替", 0, 0, "", true},
    {97, 97, UNUSED, 0, 0, "", false},
    {98, 98, "自己保留", 0, 0, "", true},
    {99, 99, "ｽﾀｰﾄ", 0, 0, "", true},
};

constexpr LabelRun DIAL_RUNS[] = {
    {0, 0, "", 0, 0, "", false},
    {1, 9, "<ﾀﾞｲﾔﾙ:", 1, 1, ">", false},
    {10, 10, "<ﾀﾞｲﾔﾙ:0>", 0, 0, "", false},
    {11, 11, "<ﾀﾞｲﾔﾙ:*>", 0, 0, "", false},
    {12, 12, "<ﾀﾞｲﾔﾙ:#>", 0, 0, "", false},
    {13, 13, "<再発信>", 0, 0, "", false},
    {14, 14, "<短縮/電話帳>", 0, 0, "", false},
    {15, 15, "<保留>", 0, 0, "", false},
    {16, 16, "<  i  >", 0, 0, "", false},
    {17, 17, "<代理応答/切替>", 0, 0, "", false},
    {18, 18, "<ﾌｯｸ/ｸﾘｱ>", 0, 0, "", false},
    {19, 19, "<ｾﾝﾀｰｷｰ>", 0, 0, "", false},
    {20, 20, "<内線>", 0, 0, "", false},
    {21, 21, "<             >", 0, 0, "", false},
};

struct LabelRow {
    char text[KEY_LABEL_WIDTH];
    uint16_t feature;
};

struct LabelTable {
    int rowCount;
    LabelRow rows[100];
};

template <size_t N>
LabelTable BuildTable(const LabelRun (&runs)[N]) {
    LabelTable table{};
    for (const LabelRun& run : runs) {
        for (int row = run.first; row <= run.last; ++row) {
            std::string text = run.text;
            if (run.digits != 0) {
                std::string number = std::to_string(row - run.first + run.numberFrom);
                if (number.size() < run.digits) number.insert(0, run.digits - number.size(), '0');
                text += number;
            }
            text += run.suffix;
            LabelRow& out = table.rows[row];
            std::memset(out.text, ' ', KEY_LABEL_WIDTH);
            std::memcpy(out.text, text.data(), std::min<size_t>(text.size(), KEY_LABEL_WIDTH));
            out.feature = run.feature ? uint16_t(row) : 0;
        }
        if (run.last + 1 > table.rowCount) table.rowCount = run.last + 1;
    }
    return table;
}

const LabelTable* TableOf(uint8_t type) {
    static const LabelTable outsideLine = BuildTable(OUTSIDE_LINE_RUNS);
    static const LabelTable message = BuildTable(MESSAGE_RUNS);
    static const LabelTable feature8 = BuildTable(FEATURE_8_RUNS);
    static const LabelTable feature9 = BuildTable(FEATURE_9_RUNS);
    static const LabelTable dial = BuildTable(DIAL_RUNS);
    switch (type) {
        case 12: return &outsideLine;
        case 124: return &message;
        case 140: return &feature8;
        case 156: return &feature9;
        case 15: return &dial;
        default: return nullptr;
    }
}

}  // namespace

int KeyLabelRowCount(uint8_t type) {
    const LabelTable* table = TableOf(type);
    return table ? table->rowCount : 0;
}

const char* KeyLabelRow(uint8_t type, int row) {
    const LabelTable* table = TableOf(type);
    if (!table || row < 0 || row >= table->rowCount) return nullptr;
    return table->rows[row].text;
}

uint16_t KeyLabelFeature(uint8_t type, int row) {
    const LabelTable* table = TableOf(type);
    if (!table || row < 0 || row >= table->rowCount) return 0;
    return table->rows[row].feature;
}
