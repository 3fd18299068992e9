// A socket-owner lookup that answers one set owner for every socket and
// counts the lookups.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <mutex>
#include <optional>

#include "platform/socket_owner.h"

class FakeSocketOwner : public ISocketOwner {
public:
    explicit FakeSocketOwner(std::optional<uid_t> owner) : m_owner(owner) {}
    std::optional<uid_t> OwnerOf(const sockaddr_in& self, const sockaddr_in& peer) override;
    int Lookups() const;

private:
    mutable std::mutex m_mutex;
    std::optional<uid_t> m_owner;
    int m_lookups = 0;
};
