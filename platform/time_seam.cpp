/*
 * Sends pauses, message pumping and the monotonic clock to the installed implementation, which is
 * the real one at the start. The real pause sleeps to an absolute deadline that may build on the
 * same thread's previous one. The real pump runs a process-wide hook kept under a mutex.
 */
#include "platform/time_seam.h"

#include <time.h>

#include <atomic>
#include <cerrno>
#include <mutex>

namespace {

RealTimeSeam g_realTimeSeam;
std::atomic<ITimeSeam*> g_timeSeam{&g_realTimeSeam};

std::mutex g_pumpMutex;
std::function<void()> g_pumpHook;

}  // namespace

void Sleep(uint32_t milliseconds) { g_timeSeam.load()->Sleep(milliseconds); }

void PumpMessages() { g_timeSeam.load()->PumpMessages(); }

std::chrono::steady_clock::time_point SteadyNow() { return g_timeSeam.load()->SteadyNow(); }

ITimeSeam* SetTimeSeam(ITimeSeam* implementation) {
    ITimeSeam* previous = g_timeSeam.exchange(implementation ? implementation : &g_realTimeSeam);
    return previous == &g_realTimeSeam ? nullptr : previous;
}

void SetMessagePumpHook(std::function<void()> hook) {
    std::lock_guard lock(g_pumpMutex);
    g_pumpHook = std::move(hook);
}

namespace {

// Nanoseconds of CLOCK_MONOTONIC.
int64_t MonotonicNow() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The deadline and the wake-up of this thread's last pause.
struct PauseSchedule {
    int64_t deadline = 0;
    int64_t woke = 0;
    // False until the thread's first pause, so the zeros above are not taken for an earlier one.
    bool any = false;
};

thread_local PauseSchedule t_schedule;

}  // namespace

void SleepToDeadline(std::chrono::nanoseconds length) {
    const int64_t now = MonotonicNow();
    PauseSchedule& s = t_schedule;
    const bool follows = s.any && now - s.woke <= std::chrono::nanoseconds(PAUSE_FOLLOW_GAP).count() &&
                         s.woke - s.deadline <= std::chrono::nanoseconds(PAUSE_LATENESS_CARRIED).count();
    // If a pause due at 10 ms wakes at 10.3 ms and a 10 ms pause begins at 10.4 ms, the new
    // deadline is 20 ms, not 20.4 ms.
    s.deadline = (follows ? s.deadline : now) + (length.count() > 0 ? length.count() : 0);
    // An interrupted sleep goes on to the same deadline.
    const timespec until{static_cast<time_t>(s.deadline / 1000000000), static_cast<long>(s.deadline % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) == EINTR) continue;
    s.woke = MonotonicNow();
    s.any = true;
}

void RealTimeSeam::Sleep(uint32_t milliseconds) { SleepToDeadline(std::chrono::milliseconds(milliseconds)); }

void RealTimeSeam::PumpMessages() {
    std::function<void()> hook;
    {
        std::lock_guard lock(g_pumpMutex);
        // Copied so that the hook runs without the lock and may itself call SetMessagePumpHook.
        hook = g_pumpHook;
    }
    if (hook) hook();
}
