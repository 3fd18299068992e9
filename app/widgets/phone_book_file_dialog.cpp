/*
 * Offers two buttons that each run one selection of the form and then move the focus to the
 * control it names. The form reports busy and idle through a view callback, which switches the
 * buttons and the close block together.
 */
#include "app/widgets/phone_book_file_dialog.h"

#include <QCloseEvent>
#include <QPushButton>

#include "app/texts.h"
#include "platform/qt/qt_text.h"

namespace {

constexpr int kBusyControls[] = {IDC_SPEED_DIAL_FILE, IDC_EXTENSION_FILE, IDCANCEL};

}  // namespace

CPhoneBookFileDialog::CPhoneBookFileDialog(QWidget* parent) : FramedDialog(parent, APP_FILE_DIALOG_CAPTION, 149, 102) {
    const DialogUnits& u = Units();
    auto addButton = [&](int id, const char* label, int y, int (PhoneBookFileForm::*select)()) {
        auto* button = PlaceControl(new QPushButton(FromCp932(label), this), u, id, 17, y, 115, 25);
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter could then
        // press one.
        button->setAutoDefault(false);
        connect(button, &QPushButton::clicked, this, [this, select] { Run(select); });
    };
    addButton(IDC_SPEED_DIAL_FILE, APP_SPEED_DIAL_FILE_BUTTON, 10, &PhoneBookFileForm::SelectSpeedDialFile);
    addButton(IDC_EXTENSION_FILE, APP_EXTENSION_FILE_BUTTON, 42, &PhoneBookFileForm::SelectExtensionFile);
    AddCancelButton(APP_FILE_DIALOG_CANCEL, 45, 76, 60, 18);

    // The owner and the busy view are set before OnInitDialog, so the form has both from its
    // start.
    m_form.SetOwner(Handle());
    m_form.Busy().SetView([this](bool busy) { ShowBusy(busy); });
    m_form.OnInitDialog();
}

void CPhoneBookFileDialog::Run(int (PhoneBookFileForm::*select)()) {
    // The focus waits for the form to return, because a disabled button cannot take it.
    const int focus = (m_form.*select)();
    if (QWidget* control = FindControl<QWidget>(this, focus)) control->setFocus();
}

void CPhoneBookFileDialog::ShowBusy(bool busy) {
    for (int id : kBusyControls) {
        if (QWidget* control = FindControl<QWidget>(this, id)) control->setEnabled(!busy);
    }
    m_closeBlocked = busy;
}

DialogOutcome CPhoneBookFileDialog::OnCancel() {
    if (m_closeBlocked) return DialogOutcome::Stay({}, 0);
    return DialogOutcome::Close(IDCANCEL);
}

void CPhoneBookFileDialog::closeEvent(QCloseEvent* event) {
    // OnCancel refuses the Cancel button; the close box needs its own check here.
    if (m_closeBlocked) {
        event->ignore();
        return;
    }
    FramedDialog::closeEvent(event);
}
