#include "platform/qt/qt_text.h"

#include <QStringList>

#include <optional>
#include <string_view>

#include "platform/sjis.h"

namespace {

bool IsAmong(QChar c, std::u16string_view set) { return set.find(c.unicode()) != std::u16string_view::npos; }

// A space, full width or not; a carriage return before a line break counts
// as one, so that it never holds a line longer.
bool IsBlank(QChar c) { return IsAmong(c, u" \t\r\u3000"); }

// A character of an ASCII word.
bool IsAscii(QChar c) { return c.unicode() < 0x80 && !IsBlank(c); }

// Opening brackets: ( [ { and the full-width （ ［ ｛ 「 『 【 〔 〈 《 〘 〖 “ ‘ ｢.
bool Opens(QChar c) {
    return IsAmong(c, u"([{\uff08\uff3b\uff5b\u300c\u300e\u3010\u3014\u3008\u300a\u3018\u3016\u201c\u2018\uff62");
}

// Closing brackets and punctuation, after which a line may end:
// ) ] } , . ! ? : ; and the full-width ） ］ ｝ 」 』 】 〕 〉 》 〙 〗 ” ’ 〟 ｣
// 、 。 ， ． ・ ： ； ？ ！ ､ ｡ ･.
bool Closes(QChar c) {
    return IsAmong(c,
                   u")]},.!?:;\uff09\uff3d\uff5d\u300d\u300f\u3011\u3015\u3009\u300b\u3019\u3017\u201d\u2019\u301f"
                   u"\uff63\u3001\u3002\uff0c\uff0e\u30fb\uff1a\uff1b\uff1f\uff01\uff64\uff61\uff65");
}

// What never starts a line: the closing brackets and punctuation, and what
// belongs to the character before it: the small kana ぁぃぅぇぉっゃゅょゎゕゖ
// ァィゥェォッャュョヮヵヶ ｧｨｩｪｫｬｭｮｯ, the long-vowel marks ー ｰ, the
// iteration marks ゝ ゞ ヽ ヾ 々 〻, the sound marks ゛ ゜ ﾞ ﾟ and the
// ellipses … ‥.
bool NeverStartsALine(QChar c) {
    return Closes(c) || IsAmong(c,
                                u"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308e\u3095\u3096"
                                u"\u30a1\u30a3\u30a5\u30a7\u30a9\u30c3\u30e3\u30e5\u30e7\u30ee\u30f5\u30f6"
                                u"\uff67\uff68\uff69\uff6a\uff6b\uff6c\uff6d\uff6e\uff6f\u30fc\uff70"
                                u"\u309d\u309e\u30fd\u30fe\u3005\u303b\u309b\u309c\uff9e\uff9f\u2026\u2025");
}

// A break of a line: the broken-off line ends at `end`, the next starts at
// `next`, past the blanks between.
struct Break {
    qsizetype end;
    qsizetype next;
};

// The break of the line that runs from `start` at the character boundary
// `at`, if the rules allow one there: never where the line would be blank or
// nothing would follow, before what never starts a line or after an opening
// bracket. With `readersPlace`, only at a blank or where a Japanese reader
// breaks a line: after a closing bracket or punctuation, before an opening
// bracket, and not inside an ASCII word.
std::optional<Break> BreakAt(QStringView line, qsizetype start, qsizetype at, bool readersPlace) {
    if (line[at].isLowSurrogate()) return std::nullopt;
    Break b{at, at};
    while (b.end > start && IsBlank(line[b.end - 1])) --b.end;
    while (b.next < line.size() && IsBlank(line[b.next])) ++b.next;
    if (b.end == start || b.next == line.size()) return std::nullopt;
    QChar last = line[b.end - 1];
    QChar first = line[b.next];
    if (Opens(last) || NeverStartsALine(first)) return std::nullopt;
    if (b.end != b.next || !readersPlace) return b;
    if (IsAscii(last) && IsAscii(first)) return std::nullopt;
    if (Closes(last) || Opens(first)) return b;
    return std::nullopt;
}

QStringView WithoutTrailingBlanks(QStringView s) {
    qsizetype end = s.size();
    while (end > 0 && IsBlank(s[end - 1])) --end;
    return s.first(end);
}

// The last break of the line from `start` at `end` or before (BreakAt).
std::optional<Break> LastBreak(QStringView line, qsizetype start, qsizetype end, bool readersPlace) {
    for (qsizetype at = end; at > start; --at) {
        if (std::optional<Break> found = BreakAt(line, start, at, readersPlace)) return found;
    }
    return std::nullopt;
}

// The first place past `end` where a reader breaks the line from `start`,
// if the line up to it is no wider than `wordWidth`.
std::optional<Break> FirstBreakPast(QStringView line, qsizetype start, qsizetype end,
                                    const std::function<int(QStringView)>& widthOf, int wordWidth) {
    for (qsizetype at = end + 1; at < line.size(); ++at) {
        if (line[at].isLowSurrogate()) continue;
        if (widthOf(WithoutTrailingBlanks(line.sliced(start, at - start))) > wordWidth) break;
        if (std::optional<Break> found = BreakAt(line, start, at, true)) return found;
    }
    return std::nullopt;
}

// Appends the line to `lines`, broken into lines that fit the width.
void BreakLine(QStringView line, const std::function<int(QStringView)>& widthOf, int width, int wordWidth,
               QStringList& lines) {
    qsizetype start = 0;
    while (widthOf(WithoutTrailingBlanks(line.sliced(start))) > width) {
        // The longest run from the start that fits, of one character at
        // least.
        qsizetype end = start + 1;
        while (end < line.size() && line[end].isLowSurrogate()) ++end;
        for (qsizetype next = end + 1; next < line.size(); ++next) {
            if (line[next].isLowSurrogate()) continue;
            if (widthOf(line.sliced(start, next - start)) > width) break;
            end = next;
        }
        if (end == line.size()) break;
        // The last place within the run where a reader breaks the line.
        std::optional<Break> found = LastBreak(line, start, end, true);
        if (!found && IsAscii(line[end - 1]) && IsAscii(line[end])) {
            // An ASCII word across the width, an address say, stays whole
            // on a line as wide as the word width.
            found = FirstBreakPast(line, start, end, widthOf, wordWidth);
            if (!found && widthOf(WithoutTrailingBlanks(line.sliced(start))) <= wordWidth) break;
        }
        // Else the last character that the line may end with; else the
        // run's end.
        if (!found) found = LastBreak(line, start, end, false);
        Break chosen = found.value_or(Break{end, end});
        lines.append(line.sliced(start, chosen.end - start).toString());
        start = chosen.next;
    }
    lines.append(line.sliced(start).toString());
}

}  // namespace

QString FromCp932(const std::string& text) { return QString::fromStdString(Cp932ToUtf8(text)); }

std::string ToCp932(const QString& text, bool* exact) {
    std::string utf8 = text.toStdString();
    std::string converted = Utf8ToCp932(utf8);
    if (exact) *exact = Cp932ToUtf8(converted) == utf8;
    return converted;
}

QString BreakLines(const QString& text, const std::function<int(QStringView)>& widthOf, int width, int wordWidth) {
    QStringList lines;
    for (QStringView line : QStringView(text).split(u'\n')) BreakLine(line, widthOf, width, wordWidth, lines);
    return lines.join(u'\n');
}

QFont DialogFont() {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSize(9);
    return font;
}
