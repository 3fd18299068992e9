#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/qt/qt_text.h"

namespace {

// A width as a fixed-pitch Japanese font gives it: a full-width character
// is two units, an ASCII one is one.
int FixedPitchWidth(QStringView run) {
    int width = 0;
    for (QChar c : run) width += c.unicode() < 0x80 ? 1 : 2;
    return width;
}

std::string Broken(const char16_t* text, int width, int wordWidth) {
    return BreakLines(QString::fromUtf16(text), FixedPitchWidth, width, wordWidth).toStdString();
}

std::string Utf8(const char16_t* text) { return QString::fromUtf16(text).toStdString(); }

// A message whose lines are 81 and 119 units wide, with every kind of place
// to break at.
constexpr const char16_t* kMessage =
    u"\nこのファイルの文字コードは Shift_JIS ではありません（UTF-8 で保存されています）。\n"
    u"表計算ソフトでは「CSV (コンマ区切り)」、エディタでは文字コード「Shift_JIS」を選んで保存し直してから読み込んで"
    u"ください。\n";

// The line of the zeros warning (79 units) with its numbers among words,
// and as it breaks at every width from 48 to 78.
constexpr const char16_t* kZerosLine =
    u"表計算ソフトが番号の列を数値として保存し、先頭の 0 を落とした可能性があります。";
constexpr const char16_t* kZerosLineBroken =
    u"表計算ソフトが番号の列を数値として保存し、\n先頭の 0 を落とした可能性があります。";

TEST(BreakLinesTest, BreaksALongLineWhereAReaderAcceptsItAndElseWhereTheRulesAllow) {
    struct Case {
        const char* what;
        const char16_t* text;
        int width;
        const char16_t* broken;
        int wordWidth = 0;
    };
    const Case cases[] = {
        {"the message: before an opening bracket, after 、 and after a closing bracket", kMessage, 56,
         u"\nこのファイルの文字コードは Shift_JIS ではありません\n（UTF-8 で保存されています）。\n"
         u"表計算ソフトでは「CSV (コンマ区切り)」、\nエディタでは文字コード「Shift_JIS」\n"
         u"を選んで保存し直してから読み込んでください。\n"},
        {"the message at a width that ends inside its parenthesis: the phrase goes whole to the next line", kMessage,
         74,
         u"\nこのファイルの文字コードは Shift_JIS ではありません\n（UTF-8 で保存されています）。\n"
         u"表計算ソフトでは「CSV (コンマ区切り)」、エディタでは文字コード\n"
         u"「Shift_JIS」を選んで保存し直してから読み込んでください。\n"},
        {"a bracketed phrase that fits on a line is not broken at its blank but before its bracket",
         u"文字コード（UTF-8 で保存）です", 20, u"文字コード\n（UTF-8 で保存）です"},
        {"a phrase too long for a line is broken inside where the other rules allow", u"文字コード（UTF-8 で保存）です",
         14, u"文字コード\n（UTF-8\nで保存）です"},
        {"a phrase that fits only without the 。 after it is too long", u"あいう（え お）。か", 10,
         u"あいう（え\nお）。か"},
        {"an opening bracket that nothing closes opens no phrase", u"文字コード（UTF-8 で保存です", 20,
         u"文字コード（UTF-8\nで保存です"},
        {"an inner phrase that fits stays whole where the outer one is too long", u"表「CSV (a b)」を", 12,
         u"表「CSV\n(a b)」を"},
        {"a number stays with the Japanese words on both sides: the line breaks at the 、 before them", kZerosLine, 48,
         kZerosLineBroken},
        {"so at a width that used to end the line after the number", kZerosLine, 50, kZerosLineBroken},
        {"and at the widest width that breaks the line", kZerosLine, 78, kZerosLineBroken},
        {"a number at the line's start stays with the words after it", u"10000 行は読み込めませんでした", 25,
         u"10000 行は読み込めません\nでした"},
        {"a number after an ASCII word is no number among words", u"設定 port 8080 を開く", 15,
         u"設定 port 8080\nを開く"},
        {"a line that fits to the last unit is left as it is", u"表計算ソフト、エディタ", 22,
         u"表計算ソフト、エディタ"},
        {"the text's own line breaks stay, empty lines too", u"\n一行目。\n\n二行目。\n", 10,
         u"\n一行目。\n\n二行目。\n"},
        {"the blanks at a break are left off, full-width ones too", u"あいう　えお　かき", 7, u"あいう\nえお\nかき"},
        {"an ASCII word is whole, also at its dot", u"see the file Shift_JIS.csv", 24, u"see the file\nShift_JIS.csv"},
        {"a line with no place a reader breaks at is broken at the width, not widened", u"あいうえおかきくけこ", 8,
         u"あいうえ\nおかきく\nけこ", 30},
        {"an address across the width stays whole on a line up to the word width", u"開く: http://127.0.0.1:8080/abc",
         20, u"開く:\nhttp://127.0.0.1:8080/abc", 25},
        {"a line widened for an address ends at the next place a reader breaks at", u"http://127.0.0.1:8080/abc を開く",
         20, u"http://127.0.0.1:8080/abc\nを開く", 30},
        {"an address wider than the word width is broken at the width", u"http://127.0.0.1:8080/abc", 20,
         u"http://127.0.0.1:808\n0/abc", 24},
        {"so is a long ASCII word, and no line starts with its dot", u"abcdefghi.jk", 9, u"abcdefgh\ni.jk"},
        {"a line never starts with 。: the character before goes with it", u"あいうえ。おかき", 8,
         u"あいう\nえ。\nおかき"},
        {"nor with the long-vowel mark", u"データベースサーバー", 6, u"データ\nベース\nサー\nバー"},
        {"nor with a closing bracket: two stay with the character before", u"あいう）」えお", 8, u"あい\nう）」\nえお"},
        {"a line never ends with an opening bracket", u"あい「うえお」か", 6, u"あい\n「うえ\nお」か"},
        {"a character wider than the width is a line of its own", u"あい", 1, u"あ\nい"},
        {"an empty text stays empty", u"", 10, u""},
    };
    for (const Case& c : cases) {
        std::string broken = Broken(c.text, c.width, c.wordWidth);
        EXPECT_EQ(broken, Utf8(c.broken)) << c.what << ":\n" << broken;
    }
}

bool IsJapaneseLetter(QChar c) {
    char16_t u = c.unicode();
    return (u >= 0x3041 && u <= 0x30ff) || (u >= 0x4e00 && u <= 0x9fff);
}

TEST(BreakLinesTest, AtEveryWidthFromItsLongestWordUpTheMessageBreaksBetweenWordsOnly) {
    // The longest run of the message with no place to break inside is 44
    // units wide.
    const QString message = QString::fromUtf16(kMessage);
    for (int width = 44; width <= 120; ++width) {
        QString broken = BreakLines(message, FixedPitchWidth, width, width);
        QStringList lines = broken.split(u'\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            EXPECT_LE(FixedPitchWidth(lines[i]), width) << width << ": " << lines[i].toStdString();
            if (i == 0 || lines[i].isEmpty() || lines[i - 1].isEmpty()) continue;
            EXPECT_FALSE(IsJapaneseLetter(lines[i - 1].back()) && IsJapaneseLetter(lines[i].front()))
                << width << ": " << lines[i - 1].toStdString() << " / " << lines[i].toStdString();
            EXPECT_FALSE(QStringView(u"）」、。").contains(lines[i].front()))
                << width << ": " << lines[i].toStdString();
        }
        // Each bracketed phrase, 30 units wide at most, is whole on a line.
        for (const char16_t* phrase :
             {u"（UTF-8 で保存されています）。", u"「CSV (コンマ区切り)」、", u"「Shift_JIS」"}) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const QString& line) { return line.contains(QString::fromUtf16(phrase)); }))
                << width << ": " << Utf8(phrase) << " in\n"
                << broken.toStdString();
        }
        // Only blanks at a break are left off.
        EXPECT_EQ(broken.remove(u'\n').remove(u' '), QString(message).remove(u'\n').remove(u' ')) << width;
    }
}

}  // namespace
