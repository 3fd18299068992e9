#include "platform/socket_owner.h"

#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "platform/owned_descriptor.h"

namespace {

SystemSocketOwner g_systemOwner;
std::atomic<ISocketOwner*> g_owner{&g_systemOwner};

// The kernel answers a diagnostics request before its send returns; the
// wait only guards against a kernel that never does.
constexpr int kReplyWaitMs = 1000;

// Set once the diagnostics have found a socket: they work on this system, and
// a socket they do not find is not there.
std::atomic<bool> g_diagnosticsWork{false};

// Whether a whole message starts at `h` within the `length` bytes left: the
// test of NLMSG_OK, written with the signs of its operands matched.
bool WholeMessage(const nlmsghdr* h, int length) {
    return length >= static_cast<int>(sizeof(nlmsghdr)) && h->nlmsg_len >= sizeof(nlmsghdr) &&
           h->nlmsg_len <= static_cast<unsigned>(length);
}

// Whether an address that the kernel keeps for a socket of `family` is
// `address`: an IPv4 socket keeps it as it is, an IPv6 socket connected to
// an IPv4 address keeps it mapped (::ffff:a.b.c.d).
bool SameAddress(unsigned family, const __be32 (&kept)[4], in_addr_t address) {
    if (family == AF_INET) return kept[0] == address;
    return family == AF_INET6 && kept[0] == 0 && kept[1] == 0 && kept[2] == htonl(0xFFFF) && kept[3] == address;
}

bool SameEnds(const inet_diag_msg& found, const sockaddr_in& self, const sockaddr_in& peer) {
    return found.id.idiag_sport == self.sin_port && found.id.idiag_dport == peer.sin_port &&
           SameAddress(found.idiag_family, found.id.idiag_src, self.sin_addr.s_addr) &&
           SameAddress(found.idiag_family, found.id.idiag_dst, peer.sin_addr.s_addr);
}

// An address as a row of /proc/net/tcp (IPv4) or /proc/net/tcp6 (IPv6,
// mapped) writes it: each four bytes read as one number of this machine's
// byte order, in hex.
std::string TableAddress(in_addr_t address, bool mapped) {
    char text[33];
    if (mapped)
        std::snprintf(text, sizeof text, "%08X%08X%08X%08X", 0u, 0u, htonl(0xFFFF), address);
    else
        std::snprintf(text, sizeof text, "%08X", address);
    return text;
}

// What the socket diagnostics say of one socket: found or not (no answer,
// an error, no such socket) and, when found, its maker, if it still has one.
struct Diagnosis {
    bool found = false;
    std::optional<uid_t> owner;
};

Diagnosis Diagnose(const sockaddr_in& self, const sockaddr_in& peer) {
    const OwnedDescriptor netlink(::socket(AF_NETLINK, SOCK_DGRAM | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
    if (netlink.Get() < 0) return {};

    // One socket by its exact addresses and ports (no dump), in any state.
    // The kernel finds an IPv4 connection's socket by its IPv4 ends whether
    // the socket is IPv4 or IPv6; the answer gives the socket's own family.
    struct {
        nlmsghdr header;
        inet_diag_req_v2 request;
    } message{};
    message.header.nlmsg_len = sizeof message;
    message.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
    message.header.nlmsg_flags = NLM_F_REQUEST;
    message.header.nlmsg_seq = 1;
    message.request.sdiag_family = AF_INET;
    message.request.sdiag_protocol = IPPROTO_TCP;
    message.request.idiag_states = ~0u;
    message.request.id.idiag_sport = self.sin_port;
    message.request.id.idiag_dport = peer.sin_port;
    message.request.id.idiag_src[0] = self.sin_addr.s_addr;
    message.request.id.idiag_dst[0] = peer.sin_addr.s_addr;
    message.request.id.idiag_cookie[0] = INET_DIAG_NOCOOKIE;
    message.request.id.idiag_cookie[1] = INET_DIAG_NOCOOKIE;
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    ssize_t sent;
    do {
        sent = ::sendto(netlink.Get(), &message, sizeof message, 0, reinterpret_cast<const sockaddr*>(&kernel),
                        sizeof kernel);
    } while (sent < 0 && errno == EINTR);
    if (sent != static_cast<ssize_t>(sizeof message)) return {};

    pollfd readable{netlink.Get(), POLLIN, 0};
    int ready;
    do {
        ready = ::poll(&readable, 1, kReplyWaitMs);
    } while (ready < 0 && errno == EINTR);
    if (ready <= 0) return {};
    alignas(nlmsghdr) char reply[8192];
    sockaddr_nl from{};
    socklen_t fromLength = sizeof from;
    ssize_t received;
    do {
        received = ::recvfrom(netlink.Get(), reply, sizeof reply, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                              &fromLength);
    } while (received < 0 && errno == EINTR);
    // Only the kernel's answer counts.
    if (received <= 0 || from.nl_pid != 0) return {};

    int length = static_cast<int>(received);
    for (const nlmsghdr* h = reinterpret_cast<const nlmsghdr*>(reply); WholeMessage(h, length);
         h = NLMSG_NEXT(h, length)) {
        // An error (no such socket, no module for TCP) or the end.
        if (h->nlmsg_type != SOCK_DIAG_BY_FAMILY) return {};
        if (h->nlmsg_len < NLMSG_LENGTH(sizeof(inet_diag_msg))) return {};
        const auto* found = static_cast<const inet_diag_msg*>(NLMSG_DATA(h));
        if (!SameEnds(*found, self, peer)) continue;
        // No inode: no process holds the socket any more; what is left of a
        // closed connection is given the owner 0, which says nothing.
        if (found->idiag_inode == 0) return {true, std::nullopt};
        return {true, static_cast<uid_t>(found->idiag_uid)};
    }
    return {};
}

}  // namespace

std::optional<uid_t> TcpSocketOwner(const sockaddr_in& self, const sockaddr_in& peer) {
    return g_owner.load()->OwnerOf(self, peer);
}

ISocketOwner* SetSocketOwner(ISocketOwner* implementation) {
    ISocketOwner* previous = g_owner.exchange(implementation ? implementation : &g_systemOwner);
    return previous == &g_systemOwner ? nullptr : previous;
}

std::optional<uid_t> SystemSocketOwner::OwnerOf(const sockaddr_in& self, const sockaddr_in& peer) {
    // The diagnostics need the kernel's module for TCP, which a system may
    // lack (it then answers as for a socket that is not there); the table is
    // always there, but is read whole, which takes far longer.
    const Diagnosis diagnosis = Diagnose(self, peer);
    if (diagnosis.found) {
        g_diagnosticsWork = true;
        return diagnosis.owner;
    }
    if (g_diagnosticsWork) return std::nullopt;
    return FromTable(self, peer);
}

std::optional<uid_t> SystemSocketOwner::FromSocketDiagnostics(const sockaddr_in& self, const sockaddr_in& peer) {
    return Diagnose(self, peer).owner;
}

std::optional<uid_t> SystemSocketOwner::FromTable(const sockaddr_in& self, const sockaddr_in& peer,
                                                  const std::vector<std::string>& tables) {
    const unsigned selfPort = ntohs(self.sin_port);
    const unsigned peerPort = ntohs(peer.sin_port);
    for (const std::string& table : tables) {
        std::ifstream in(table);
        std::string line;
        if (!std::getline(in, line)) continue;  // the column names
        while (std::getline(in, line)) {
            char localAddress[33], remoteAddress[33];
            unsigned localPort = 0, remotePort = 0, uid = 0;
            unsigned long inode = 0;
            if (std::sscanf(line.c_str(), " %*u: %32[0-9A-F]:%4X %32[0-9A-F]:%4X %*X %*s %*s %*s %u %*d %lu",
                            localAddress, &localPort, remoteAddress, &remotePort, &uid, &inode) != 6)
                continue;
            // Ports in host order; an address of 32 digits is an IPv6 one.
            const bool mapped = std::strlen(localAddress) == 32;
            if (localPort != selfPort || remotePort != peerPort ||
                localAddress != TableAddress(self.sin_addr.s_addr, mapped) ||
                remoteAddress != TableAddress(peer.sin_addr.s_addr, mapped))
                continue;
            if (inode == 0) return std::nullopt;
            return static_cast<uid_t>(uid);
        }
    }
    return std::nullopt;
}
