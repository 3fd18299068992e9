// A memory status that answers a set figure.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/memory_status.h"

class FakeMemoryStatus : public IMemoryStatus {
public:
    explicit FakeMemoryStatus(std::optional<uint64_t> bytes) : m_bytes(bytes) {}
    std::optional<uint64_t> AvailableBytes() override { return m_bytes; }

private:
    std::optional<uint64_t> m_bytes;
};
