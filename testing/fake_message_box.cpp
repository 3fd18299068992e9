/*
 * Logs each box and replays queued answers, with the log and the script under one mutex.
 */
#include "testing/fake_message_box.h"

int FakeMessageBox::Show(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons,
                         uint32_t icon) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(Call{owner, text, caption, buttons, icon});
    // With the script used up, the answer depends on the buttons shown.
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
    // Swapping under the lock means that a concurrent Show lands either in this batch or in the
    // next, never in both.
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
    // Leftover answers would otherwise go to a later box.
    m_script.clear();
}
