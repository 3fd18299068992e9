// A disk-space query that answers a set figure and records each folder asked
// about.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/disk_space.h"

class FakeDiskSpace : public IDiskSpace {
public:
    // Nothing: the query fails.
    explicit FakeDiskSpace(std::optional<uint64_t> freeBytes) : m_freeBytes(freeBytes) {}
    std::optional<uint64_t> FreeBytes(const std::string& folder) override;
    std::vector<std::string> Folders() const;

private:
    mutable std::mutex m_mutex;
    std::optional<uint64_t> m_freeBytes;
    std::vector<std::string> m_folders;
};
