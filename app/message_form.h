// The error dialog's logic: the text it shows under its caption.
#pragma once

#include <string>

// The static that shows the text.
constexpr int IDC_MESSAGE_TEXT = 2568;

class MessageForm {
public:
    // Shift_JIS.
    void SetMessageText(const std::string& text) { m_text = text; }
    const std::string& Text() const { return m_text; }
    // ERROR_CAPTION.
    static const char* Caption();

private:
    std::string m_text;
};
