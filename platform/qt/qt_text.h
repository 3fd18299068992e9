// Texts and the font at the boundary between the Shift_JIS logic and Qt.
#pragma once

#include <QFont>
#include <QString>

#include <string>

// Shift_JIS to a Qt text.
QString FromCp932(const std::string& text);
// A Qt text to Shift_JIS. `exact`, when given, tells whether every character
// was held (one that Shift_JIS cannot hold becomes "?").
std::string ToCp932(const QString& text, bool* exact = nullptr);

// The font of every dialog: Noto Sans CJK JP at 9 points, in place of the
// proportional Japanese Gothic font the dialogs were laid out in.
QFont DialogFont();
