/*
 * Logs the flags in call order, repeated equal ones included.
 */
#include "testing/fake_wait_cursor.h"

void FakeWaitCursor::Set(bool wait) {
    std::lock_guard lock(m_mutex);
    m_calls.push_back(wait);
}

std::vector<bool> FakeWaitCursor::Calls() const {
    std::lock_guard lock(m_mutex);
    return m_calls;
}
