/*
 * Answers the local time from the system, or from a fixed setting that a mutex guards.
 */
#include "platform/local_clock.h"

#include <ctime>
#include <mutex>
#include <utility>

namespace {

std::mutex g_clockMutex;
std::optional<LocalDateTime> g_fixedTime;

}  // namespace

LocalDateTime LocalNow() {
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_fixedTime) return *g_fixedTime;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm_year counts from 1900 and tm_mon from 0: 124 and 2 become 2024 and 3.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::optional<LocalDateTime> SetFixedLocalClock(std::optional<LocalDateTime> fixed) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    // After the swap the parameter holds the replaced setting.
    std::swap(g_fixedTime, fixed);
    return fixed;
}

void SetLocalClock(const LocalDateTime& fixed) { SetFixedLocalClock(fixed); }

void ResetLocalClock() { SetFixedLocalClock(std::nullopt); }
