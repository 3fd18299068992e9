#include "platform/qt/qt_text.h"

#include <QStringList>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/sjis.h"

namespace {

bool IsAmong(QChar c, std::u16string_view set) { return set.find(c.unicode()) != std::u16string_view::npos; }

// A space, full width or not; a carriage return before a line break counts
// as one, so that it never holds a line longer.
bool IsBlank(QChar c) { return IsAmong(c, u" \t\r\u3000"); }

// A character of an ASCII word.
bool IsAscii(QChar c) { return c.unicode() < 0x80 && !IsBlank(c); }

// The brackets, each opening one above its closing one: ( [ { and the
// full-width （ ［ ｛ 「 『 【 〔 〈 《 〘 〖 “ ‘ ｢ 〝, closed by ) ] } and
// ） ］ ｝ 」 』 】 〕 〉 》 〙 〗 ” ’ ｣ 〟.
constexpr std::u16string_view kOpening =
    u"([{\uff08\uff3b\uff5b\u300c\u300e\u3010\u3014\u3008\u300a\u3018\u3016\u201c\u2018\uff62\u301d";
constexpr std::u16string_view kClosing =
    u")]}\uff09\uff3d\uff5d\u300d\u300f\u3011\u3015\u3009\u300b\u3019\u3017\u201d\u2019\uff63\u301f";
static_assert(kOpening.size() == kClosing.size());

bool Opens(QChar c) { return IsAmong(c, kOpening); }

// Closing brackets and punctuation, after which a line may end: the closing
// brackets, , . ! ? : ; and the full-width 、 。 ， ． ・ ： ； ？ ！ ､ ｡ ･.
bool Closes(QChar c) {
    return IsAmong(c, kClosing) ||
           IsAmong(c, u",.!?:;\u3001\u3002\uff0c\uff0e\u30fb\uff1a\uff1b\uff1f\uff01\uff64\uff61\uff65");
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

QStringView WithoutTrailingBlanks(QStringView s) {
    qsizetype end = s.size();
    while (end > 0 && IsBlank(s[end - 1])) --end;
    return s.first(end);
}

// A bracketed phrase of a line, from `begin` up to `end`.
struct Phrase {
    qsizetype begin;
    qsizetype end;
};

// The bracketed phrases of the line that fit on a line of `width` as they
// would stand there: from the opening bracket to its closing one, with what
// follows it that never starts a line (the 。 after a closing bracket). An
// inner phrase is one too; a closing bracket that closes no opening one
// before it closes none, and an opening one that no closing one closes opens
// no phrase.
std::vector<Phrase> PhrasesThatFit(QStringView line, const std::function<int(QStringView)>& widthOf, int width) {
    std::vector<Phrase> phrases;
    std::vector<qsizetype> open;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (Opens(line[at])) {
            open.push_back(at);
            continue;
        }
        size_t kind = kClosing.find(line[at].unicode());
        if (kind == std::u16string_view::npos) continue;
        auto opening = std::find_if(open.rbegin(), open.rend(), [&](qsizetype o) { return line[o] == kOpening[kind]; });
        if (opening == open.rend()) continue;
        Phrase phrase{*opening, at + 1};
        open.erase(std::prev(opening.base()), open.end());
        while (phrase.end < line.size() && NeverStartsALine(line[phrase.end])) ++phrase.end;
        if (widthOf(line.sliced(phrase.begin, phrase.end - phrase.begin)) <= width) phrases.push_back(phrase);
    }
    return phrases;
}

// A break of a line: the broken-off line ends at `end`, the next starts at
// `next`, past the blanks between.
struct Break {
    qsizetype end;
    qsizetype next;
};

// Breaks one line of the text into lines of the width.
class LineBreaker {
public:
    LineBreaker(QStringView line, const std::function<int(QStringView)>& widthOf, int width, int wordWidth)
        : m_line(line),
          m_widthOf(widthOf),
          m_width(width),
          m_wordWidth(wordWidth),
          m_phrases(PhrasesThatFit(line, widthOf, width)) {}

    // Appends the line to `lines`, broken into lines that fit the width.
    void AppendTo(QStringList& lines) const {
        qsizetype start = 0;
        while (WidthFrom(start) > m_width) {
            // The longest run from the start that fits, of one character at
            // least.
            qsizetype end = start + 1;
            while (end < m_line.size() && m_line[end].isLowSurrogate()) ++end;
            for (qsizetype next = end + 1; next < m_line.size(); ++next) {
                if (m_line[next].isLowSurrogate()) continue;
                if (m_widthOf(m_line.sliced(start, next - start)) > m_width) break;
                end = next;
            }
            if (end == m_line.size()) break;
            // The last place within the run where a reader breaks the line.
            std::optional<Break> found = LastBreak(start, end, true);
            if (!found && IsAscii(m_line[end - 1]) && IsAscii(m_line[end])) {
                // An ASCII word across the width, an address say, stays
                // whole on a line as wide as the word width.
                found = FirstBreakPast(start, end);
                if (!found && WidthFrom(start) <= m_wordWidth) break;
            }
            // Else the last character that the line may end with; else the
            // run's end.
            if (!found) found = LastBreak(start, end, false);
            Break chosen = found.value_or(Break{end, end});
            lines.append(m_line.sliced(start, chosen.end - start).toString());
            start = chosen.next;
        }
        lines.append(m_line.sliced(start).toString());
    }

private:
    // The width of the line from `start` to its end, less its blanks there.
    int WidthFrom(qsizetype start) const { return m_widthOf(WithoutTrailingBlanks(m_line.sliced(start))); }

    // Whether a line that ends at `end` ends inside a bracketed phrase that
    // would fit on a line of its own.
    bool EndsInsideAPhrase(qsizetype end) const {
        return std::any_of(m_phrases.begin(), m_phrases.end(),
                           [end](const Phrase& p) { return p.begin < end && end < p.end; });
    }

    // The break of the line that runs from `start` at the character boundary
    // `at`, if the rules allow one there: never where the line would be
    // blank or nothing would follow, before what never starts a line or
    // after an opening bracket. With `readersPlace`, only at a blank (but
    // for one that keeps a number with its words) or where a Japanese
    // reader breaks a line: after a closing bracket or punctuation, before
    // an opening bracket, and not inside an ASCII word; and never inside a
    // bracketed phrase that fits on a line, which goes to the next line
    // whole instead, from its opening bracket.
    std::optional<Break> BreakAt(qsizetype start, qsizetype at, bool readersPlace) const {
        if (m_line[at].isLowSurrogate()) return std::nullopt;
        Break b{at, at};
        while (b.end > start && IsBlank(m_line[b.end - 1])) --b.end;
        while (b.next < m_line.size() && IsBlank(m_line[b.next])) ++b.next;
        if (b.end == start || b.next == m_line.size()) return std::nullopt;
        QChar last = m_line[b.end - 1];
        QChar first = m_line[b.next];
        if (Opens(last) || NeverStartsALine(first)) return std::nullopt;
        if (!readersPlace) return b;
        if (EndsInsideAPhrase(b.end)) return std::nullopt;
        if (b.end != b.next) return KeepsANumberWithItsWords(b) ? std::nullopt : std::optional(b);
        if (IsAscii(last) && IsAscii(first)) return std::nullopt;
        if (Closes(last) || Opens(first)) return b;
        return std::nullopt;
    }

    // Whether the blanks of a break stand between a number (a run of ASCII
    // digits, a whole word) and Japanese text, with Japanese text or the
    // line's edge past the number too: 「先頭の 0 を」, 「10000 行は」. The
    // number stays on a line with the words around it. Beside any other
    // ASCII word ("UTF-8 で") the blanks stay a place to break.
    bool KeepsANumberWithItsWords(Break b) const {
        const auto isDigit = [](QChar c) { return c >= u'0' && c <= u'9'; };
        const qsizetype size = m_line.size();
        if (!IsAscii(m_line[b.end - 1]) && isDigit(m_line[b.next])) {
            qsizetype after = b.next;
            while (after < size && isDigit(m_line[after])) ++after;
            if (after < size && IsAscii(m_line[after])) return false;
            while (after < size && IsBlank(m_line[after])) ++after;
            return after == size || !IsAscii(m_line[after]);
        }
        if (isDigit(m_line[b.end - 1]) && !IsAscii(m_line[b.next])) {
            qsizetype before = b.end - 1;
            while (before > 0 && isDigit(m_line[before - 1])) --before;
            if (before > 0 && IsAscii(m_line[before - 1])) return false;
            while (before > 0 && IsBlank(m_line[before - 1])) --before;
            return before == 0 || !IsAscii(m_line[before - 1]);
        }
        return false;
    }

    // The last break of the line from `start` at `end` or before (BreakAt).
    std::optional<Break> LastBreak(qsizetype start, qsizetype end, bool readersPlace) const {
        for (qsizetype at = end; at > start; --at) {
            if (std::optional<Break> found = BreakAt(start, at, readersPlace)) return found;
        }
        return std::nullopt;
    }

    // The first place past `end` where a reader breaks the line from
    // `start`, if the line up to it is no wider than the word width.
    std::optional<Break> FirstBreakPast(qsizetype start, qsizetype end) const {
        for (qsizetype at = end + 1; at < m_line.size(); ++at) {
            if (m_line[at].isLowSurrogate()) continue;
            if (m_widthOf(WithoutTrailingBlanks(m_line.sliced(start, at - start))) > m_wordWidth) break;
            if (std::optional<Break> found = BreakAt(start, at, true)) return found;
        }
        return std::nullopt;
    }

    QStringView m_line;
    const std::function<int(QStringView)>& m_widthOf;
    int m_width;
    int m_wordWidth;
    std::vector<Phrase> m_phrases;
};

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
    for (QStringView line : QStringView(text).split(u'\n'))
        LineBreaker(line, widthOf, width, wordWidth).AppendTo(lines);
    return lines.join(u'\n');
}

QFont DialogFont() {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSize(9);
    return font;
}
