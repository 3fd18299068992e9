// Qt's own texts in Japanese: the labels and buttons of the file dialogs,
// the standard buttons and the edit menus, which Qt writes in English
// unless its translation is installed. (The sizes, kinds and dates that the
// file dialogs list are written in Japanese by the dialogs themselves.)
#pragma once

#include <QString>
#include <QTranslator>

// Qt's folder of translations (Debian: /usr/share/qt6/translations).
QString QtTranslationsFolder();

// Loads Qt's Japanese translation "qtbase_ja.qm" from the folder and
// installs it for the lifetime of the object; built after the QApplication.
// A file that is missing or cannot be read installs nothing: Qt's texts stay
// English and everything else works as before.
class QtJapaneseTranslation {
public:
    explicit QtJapaneseTranslation(const QString& folder = QtTranslationsFolder());
    ~QtJapaneseTranslation();
    QtJapaneseTranslation(const QtJapaneseTranslation&) = delete;
    QtJapaneseTranslation& operator=(const QtJapaneseTranslation&) = delete;

    bool Loaded() const { return m_loaded; }
    // The file it loads, or tried to.
    const QString& File() const { return m_file; }

private:
    QTranslator m_translator;
    QString m_file;
    bool m_loaded = false;
};
