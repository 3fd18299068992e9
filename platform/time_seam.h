// Pauses and the message pump behind one seam.
//
// The link waits in fixed pauses and lets the user interface run between
// them. Both go through the installed implementation: the real one sleeps
// and runs one pass of the message pump hook that the user interface sets;
// the tests' fake (testing/fake_time_seam.h) returns at once and records
// every pause. The monotonic clock by which the web editor's launch codes
// expire goes through it as well.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/scoped_seam.h"

class ITimeSeam {
public:
    virtual ~ITimeSeam() = default;
    virtual void Sleep(uint32_t milliseconds) = 0;
    // Handles the window messages that are waiting, once, and returns.
    virtual void PumpMessages() = 0;
    // The monotonic clock; the system's unless the seam has one of its own.
    virtual std::chrono::steady_clock::time_point SteadyNow() { return std::chrono::steady_clock::now(); }
};

// Through the installed implementation.
void Sleep(uint32_t milliseconds);
void PumpMessages();
std::chrono::steady_clock::time_point SteadyNow();

// Installs an implementation (nullptr restores the real one) and returns the
// one installed before (nullptr for the real one).
ITimeSeam* SetTimeSeam(ITimeSeam* implementation);

// The one pass of the message pump that the real seam runs; the user
// interface sets it (empty: nothing to pump).
void SetMessagePumpHook(std::function<void()> hook);

// Sleeps the calling thread to a deadline. A pause that begins right after
// the previous pause of the same thread woke (within PAUSE_FOLLOW_GAP) ends
// its length after that pause's deadline, not after its own start, so the
// lateness of each wake-up is taken from the next pause instead of adding up
// over a run of pauses: the run lasts the sum of its pauses. A pause after
// other work, or after a wake-up later than PAUSE_LATENESS_CARRIED, counts
// from its own start.
void SleepToDeadline(std::chrono::nanoseconds length);
constexpr std::chrono::microseconds PAUSE_FOLLOW_GAP{1000};
constexpr std::chrono::milliseconds PAUSE_LATENESS_CARRIED{100};

// Sleeps through SleepToDeadline.
class RealTimeSeam : public ITimeSeam {
public:
    void Sleep(uint32_t milliseconds) override;
    void PumpMessages() override;
};

// Installs an implementation for the lifetime of the object.
using ScopedTimeSeam = ScopedSeam<ITimeSeam*, SetTimeSeam>;
