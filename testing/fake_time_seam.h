// A time seam that returns at once from every pause and records it, so that
// tests run the pauses without waiting and can still check each one; its
// monotonic clock stands still until the test moves it.
#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/time_seam.h"

class FakeTimeSeam : public ITimeSeam {
public:
    void Sleep(uint32_t milliseconds) override;
    void PumpMessages() override;
    // The system's clock when the fake was made, moved only by Advance.
    std::chrono::steady_clock::time_point SteadyNow() override;
    void Advance(std::chrono::steady_clock::duration by);

    std::vector<uint32_t> Pauses() const;
    uint64_t TotalPause() const;
    int PumpCount() const;

private:
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_pauses;
    int m_pumps = 0;
    std::chrono::steady_clock::time_point m_now = std::chrono::steady_clock::now();
};
