// The password dialog's logic: exactly four digits, which the caller takes
// once; the form's own copy is wiped then.
#pragma once

#include <string>

#include "app/dialog_outcome.h"
#include "platform/ascii.h"

constexpr int IDC_PASSWORD_EDIT = 2568;
constexpr int PASSWORD_LENGTH = 4;

class PasswordForm {
public:
    PasswordForm() = default;
    ~PasswordForm();
    PasswordForm(const PasswordForm&) = delete;
    PasswordForm& operator=(const PasswordForm&) = delete;

    // The characters the edit takes.
    static bool AcceptsCharacter(char c) { return IsDigit(c); }

    // OK with the edit's text: four digits close with OK and are kept;
    // anything else keeps the dialog open with the focus on the edit.
    DialogOutcome OnOK(const std::string& typed);

    // The password kept by OK, handed over once: the form's copy is wiped.
    std::string TakePassword();

    // Overwrites the bytes of another copy of what was typed, then empties
    // it: the dialog's copy of the edit's text.
    static void WipeTyped(std::string& typed);

private:
    std::string m_password;
};
