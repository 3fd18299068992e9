/*
 * Accepts exactly four digits on OK and keeps them until the next OK, TakePassword or the
 * destructor wipes them.
 */
#include "app/password_form.h"

#include <algorithm>

#include "app/texts.h"
#include "link/unit_link.h"
#include "platform/message_box.h"

PasswordForm::~PasswordForm() { WipeText(m_password); }

DialogOutcome PasswordForm::OnOK(const std::string& typed) {
    // Wiped before the check, so a rejected retry leaves no earlier password for TakePassword to
    // return.
    WipeText(m_password);
    bool fourDigits = typed.size() == PASSWORD_LENGTH && std::all_of(typed.begin(), typed.end(), AcceptsCharacter);
    if (!fourDigits) return DialogOutcome::Stay(APP_PASSWORD_TOO_SHORT, IDC_PASSWORD_EDIT);
    m_password = typed;
    return DialogOutcome::Close(IDOK);
}

std::string PasswordForm::TakePassword() {
    std::string password = m_password;
    WipeText(m_password);
    return password;
}

void PasswordForm::WipeTyped(std::string& typed) { WipeText(typed); }
