/*
 * Ignores both addresses and counts the lookup even when the set owner is empty.
 */
#include "testing/fake_socket_owner.h"

std::optional<uid_t> FakeSocketOwner::OwnerOf(const sockaddr_in&, const sockaddr_in&) {
    std::lock_guard lock(m_mutex);
    ++m_lookups;
    return m_owner;
}

int FakeSocketOwner::Lookups() const {
    std::lock_guard lock(m_mutex);
    return m_lookups;
}
