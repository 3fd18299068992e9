// A raw loopback HTTP client for the tests of the web editor server: bytes
// sent as given, replies read until the server closes, every wait bounded.
#pragma once

#include <cstdint>
#include <string>

class HttpTestClient {
public:
    enum Connecting { WAIT_FOR_CONNECT, DONT_WAIT };
    // Connects to 127.0.0.1 at the port; with DONT_WAIT the connect goes on
    // in the kernel (see Established).
    explicit HttpTestClient(uint16_t port, Connecting connecting = WAIT_FOR_CONNECT);
    ~HttpTestClient() { Close(); }
    HttpTestClient(const HttpTestClient&) = delete;
    HttpTestClient& operator=(const HttpTestClient&) = delete;

    bool Connected() const { return m_connected; }
    // The kernel's handshake is done: the server's queue has taken the
    // connection (a server need not have accepted it yet).
    bool Established() const;
    // Sends every byte; false when the connection failed.
    bool Send(const std::string& bytes);
    // Everything until the server closes; `closed` is false when it did not
    // close within the wait.
    std::string ReadAll(bool* closed = nullptr, int waitMs = 20000);
    // At most `count` bytes, waiting at most 20 s for the first.
    std::string ReadSome(size_t count);
    void Close();

private:
    int m_fd;
    bool m_connected = false;
};

struct HttpTestReply {
    bool closed = false;
    std::string raw;
    std::string status;  // "200", "404", or "" without a reply
    std::string head;    // the status line and the header lines, each with CR LF
    std::string body;

    // The value of a header line, or "-" when there is none.
    std::string Header(const std::string& name) const;
};

// Splits an HTTP/1.0 reply into its head and body.
HttpTestReply ParseHttpReply(const std::string& raw, bool closed);

// Connects, sends the request and reads the whole reply.
HttpTestReply ExchangeHttp(uint16_t port, const std::string& request);
