#include "platform/qt/qt_file_dialog.h"

#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QListView>
#include <QLocale>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTreeView>

#include <algorithm>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/texts.h"

namespace {

// The columns of the dialog's detail view, those of QFileSystemModel.
enum FileColumn { kNameColumn, kSizeColumn, kKindColumn, kDateColumn };

// The extensions that a filter such as "Books (*.dat3 *.csv)" lists, in order.
QStringList FilterExtensions(const QString& filter) {
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([^ ;)]+)"));
    QStringList extensions;
    for (const QRegularExpressionMatch& match : pattern.globalMatch(filter)) extensions << match.captured(1);
    return extensions;
}

const QLocale& JapaneseLocale() {
    static const QLocale locale(QLocale::Japanese, QLocale::Japan);
    return locale;
}

QString SizeText(qint64 bytes) { return JapaneseLocale().formattedDataSize(bytes); }

QString DateText(const QDateTime& time) { return JapaneseLocale().toString(time, QStringLiteral("yyyy/MM/dd HH:mm")); }

QString KindText(const QString& extension) {
    if (extension.isEmpty()) return FromCp932(QT_FILE_KIND_PLAIN);
    return FromCp932(QT_FILE_KIND_FORMAT).arg(extension.toUpper());
}

// Writes the size, kind and date of each entry as a Japanese desktop does:
// the file system model writes them in the system's locale, and the kinds
// in the MIME database's words ("CSV document").
class JapaneseFileDetails : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || index.column() == kNameColumn)
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const bool folder = files->isDir(source);
        switch (index.column()) {
            case kSizeColumn: return folder ? QString() : SizeText(files->size(source));
            case kKindColumn:
                return folder ? FromCp932(QT_FILE_KIND_FOLDER) : KindText(files->fileInfo(source).suffix());
            case kDateColumn: return DateText(files->lastModified(source));
            default: return QIdentityProxyModel::data(index, role);
        }
    }
};

// The width of the icons that the view draws beside its texts.
int IconWidth(const QAbstractItemView& view) {
    const QSize size = view.iconSize();
    return size.isValid() ? size.width() : view.style()->pixelMetric(QStyle::PM_SmallIconSize, nullptr, &view);
}

int WidestText(const QFontMetrics& metrics, const QStringList& texts) {
    int widest = 0;
    for (const QString& text : texts) widest = std::max(widest, metrics.horizontalAdvance(text));
    return widest;
}

// Widens the columns of the detail view to the widest texts they can hold:
// sizes of every unit, the kinds of the folders and of the filters' files,
// dates, and names of up to 22 full-width characters.
void FitColumns(QTreeView& view, const QStringList& filters, int room) {
    const QFontMetrics metrics(view.font());
    QHeaderView* header = view.header();
    auto fit = [&](int column, int textWidth) {
        header->resizeSection(column, std::max(header->sectionSizeHint(column), textWidth + room));
    };
    // The widest number of each unit: 1,023 bytes, "1,024.00 KiB" and so on.
    QStringList sizes;
    for (int unit = 0; unit <= 4; ++unit) sizes << SizeText((qint64(1024) << (10 * unit)) - 1);
    fit(kSizeColumn, WidestText(metrics, sizes));
    QStringList kinds{FromCp932(QT_FILE_KIND_FOLDER), KindText(QString())};
    for (const QString& filter : filters)
        for (const QString& extension : FilterExtensions(filter)) kinds << KindText(extension);
    fit(kKindColumn, WidestText(metrics, kinds));
    fit(kDateColumn, metrics.horizontalAdvance(DateText(QDateTime(QDate(2000, 12, 28), QTime(20, 48)))));
    fit(kNameColumn, room + IconWidth(view) + 22 * metrics.horizontalAdvance(QChar(0x3042)));  // あ
}

// Fits the dialog to its details when it is first shown, before it is placed
// on the screen: only then have its parts their real widths. The columns of
// the detail view take their widest texts and the side bar its names, and the
// dialog grows by what they lack, its height in proportion, within the
// screen.
class FileDialogFitter : public QObject {
public:
    explicit FileDialogFitter(QFileDialog& dialog) : QObject(&dialog), m_dialog(dialog) {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == &m_dialog && event->type() == QEvent::Show) {
            m_dialog.removeEventFilter(this);
            Fit();
        }
        return false;
    }

private:
    void Fit() {
        auto* view = m_dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
        auto* sidebar = m_dialog.findChild<QListView*>(QStringLiteral("sidebar"));
        auto* splitter = m_dialog.findChild<QSplitter*>(QStringLiteral("splitter"));
        if (!view || !sidebar || !splitter) return;
        // A cell keeps a margin on each side of its text (and of its icon),
        // and a little more so that a slightly wider text still shows whole.
        const int margin = view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
        const int room = 2 * margin + QFontMetrics(view->font()).averageCharWidth();
        FitColumns(*view, m_dialog.nameFilters(), room);

        const int namesWidth = sidebar->sizeHintForColumn(0) + 2 * (sidebar->frameWidth() + sidebar->spacing()) +
                               QFontMetrics(sidebar->font()).averageCharWidth();
        // The splitter keeps even an empty side bar at its smallest width.
        const int sidebarWidth = std::max(namesWidth, sidebar->minimumSizeHint().width());
        int viewWidth = 2 * view->frameWidth() + view->verticalScrollBar()->sizeHint().width();
        const QHeaderView* header = view->header();
        for (int column = 0; column < header->count(); ++column)
            if (!header->isSectionHidden(column)) viewWidth += header->sectionSize(column);

        // In the list view mode the list stands where the detail view would.
        const QWidget* shown = view;
        if (!view->isVisible()) shown = m_dialog.findChild<QListView*>(QStringLiteral("listView"));
        if (!shown) return;
        const QSize before = m_dialog.size();
        const int width = before.width() - sidebar->width() - shown->width() + sidebarWidth + viewWidth;
        QSize size(width, before.height() * width / before.width());
        if (const QScreen* screen = m_dialog.screen()) size = size.boundedTo(screen->availableGeometry().size());
        m_dialog.resize(size);
        splitter->setSizes({sidebarWidth, splitter->width() - sidebarWidth - splitter->handleWidth()});
    }

    QFileDialog& m_dialog;
};

}  // namespace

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
        const QStringList extensions = FilterExtensions(filter);
        if (!extensions.isEmpty()) dialog.setDefaultSuffix(extensions.first());
    });
    dialog.setProxyModel(new JapaneseFileDetails(&dialog));
    new FileDialogFitter(dialog);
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
