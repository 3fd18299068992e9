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
// Japanese reader accepts it: after a closing bracket or punctuation, at a
// blank (which is left off), or before an opening bracket; never inside an
// ASCII word; never at the blanks between a number (a run of ASCII digits)
// and Japanese text when Japanese text or the line's edge stands past the
// number too, so that the number stays on a line with the words around it
// (「先頭の 0 を」, 「10000 行は」), while a blank beside another ASCII
// word ("UTF-8 で") is a place to break; and never inside a bracketed phrase
// that fits on a line (with the punctuation after it), which goes whole to
// the next line from its opening bracket. An ASCII word that runs across the
// width, an address say, stays whole on a line up to `wordWidth` wide. Only
// a line with no such place is broken at another character within the
// width. No line starts with a closing bracket, punctuation, a small kana or
// the long-vowel mark, and none ends with an opening bracket. The text's own
// line breaks stay, and a line that fits is left as it is.
QString BreakLines(const QString& text, const std::function<int(QStringView)>& widthOf, int width, int wordWidth);

// The font of every dialog: Noto Sans CJK JP at 9 points, in place of the
// proportional Japanese Gothic font the dialogs were laid out in.
QFont DialogFont();
