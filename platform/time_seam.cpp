#include "platform/time_seam.h"

#include <time.h>

#include <atomic>
#include <cerrno>

namespace {

RealTimeSeam g_realTimeSeam;
std::atomic<ITimeSeam*> g_timeSeam{&g_realTimeSeam};

std::mutex g_pumpMutex;
std::function<void()> g_pumpHook;

}  // namespace

void Sleep(uint32_t milliseconds) { g_timeSeam.load()->Sleep(milliseconds); }

void PumpMessages() { g_timeSeam.load()->PumpMessages(); }

ITimeSeam* SetTimeSeam(ITimeSeam* implementation) {
    ITimeSeam* previous = g_timeSeam.exchange(implementation ? implementation : &g_realTimeSeam);
    return previous == &g_realTimeSeam ? nullptr : previous;
}

void SetMessagePumpHook(std::function<void()> hook) {
    std::lock_guard lock(g_pumpMutex);
    g_pumpHook = std::move(hook);
}

void RealTimeSeam::Sleep(uint32_t milliseconds) {
    timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&left, &left) != 0 && errno == EINTR) {
    }
}

void RealTimeSeam::PumpMessages() {
    std::function<void()> hook;
    {
        std::lock_guard lock(g_pumpMutex);
        hook = g_pumpHook;
    }
    if (hook) hook();
}

void FakeTimeSeam::Sleep(uint32_t milliseconds) {
    std::lock_guard lock(m_mutex);
    m_pauses.push_back(milliseconds);
}

void FakeTimeSeam::PumpMessages() {
    std::lock_guard lock(m_mutex);
    ++m_pumps;
}

std::vector<uint32_t> FakeTimeSeam::Pauses() const {
    std::lock_guard lock(m_mutex);
    return m_pauses;
}

uint64_t FakeTimeSeam::TotalPause() const {
    std::lock_guard lock(m_mutex);
    uint64_t total = 0;
    for (uint32_t p : m_pauses) total += p;
    return total;
}

int FakeTimeSeam::PumpCount() const {
    std::lock_guard lock(m_mutex);
    return m_pumps;
}
