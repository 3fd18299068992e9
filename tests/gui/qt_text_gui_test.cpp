/*
 * Checks how BreakLines breaks Japanese messages into lines, measuring by a fixed-pitch width so
 * that the results do not hang on a font. Tables of cases compare single layouts with the exact
 * lines expected, down to widths where a phrase has to be broken. The other tests judge by rule:
 * LayoutFaults finds the breaks put into a text and reports those a reader would not accept, at
 * every width from the widest phrase to the widest line. The messages for them come from the text
 * tables with their placeholders filled, and from FileReadMessage with made-up reports.
 */
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "app/file_choice.h"
#include "app/texts.h"
#include "link/texts.h"
#include "phonebook/file_reading.h"
#include "phonebook/texts.h"
#include "platform/qt/qt_text.h"
#include "web/texts.h"

using namespace Qt::Literals::StringLiterals;

namespace {

// A width as a fixed-pitch Japanese font gives it: a full-width character
// is two units, an ASCII one is one.
int FixedPitchWidth(QStringView run) {
    // Counts by UTF-16 unit and not by glyph, so half-width katakana takes two units here as well.
    // "Shift_JIS を" is 9 + 1 + 2 = 12.
    int width = 0;
    for (QChar c : run) width += c.unicode() < 0x80 ? 1 : 2;
    return width;
}

// `wordWidth` is the width up to which a line may grow to keep a long ASCII word whole; the cases
// give it apart from `width`. The result is UTF-8, so that gtest prints a failed layout readably.
std::string Broken(const char16_t* text, int width, int wordWidth) {
    return BreakLines(QString::fromUtf16(text), FixedPitchWidth, width, wordWidth).toStdString();
}

std::string Utf8(const char16_t* text) { return QString::fromUtf16(text).toStdString(); }

// Words with okurigana or kana among kanji, as the messages hold them,
// that no line break may part.
constexpr const char16_t* kCompoundWords[] = {
    u"読み込", u"読み返",   u"書き込",   u"書き出",   u"書き直", u"書き換",   u"置き換",   u"受け付",   u"取り除",
    u"折り返", u"保存し直", u"起動し直", u"通信し直", u"やり直", u"空き容量", u"名前付き", u"もう一度", u"ご注意",
};

// Covers the hiragana block with its small kana and voicing marks. LayoutFaults takes a character
// of it at a line's start for a particle or an ending.
bool IsHiraganaChar(QChar c) { return c.unicode() >= 0x3041 && c.unicode() <= 0x309f; }
// U+30FB, the ・ between the members of a list, is left out of the katakana range, so a break after
// it does not count as one inside a word. The long-vowel mark ー is within the range, and 々
// (U+3005) and half-width katakana are added, as they too are parts of words.
bool IsKanjiOrKatakana(QChar c) {
    char16_t u = c.unicode();
    return (u >= 0x30a1 && u <= 0x30ff && u != 0x30fb) || (u >= 0x4e00 && u <= 0x9fff) ||
           (u >= 0xff66 && u <= 0xff9f) || u == 0x3005;
}
// Punctuation counts as well as letters and digits, so that Shift_JIS.csv or an address is one
// word from end to end.
bool IsAsciiWordChar(QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x80; }
bool IsDigitChar(QChar c) { return c >= u'0' && c <= u'9'; }
bool IsBlankChar(QChar c) { return c == u' ' || c == u'\u3000' || c == u'\t'; }

// What is wrong with `broken` as `text` laid out at `width`: a character
// changed, a line too wide, or a line break where a reader would not have
// one.
std::vector<std::string> LayoutFaults(const QString& text, const QString& broken, int width) {
    std::vector<std::string> faults;
    // The breaks put in, as places in the text: the line before ends at
    // `end`, the next starts at `next`, past the blanks left off.
    struct Put {
        qsizetype end;
        qsizetype next;
    };
    std::vector<Put> breaks;
    qsizetype i = 0;
    for (qsizetype j = 0; j < broken.size(); ++j) {
        // Comes before the test for a newline, so a line break that the text itself holds is
        // passed like any other character and is not judged as one put in.
        if (i < text.size() && text[i] == broken[j]) {
            ++i;
            continue;
        }
        // A newline is the one thing that may be added. After any other difference the two places
        // no longer belong together, so the walk ends here instead of reporting every character
        // that follows.
        if (broken[j] != u'\n') {
            faults.push_back("the text is changed at " + std::to_string(i));
            return faults;
        }
        // Blanks are looked for on both sides: those that `broken` still holds at the line's end
        // are already behind `i`, those left off are ahead of it. Either way `end` and `next`
        // enclose all blanks at the break, and next > end tells that there were some.
        Put put{i, i};
        while (put.end > 0 && IsBlankChar(text[put.end - 1])) --put.end;
        while (put.next < text.size() && IsBlankChar(text[put.next])) ++put.next;
        breaks.push_back(put);
        i = put.next;
    }
    // Reached when `broken` ends early, including when blanks at the text's end were dropped with
    // no newline after them.
    if (i != text.size()) faults.push_back("the text is cut short");
    for (const QString& line : broken.split(u'\n')) {
        // The text's own blanks at a line's end take no room.
        qsizetype end = line.size();
        while (end > 0 && IsBlankChar(line[end - 1])) --end;
        if (FixedPitchWidth(QStringView(line).first(end)) > width) faults.push_back("too wide: " + line.toStdString());
    }
    const QString neverFirst =
        u"、。，．・：；？！,.:;?!)]}）」』】］｝〕〉》ぁぃぅぇぉっゃゅょゎァィゥェォッャュョヮヵヶーｰゝゞヽヾ々…‥"_s;
    const QString clauseEnds = u"、。，．：；？！,.:;?!"_s;
    const QString opening = u"([{（「『【［｛〔〈《"_s;
    for (const Put& put : breaks) {
        // A break at the very start or end of the text has a character on one side at most. Both
        // places are used as indexes below, so such breaks have to be passed over first.
        if (put.end == 0 || put.next >= text.size()) continue;
        const QChar last = text[put.end - 1];
        const QChar first = text[put.next];
        const bool blank = put.next > put.end;
        const std::string where = text.mid(std::max<qsizetype>(0, put.end - 8), 8).toStdString() + " | " +
                                  text.mid(put.next, 8).toStdString();
        if (neverFirst.contains(first)) faults.push_back("a line starts with what never starts one: " + where);
        if (opening.contains(last)) faults.push_back("a line ends with an opening bracket: " + where);
        // ください after the te-form is a phrase of its own.
        const bool request = !blank && (last == u'て' || last == u'で') && text.mid(put.next).startsWith(u"ください"_s);
        // A phrase is taken to start with kanji, katakana, ASCII or a bracket; hiragana at a
        // line's start then belongs to the word before it. 文字コード|を is a fault, while a break after
        // 、 or before ください in 読み込んで|ください is none. A blank before the hiragana does not excuse it.
        if (IsHiraganaChar(first) && !clauseEnds.contains(last) && !request)
            faults.push_back("a line starts with a particle or an ending: " + where);
        // A blank between the two characters makes them separate words, so only breaks with
        // nothing left off are judged here and in the ASCII check.
        if (!blank && IsKanjiOrKatakana(last) && IsKanjiOrKatakana(first))
            faults.push_back("a word of kanji or katakana is broken: " + where);
        if (!blank && IsAsciiWordChar(last) && IsAsciiWordChar(first))
            faults.push_back("an ASCII word is broken: " + where);
        // A number is a run of digits next to the break that is not part of a longer ASCII word:
        // the 8 of UTF-8 is none, as a hyphen stands before it. It has to stay with Japanese words
        // on either side, so 先頭の|0 and 30|件 are faults, but port|8080 is not, its neighbour being
        // ASCII.
        if (blank) {
            qsizetype before = put.end;
            while (before > 0 && IsDigitChar(text[before - 1])) --before;
            const bool numberEnds = before < put.end && (before == 0 || !IsAsciiWordChar(text[before - 1]));
            qsizetype after = put.next;
            while (after < text.size() && IsDigitChar(text[after])) ++after;
            const bool numberStarts = after > put.next && (after == text.size() || !IsAsciiWordChar(text[after]));
            if ((numberEnds && !IsAsciiWordChar(first)) || (numberStarts && !IsAsciiWordChar(last)))
                faults.push_back("a number is parted from its words: " + where);
        }
        // The checks by kind of character cannot see these breaks: in 読み|込 a kanji follows
        // hiragana, just as at the start of a new phrase. A word found at 5 with three characters
        // is broken by an end of 6 or 7, not by 5 or 8. The search goes on from at + 1, so each
        // occurrence in the text is compared.
        for (const char16_t* word : kCompoundWords) {
            const QString w = QString::fromUtf16(word);
            for (qsizetype at = text.indexOf(w); at >= 0; at = text.indexOf(w, at + 1)) {
                if (at < put.end && put.end < at + w.size()) faults.push_back("a word is broken: " + where);
            }
        }
    }
    return faults;
}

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
// One layout serves all these widths. The part up to the 、 takes 42 units; at 48 先頭の would just
// fit after it, and at 50 the 0 too, but either would part the number from its words.
constexpr const char16_t* kZerosLineBroken =
    u"表計算ソフトが番号の列を数値として保存し、\n先頭の 0 を落とした可能性があります。";

// A text, the width it is laid out at, and the lines it is broken into.
struct LayoutCase {
    // Names the case in the failure output, as all cases of a table run in one test.
    const char* what;
    const char16_t* text;
    int width;
    const char16_t* broken;
    // At 0 no line is widened for an ASCII word, so cases that do not name it are held to `width`
    // alone.
    int wordWidth = 0;
};

// Taking the array by reference lets N be deduced, so a table can grow without a count to keep in
// step. EXPECT_EQ goes on after a failure, so one run shows every case that differs.
template <size_t N>
void ExpectLaidOut(const LayoutCase (&cases)[N]) {
    for (const LayoutCase& c : cases) {
        std::string broken = Broken(c.text, c.width, c.wordWidth);
        EXPECT_EQ(broken, Utf8(c.broken)) << c.what << ":\n" << broken;
    }
}

// Holds the order in which the rules give way as the width shrinks: first breaks between phrases,
// then breaks inside a phrase that no line can hold, then breaks inside words, and at last one
// character a line, even if that is a 。.
TEST(BreakLinesTest, BreaksALongLineWhereAReaderAcceptsItAndElseWhereTheRulesAllow) {
    using Case = LayoutCase;
    const Case cases[] = {
        {"the message: before an opening bracket, after 、 and between phrases, the を with its bracket", kMessage, 56,
         u"\nこのファイルの文字コードは Shift_JIS ではありません\n（UTF-8 で保存されています）。\n"
         u"表計算ソフトでは「CSV (コンマ区切り)」、\nエディタでは文字コード「Shift_JIS」を選んで\n"
         u"保存し直してから読み込んでください。\n"},
        {"the message at a width that ends inside its parenthesis: the phrase goes whole to the next line", kMessage,
         74,
         u"\nこのファイルの文字コードは Shift_JIS ではありません\n（UTF-8 で保存されています）。\n"
         u"表計算ソフトでは「CSV (コンマ区切り)」、エディタでは文字コード\n"
         u"「Shift_JIS」を選んで保存し直してから読み込んでください。\n"},
        {"a bracketed phrase that fits on a line is not broken at its blank but before its bracket",
         u"文字コード（UTF-8 で保存）です", 20, u"文字コード\n（UTF-8 で保存）です"},
        {"a phrase too long for a line is broken inside where the other rules allow, で with the word before it",
         u"文字コード（UTF-8 で保存）です", 14, u"文字コード\n（UTF-8 で\n保存）です"},
        {"a phrase that fits only without the 。 after it is too long", u"あいう（漢 字）。か", 10,
         u"あいう（漢\n字）。か"},
        {"an opening bracket that nothing closes opens no phrase", u"文字コード（UTF-8 で保存です", 20,
         u"文字コード（UTF-8 で\n保存です"},
        {"an inner phrase that fits stays whole where the outer one is too long", u"表「CSV (a b)」を", 12,
         u"表「CSV\n(a b)」を"},
        {"a number stays with the Japanese words on both sides: the line breaks at the 、 before them", kZerosLine, 48,
         kZerosLineBroken},
        {"so at a width that used to end the line after the number", kZerosLine, 50, kZerosLineBroken},
        {"and at the widest width that breaks the line", kZerosLine, 78, kZerosLineBroken},
        {"a number at the line's start stays with the words after it", u"10000 行は読み込めませんでした", 25,
         u"10000 行は\n読み込めませんでした"},
        {"a number after an ASCII word is no number among words", u"設定 port 8080 を開く", 15,
         u"設定 port\n8080 を開く"},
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
         20, u"http://127.0.0.1:8080/abc を\n開く", 30},
        {"an address wider than the word width is broken at the width", u"http://127.0.0.1:8080/abc", 20,
         u"http://127.0.0.1:808\n0/abc", 24},
        {"so is a long ASCII word, and no line starts with its dot", u"abcdefghi.jk", 9, u"abcdefgh\ni.jk"},
        {"a line never starts with 。: the character before goes with it", u"あいうえ。おかき", 8,
         u"あいう\nえ。\nおかき"},
        {"nor with the long-vowel mark", u"データベースサーバー", 6, u"データ\nベース\nサー\nバー"},
        {"nor with a closing bracket: two stay with the character before", u"あいう）」漢字", 8, u"あい\nう）」\n漢字"},
        {"a line never ends with an opening bracket", u"あい「うえお」か", 6, u"あい\n「うえ\nお」か"},
        {"a character wider than the width is a line of its own", u"あい", 1, u"あ\nい"},
        {"so at a width of nothing, each character", u"、あ。い", 0, u"、\nあ\n。\nい"},
        {"an empty text stays empty", u"", 10, u""},
    };
    ExpectLaidOut(cases);
}

TEST(BreakLinesTest, AtEveryWidthFromItsLongestWordUpTheMessageBreaksBetweenPhrasesAndKeepsItsBracketsWhole) {
    // The longest run of the message with no place to break inside is 44
    // units wide.
    const QString message = QString::fromUtf16(kMessage);
    // The message's longest line is 119 units, so the last two widths leave the text as it is, and
    // the loop also covers the step from a broken to an unbroken layout.
    for (int width = 44; width <= 120; ++width) {
        // The word width equals the line width, so no line may be widened for an ASCII word;
        // LayoutFaults would report such a line as too wide.
        const QString broken = BreakLines(message, FixedPitchWidth, width, width);
        for (const std::string& fault : LayoutFaults(message, broken, width))
            ADD_FAILURE() << width << ": " << fault << "\n" << broken.toStdString();
        // Each bracketed phrase, 30 units wide at most, is whole on a line.
        const QStringList lines = broken.split(u'\n');
        // Needed besides LayoutFaults, which accepts a break at the blank in 「CSV (コンマ区切り)」, since
        // an opening bracket may start a line. The punctuation or particle after each closing
        // bracket is part of the phrase looked for, as it may not start a line either.
        for (const char16_t* phrase :
             {u"（UTF-8 で保存されています）。", u"「CSV (コンマ区切り)」、", u"「Shift_JIS」を"}) {
            EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                    [&](const QString& line) { return line.contains(QString::fromUtf16(phrase)); }))
                << width << ": " << Utf8(phrase) << " in\n"
                << broken.toStdString();
        }
    }
}

// Covers the choice among places that are all allowed: which one is taken when several fit on the
// line, and what is kept together at the cost of a shorter line.
TEST(BreakLinesTest, BreaksBetweenPhrasesNeverBeforeAParticleNorInsideAWord) {
    using Case = LayoutCase;
    constexpr const char16_t* kRewritten = u"表計算ソフトが日付、時刻や番号の列を書き換えて保存した可能性があります。";
    constexpr const char16_t* kNoPunctuation = u"このファイルの見出しの行は電話帳の列の並びと違います";
    // The last place that fits is often not the one wanted. At 24, このファイルの見出しの行 fits exactly, but
    // は would start the next line, so the break moves back before 行. At 28, 保存し直してから読み込んで is 26
    // units and fits, but would leave ください alone. At 30, 表計算ソフトが日付、 is 20 units and fits, but its
    // 、 is inside an enumeration, so the line ends after が.
    const Case cases[] = {
        {"a run without punctuation breaks after its particles, no line starts with は", kNoPunctuation, 24,
         u"このファイルの見出しの\n行は電話帳の列の並びと\n違います"},
        {"and at a width that ends the line after the は", kNoPunctuation, 30,
         u"このファイルの見出しの行は\n電話帳の列の並びと違います"},
        {"ため、 stays with the bracket before it",
         u"保存先「/home/yamada/pbx」は開けない（ないか、フォルダではない）ため、保存できません。", 40,
         u"保存先「/home/yamada/pbx」は開けない\n（ないか、フォルダではない）ため、\n保存できません。"},
        {"読み込んで is whole", u"保存し直してから読み込んでください。", 20, u"保存し直してから\n読み込んでください。"},
        {"ください stays with its verb where a line holds them", u"保存し直してから読み込んでください。", 28,
         u"保存し直してから\n読み込んでください。"},
        {"やり直して is whole, and where nothing else is left ください goes to the next line",
         u"［電話帳データの読込］からやり直してください。", 40, u"［電話帳データの読込］からやり直して\nください。"},
        {"an enumeration stays together: the line ends at the particle before it", kRewritten, 30,
         u"表計算ソフトが\n日付、時刻や番号の列を\n書き換えて保存した\n可能性があります。"},
        {"and a phrase end after it comes before one inside it", kRewritten, 44,
         u"表計算ソフトが日付、時刻や番号の列を\n書き換えて保存した可能性があります。"},
        {"so does a list joined by ・",
         u"【OK】ボタンをクリックすると主装置の電話帳データ・内線電話帳データが変更されます。", 48,
         u"【OK】ボタンをクリックすると主装置の\n電話帳データ・内線電話帳データが変更されます。"},
        {"a list too long for the line is broken inside it", u"ヨミガナは半角カナと英数字だけです。", 20,
         u"ヨミガナは\n半角カナと\n英数字だけです。"},
        {"a number stays with its words, the particle after it with the number",
         u"内線 101 にはすでに 30 件の短縮番号があるため、用途は保存されませんでした。", 40,
         u"内線 101 にはすでに 30 件の\n短縮番号があるため、\n用途は保存されませんでした。"},
    };
    ExpectLaidOut(cases);
    // The enumeration of the rewritten-values warning is whole on a line at
    // every width that holds it with the particle after it.
    const QString rewritten = QString::fromUtf16(kRewritten);
    // Starts at 18 units, the enumeration with its の, because の may not start a line and so needs
    // room too; ends at 72, where the whole sentence fits on one line.
    for (int width = FixedPitchWidth(u"日付、時刻や番号の"); width <= FixedPitchWidth(rewritten); ++width) {
        const QString laidOut = BreakLines(rewritten, FixedPitchWidth, width, width);
        EXPECT_TRUE(laidOut.contains(u"日付、時刻や番号"_s)) << width << ":\n" << laidOut.toStdString();
    }
}

}  // namespace

// ---- Every message of the tool, laid out at every width ------------------------------

namespace {

struct NamedText {
    // The constant's name as the .def file spells it; StringValuesOf finds the placeholder values
    // by it.
    const char* name;
    const char* text;  // CP932
};

// The texts of the application, the link and the web editor, each as the
// tool holds it.
#define TEXT(name, ...) {#name, name},
// Each TEXT entry of the included file becomes one {"NAME", NAME} pair, its other arguments
// dropped. A text added to a .def file is thus tested with no change here, unless it holds a %s:
// then StringValuesOf needs an entry for it, or the count check in Fillings fails.
constexpr NamedText kApplicationTexts[] = {
#include "app/texts.def"
};
constexpr NamedText kLinkAndWebTexts[] = {
#include "link/texts.def"
#include "web/texts.def"
};
#undef TEXT

QString Text(const char* cp932) { return FromCp932(cp932); }
QString Text(std::string_view cp932) { return FromCp932(std::string(cp932)); }

// KindNames and HeaderLines keep this same order. The n-th filling takes the n-th value of each
// list, so a changed order would put one kind's name beside another kind's header line.
const int kKinds[] = {FILE_KIND_SPEED_DIAL, FILE_KIND_EXTENSIONS, FILE_KIND_CALL_HISTORY};

QStringList KindNames() { return {Text(APP_KIND_SPEED_DIAL), Text(APP_KIND_EXTENSIONS), Text(APP_KIND_CALL_HISTORY)}; }

QStringList HeaderLines() {
    QStringList lines;
    for (int kind : kKinds) lines << Text(KindHeaderLine(kind));
    return lines;
}

// The placeholders of the formats: %s, %d and %04d.
const QRegularExpression& Placeholder() {
    // Static, so the pattern is compiled once for all the messages. Group 1 holds the kind of
    // placeholder, by which Fillings chooses the list of values.
    static const QRegularExpression placeholder(QStringLiteral("%(s|d|04d)"));
    return placeholder;
}

// A format with its placeholders filled in turn by `values`.
QString Filled(QString format, const QStringList& values) {
    // Each value replaces the first placeholder still there: "%s: %d" with "a" and "1" becomes "a:
    // %d", then "a: 1". The search starts anew at the front each time, so a value must not hold a
    // placeholder itself, or it would swallow the next value. Values left over are ignored, and
    // placeholders left over stay in the text.
    for (const QString& value : values) {
        QRegularExpressionMatch m = Placeholder().match(format);
        if (!m.hasMatch()) break;
        format.replace(m.capturedStart(), m.capturedLength(), value);
    }
    return format;
}

// Plausible values for the %s placeholders of each format, one list a
// placeholder; the n-th filling takes the n-th value of each list (the
// first of a shorter one). The %d placeholders take numbers of one to five
// digits, %04d speed-dial numbers.
std::vector<QStringList> StringValuesOf(const std::string& name) {
    // Values that are formats themselves, such as the owner or the chmod remedy, are filled here
    // first, because Filled would take a placeholder inside a value for one of the message's own.
    const QStringList kinds = KindNames();
    const QStringList headers = HeaderLines();
    const QStringList folders = {u"/home/yamada/pbx"_s, u"/home/山田/電話帳データ/2026年11月"_s, u"/srv/share"_s};
    const QStringList files = {u"/home/yamada/pbx/naisen.txt"_s, u"/home/山田/作業/sys-tan0500.txt"_s};
    const QString owner = Filled(Text(FOLDER_OWNER_NAMED_FORMAT), {u"tanaka"_s, u"1001"_s});
    // The order counts: `found` below takes faults[5], the text for a folder others can write to.
    // In the same way `places` takes columns 0 and 2.
    const QStringList faults = {
        Text(FOLDER_FAULT_MISSING),        Text(FOLDER_FAULT_OTHER_USERS_LINK),
        Text(FOLDER_FAULT_UNREACHABLE),    Filled(Text(FOLDER_FAULT_OTHER_OWNER_FORMAT), {owner}),
        Text(FOLDER_FAULT_GROUP_WRITABLE), Text(FOLDER_FAULT_OTHERS_WRITABLE),
        Text(FOLDER_FAULT_MOVED)};
    const QString chmod = Filled(Text(FOLDER_CHMOD_REMEDY_FORMAT), {u"go-w"_s, u"/home/yamada/pbx"_s});
    const QStringList columns = {Text(KindColumnName(FILE_KIND_SPEED_DIAL, 7)),
                                 Text(KindColumnName(FILE_KIND_EXTENSIONS, 3)),
                                 Text(KindColumnName(FILE_KIND_CALL_HISTORY, 10))};
    const QStringList places = {Filled(Text(APP_FILE_COLUMN_MISSING_FORMAT), {columns[0]}),
                                Filled(Text(APP_FILE_COLUMN_MISPLACED_FORMAT), {u"10"_s, columns[2]})};
    const QStringList buttons = {Text(APP_SPEED_DIAL_FILE_BUTTON), Text(APP_EXTENSION_FILE_BUTTON),
                                 Text(APP_MENU_HISTORY_READ_BUTTON)};
    const QStringList separators = {Text(APP_FILE_SEPARATOR_TAB), Text(APP_FILE_SEPARATOR_SEMICOLON),
                                    Text(APP_FILE_SEPARATOR_BAR), Text(APP_FILE_SEPARATOR_BLANK)};
    const QStringList found = {
        Text(FOUND_OTHER_USERS_FILE),  Text(FOUND_NOT_A_FILE),
        Text(FOUND_OTHER_USERS_LINK),  Text(FOUND_UNREACHABLE),
        Text(LINK_WORKING_FILE_TAKEN), Filled(Text(LINK_WORKING_FILE_THROUGH_FOLDER_FORMAT), {folders[1], faults[5]})};
    const QStringList tempFaults = {Text(LINK_TEMP_FOLDER_NOT_MADE), Text(LINK_TEMP_FOLDER_IS_LINK),
                                    Filled(Text(LINK_TEMP_FOLDER_OTHER_OWNER_FORMAT), {owner}),
                                    Text(LINK_TEMP_FOLDER_OPEN_TO_OTHERS)};
    const QStringList linkRemedies = {Text(LINK_OWN_FOLDER_REMEDY), chmod};
    // Each entry holds one list for each %s of its format, in the order they stand in the text; %d
    // and %04d get no list. Lists may differ in length: for the moved columns, the third filling
    // takes the third kind and header line but the first of the two places. An empty QString
    // stands for a part that a message can go without.
    const std::map<std::string, std::vector<QStringList>> values = {
        {"APP_FILE_HEADER_LINE_NOT_SHIFT_JIS_FORMAT", {headers}},
        {"APP_FILE_OTHER_SEPARATOR_FORMAT", {separators}},
        {"APP_FILE_COLUMNS_MOVED_FORMAT", {kinds, places, headers}},
        {"APP_FILE_COLUMN_MISSING_FORMAT", {columns}},
        {"APP_FILE_COLUMN_MISPLACED_FORMAT", {columns}},
        {"APP_FILE_PUT_COLUMNS_BACK_FORMAT", {headers}},
        {"APP_FILE_NO_HEADER_LINE_FORMAT", {kinds}},
        {"APP_FILE_OTHER_HEADER_LINE_FORMAT", {kinds, kinds}},
        {"APP_FILE_ROWS_LOOK_LIKE_FORMAT", {kinds}},
        {"APP_FILE_ROWS_UNDER_HEADER_LINE_FORMAT", {kinds, kinds}},
        {"APP_FILE_USE_BUTTON_FORMAT", {kinds, buttons}},
        {"APP_FILE_PUT_HEADER_LINE_FORMAT", {kinds, headers}},
        {"APP_FILE_REPLACE_HEADER_LINE_FORMAT", {kinds, headers}},
        {"APP_SAVE_FOLDER_REFUSED_FORMAT", {folders, faults + found, {Text(APP_SAVE_OWN_FOLDER_REMEDY), chmod}}},
        {"LINK_WORKING_FOLDER_REFUSED_FORMAT",
         {folders,
          {QString(), Filled(Text(LINK_FOLDER_ON_THE_WAY_FORMAT), {u"/home/yamada"_s})},
          faults,
          linkRemedies}},
        {"LINK_FOLDER_ON_THE_WAY_FORMAT", {folders}},
        {"LINK_TEMP_FOLDER_REFUSED_FORMAT",
         {{folders[0] + u"/qVU_K"_s},
          tempFaults,
          {Text(LINK_TEMP_FOLDER_REMOVE_REMEDY), Text(LINK_OWN_FOLDER_REMEDY)}}},
        {"LINK_TEMP_FOLDER_OTHER_OWNER_FORMAT", {{owner, Filled(Text(FOLDER_OWNER_NUMBER_FORMAT), {u"1001"_s})}}},
        {"LINK_WORKING_FILE_REFUSED_FORMAT",
         {files, found, {Text(LINK_WORKING_FILE_REMOVE_REMEDY), chmod, Text(LINK_OWN_FOLDER_REMEDY)}}},
        {"LINK_WORKING_FILE_THROUGH_FOLDER_FORMAT", {folders, faults}},
        {"FORM_USAGE_FULL_FORMAT", {{u"101"_s, u"3001"_s}}},
    };
    // A name without an entry gives no lists, which is right for a text with no %s; for one that
    // has some, the count check in Fillings fails and names it.
    auto it = values.find(name);
    return it == values.end() ? std::vector<QStringList>{} : it->second;
}

// Each filling of a text: the text itself when it has no placeholder.
QStringList Fillings(const NamedText& named) {
    const QString format = Text(named.text);
    const std::vector<QStringList> strings = StringValuesOf(named.name);
    const int stringSlots = int(format.count(u"%s"_s));
    EXPECT_EQ(int(strings.size()), stringSlots) << named.name << ": the values of its %s placeholders";
    const QStringList numbers = {u"1"_s, u"240"_s, u"10000"_s};
    const QStringList speedDials = {u"0012"_s, u"9999"_s};
    // Starts from the three numbers, so a format with only %d still shows each length, and grows
    // to the longest list, so each of its values is used once: the thirteen reasons for refusing a
    // save folder give thirteen fillings.
    qsizetype count = numbers.size();
    for (const QStringList& list : strings) count = std::max(count, list.size());
    QStringList fillings;
    for (qsizetype n = 0; n < count; ++n) {
        QStringList values;
        size_t slot = 0;
        // Goes through the unfilled format, so text brought in by a value cannot add a
        // placeholder. Each %s moves on to the next list, while all %d of one filling share a
        // number. When lists are missing the numbers stand in for them, which keeps `slot` in
        // range after the failed count check, as that does not end the test.
        for (QRegularExpressionMatchIterator it = Placeholder().globalMatch(format); it.hasNext();) {
            const QString kind = it.next().captured(1);
            const QStringList& list = kind == u"s"_s   ? (slot < strings.size() ? strings[slot++] : numbers)
                                      : kind == u"d"_s ? numbers
                                                       : speedDials;
            values << list[n < list.size() ? n : 0];
        }
        fillings << Filled(format, values);
        // Without placeholders every further filling would be the same text again.
        if (values.isEmpty()) break;
    }
    return fillings;
}

// Every message of a file's read as the tool puts it together: each
// refusal for each kind, and the counts of a read in part.
QStringList FileReadMessages() {
    // Parallel to `results`: entry i of the one belongs to entry i of the other, so both are
    // filled through `add` alone.
    std::vector<FileReadReport> reports;
    std::vector<int> results;
    // Takes the report by value, as the loops below go on changing theirs after each call.
    const auto add = [&](int result, FileReadReport report) {
        results.push_back(result);
        reports.push_back(report);
    };
    for (int readAs : kKinds) {
        // One report serves all the loops for a kind, so later results still carry the fields set
        // for earlier ones: the separator is '#' from the second loop on.
        FileReadReport r;
        r.readAs = readAs;
        for (OtherEncoding e : {OtherEncoding::Utf8, OtherEncoding::EucJp, OtherEncoding::Iso2022Jp,
                                OtherEncoding::Utf8OfLatin1, OtherEncoding::Utf8OfWindows1252}) {
            r.encoding = e;
            r.headerLineOnly = e == OtherEncoding::Utf8;
            add(FILE_READ_NOT_SHIFT_JIS, r);
        }
        // The first four have names among the separator texts; '#' stands for one that has none
        // there.
        for (char separator : {'\t', ';', '|', ' ', '#'}) {
            r.separator = separator;
            add(FILE_READ_OTHER_SEPARATOR, r);
        }
        for (int kind : kKinds) {
            r.kind = kind;
            add(FILE_READ_OTHER_KIND, r);
            for (bool missing : {false, true}) {
                r.movedColumn = kind == FILE_KIND_CALL_HISTORY ? 12 : 2;
                r.columnMissing = missing;
                add(FILE_READ_COLUMNS_MOVED, r);
            }
        }
        // Three shapes for each of four kinds: no header line noted, one above the rows, or
        // another one. Both flags are set in every pass, since the report keeps them from the pass
        // before.
        for (int kind : {FILE_KIND_UNKNOWN, FILE_KIND_SPEED_DIAL, FILE_KIND_EXTENSIONS, FILE_KIND_CALL_HISTORY}) {
            r.kind = kind;
            for (int shape = 0; shape < 3; ++shape) {
                r.headerLineAbove = shape == 1;
                r.otherHeaderLine = shape == 2;
                add(FILE_READ_ROWS_OF_OTHER_SHAPE, r);
            }
        }
    }
    for (int result : {FILE_READ_UTF16, FILE_READ_CR_LINE_ENDS, FILE_READ_DOCUMENT_BROKEN}) add(result, {});
    // All the counters are set in one report, so the parts of the notice they lead to are laid out
    // together. The counts give numbers of one, three and five digits, as line widths change with
    // them.
    for (int count : {1, 240, 10000}) {
        FileReadReport r;
        r.stored = count;
        r.notStored = count;
        r.firstLine = count + 2;
        r.inPart = count;
        r.firstInPartLine = count + 1;
        r.firstInPartColumn = 16;
        r.zerosLost = count;
        r.firstZerosLostLine = count;
        r.rewritten = count;
        r.firstRewrittenLine = count;
        r.firstRewrittenColumn = 3;
        r.commaInCell = count;
        r.firstCommaInCellLine = count;
        r.openQuote = count;
        r.firstOpenQuoteLine = count;
        add(0, r);
    }
    QStringList messages;
    // A report for which FileReadMessage gives no notice is left out, so there can be fewer
    // messages than reports.
    for (size_t i = 0; i < reports.size(); ++i) {
        if (auto notice = FileReadMessage(results[i], reports[i], APP_FILE_NO_SPEED_DIAL_ROWS))
            messages << Text(notice->text);
    }
    return messages;
}

// The messages of texts: each text, its placeholders filled.
template <size_t N>
QStringList MessagesOf(const NamedText (&texts)[N]) {
    QStringList messages;
    for (const NamedText& named : texts) messages << Fillings(named);
    // Fillings can repeat: a format with a single %04d is filled three times from two speed-dial
    // numbers, so the third equals the first. Each layout loop is long enough to be worth doing
    // once.
    messages.removeDuplicates();
    return messages;
}

// Lays each message out at every width from its widest phrase up to its
// widest line, and expects each layout to be as a reader breaks it.
void ExpectEachBreaksBetweenPhrasesAtEveryWidth(const QStringList& messages) {
    for (const QString& message : messages) {
        // No phrase is wider than 24 full-width characters, two thirds of
        // what a message box holds: the boxes break every message between
        // phrases only.
        const int narrowest = WidestUnbreakableRun(message, FixedPitchWidth);
        // 48 units are those 24 characters at two units each. A message that fails here is still
        // laid out below, from its own widest phrase up.
        EXPECT_LE(narrowest, 48) << message.toStdString();
        int widest = 0;
        for (const QString& line : message.split(u'\n')) widest = std::max(widest, FixedPitchWidth(line));
        // Below `narrowest` some phrase would have to be broken, which LayoutFaults reports by
        // design; at `widest` every line already fits. As the word width equals the width, no line
        // may exceed it for the sake of an ASCII word.
        for (int width = narrowest; width <= widest; ++width) {
            const QString broken = BreakLines(message, FixedPitchWidth, width, width);
            const std::vector<std::string> faults = LayoutFaults(message, broken, width);
            // The first fault of a message is enough to tell.
            if (!faults.empty()) {
                ADD_FAILURE() << faults.front() << "\nat width " << width << ":\n" << broken.toStdString();
                break;
            }
        }
    }
}

TEST(BreakLinesTest, EveryMessageOfTheApplicationBreaksBetweenPhrasesAtEveryWidthFromItsWidestPhraseUp) {
    ExpectEachBreaksBetweenPhrasesAtEveryWidth(MessagesOf(kApplicationTexts));
}

TEST(BreakLinesTest, EveryMessageOfTheLinkAndTheWebEditorBreaksBetweenPhrasesAtEveryWidthFromItsWidestPhraseUp) {
    ExpectEachBreaksBetweenPhrasesAtEveryWidth(MessagesOf(kLinkAndWebTexts));
}

TEST(BreakLinesTest, EveryMessageOfAFilesReadBreaksBetweenPhrasesAtEveryWidthFromItsWidestPhraseUp) {
    ExpectEachBreaksBetweenPhrasesAtEveryWidth(FileReadMessages());
}

TEST(BreakLinesTest, TheWordsThatNoBreakMayPartAreTheMessagesOwn) {
    // Keeps kCompoundWords in step with the texts: a word that no message holds any more would
    // make its check in LayoutFaults test nothing, so it is reported here by name. The filled
    // messages are searched, as a word may come in with a value and not stand in the format.
    const QStringList messages = MessagesOf(kApplicationTexts) + MessagesOf(kLinkAndWebTexts) + FileReadMessages();
    for (const char16_t* word : kCompoundWords) {
        EXPECT_TRUE(std::any_of(messages.begin(), messages.end(), [word](const QString& m) {
            return m.contains(QString::fromUtf16(word));
        })) << Utf8(word);
    }
}

}  // namespace
