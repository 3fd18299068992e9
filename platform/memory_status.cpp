/*
 * Reads how much memory is available from the text of /proc/meminfo, through a replaceable
 * process-wide object; a figure that cannot be found or parsed gives no value rather than 0.
 */
#include "platform/memory_status.h"

#include <atomic>
#include <fstream>
#include <iterator>
#include <limits>

#include "platform/ascii.h"

namespace {

SystemMemoryStatus g_systemMemoryStatus;
std::atomic<IMemoryStatus*> g_memoryStatus{&g_systemMemoryStatus};

}  // namespace

std::optional<uint64_t> AvailablePhysicalMemory() { return g_memoryStatus.load()->AvailableBytes(); }

IMemoryStatus* SetMemoryStatus(IMemoryStatus* implementation) {
    IMemoryStatus* previous = g_memoryStatus.exchange(implementation ? implementation : &g_systemMemoryStatus);
    return previous == &g_systemMemoryStatus ? nullptr : previous;
}

std::optional<uint64_t> ParseMemAvailable(const std::string& meminfo) {
    static const std::string key = "MemAvailable:";
    // A match counts only at the start of a line; one inside a line is stepped over and the search
    // goes on.
    size_t at = 0;
    while ((at = meminfo.find(key, at)) != std::string::npos && at != 0 && meminfo[at - 1] != '\n') at += key.size();
    if (at == std::string::npos) return std::nullopt;
    size_t pos = at + key.size();
    while (pos < meminfo.size() && (meminfo[pos] == ' ' || meminfo[pos] == '\t')) ++pos;
    if (pos >= meminfo.size() || !IsDigit(meminfo[pos])) return std::nullopt;
    constexpr uint64_t kLimit = std::numeric_limits<uint64_t>::max() / 1024;
    uint64_t kilobytes = 0;
    for (; pos < meminfo.size() && IsDigit(meminfo[pos]); ++pos) {
        const uint64_t digit = uint64_t(meminfo[pos] - '0');
        // Tested before multiplying, so neither this step nor the final conversion to bytes can
        // overflow; 2048 in the text gives 2097152.
        if (kilobytes > (kLimit - digit) / 10) return std::nullopt;
        kilobytes = kilobytes * 10 + digit;
    }
    return kilobytes * 1024;
}

std::optional<uint64_t> SystemMemoryStatus::AvailableBytes() {
    std::ifstream in("/proc/meminfo");
    if (!in) return std::nullopt;
    // Read to the end of the stream, since files under /proc report a size of 0.
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return ParseMemAvailable(text);
}
