/*
 * Sends raw bytes over a loopback TCP connection, collects what comes back and splits it into
 * status, head and body. ExchangeHttp runs the whole path: connect, send, read until the server
 * closes or the time is up, then parse. The socket belongs to the client object, and Close marks
 * it as gone with -1.
 */
#include "tests/support/http_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

HttpTestClient::HttpTestClient(uint16_t port, Connecting connecting)
    : m_fd(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (connecting == DONT_WAIT ? SOCK_NONBLOCK : 0), 0)) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int r = m_fd < 0 ? -1 : connect(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    // A non-blocking connect usually returns -1 with EINPROGRESS while the handshake goes on,
    // which counts as connected here; Established tells when it is done.
    m_connected = r == 0 || (connecting == DONT_WAIT && errno == EINPROGRESS);
    // Later sends and reads wait as those of a connected client do.
    if (m_fd >= 0 && connecting == DONT_WAIT) fcntl(m_fd, F_SETFL, fcntl(m_fd, F_GETFL) & ~O_NONBLOCK);
}

bool HttpTestClient::Established() const {
    tcp_info info{};
    socklen_t length = sizeof info;
    return m_fd >= 0 && getsockopt(m_fd, IPPROTO_TCP, TCP_INFO, &info, &length) == 0 &&
           info.tcpi_state == TCP_ESTABLISHED;
}

bool HttpTestClient::Send(const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        // MSG_NOSIGNAL turns a write to a closed connection into an error instead of SIGPIPE. send
        // may take only part of the bytes, so the loop goes on from there.
        const ssize_t r = send(m_fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (r <= 0) return false;
        sent += static_cast<size_t>(r);
    }
    return true;
}

std::string HttpTestClient::ReadAll(bool* closed, int waitMs) {
    using Clock = std::chrono::steady_clock;
    std::string bytes;
    // One deadline covers the whole read, so a server that trickles bytes does not extend the
    // wait.
    const auto until = Clock::now() + std::chrono::milliseconds(waitMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p{m_fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, static_cast<int>(left)) <= 0) {
            if (closed) *closed = false;
            return bytes;
        }
        char buffer[65536];
        const ssize_t r = recv(m_fd, buffer, sizeof buffer, 0);
        // Zero is an orderly close and a negative result an error such as a reset; both count as
        // closed.
        if (r <= 0) {
            if (closed) *closed = true;
            return bytes;
        }
        bytes.append(buffer, static_cast<size_t>(r));
    }
}

std::string HttpTestClient::ReadSome(size_t count) {
    pollfd p{m_fd, POLLIN, 0};
    if (poll(&p, 1, 20000) <= 0) return {};
    std::string buffer(count, '\0');
    const ssize_t r = recv(m_fd, buffer.data(), count, 0);
    buffer.resize(r > 0 ? static_cast<size_t>(r) : 0);
    return buffer;
}

void HttpTestClient::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

std::string HttpTestReply::Header(const std::string& name) const {
    // The leading CR LF ties the name to the start of a line; the match is case-sensitive.
    const std::string key = "\r\n" + name + ": ";
    const size_t at = head.find(key);
    if (at == std::string::npos) return "-";
    const size_t start = at + key.size();
    return head.substr(start, head.find("\r\n", start) - start);
}

HttpTestReply ParseHttpReply(const std::string& raw, bool closed) {
    HttpTestReply reply;
    reply.closed = closed;
    reply.raw = raw;
    const size_t end = raw.find("\r\n\r\n");
    if (raw.compare(0, 9, "HTTP/1.0 ") == 0 && end != std::string::npos) {
        reply.status = raw.substr(9, 3);
        // The head keeps the CR LF of its last line, where Header finds the end of that value.
        reply.head = raw.substr(0, end + 2);
        reply.body = raw.substr(end + 4);
    }
    return reply;
}

HttpTestReply ExchangeHttp(uint16_t port, const std::string& request) {
    HttpTestClient client(port);
    client.Send(request);
    bool closed = false;
    const std::string bytes = client.ReadAll(&closed);
    return ParseHttpReply(bytes, closed);
}
