// The user who made a TCP socket of this computer.
//
// A connection accepted on the loopback address comes from a socket of this
// same computer, and the kernel knows which user made that socket. The
// lookup is process-wide and replaceable: the system's asks the kernel's
// socket diagnostics (NETLINK_SOCK_DIAG, the one socket of the exact
// addresses and ports) and, when they do not find the socket and have never
// found one in this process (the kernel may lack their module for TCP),
// reads the tables /proc/net/tcp and /proc/net/tcp6. The socket at the other
// end of an IPv4 connection may be an IPv6 one connected to an IPv4-mapped
// address (::ffff:127.0.0.1): it is found as the kernel keeps it, with its
// mapped addresses. The tests install
// testing/fake_socket_owner.h.
#pragma once

#include <netinet/in.h>
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/scoped_seam.h"

class ISocketOwner {
public:
    virtual ~ISocketOwner() = default;
    // The user id that made the TCP socket of an IPv4 connection whose own
    // address and port are `self` and whose peer's are `peer`; none when there is no such
    // socket, or when no process holds it any more (it was closed, and the
    // kernel keeps no owner for what remains of it).
    virtual std::optional<uid_t> OwnerOf(const sockaddr_in& self, const sockaddr_in& peer) = 0;
};

// Through the installed implementation.
std::optional<uid_t> TcpSocketOwner(const sockaddr_in& self, const sockaddr_in& peer);

// Installs an implementation (nullptr restores the system's) and returns the
// one installed before (nullptr for the system's).
ISocketOwner* SetSocketOwner(ISocketOwner* implementation);

using ScopedSocketOwner = ScopedSeam<ISocketOwner*, SetSocketOwner>;

class SystemSocketOwner : public ISocketOwner {
public:
    std::optional<uid_t> OwnerOf(const sockaddr_in& self, const sockaddr_in& peer) override;

    // Each source alone. The tables are read from `tables` (files of the
    // layout of /proc/net/tcp or /proc/net/tcp6), in turn.
    static std::optional<uid_t> FromSocketDiagnostics(const sockaddr_in& self, const sockaddr_in& peer);
    static std::optional<uid_t> FromTable(const sockaddr_in& self, const sockaddr_in& peer,
                                          const std::vector<std::string>& tables = {"/proc/net/tcp", "/proc/net/tcp6"});
};
