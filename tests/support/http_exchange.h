// A browser's side of one HTTP exchange with a server on this computer, the
// parts of the address that a menu opens the browser on, and the session
// that a browser gets at that address, for tests. Header only: the widget
// tests use it too.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>

// Sends the request to 127.0.0.1 at the port and answers every byte of the
// reply up to the server's close; empty when nothing could be exchanged.
// Each read waits at most `seconds`.
inline std::string HttpExchange(uint16_t port, const std::string& request, int seconds = 10) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return {};
    const timeval timeout{seconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
        ::send(fd, request.data(), request.size(), MSG_NOSIGNAL) == ssize_t(request.size())) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0) reply.append(buffer, size_t(n));
    }
    ::close(fd);
    return reply;
}

// The port of "http://HOST:PORT/…"; 0 when it names none.
inline uint16_t UrlPort(const std::string& url) {
    const size_t host = url.find("://");
    if (host == std::string::npos) return 0;
    const size_t colon = url.find(':', host + 3);
    if (colon == std::string::npos) return 0;
    return uint16_t(std::strtoul(url.c_str() + colon + 1, nullptr, 10));
}

// The path of "http://HOST:PORT/PATH", from its "/"; "/" when it has none.
inline std::string UrlPath(const std::string& url) {
    const size_t host = url.find("://");
    const size_t slash = host == std::string::npos ? std::string::npos : url.find('/', host + 3);
    return slash == std::string::npos ? std::string("/") : url.substr(slash);
}

// The body of a reply: what follows its blank line.
inline std::string ReplyBody(const std::string& reply) {
    const size_t end = reply.find("\r\n\r\n");
    return end == std::string::npos ? std::string() : reply.substr(end + 4);
}

// The value of a header line of a reply ("Name: value"), or empty.
inline std::string ReplyHeader(const std::string& reply, const std::string& name) {
    const std::string key = "\r\n" + name + ": ";
    const size_t head = reply.find("\r\n\r\n");
    const size_t at = reply.find(key);
    if (at == std::string::npos || at >= head) return {};
    const size_t start = at + key.size();
    return reply.substr(start, reply.find("\r\n", start) - start);
}

// The session of the web editor's server that a browser opened at a launch
// URL holds: the address of the pages and the cookie that it sends.
struct EditorSession {
    std::string url;     // "http://127.0.0.1:PORT/TOKEN/"; empty when refused
    std::string cookie;  // "NAME=VALUE"
};

// A browser's GET of the address, with the session's cookie when given,
// and its POST of a form body to the page below the address.
inline std::string HttpGet(const std::string& url, const std::string& cookie = {}) {
    const uint16_t port = UrlPort(url);
    return HttpExchange(port, "GET " + UrlPath(url) + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port) +
                                  (cookie.empty() ? std::string() : "\r\nCookie: " + cookie) + "\r\n\r\n");
}

inline std::string HttpGet(const EditorSession& session, const std::string& page = {}) {
    return HttpGet(session.url + page, session.cookie);
}

inline std::string HttpPostForm(const EditorSession& session, const std::string& page, const std::string& body) {
    const uint16_t port = UrlPort(session.url);
    return HttpExchange(port, "POST " + UrlPath(session.url) + page + " HTTP/1.0\r\nHost: 127.0.0.1:" +
                                  std::to_string(port) + "\r\nCookie: " + session.cookie +
                                  "\r\nContent-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                  std::to_string(body.size()) + "\r\n\r\n" + body);
}

// What the browser does at a launch URL: the first GET is answered with the
// session's cookie and a redirect to the pages' address.
inline EditorSession OpenEditorSession(const std::string& launchUrl) {
    const std::string reply = HttpGet(launchUrl);
    const std::string location = ReplyHeader(reply, "Location");
    const std::string cookie = ReplyHeader(reply, "Set-Cookie");
    if (reply.rfind("HTTP/1.0 303", 0) != 0 || location.empty() || cookie.empty()) return {};
    const size_t host = launchUrl.find("://");
    return {launchUrl.substr(0, launchUrl.find('/', host + 3)) + location, cookie.substr(0, cookie.find(';'))};
}
