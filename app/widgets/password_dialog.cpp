/*
 * Asks for a password of digits with masked input. OK passes the text to the form, from which the
 * caller later takes it.
 */
#include "app/widgets/password_dialog.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "app/texts.h"
#include "platform/qt/qt_text.h"

CPasswordDialog::CPasswordDialog(QWidget* parent) : FramedDialog(parent, APP_PASSWORD_CAPTION, 150, 110) {
    const DialogUnits& u = Units();
    PlaceControl(new QLabel(FromCp932(APP_PASSWORD_PROMPT), this), u, 0, 10, 10, 130, 10);
    PlaceControl(new QGroupBox(FromCp932(APP_PASSWORD_GROUP), this), u, 0, 10, 28, 130, 40);
    m_password = PlaceControl(new QLineEdit(this), u, IDC_PASSWORD_EDIT, 25, 44, 100, 13);
    m_password->setMaxLength(PASSWORD_LENGTH);
    m_password->setEchoMode(QLineEdit::Password);
    // The pattern also matches an empty or short entry, so the form's OnOK has to judge the
    // length.
    m_password->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), m_password));
    AddOkButton(16, 86, 50, 14);
    AddCancelButton(APP_CANCEL_BUTTON, 84, 86, 50, 14);
    m_password->setFocus();
}

DialogOutcome CPasswordDialog::OnOK() {
    std::string typed = m_password->text().toStdString();
    DialogOutcome outcome = m_form.OnOK(typed);
    // Comes after the form has used the string, since both work on the same local copy.
    PasswordForm::WipeTyped(typed);
    // When the dialog stays open, the field keeps its text.
    if (outcome.Closes()) m_password->clear();
    return outcome;
}
