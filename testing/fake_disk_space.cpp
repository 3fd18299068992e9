/*
 * Logs the folder before answering, so a query that is set to fail is recorded too.
 */
#include "testing/fake_disk_space.h"

std::optional<uint64_t> FakeDiskSpace::FreeBytes(const std::string& folder) {
    std::lock_guard lock(m_mutex);
    m_folders.push_back(folder);
    return m_freeBytes;
}

std::vector<std::string> FakeDiskSpace::Folders() const {
    std::lock_guard lock(m_mutex);
    return m_folders;
}
