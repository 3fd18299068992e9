// Texts and the font at the boundary between the Shift_JIS logic and Qt.
#pragma once

#include <QFont>
#include <QString>
#include <QStringView>

#include <functional>
#include <string>

// Shift_JIS to a Qt text.
QString FromCp932(const std::string& text);
// A Qt text to Shift_JIS. `exact`, when given, tells whether every character
// was held (one that Shift_JIS cannot hold becomes "?").
std::string ToCp932(const QString& text, bool* exact = nullptr);

// The text with a line break put in wherever one of its lines is wider than
// `width`, as `widthOf` measures a run of a line. A line is broken where a
// Japanese reader accepts it, and of those places at the one that leaves the
// line fullest, a weaker kind of place counted as a line the emptier:
// - best, at the end of a clause: after punctuation (、 after a particle or
//   an ending, 。) or a closing bracket, at a blank (which is left off), or
//   before an opening bracket;
// - then between phrases: after the particles and endings that close a
//   phrase (は を の で から ため, て after a verb …), before the next
//   word (kanji, katakana, a number or ASCII word);
// - weakest, inside an enumeration: after a 、 or ・ between nouns, or や
//   (「日付、時刻や番号」 stays together where a line holds it); and before
//   the ください of a request, which stays with its verb where it can.
// A line is not left short at the end where a place before holds the lines
// even.
// A line never starts with hiragana but after punctuation (or with ください
// after the te-form): a particle or an ending stays with the word before
// it, past a blank (「Shift_JIS では」) or a closing bracket (「「CSV」を」)
// too. A line is never broken inside an ASCII word, nor inside a word of
// kanji and katakana or one with okurigana (「読み込んで」, 「書き出す」,
// 「受け付け」, 「保存し直して」, 「やり直して」); never at the blanks
// between a number (a run of ASCII digits) and Japanese text when Japanese
// text or the line's edge stands past the number too, so that the number
// stays on a line with the words around it (「先頭の 0 を」, 「10000 行は」),
// while a blank beside another ASCII word ("port 8080") is a place to
// break; and never inside a bracketed phrase that fits on a line (with the
// punctuation and the particles after it), which goes whole to the next
// line from its opening bracket. An ASCII word that runs across the width,
// an address say, stays whole on a line up to `wordWidth` wide. Only a line
// with no such place within the width is broken at another character. No
// line starts with a closing bracket, punctuation, a small kana or the
// long-vowel mark, and none ends with an opening bracket. The text's own
// line breaks stay, and a line that fits is left as it is.
QString BreakLines(const QString& text, const std::function<int(QStringView)>& widthOf, int width, int wordWidth);

// The width of the widest run of the text, as `widthOf` measures it, that
// holds no place where BreakLines breaks a line for a reader: at this width
// or more, BreakLines breaks every line at such places only.
int WidestUnbreakableRun(const QString& text, const std::function<int(QStringView)>& widthOf);

// The font of every dialog: Noto Sans CJK JP at 9 points, in place of the
// proportional Japanese Gothic font the dialogs were laid out in.
QFont DialogFont();
