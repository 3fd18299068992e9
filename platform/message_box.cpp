#include "platform/message_box.h"

#include <atomic>

namespace {

SilentMessageBox g_silentMessageBox;
std::atomic<IMessageBox*> g_messageBox{&g_silentMessageBox};

}  // namespace

int DefaultMessageBoxAnswer(uint32_t buttons) {
    static constexpr int answers[][3] = {
        {IDOK, IDOK, IDOK},             // MB_OK
        {IDOK, IDCANCEL, IDCANCEL},     // MB_OKCANCEL
        {IDABORT, IDRETRY, IDIGNORE},   // MB_ABORTRETRYIGNORE
        {IDYES, IDNO, IDCANCEL},        // MB_YESNOCANCEL
        {IDYES, IDNO, IDNO},            // MB_YESNO
        {IDRETRY, IDCANCEL, IDCANCEL},  // MB_RETRYCANCEL
    };
    uint32_t set = buttons & 0xF;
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
    return previous == &g_silentMessageBox ? nullptr : previous;
}

int SilentMessageBox::Show(WindowHandle, const std::string&, const std::string&, uint32_t buttons, uint32_t) {
    return DefaultMessageBoxAnswer(buttons);
}

int FakeMessageBox::Show(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons,
                         uint32_t icon) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(Call{owner, text, caption, buttons, icon});
    if (m_script.empty()) return DefaultMessageBoxAnswer(buttons);
    int answer = m_script.front();
    m_script.pop_front();
    return answer;
}

void FakeMessageBox::Answer(int answer) {
    std::lock_guard lock(m_mutex);
    m_script.push_back(answer);
}

std::vector<FakeMessageBox::Call> FakeMessageBox::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<FakeMessageBox::Call> FakeMessageBox::TakeCalls() {
    std::lock_guard lock(m_mutex);
    std::vector<Call> calls;
    calls.swap(m_calls);
    return calls;
}

size_t FakeMessageBox::CallCount() const {
    std::lock_guard lock(m_mutex);
    return m_calls.size();
}

void FakeMessageBox::Clear() {
    std::lock_guard lock(m_mutex);
    m_calls.clear();
    m_script.clear();
}
