/*
 * Turns waiting into bookkeeping: pauses are logged, pumps counted and the clock moved by hand.
 */
#include "testing/fake_time_seam.h"

void FakeTimeSeam::Sleep(uint32_t milliseconds) {
    std::lock_guard lock(m_mutex);
    // The clock does not move here, so code that sleeps until a deadline needs Advance as well.
    m_pauses.push_back(milliseconds);
}

void FakeTimeSeam::PumpMessages() {
    std::lock_guard lock(m_mutex);
    ++m_pumps;
}

std::chrono::steady_clock::time_point FakeTimeSeam::SteadyNow() {
    std::lock_guard lock(m_mutex);
    return m_now;
}

void FakeTimeSeam::Advance(std::chrono::steady_clock::duration by) {
    std::lock_guard lock(m_mutex);
    m_now += by;
}

std::vector<uint32_t> FakeTimeSeam::Pauses() const {
    std::lock_guard lock(m_mutex);
    return m_pauses;
}

uint64_t FakeTimeSeam::TotalPause() const {
    std::lock_guard lock(m_mutex);
    uint64_t total = 0;
    // Summed in 64 bits, since two pauses near the 32-bit maximum would already wrap.
    for (uint32_t p : m_pauses) total += p;
    return total;
}

int FakeTimeSeam::PumpCount() const {
    std::lock_guard lock(m_mutex);
    return m_pumps;
}
