// The password dialog: four digits, typed masked.
#pragma once

#include <string>

#include "app/password_form.h"
#include "app/widgets/dialog_frame.h"

class QLineEdit;

class CPasswordDialog : public FramedDialog {
public:
    explicit CPasswordDialog(QWidget* parent = nullptr);

    // The four digits after OK, handed over once; the dialog keeps no copy.
    std::string TakePassword() { return m_form.TakePassword(); }

protected:
    DialogOutcome OnOK() override;

private:
    PasswordForm m_form;
    QLineEdit* m_password;
};
