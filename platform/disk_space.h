// The free bytes of the file system that holds a folder: the bytes an
// ordinary user may still write there (blocks reserved for the superuser
// are not counted).
//
// The implementation is process-wide and replaceable; the default asks the
// system; the tests install testing/fake_disk_space.h.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/scoped_seam.h"

class IDiskSpace {
public:
    virtual ~IDiskSpace() = default;
    // Nothing when the system cannot tell.
    virtual std::optional<uint64_t> FreeBytes(const std::string& folder) = 0;
};

// Through the installed implementation.
std::optional<uint64_t> FreeDiskBytes(const std::string& folder);

// Installs an implementation (nullptr restores the system's) and returns the
// one installed before (nullptr for the system's).
IDiskSpace* SetDiskSpace(IDiskSpace* implementation);

using ScopedDiskSpace = ScopedSeam<IDiskSpace*, SetDiskSpace>;

// The system's answer (statvfs).
class SystemDiskSpace : public IDiskSpace {
public:
    std::optional<uint64_t> FreeBytes(const std::string& folder) override;
};
