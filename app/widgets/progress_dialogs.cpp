/*
 * Builds the two modeless progress windows and keeps their number and bar in step with a progress
 * state. Posted messages reach the state when the window binding drains the queue, sent ones go
 * into it directly, and the state updates the widgets through a view callback. The constructors
 * only store values; CreateModeless makes the controls, because its virtual calls would not reach
 * the derived class from the base constructor.
 */
#include "app/widgets/progress_dialogs.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>

#include "app/texts.h"
#include "app/widgets/dialog_frame.h"
#include "platform/qt/qt_text.h"
#include "platform/time_seam.h"

namespace {

// Where the number, the "%" and the bar stand, in dialog units.
struct ProgressLayout {
    int numberX, numberY, barX, barY, barWidth;
};

ProgressLayout LayoutOf(ProgressKind kind) {
    return kind == ProgressKind::Transfer ? ProgressLayout{55, 28, 7, 48, 145} : ProgressLayout{70, 24, 7, 42, 173};
}

}  // namespace

ProgressDialog::ProgressDialog(ProgressKind kind, int width, int height, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      m_kind(kind),
      m_state(kind, [] { PumpMessages(); }),
      m_width(width),
      m_height(height) {}

ProgressDialog::~ProgressDialog() = default;

WindowHandle ProgressDialog::Handle() const { return m_binding ? m_binding->Handle() : NO_WINDOW; }

void ProgressDialog::CreateModeless() {
    // The binding is set at the very end, so it marks a finished window; a second call would
    // otherwise add every control again.
    if (m_binding) return;
    // The font comes first because the dialog units, and with them all sizes and positions, are
    // measured from it.
    setFont(DialogFont());
    std::string caption = ProgressCaption(m_kind);
    setWindowTitle(FromCp932(caption));
    DialogUnits units(font());
    setFixedSize(units.Size(m_width, m_height));

    ProgressLayout at = LayoutOf(m_kind);
    m_number = PlaceControl(new QLineEdit(this), units, IDC_PROGRESS_NUMBER, at.numberX, at.numberY, 30, 12);
    m_number->setReadOnly(true);
    m_number->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_number->setFocusPolicy(Qt::NoFocus);
    // Placed relative to the number: for a transfer that field runs from 55 to 85, and the sign
    // stands at 88, 30.
    PlaceControl(new QLabel(QStringLiteral("%"), this), units, IDC_PROGRESS_PERCENT, at.numberX + 33, at.numberY + 2,
                 10, 10);
    m_bar = PlaceControl(new QProgressBar(this), units, IDC_PROGRESS_BAR, at.barX, at.barY, at.barWidth, 12);
    m_bar->setTextVisible(false);
    // QProgressBar ignores a value outside its range, so the bar would not move for one above 100.
    m_bar->setRange(0, 100);
    m_bar->setFocusPolicy(Qt::StrongFocus);
    AddControls();

    // The view must be in place before OnInitDialog, whose Init call resets the state that feeds
    // it.
    m_state.SetView([this](int bar, const std::string& number) {
        m_bar->setValue(bar);
        m_number->setText(QString::fromStdString(number));
        update();
    });
    OnInitDialog();
    // Registered last, so that the queue is drained only once the controls and the view exist.
    m_binding = std::make_unique<QtWindowBinding>(this, caption, [this] { m_state.DrainQueue(Handle()); });
}

void ProgressDialog::OnInitDialog() {
    m_bar->setFocus();
    m_state.Init();
}

void ProgressDialog::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        // Accepted here, these keys do not reach QDialog, which would press a default button or
        // reject.
        case Qt::Key_Escape: event->accept(); return;
        default: QDialog::keyPressEvent(event);
    }
}

void ProgressDialog::closeEvent(QCloseEvent* event) {
    // Only the owner closes the dialog, by destroying it.
    event->ignore();
}

CTransferProgressDialog::CTransferProgressDialog(QWidget* parent)
    : ProgressDialog(ProgressKind::Transfer, 159, 75, parent) {}

void CTransferProgressDialog::AddControls() {
    // Uses the font that CreateModeless has already set, so these units match those of the common
    // controls.
    DialogUnits units(font());
    m_text = PlaceControl(new QLineEdit(this), units, IDC_PROGRESS_TEXT, 7, 10, 145, 12);
    m_text->setReadOnly(true);
    m_text->setFrame(false);
    m_text->setFocusPolicy(Qt::NoFocus);
}

void CTransferProgressDialog::OnInitDialog() {
    // The mode is read once, here; a later SetMode would not change the text shown.
    m_text->setText(FromCp932(ProgressModeText(m_mode)));
    ProgressDialog::OnInitDialog();
}

std::unique_ptr<ProgressDialog> CreateProgressDialog(ProgressKind kind, int mode, QWidget* parent) {
    std::unique_ptr<ProgressDialog> dialog;
    if (kind == ProgressKind::Transfer) {
        auto transfer = std::make_unique<CTransferProgressDialog>(parent);
        // SetMode exists only on the transfer dialog, so it is called before the pointer becomes
        // one to the base. The file-build dialog ignores the mode.
        transfer->SetMode(mode);
        dialog = std::move(transfer);
    } else {
        dialog = std::make_unique<CFileBuildProgressDialog>(parent);
    }
    // Runs on the complete object, so AddControls and OnInitDialog are those of the derived class.
    dialog->CreateModeless();
    return dialog;
}

CFileBuildProgressDialog::CFileBuildProgressDialog(QWidget* parent)
    : ProgressDialog(ProgressKind::FileBuild, 187, 67, parent) {}

void CFileBuildProgressDialog::AddControls() {
    DialogUnits units(font());
    auto* note = PlaceControl(new QLabel(FromCp932(APP_FILE_PROGRESS_NOTE), this), units, 0, 7, 8, 173, 10);
    note->setAlignment(Qt::AlignCenter);
}
