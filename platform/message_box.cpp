/*
 * Sends message requests through one process-wide pointer, atomic so that one thread may swap the
 * implementation while another loads it. It starts at a silent box, which answers from a table
 * without asking.
 */
#include "platform/message_box.h"

#include <atomic>

namespace {

SilentMessageBox g_silentMessageBox;
std::atomic<IMessageBox*> g_messageBox{&g_silentMessageBox};

}  // namespace

int DefaultMessageBoxAnswer(uint32_t buttons) {
    // Rows go by button set, columns by default button; shorter sets repeat their last answer to
    // fill the row. MB_YESNO | MB_DEFBUTTON2 is 0x104: row 4, column 1, so IDNO.
    static constexpr int answers[][3] = {
        {IDOK, IDOK, IDOK},             // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},     // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},            // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},  // MB_RETRYCANCEL
    };
    uint32_t set = buttons & 0xF;
    // An unknown set, 6 to 15, is answered as MB_OK.
    if (set >= sizeof answers / sizeof answers[0]) set = 0;
    int which = (buttons & MB_DEFBUTTON3) ? 2 : (buttons & MB_DEFBUTTON2) ? 1 : 0;
    return answers[set][which];
}

int ShowMessageBox(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons,
                   uint32_t icon) {
    return g_messageBox.load()->Show(owner, text, caption, buttons, icon);
}

int ShowMessageDialog(const std::string& text) { return g_messageBox.load()->ShowDialog(text); }

int IMessageBox::ShowDialog(const std::string& text) {
    return Show(NO_WINDOW, text, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
}

IMessageBox* SetMessageBox(IMessageBox* implementation) {
    IMessageBox* previous = g_messageBox.exchange(implementation ? implementation : &g_silentMessageBox);
    // The silent box is reported as nullptr, which installs it again when passed back.
    return previous == &g_silentMessageBox ? nullptr : previous;
}

int SilentMessageBox::Show(WindowHandle, const std::string&, const std::string&, uint32_t buttons, uint32_t) {
    return DefaultMessageBoxAnswer(buttons);
}
