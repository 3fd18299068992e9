#include "platform/local_clock.h"

#include <ctime>
#include <mutex>

namespace {

std::mutex g_clockMutex;
bool g_clockFixed = false;
LocalDateTime g_fixedTime{};

}  // namespace

LocalDateTime LocalNow() {
    {
        std::lock_guard<std::mutex> lock(g_clockMutex);
        if (g_clockFixed) return g_fixedTime;
    }
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

void SetLocalClock(const LocalDateTime& fixed) {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_fixedTime = fixed;
    g_clockFixed = true;
}

void ResetLocalClock() {
    std::lock_guard<std::mutex> lock(g_clockMutex);
    g_clockFixed = false;
}
