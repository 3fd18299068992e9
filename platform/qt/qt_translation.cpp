#include "platform/qt/qt_translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>

QString QtTranslationsFolder() { return QLibraryInfo::path(QLibraryInfo::TranslationsPath); }

QtJapaneseTranslation::QtJapaneseTranslation(const QString& folder)
    : m_file(QDir(folder).filePath(QStringLiteral("qtbase_ja.qm"))) {
    // Only this file: QTranslator would otherwise try names cut shorter at
    // each "_" and "." of the path, and an empty suffix keeps it from trying
    // "qtbase_ja.qm.qm" first.
    m_loaded = QFileInfo(m_file).isFile() && m_translator.load(m_file, QString(), QString(), QStringLiteral("")) &&
               QCoreApplication::installTranslator(&m_translator);
}

QtJapaneseTranslation::~QtJapaneseTranslation() {
    if (m_loaded) QCoreApplication::removeTranslator(&m_translator);
}
