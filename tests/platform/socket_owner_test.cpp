// The maker of a loopback TCP socket, from the kernel's socket diagnostics
// and from /proc/net/tcp and /proc/net/tcp6.
#include "platform/socket_owner.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <grp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

namespace {

using Lookup = std::function<std::optional<uid_t>(const sockaddr_in&, const sockaddr_in&)>;

const struct {
    const char* name;
    Lookup lookup;
} kSources[] = {
    {"diagnostics", SystemSocketOwner::FromSocketDiagnostics},
    {"table",
     [](const sockaddr_in& self, const sockaddr_in& peer) { return SystemSocketOwner::FromTable(self, peer); }},
    {"system", TcpSocketOwner},
};

sockaddr_in LocalAddressOf(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    return address;
}

// A listening socket on 127.0.0.1 and the connection that it accepted: the
// client's end is `client` (its own address) and `server` (its peer's).
class LoopbackConnection {
public:
    LoopbackConnection() : m_listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 1);
        listening = LocalAddressOf(m_listener);
    }
    ~LoopbackConnection() {
        for (int fd : {m_accepted, m_listener}) {
            if (fd >= 0) ::close(fd);
        }
    }
    // Accepts the connection that a client made; false when none came
    // within 20 s.
    bool Accept() {
        pollfd waiting{m_listener, POLLIN, 0};
        if (::poll(&waiting, 1, 20000) != 1) return false;
        socklen_t length = sizeof client;
        m_accepted = ::accept(m_listener, reinterpret_cast<sockaddr*>(&client), &length);
        server = LocalAddressOf(m_accepted);
        return m_accepted >= 0;
    }

    sockaddr_in listening{};
    sockaddr_in client{};
    sockaddr_in server{};

private:
    int m_listener;
    int m_accepted = -1;
};

// The client's socket, of IPv4 or of IPv6 connected to the IPv4-mapped
// address of the listening socket (::ffff:127.0.0.1), which the kernel keeps
// as an IPv6 socket; -1 when it cannot connect.
int ConnectClient(int family, const sockaddr_in& listening) {
    const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    int connected;
    if (family == AF_INET) {
        connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&listening), sizeof listening);
    } else {
        sockaddr_in6 mapped{};
        mapped.sin6_family = AF_INET6;
        mapped.sin6_port = listening.sin_port;
        mapped.sin6_addr.s6_addr[10] = 0xFF;
        mapped.sin6_addr.s6_addr[11] = 0xFF;
        std::memcpy(&mapped.sin6_addr.s6_addr[12], &listening.sin_addr, 4);
        connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&mapped), sizeof mapped);
    }
    if (connected == 0) return fd;
    const int error = errno;
    ::close(fd);
    errno = error;
    return -1;
}

// A socket of this process is this user's, found by its own ends only; once
// it is closed, what the kernel keeps of it has no maker.
TEST(PlatformSocketOwnerTest, ThisUsersSocketUntilItIsClosed) {
    for (const int family : {AF_INET, AF_INET6}) {
        SCOPED_TRACE(family == AF_INET ? "IPv4 client" : "IPv6 client");
        LoopbackConnection connection;
        const int fd = ConnectClient(family, connection.listening);
        if (fd < 0 && errno == EAFNOSUPPORT) GTEST_SKIP() << "the kernel has no IPv6";
        ASSERT_GE(fd, 0) << std::strerror(errno);
        ASSERT_TRUE(connection.Accept());
        sockaddr_in otherPort = connection.server;
        otherPort.sin_port = htons(ntohs(otherPort.sin_port) == 1 ? 2 : 1);
        for (const auto& source : kSources) {
            SCOPED_TRACE(source.name);
            EXPECT_EQ(source.lookup(connection.client, connection.server), ::geteuid());
            EXPECT_EQ(source.lookup(connection.client, otherPort), std::nullopt);
        }
        ::close(fd);
        for (const auto& source : kSources)
            EXPECT_EQ(source.lookup(connection.client, connection.server), std::nullopt) << source.name;
    }
}

// A socket that another user made (uid 65534, in a child process of the
// superuser) is that user's.
TEST(PlatformSocketOwnerTest, AnotherUsersSocket) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to make a socket as another user";
    LoopbackConnection connection;
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    // The child makes no thread and calls only the system; it holds its
    // socket until the pipe closes.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(release[1]);
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        if (fd < 0 ||
            ::connect(fd, reinterpret_cast<const sockaddr*>(&connection.listening), sizeof connection.listening) != 0)
            ::_exit(2);
        char byte;
        ::_exit(::read(release[0], &byte, 1) == 0 ? 0 : 1);
    }
    ::close(release[0]);
    const bool accepted = connection.Accept();
    if (accepted) {
        for (const auto& source : kSources) {
            EXPECT_EQ(source.lookup(connection.client, connection.server), std::optional<uid_t>(65534)) << source.name;
        }
    }
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(accepted);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
