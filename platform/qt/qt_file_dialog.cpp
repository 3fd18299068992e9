#include "platform/qt/qt_file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"

void ConfigureFileDialog(QFileDialog& dialog, const FileDialogRequest& request) {
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(FromCp932(request.title));
    const bool save = request.mode == FileDialogMode::Save;
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // The open dialog also takes a name that does not exist: the caller
    // tells the user and asks again.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !save);
    dialog.setNameFilter(FromCp932(request.filter));
    dialog.setDefaultSuffix(QString::fromLatin1(request.defaultSuffix));
    // A name typed without an extension takes that of the file type the user
    // picks ("(*.csv)" gives "csv"), so that the file is written in the
    // format the user picked.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        static const QRegularExpression firstPattern(QStringLiteral("\\(\\*\\.([^ )]+)"));
        const QRegularExpressionMatch match = firstPattern.match(filter);
        if (match.hasMatch()) dialog.setDefaultSuffix(match.captured(1));
    });
}

std::optional<std::string> QtFileDialog::Choose(const FileDialogRequest& request) {
    return RunOnUiThread([&request]() -> std::optional<std::string> {
        QFileDialog dialog(DialogOwner());
        ConfigureFileDialog(dialog, request);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        const QStringList chosen = dialog.selectedFiles();
        if (chosen.isEmpty()) return std::nullopt;
        return QFile::encodeName(chosen.first()).toStdString();
    });
}
