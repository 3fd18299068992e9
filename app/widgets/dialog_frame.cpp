/*
 * Gives dialogs a fixed-size frame measured in font-based units and turns the outcomes of OnOK and
 * OnCancel into effects. OK, Cancel and Esc all end in Carry, which closes the dialog or shows a
 * message and moves the focus. Posted messages reach a handler through the window binding's drain.
 */
#include "app/widgets/dialog_frame.h"

#include <QFontMetrics>
#include <QPushButton>

#include "platform/message_box.h"
#include "platform/qt/qt_text.h"

DialogUnits::DialogUnits(const QFont& font) {
    QFontMetrics metrics(font);
    int alphabet = metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // Rounds the average width of the 52 letters to the nearest pixel: 390 gives 15, then 16 / 2 =
    // 8.
    m_baseX = (alphabet / 26 + 1) / 2;
    m_baseY = metrics.height();
}

QString ControlName(int id) { return QString::number(id); }

QLabel* WrappedLabel(QWidget* parent, const char* text) {
    auto* label = new QLabel(FromCp932(text), parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

FramedDialog::FramedDialog(QWidget* parent, const std::string& caption, int width, int height)
    : QDialog(parent), m_units(DialogFont()) {
    setFont(DialogFont());
    setWindowTitle(FromCp932(caption));
    setFixedSize(m_units.Size(width, height));
    m_binding = std::make_unique<QtWindowBinding>(this, caption);
}

FramedDialog::~FramedDialog() = default;

void FramedDialog::Carry(const DialogOutcome& outcome) {
    if (outcome.Closes()) {
        done(outcome.result);
        return;
    }
    ShowOutcomeMessage(Handle(), outcome);
    if (outcome.focus == 0) return;
    if (QWidget* control = FindControl<QWidget>(this, outcome.focus)) control->setFocus();
}

void FramedDialog::AddOkButton(int x, int y, int width, int height) {
    auto* ok = PlaceControl(new QPushButton(QStringLiteral("OK"), this), m_units, IDOK, x, y, width, height);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Carry(OnOK()); });
}

void FramedDialog::AddCancelButton(const char* label, int x, int y, int width, int height) {
    auto* cancel = PlaceControl(new QPushButton(FromCp932(label), this), m_units, IDCANCEL, x, y, width, height);
    // Otherwise Cancel would become the default button on taking the focus, and Enter would press
    // it instead of OK.
    cancel->setAutoDefault(false);
    connect(cancel, &QPushButton::clicked, this, [this] { Carry(OnCancel()); });
}

// Esc arrives here; Carry closes through done(), which does not call reject() again, so this
// cannot recurse.
void FramedDialog::reject() { Carry(OnCancel()); }

void FramedDialog::HandlePostedMessages(std::function<void(const WindowMessage&)> handle) {
    m_binding->SetDrain([this, handle = std::move(handle)] {
        for (const WindowMessage& message : TakeWindowMessages(Handle())) handle(message);
    });
}
