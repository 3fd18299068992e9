/*
 * Flips a flag that does not count entries, so one Leave undoes several Enters.
 */
#include "app/busy_state.h"

#include "platform/wait_cursor.h"

void BusyState::Enter() {
    if (m_busy) return;
    m_busy = true;
    if (m_view) m_view(true);
    SetWaitCursor(1);
}

void BusyState::Leave() {
    if (!m_busy) return;
    m_busy = false;
    if (m_view) m_view(false);
    SetWaitCursor(0);
}
