// A raw loopback HTTP client for the tests of the web editor server: bytes
// sent as given, replies read until the server closes, every wait bounded.
#pragma once

#include <cstdint>
#include <string>

class HttpTestClient {
public:
    // Connects to 127.0.0.1 at the port.
    explicit HttpTestClient(uint16_t port);
    ~HttpTestClient() { Close(); }
    HttpTestClient(const HttpTestClient&) = delete;
    HttpTestClient& operator=(const HttpTestClient&) = delete;

    bool Connected() const { return m_connected; }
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
