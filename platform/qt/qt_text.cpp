#include "platform/qt/qt_text.h"

#include "platform/sjis.h"

QString FromCp932(const std::string& text) { return QString::fromStdString(Cp932ToUtf8(text)); }

std::string ToCp932(const QString& text, bool* exact) {
    std::string utf8 = text.toStdString();
    std::string converted = Utf8ToCp932(utf8);
    if (exact) *exact = Cp932ToUtf8(converted) == utf8;
    return converted;
}

QFont DialogFont() {
    QFont font(QStringLiteral("Noto Sans CJK JP"));
    font.setPointSize(9);
    return font;
}
