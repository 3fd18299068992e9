// The physical memory available to start new work without swapping.
//
// The implementation is process-wide and replaceable; the default reads the
// system's estimate; the tests install testing/fake_memory_status.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/scoped_seam.h"

class IMemoryStatus {
public:
    virtual ~IMemoryStatus() = default;
    // Bytes; nothing when the system cannot tell.
    virtual std::optional<uint64_t> AvailableBytes() = 0;
};

// Through the installed implementation.
std::optional<uint64_t> AvailablePhysicalMemory();

// Installs an implementation (nullptr restores the system's) and returns the
// one installed before (nullptr for the system's).
IMemoryStatus* SetMemoryStatus(IMemoryStatus* implementation);

using ScopedMemoryStatus = ScopedSeam<IMemoryStatus*, SetMemoryStatus>;

// "MemAvailable" of /proc/meminfo.
class SystemMemoryStatus : public IMemoryStatus {
public:
    std::optional<uint64_t> AvailableBytes() override;
};

// The figure of /proc/meminfo's text (its "MemAvailable:" line, in kB), or
// nothing when the text has none.
std::optional<uint64_t> ParseMemAvailable(const std::string& meminfo);
