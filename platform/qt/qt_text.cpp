#include "platform/qt/qt_text.h"

#include <QStringList>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/sjis.h"

namespace {

bool IsAmong(QChar c, std::u16string_view set) { return std::find(set.begin(), set.end(), c.unicode()) != set.end(); }

// A space, full width or not; a carriage return before a line break counts
// as one, so that it never holds a line longer.
constexpr std::u16string_view kBlanks = u" \t\r\u3000";

// The brackets, each opening one above its closing one: ( [ { and the
// full-width （ ［ ｛ 「 『 【 〔 〈 《 〘 〖 “ ‘ ｢ 〝, closed by ) ] } and
// ） ］ ｝ 」 』 】 〕 〉 》 〙 〗 ” ’ ｣ 〟.
constexpr std::u16string_view kOpening =
    u"([{\uff08\uff3b\uff5b\u300c\u300e\u3010\u3014\u3008\u300a\u3018\u3016\u201c\u2018\uff62\u301d";
constexpr std::u16string_view kClosing =
    u")]}\uff09\uff3d\uff5d\u300d\u300f\u3011\u3015\u3009\u300b\u3019\u3017\u201d\u2019\uff63\u301f";
static_assert(kOpening.size() == kClosing.size());

// Punctuation, after which a line may end: , . ! ? : ; and the full-width
// 、 。 ， ． ・ ： ； ？ ！ ､ ｡ ･.
constexpr std::u16string_view kPunctuation =
    u",.!?:;\u3001\u3002\uff0c\uff0e\u30fb\uff1a\uff1b\uff1f\uff01\uff64\uff61\uff65";

// What belongs to the character before it and so never starts a line: the
// small kana ぁぃぅぇぉっゃゅょゎゕゖ ァィゥェォッャュョヮヵヶ ｧｨｩｪｫｬｭｮｯ,
// the long-vowel marks ー ｰ, the iteration marks ゝ ゞ ヽ ヾ 々 〻, the sound
// marks ゛ ゜ ﾞ ﾟ and the ellipses … ‥.
constexpr std::u16string_view kClinging =
    u"\u3041\u3043\u3045\u3047\u3049\u3063\u3083\u3085\u3087\u308e\u3095\u3096"
    u"\u30a1\u30a3\u30a5\u30a7\u30a9\u30c3\u30e3\u30e5\u30e7\u30ee\u30f5\u30f6"
    u"\uff67\uff68\uff69\uff6a\uff6b\uff6c\uff6d\uff6e\uff6f\u30fc\uff70"
    u"\u309d\u309e\u30fd\u30fe\u3005\u303b\u309b\u309c\uff9e\uff9f\u2026\u2025";

// Which of the sets above each UTF-16 unit stands in, from a table built
// once: a line's characters are looked up at every width it is laid out at.
enum CharClass : uint8_t { BLANK = 1, OPENING = 2, CLOSING = 4, PUNCTUATION = 8, CLINGING = 16 };

bool IsOf(QChar c, uint8_t classes) {
    static const std::vector<uint8_t> table = [] {
        std::vector<uint8_t> t(0x10000);
        for (auto [set, cls] : {std::pair{kBlanks, BLANK}, std::pair{kOpening, OPENING}, std::pair{kClosing, CLOSING},
                                std::pair{kPunctuation, PUNCTUATION}, std::pair{kClinging, CLINGING}}) {
            for (char16_t u : set) t[u] |= cls;
        }
        return t;
    }();
    return (table[c.unicode()] & classes) != 0;
}

bool IsBlank(QChar c) { return IsOf(c, BLANK); }

// A character of an ASCII word.
bool IsAscii(QChar c) { return c.unicode() < 0x80 && !IsBlank(c); }

bool Opens(QChar c) { return IsOf(c, OPENING); }

// Closing brackets and punctuation, after which a line may end.
bool Closes(QChar c) { return IsOf(c, CLOSING | PUNCTUATION); }

// What never starts a line: the closing brackets, punctuation, and what
// belongs to the character before it.
bool NeverStartsALine(QChar c) { return IsOf(c, CLOSING | PUNCTUATION | CLINGING); }

bool IsHiragana(QChar c) { return c >= u'\u3041' && c <= u'\u309f'; }

// Punctuation that ends a clause or a list item, after which a line may end
// and the next start with hiragana: the Closes characters but the closing
// brackets.
bool EndsAClause(QChar c) { return IsOf(c, PUNCTUATION); }

// The characters that begin a content word, before which a phrase of
// particles and endings ends: kanji, katakana, digits and letters (full
// width or not), and the characters of a surrogate pair.
bool BeginsAWord(QChar c) {
    return !IsHiragana(c) && !IsBlank(c) && !Closes(c) && !Opens(c) && !NeverStartsALine(c) &&
           (c.isLetterOrNumber() || c.isSurrogate());
}

// How good a place to break a line is, weakest first: no place; a weak
// place, inside an enumeration (after a 、 between nouns, a ・, or や, と or
// か between nouns), which keeps a list such as 「日付、時刻や番号」 together
// where a line can hold it, or before the ください of a request, which stays
// with its verb where it can; between phrases (after a particle or an
// ending, before the next word); at the end of a clause (、 after a particle
// or an ending, 。, a closing bracket, a blank, before an opening bracket).
enum class Place { NONE, WEAK, PHRASE, CLAUSE };

// What a line that ends with the hiragana of `run` before a content word
// ends with. A phrase ends with a particle (は が を に で と の も へ や か
// な, and all that end in them: から まで には では への), an ending of a
// verb or adjective (う く す る …, て で た だ ば, ない たい しい ください,
// ため, より たり), or とき など だけ. One hiragana between kanji that is
// none of these is okurigana inside a compound word, and so is a run that
// ends in one (読み込む, 書き出す, 受け付け, 保存し直す, 追っかけ転送):
// the word is never broken. もう and やり begin the word after them (もう一度,
// やり直す).
Place AfterHiragana(QStringView run, bool afterANoun) {
    constexpr std::u16string_view kParticles = u"はがをにでとのもへやかな";
    constexpr std::u16string_view kVerbEnds = u"うくすつぬふぶむるぐずづ";
    constexpr std::u16string_view kLongerEnds = u"てただばいめらど";
    const auto endsWith = [run](std::initializer_list<std::u16string_view> ends) {
        return std::any_of(ends.begin(), ends.end(), [run](std::u16string_view end) {
            return run.endsWith(QStringView(end.data(), qsizetype(end.size())));
        });
    };
    if (endsWith({u"もう", u"やり"})) return Place::NONE;
    const QChar last = run.back();
    if (endsWith({u"や", u"または", u"および"}) || (run.size() == 1 && afterANoun && IsAmong(last, u"とか")))
        return Place::WEAK;
    if (IsAmong(last, kParticles) || IsAmong(last, kVerbEnds)) return Place::PHRASE;
    if (run.size() == 1) return Place::NONE;
    if (IsAmong(last, kLongerEnds) ||
        endsWith({u"とき", u"だけ", u"より", u"たり", u"だり", u"かり", u"まり", u"おり"}))
        return Place::PHRASE;
    return Place::NONE;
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
// follows it that never starts a line (the 。 after a closing bracket, the
// particles of 「…」を). An inner phrase is one too; a closing bracket that
// closes no opening one before it closes none, and an opening one that no
// closing one closes opens no phrase.
std::vector<Phrase> PhrasesThatFit(QStringView line, const std::function<int(QStringView)>& widthOf, int width) {
    std::vector<Phrase> phrases;
    std::vector<qsizetype> open;
    for (qsizetype at = 0; at < line.size(); ++at) {
        if (Opens(line[at])) {
            open.push_back(at);
            continue;
        }
        if (!IsOf(line[at], CLOSING)) continue;
        const size_t kind = kClosing.find(line[at].unicode());
        auto opening = std::find_if(open.rbegin(), open.rend(), [&](qsizetype o) { return line[o] == kOpening[kind]; });
        if (opening == open.rend()) continue;
        Phrase phrase{*opening, at + 1};
        open.erase(std::prev(opening.base()), open.end());
        while (phrase.end < line.size() && (NeverStartsALine(line[phrase.end]) ||
                                            (IsHiragana(line[phrase.end]) && !EndsAClause(line[phrase.end - 1]))))
            ++phrase.end;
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

// A character boundary of a line as a place to break at: the break there,
// whether any break is allowed there, how good a place it is for a reader,
// and whether it lies inside a bracketed phrase that fits on a line.
struct Spot {
    Break at{0, 0};
    bool allowed = false;
    Place place = Place::NONE;
    bool insidePhrase = false;
};

// Breaks one line of the text into lines of the width.
class LineBreaker {
public:
    LineBreaker(QStringView line, const std::function<int(QStringView)>& widthOf, int width, int wordWidth)
        : m_line(line),
          m_widthOf(widthOf),
          m_width(width),
          m_wordWidth(wordWidth),
          m_phrases(PhrasesThatFit(line, widthOf, width)),
          m_spots(size_t(line.size())) {}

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
            // The best place within the run where a reader breaks the line.
            std::optional<Break> found = BestBreak(start, end);
            if (!found && IsAscii(m_line[end - 1]) && IsAscii(m_line[end])) {
                // An ASCII word across the width, an address say, stays
                // whole on a line as wide as the word width.
                found = FirstBreakPast(start, end);
                if (!found && WidthFrom(start) <= m_wordWidth) break;
            }
            // Else the last character that the line may end with; else the
            // run's end.
            if (!found) found = LastBreakAtAnyCharacter(start, end);
            Break chosen = found.value_or(Break{end, end});
            lines.append(m_line.sliced(start, chosen.end - start).toString());
            start = chosen.next;
        }
        lines.append(m_line.sliced(start).toString());
    }

    // The width of the widest run of the line between two places where a
    // reader breaks it, blanks at its end left off.
    int WidestPhrase() const {
        int widest = 0;
        qsizetype start = 0;
        for (qsizetype at = 1; at < m_line.size(); ++at) {
            const Spot* spot = SpotFrom(start, at);
            if (!spot || spot->place == Place::NONE) continue;
            widest = std::max(widest, m_widthOf(m_line.sliced(start, spot->at.end - start)));
            start = spot->at.next;
        }
        return std::max(widest, WidthFrom(start));
    }

private:
    // The width of the line from `start` to its end, less its blanks there.
    int WidthFrom(qsizetype start) const { return m_widthOf(WithoutTrailingBlanks(m_line.sliced(start))); }

    // The break of the line at the character boundary `at`, if the rules for
    // every break allow one there: never where the line would be blank or
    // nothing would follow, before what never starts a line or after an
    // opening bracket.
    std::optional<Break> AllowedBreak(qsizetype at) const {
        if (m_line[at].isLowSurrogate()) return std::nullopt;
        Break b{at, at};
        while (b.end > 0 && IsBlank(m_line[b.end - 1])) --b.end;
        while (b.next < m_line.size() && IsBlank(m_line[b.next])) ++b.next;
        if (b.end == 0 || b.next == m_line.size()) return std::nullopt;
        if (Opens(m_line[b.end - 1]) || NeverStartsALine(m_line[b.next])) return std::nullopt;
        return b;
    }

    // How good an allowed break is as a place where a Japanese reader
    // breaks the line (Place). Never before hiragana, but after punctuation
    // that ends a clause: a particle or an ending stays with the word before
    // it, also past a blank (「Shift_JIS では」) or a closing bracket
    // (「「CSV」を」); never inside an ASCII word or a word of kanji, katakana
    // and okurigana; and never at the blanks that keep a number with its
    // words.
    Place ReadersPlace(Break b) const {
        const QChar last = m_line[b.end - 1];
        const QChar first = m_line[b.next];
        if (IsHiragana(first) && !EndsAClause(last)) {
            // But before ください after the te-form, a phrase of its own
            // that stays with its verb where it can.
            const bool request =
                b.end == b.next && IsAmong(last, u"てで") && m_line.sliced(b.next).startsWith(QStringView(u"ください"));
            return request ? Place::WEAK : Place::NONE;
        }
        if (IsAmong(last, u",\u3001\uff0c\uff64") && b.end >= 2 && BeginsAWord(m_line[b.end - 2])) return Place::WEAK;
        if (IsAmong(last, u"\u30fb\uff65")) return Place::WEAK;
        if (b.end != b.next) return KeepsANumberWithItsWords(b) ? Place::NONE : Place::CLAUSE;
        if (IsAscii(last) && IsAscii(first)) return Place::NONE;
        if (Closes(last)) return Place::CLAUSE;
        Place afterHiragana =
            IsHiragana(last) ? AfterHiragana(HiraganaRunBefore(b.end), IsNounBefore(b.end)) : Place::NONE;
        if (Opens(first)) return afterHiragana == Place::WEAK ? afterHiragana : Place::CLAUSE;
        return BeginsAWord(first) ? afterHiragana : Place::NONE;
    }

    // The run of hiragana that ends at `end`.
    QStringView HiraganaRunBefore(qsizetype end) const {
        qsizetype begin = end;
        while (begin > 0 && IsHiragana(m_line[begin - 1])) --begin;
        return m_line.sliced(begin, end - begin);
    }

    // Whether a word of kanji, katakana or letters stands just before the
    // run of hiragana that ends at `end`.
    bool IsNounBefore(qsizetype end) const {
        qsizetype begin = end - HiraganaRunBefore(end).size();
        return begin > 0 && BeginsAWord(m_line[begin - 1]);
    }

    // Whether the blanks of a break stand between a number (a run of ASCII
    // digits, a whole word) and Japanese text, with Japanese text or the
    // line's edge past the number too: 「先頭の 0 を」, 「10000 行は」. The
    // number stays on a line with the words around it. Beside any other
    // ASCII word ("port 8080") the blanks stay a place to break.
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

    // The spot at `at` as a place to break the line that runs from `start`
    // at: none where the line would be blank. Each spot is looked at once.
    const Spot* SpotFrom(qsizetype start, qsizetype at) const {
        std::optional<Spot>& spot = m_spots[size_t(at)];
        if (!spot) {
            spot.emplace();
            if (std::optional<Break> b = AllowedBreak(at)) {
                spot->at = *b;
                spot->allowed = true;
                spot->place = ReadersPlace(*b);
                spot->insidePhrase = std::any_of(m_phrases.begin(), m_phrases.end(),
                                                 [b](const Phrase& p) { return p.begin < b->end && b->end < p.end; });
            }
        }
        return spot->allowed && spot->at.end > start ? &*spot : nullptr;
    }

    // The best place of the line from `start` at `end` or before where a
    // reader breaks it: the one that leaves the line the least empty, a
    // place between phrases counted a quarter of the width emptier than a
    // clause's end, and a weak one the whole width emptier.
    // So a line ends at a clause's end rather than a phrase or two after
    // it, and a list stays whole unless the line would end at a quarter of
    // the width or less, and a last line is not left short. The later of
    // two equal places wins. Never inside a
    // bracketed phrase that fits on a line, which goes to the next line
    // whole instead, from its opening bracket; but a phrase that fits, and
    // not with the words that must stay with it, is broken inside where no
    // place outside it is left.
    std::optional<Break> BestBreak(qsizetype start, qsizetype end) const {
        std::optional<Break> best = BestBreak(start, end, true);
        return best ? best : BestBreak(start, end, false);
    }

    std::optional<Break> BestBreak(qsizetype start, qsizetype end, bool phrasesWhole) const {
        const double scale = std::max(m_width, 1);
        std::optional<Break> best;
        double bestCost = 0;
        for (qsizetype at = end; at > start; --at) {
            const Spot* spot = SpotFrom(start, at);
            if (!spot || spot->place == Place::NONE || (phrasesWhole && spot->insidePhrase)) continue;
            const double empty = double(m_width - m_widthOf(m_line.sliced(start, spot->at.end - start))) / scale;
            // Every place before this one leaves the line emptier still.
            if (best && empty >= bestCost) break;
            double cost = empty + (spot->place == Place::PHRASE ? 0.25 : spot->place == Place::WEAK ? 1.0 : 0.0);
            // A last line shorter than a third of the width costs up to half
            // the width more: no word or two is left alone on it where a
            // place before holds the lines even.
            const double third = scale / 3;
            const int rest = WidthFrom(spot->at.next);
            if (rest < third) cost += 0.5 * (1 - rest / third);
            if (!best || cost < bestCost) {
                best = spot->at;
                bestCost = cost;
            }
        }
        return best;
    }

    // The last break of the line from `start` at `end` or before at any
    // character where a line may end.
    std::optional<Break> LastBreakAtAnyCharacter(qsizetype start, qsizetype end) const {
        for (qsizetype at = end; at > start; --at) {
            if (const Spot* spot = SpotFrom(start, at)) return spot->at;
        }
        return std::nullopt;
    }

    // The first place past `end` where a reader breaks the line from
    // `start`, if the line up to it is no wider than the word width.
    std::optional<Break> FirstBreakPast(qsizetype start, qsizetype end) const {
        for (qsizetype at = end + 1; at < m_line.size(); ++at) {
            if (m_line[at].isLowSurrogate()) continue;
            if (m_widthOf(WithoutTrailingBlanks(m_line.sliced(start, at - start))) > m_wordWidth) break;
            const Spot* spot = SpotFrom(start, at);
            if (spot && spot->place != Place::NONE && !spot->insidePhrase) return spot->at;
        }
        return std::nullopt;
    }

    QStringView m_line;
    const std::function<int(QStringView)>& m_widthOf;
    int m_width;
    int m_wordWidth;
    std::vector<Phrase> m_phrases;
    // By character boundary, from the line's start, as they are looked at.
    mutable std::vector<std::optional<Spot>> m_spots;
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

int WidestUnbreakableRun(const QString& text, const std::function<int(QStringView)>& widthOf) {
    int widest = 0;
    for (QStringView line : QStringView(text).split(u'\n'))
        widest = std::max(widest, LineBreaker(line, widthOf, 0, 0).WidestPhrase());
    return widest;
}

QFont DialogFont() {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSize(9);
    return font;
}
