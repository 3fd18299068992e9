/*
 * Plays the main unit's side of the link over real TCP. Start opens a listener and a thread that
 * answers one handshake, makes the cipher key from it, connects back to the tool and fetches its
 * file list; by the list's type it then fetches the listed files or serves them. Both connections
 * use the one key. Exchanges, results and the first problem are kept under a mutex, so a test can
 * read them while the thread runs. Switches in the configuration make single steps go wrong. The
 * virtual clock at the end notes pauses instead of waiting.
 */
#include "tests/support/simulated_unit.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <time.h>

#include <cstring>
#include <deque>

#include "platform/ascii.h"
#include "platform/cipher.h"

// ---- Small helpers -----------------------------------------------------------

std::string SimBase64(const std::string& bytes) {
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    // Three bytes make 24 bits, written as four 6-bit digits: "Man" becomes "TWFu".
    for (; i + 2 < bytes.size(); i += 3) {
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += alphabet[v & 63];
    }
    // One byte left fills two digits, the second padded with zero bits: "M" becomes "TQ==".
    if (i + 1 == bytes.size()) {
        uint32_t v = uint8_t(bytes[i]) << 16;
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes.size()) {
        // Two bytes left fill three digits: "Ma" becomes "TWE=".
        uint32_t v = (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8);
        out += alphabet[(v >> 18) & 63];
        out += alphabet[(v >> 12) & 63];
        out += alphabet[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

namespace {

const char* ReasonOf(int code) {
    switch (code) {
        case 200: return "OK";
        case 401: return "Unauthorized";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
    }
}

// The value of header `name` (case as written) in a block of header lines,
// "" when absent.
std::string HeaderValue(const std::string& block, const std::string& name) {
    size_t at = 0;
    while (at < block.size()) {
        size_t end = block.find("\r\n", at);
        if (end == std::string::npos) end = block.size();
        std::string line = block.substr(at, end - at);
        // The colon belongs to the comparison, so a name that merely begins a longer header name
        // does not match.
        if (line.compare(0, name.size() + 1, name + ":") == 0) {
            std::string v = line.substr(name.size() + 1);
            while (!v.empty() && v.front() == ' ') v.erase(v.begin());
            return v;
        }
        // Steps over the line end; after a last line without one this passes the block's size and
        // ends the loop.
        at = end + 2;
    }
    return {};
}

// The number after the first space: "HTTP/1.1 401 Unauthorized" gives 401. A line without a space
// gives -1, one without digits there gives 0.
int StatusOf(const std::string& block) {
    size_t sp = block.find(' ');
    if (sp == std::string::npos) return -1;
    return std::atoi(block.c_str() + sp + 1);
}

}  // namespace

// ---- One connection ------------------------------------------------------------

struct SimulatedUnit::Connection {
    SimulatedUnit* unit = nullptr;
    // Owned by the connection: the destructor closes it, which ends the link on every way out of
    // Run.
    int fd = -1;
    Link link = HANDSHAKE_LINK;
    std::string input;  // clear bytes received and not yet taken
    // When each piece of `input` arrived: the offset just past the piece and
    // the clock when recv returned it, oldest first.
    struct Arrival {
        size_t end;
        uint64_t time;
    };
    std::deque<Arrival> arrivals;
    // Governs received bytes; Send is told by its own parameter whether to encipher.
    bool enciphered = true;

    ~Connection() {
        if (fd >= 0) ::close(fd);
    }

    // False on a timeout and on a poll error alike. A peer's hang-up counts as ready, and the recv
    // or send that follows finds it.
    bool Wait(short events) const {
        pollfd p{fd, events, 0};
        int r = ::poll(&p, 1, unit->m_config.waitLimitMs);
        return r > 0;
    }

    // Receives one piece and deciphers exactly the bytes that arrived.
    bool Fill() {
        if (!Wait(POLLIN)) return false;
        char buffer[4096];
        ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        // 0 is the peer's close and a negative value an error; both end the reading.
        if (n <= 0) return false;
        // Stamped before deciphering, so that the time is as near to the arrival as it can be.
        const uint64_t arrived = unit->Now();
        if (enciphered)
            StandInCipher().RecvDecrypt(unit->m_cipher, size_t(n), reinterpret_cast<uint8_t*>(buffer),
                                        reinterpret_cast<uint8_t*>(buffer));
        input.append(buffer, size_t(n));
        // The offset just past this piece, counted from the start of the untaken input.
        arrivals.push_back({input.size(), arrived});
        return true;
    }

    // Takes the first n bytes of `input`; `arrived` is when the last of them
    // came in.
    std::string Take(size_t n, uint64_t& arrived) {
        // No byte has to arrive for an empty body, so the present moment serves as its time.
        if (n == 0) {
            arrived = unit->Now();
            return {};
        }
        while (!arrivals.empty() && arrivals.front().end < n) arrivals.pop_front();
        // The first piece left reaches byte n. With pieces ending at 10 and 30, taking 12 bytes
        // drops the first, answers the time of the second and moves its end to 18. The caller must
        // have at least n bytes in `input`, or no piece would be left here.
        arrived = arrivals.front().time;
        for (Arrival& a : arrivals) a.end -= n;
        // A piece used up exactly is dropped, so that the next Take does not start with an empty
        // one.
        if (arrivals.front().end == 0) arrivals.pop_front();
        std::string taken = input.substr(0, n);
        input.erase(0, n);
        return taken;
    }

    // Everything up to and including the empty line that ends a header block.
    bool ReadHead(std::string& head, uint64_t& arrived) {
        // Looks in the buffer before receiving, because one piece may hold a head and more. Bytes
        // after the blank line stay in `input` for the next read.
        for (;;) {
            size_t end = input.find("\r\n\r\n");
            if (end != std::string::npos) {
                head = Take(end + 4, arrived);
                return true;
            }
            // Gives up once more than 64 KiB have come without a blank line, so an endless head
            // cannot grow the buffer without limit.
            if (input.size() > 64 * 1024 || !Fill()) return false;
        }
    }

    // The body's first bytes may have come along with the head, so only what is still lacking is
    // received.
    bool ReadBytes(size_t n, std::string& out, uint64_t& arrived) {
        while (input.size() < n)
            if (!Fill()) return false;
        out = Take(n, arrived);
        return true;
    }

    // Sends `clear` and records it stamped with the moment before its first
    // byte left: the tool may act on it (and move its clock) at once.
    bool Send(const std::string& clear, bool encipher) {
        const uint64_t stamp = unit->Now();
        // Enciphered in a copy, because the record below keeps the clear bytes.
        std::string wire = clear;
        if (encipher && !wire.empty())
            StandInCipher().SendEncrypt(unit->m_cipher, wire.size(), reinterpret_cast<uint8_t*>(wire.data()),
                                        reinterpret_cast<uint8_t*>(wire.data()));
        size_t sent = 0;
        while (sent < wire.size()) {
            if (!Wait(POLLOUT)) return false;
            // May take only part of the bytes, hence the loop. MSG_NOSIGNAL turns a write to a
            // closed connection into an error instead of a SIGPIPE that would end the test
            // program.
            ssize_t n = ::send(fd, wire.data() + sent, wire.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += size_t(n);
        }
        // Reached only when every byte was handed over; a broken send leaves no record.
        unit->Record(stamp, link, false, !encipher, clear);
        return true;
    }

    // Reads until the peer closes (or the wait limit passes).
    void Drain() {
        // What arrives here is thrown away unrecorded. Waiting for the tool's close leaves it to
        // the tool to end the connection.
        while (Fill()) {
            input.clear();
            arrivals.clear();
        }
    }
};

// ---- The unit ----------------------------------------------------------------

SimulatedUnit::SimulatedUnit(SimulatedUnitConfig config) : m_config(std::move(config)) {}

SimulatedUnit::~SimulatedUnit() {
    // Joined before the listener is closed, since the thread still polls and accepts on it. The
    // join waits for Run to end.
    if (m_thread.joinable()) m_thread.join();
    if (m_listenFd >= 0) ::close(m_listenFd);
}

int SimulatedUnit::Start() {
    m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_listenFd < 0) return -1;
    int one = 1;
    ::setsockopt(m_listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    // A configured port of 0 lets the system choose; the getsockname below then finds the number
    // to return.
    a.sin_port = htons(uint16_t(m_config.port));
    ::inet_pton(AF_INET, m_config.address.c_str(), &a.sin_addr);
    if (::bind(m_listenFd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(m_listenFd, 4) != 0) return -1;
    socklen_t len = sizeof a;
    ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&a), &len);
    // The thread starts after listen has succeeded, so the tool can connect as soon as the port is
    // returned.
    m_thread = std::thread([this] { Run(); });
    return ntohs(a.sin_port);
}

namespace {

uint64_t MonotonicMs() {
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    return uint64_t(t.tv_sec) * 1000 + uint64_t(t.tv_nsec) / 1000000;
}

}  // namespace

// Answers whether the thread finished within the limit and joins it if so. On false it still runs,
// and the destructor joins it.
bool SimulatedUnit::Wait(int limitMs) {
    // Measured on the real clock even when the configuration supplies another, which may stand
    // still while nobody pauses.
    const uint64_t until = MonotonicMs() + uint64_t(limitMs);
    while (!m_done.load()) {
        if (MonotonicMs() > until) return false;
        ::usleep(5000);
    }
    if (m_thread.joinable()) m_thread.join();
    return true;
}

// The time stamped on exchanges: the configured clock if there is one, so that they can be
// compared with a test's virtual time.
uint64_t SimulatedUnit::Now() const { return m_config.clock ? m_config.clock() : MonotonicMs(); }

void SimulatedUnit::Record(uint64_t time, Link link, bool fromTool, bool clear, const std::string& bytes) {
    std::lock_guard lock(m_mutex);
    m_exchanges.push_back({time, link, fromTool, clear, bytes});
}

void SimulatedUnit::Fail(const std::string& problem) {
    std::lock_guard lock(m_mutex);
    // The first problem is kept, because later ones tend to be its consequences.
    if (m_problem.empty()) m_problem = problem;
}

void SimulatedUnit::Run() {
    pollfd p{m_listenFd, POLLIN, 0};
    // Bounded, so that a tool that never connects ends the thread with a problem instead of
    // hanging the join.
    if (::poll(&p, 1, m_config.waitLimitMs) <= 0) {
        Fail("no connection from the tool");
        m_done = true;
        return;
    }
    Connection hs;
    hs.unit = this;
    hs.link = HANDSHAKE_LINK;
    hs.fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC);
    if (hs.fd < 0) {
        Fail("accept failed");
        m_done = true;
        return;
    }
    // Handshake is true once its reply was sent, even a refusal, so the status and the short body
    // are checked here too. Neither case leads to a connect-back.
    if (Handshake(hs) && m_config.handshakeStatus == 200 && !m_config.shortHandshakeBody) {
        if (m_config.noConnectBack) {
            // Keeps the handshake connection open until the tool gives up or the wait limit
            // passes.
            hs.Drain();
        } else {
            Connection cb;
            cb.unit = this;
            cb.link = CONNECT_BACK_LINK;
            if (ConnectBack(cb)) {
                std::string list;
                if (FetchFromTool(cb, "file_list.xml", list, true)) {
                    // Each listed line: "<TAG>host/name</TAG>".
                    std::vector<std::string> names;
                    size_t at = 0;
                    while (at < list.size()) {
                        size_t end = list.find("\r\n", at);
                        if (end == std::string::npos) end = list.size();
                        const std::string line = list.substr(at, end - at);
                        at = end + 2;
                        size_t open = line.find('>');
                        size_t close = line.find("</");
                        // The type line tells the direction and names no file; lines without an
                        // opening and a closing tag in that order are passed over.
                        if (line.rfind("<UD-TYPE>", 0) == 0 || open == std::string::npos ||
                            close == std::string::npos || close < open)
                            continue;
                        const std::string value = line.substr(open + 1, close - open - 1);
                        size_t slash = value.rfind('/');
                        // Keeps what follows the last slash: "<TAG>host/book.csv</TAG>" yields
                        // "book.csv". A value without a slash is not listed.
                        if (slash != std::string::npos) names.push_back(value.substr(slash + 1));
                    }
                    {
                        // Both are published in one locked step, so a test that sees the list can
                        // see its names as well.
                        std::lock_guard lock(m_mutex);
                        m_fileList = list;
                        m_listed = names;
                    }
                    // The type is seen from the tool: on an upload the unit sends the GETs,
                    // otherwise it answers the tool's.
                    const bool upload = list.find("<UD-TYPE>UPLOAD</UD-TYPE>") != std::string::npos;
                    bool going = true;
                    if (upload) {
                        // The extra names are fetched ahead of the listed ones, and a failure
                        // among them skips the listed files too.
                        for (const std::string& name : m_config.extraFetches) {
                            std::string body;
                            if (!FetchFromTool(cb, name, body, true)) {
                                going = false;
                                break;
                            }
                            // Locked after the fetch, not around it, because FetchFromTool takes
                            // the same mutex when it records.
                            std::lock_guard lock(m_mutex);
                            m_received.push_back({name, body});
                        }
                    }
                    for (const std::string& name : names) {
                        if (!going) break;
                        if (upload) {
                            std::string body;
                            if (!FetchFromTool(cb, name, body, true)) break;
                            std::lock_guard lock(m_mutex);
                            m_received.push_back({name, body});
                        } else if (!ServeToTool(cb, name)) {
                            break;
                        }
                    }
                }
                // A stalled connection is closed with the tool's bytes unread.
                if (!m_stalled) cb.Drain();
            }
        }
    }
    // Destroyed once no more traffic needs it: the connect-back connection is already gone and the
    // handshake one sends nothing more.
    if (m_cipher) StandInCipher().KeyDestroy(m_cipher);
    // Set last, since Wait takes it as the sign that the thread can be joined.
    m_done = true;
}

bool SimulatedUnit::Handshake(Connection& c) {
    uint64_t arrived = 0;  // when the last byte of what was read came in
    // The key travels in this request, so nothing can be enciphered before it has been read.
    c.enciphered = false;  // the tool's one clear request
    std::string head;
    if (!c.ReadHead(head, arrived)) {
        Fail("no handshake request");
        return false;
    }
    Record(arrived, HANDSHAKE_LINK, true, true, head);
    const std::string hex = HeaderValue(head, "CryptoKey");
    // 30 is the length of the request line with its line end, and 128 hexadecimal digits spell the
    // 64 bytes of the key block.
    if (head.compare(0, 30, "GET /connection.xml HTTP/1.1\r\n") != 0 || hex.size() != 128) {
        Fail("malformed handshake request");
        return false;
    }
    uint8_t block[64];
    for (int i = 0; i < 64; ++i) {
        if (!IsHexDigit(hex[2 * i]) || !IsHexDigit(hex[2 * i + 1])) {
            Fail("CryptoKey is not hexadecimal");
            return false;
        }
        // Digits 2i and 2i+1 make byte i: "3F" gives 0x3F. HexPairToByte gets checked digits only.
        block[i] = HexPairToByte(hex.data() + 2 * i);
    }
    {
        std::lock_guard lock(m_mutex);
        m_keyBlock.assign(block, block + 64);
    }
    m_cipher = StandInCipher().UnitKeyCreate(block);
    // The key exists from here on, so the reply goes out enciphered and later input is deciphered.
    c.enciphered = true;

    const int code = m_config.handshakeStatus;
    std::string body;
    // Any other status goes out with an empty body, announced as length 0.
    if (code == 200) {
        body = "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<fw_ver>" + m_config.firmwareVersion +
               "</fw_ver>\r\n<dev_type>" + m_config.deviceType + "</dev_type>\r\n";
        if (!m_config.omitPassword) body += "<password>" + m_config.password + "</password>\r\n";
        body += "</root>\r\n";
    }
    std::string reply = "HTTP/1.1 " + std::to_string(code);
    if (!m_config.noReasonPhrase) reply += std::string(" ") + ReasonOf(code);
    reply += "\r\nServer: SimulatedUnit\r\nConnection: Keep-Alive\r\n";
    if (!m_config.noContentLength) {
        // Announces 16 bytes more than are sent, so the tool is still waiting for the rest when
        // the connection ends below.
        size_t announced = body.size() + (m_config.shortHandshakeBody ? 16 : 0);
        reply += "Content-Length: " + std::to_string(announced) + "\r\n";
    }
    reply += "\r\n" + body;
    bool sent = c.Send(reply, true);
    // Ends the stream inside the announced body without waiting for the destructor.
    if (m_config.shortHandshakeBody) ::shutdown(c.fd, SHUT_RDWR);
    return sent;
}

bool SimulatedUnit::ConnectBack(Connection& c) {
    c.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (c.fd < 0) return false;
    if (!m_config.stallOn.empty()) {
        // Set before connecting, while the receive window is not yet negotiated. With little room
        // to buffer, the tool's sending blocks soon after the unit stops reading.
        const int small = 4096;
        ::setsockopt(c.fd, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    }
    if (!m_config.connectBackFrom.empty()) {
        sockaddr_in from{};
        from.sin_family = AF_INET;
        ::inet_pton(AF_INET, m_config.connectBackFrom.c_str(), &from.sin_addr);
        // Fixes the source address alone; the zero port leaves the choice of port to the system.
        if (::bind(c.fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0) {
            Fail("cannot bind the connect-back address");
            return false;
        }
    }
    sockaddr_in to{};
    to.sin_family = AF_INET;
    // The function is asked at this moment, not at construction, so a test can supply a port that
    // became known later. Without one it is 9000.
    to.sin_port = htons(uint16_t(m_config.connectBackPort ? m_config.connectBackPort() : 9000));
    ::inet_pton(AF_INET, m_config.connectBackHost.c_str(), &to.sin_addr);
    if (::connect(c.fd, reinterpret_cast<sockaddr*>(&to), sizeof to) != 0) {
        Fail("connect-back refused");
        return false;
    }
    return true;
}

bool SimulatedUnit::FetchFromTool(Connection& c, const std::string& name, std::string& body, bool recordBody) {
    uint64_t arrived = 0;  // when the last byte of what was read came in
    // Kept without its closing blank line, so that the second request can append the Authorization
    // line.
    const std::string request = "GET /" + name + " HTTP/1.1\r\nHost: " + m_config.connectBackHost + "\r\n";
    std::string head;
    if (!c.Send(request + "\r\n", true) || !c.ReadHead(head, arrived)) {
        Fail("no answer to the plain request for " + name);
        return false;
    }
    Record(arrived, CONNECT_BACK_LINK, true, false, head);
    // The tool must refuse the plain request first; a file handed out without a password is
    // reported as a problem.
    if (StatusOf(head) != 401) {
        Fail("plain request for " + name + " answered " + std::to_string(StatusOf(head)));
        return false;
    }
    const std::string auth =
        "Authorization: BASIC " + SimBase64(m_config.authorizationUser + ":" + m_config.password) + "\r\n";
    if (!c.Send(request + auth + "\r\n", true) || !c.ReadHead(head, arrived)) {
        Fail("no answer to the authorised request for " + name);
        return false;
    }
    Record(arrived, CONNECT_BACK_LINK, true, false, head);
    if (StatusOf(head) != 200) {
        Fail("authorised request for " + name + " answered " + std::to_string(StatusOf(head)));
        return false;
    }
    // Stops after the authorised head and reads no more, so the tool's body fills the buffers. It
    // lasts until the test ends the stall or the wait limit passes.
    if (name == m_config.stallOn) {
        m_stalled = true;
        const uint64_t until = MonotonicMs() + uint64_t(m_config.waitLimitMs);
        while (!m_stallEnded.load() && MonotonicMs() < until) ::usleep(2000);
        // Returns without a problem text, since the stall was asked for; Run then closes the
        // connection without draining it.
        return false;
    }
    const std::string length = HeaderValue(head, "Content-Length");
    if (length.empty()) {
        Fail("no Content-Length for " + name);
        return false;
    }
    // The announced length decides how much is taken; a close or timeout before that is a short
    // body.
    if (!c.ReadBytes(size_t(std::atol(length.c_str())), body, arrived)) {
        Fail("short body for " + name);
        return false;
    }
    if (recordBody) Record(arrived, CONNECT_BACK_LINK, true, false, body);
    return true;
}

bool SimulatedUnit::ServeToTool(Connection& c, const std::string& name) {
    uint64_t arrived = 0;  // when the last byte of what was read came in
    std::string head;
    if (!c.ReadHead(head, arrived)) {
        Fail("no plain request for " + name);
        return false;
    }
    Record(arrived, CONNECT_BACK_LINK, true, false, head);
    const std::string expected = "GET /" + name + " HTTP/1.1\r\n";
    // Compares the request line alone, so the headers after it may be in any order. Files must be
    // asked for in the order of the list.
    if (head.compare(0, expected.size(), expected) != 0) {
        Fail("unexpected request for " + name);
        return false;
    }
    const int plain = m_config.plainFetchStatus;
    if (!c.Send("HTTP/1.1 " + std::to_string(plain) + " " + ReasonOf(plain) + "\r\nContent-Length: 0\r\n\r\n", true))
        return false;
    // After a 401 or a 2xx status a second request is expected; any other status ends the serving
    // here, without a problem text.
    if (plain != 401 && (plain < 200 || plain > 299)) return false;
    if (!c.ReadHead(head, arrived)) {
        Fail("no authorised request for " + name);
        return false;
    }
    Record(arrived, CONNECT_BACK_LINK, true, false, head);
    // The header must hold the encoded password alone, without a scheme word or user name, unlike
    // the one that FetchFromTool sends.
    if (HeaderValue(head, "Authorization") != SimBase64(m_config.password)) {
        c.Send("HTTP/1.1 401 Unauthorized\r\nContent-Length: 0\r\n\r\n", true);
        Fail("wrong Authorization for " + name);
        return false;
    }
    auto it = m_config.documents.find(name);
    if (it == m_config.documents.end()) {
        // The tool gets its answer before the problem is noted, so it sees a proper refusal and
        // not a silent close.
        c.Send("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n", true);
        Fail("no document " + name);
        return false;
    }
    const std::string& body = it->second;
    const std::string head200 = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n";
    if (m_config.shortFileBody) {
        // Announces the whole body but sends half of it, rounded down: 2 of 5 bytes. The shutdown
        // then cuts the file off.
        c.Send(head200 + body.substr(0, body.size() / 2), true);
        ::shutdown(c.fd, SHUT_RDWR);
        return false;
    }
    return c.Send(head200 + body, true);
}

// Copied under the lock, as in the getters below, so the result stays unchanged while the thread
// goes on recording.
std::vector<SimulatedUnit::Exchange> SimulatedUnit::Exchanges() const {
    std::lock_guard lock(m_mutex);
    return m_exchanges;
}

std::string SimulatedUnit::FileList() const {
    std::lock_guard lock(m_mutex);
    return m_fileList;
}

std::vector<std::string> SimulatedUnit::ListedNames() const {
    std::lock_guard lock(m_mutex);
    return m_listed;
}

std::vector<std::pair<std::string, std::string>> SimulatedUnit::Received() const {
    std::lock_guard lock(m_mutex);
    return m_received;
}

// Empty as long as no step has failed; final once Wait has answered true.
std::string SimulatedUnit::Problem() const {
    std::lock_guard lock(m_mutex);
    return m_problem;
}

std::vector<uint8_t> SimulatedUnit::KeyBlock() const {
    std::lock_guard lock(m_mutex);
    return m_keyBlock;
}

// ---- VirtualClockSeam ------------------------------------------------------------

void VirtualClockSeam::Sleep(uint32_t milliseconds) {
    {
        // The lock covers the list alone, so that Pauses can copy it from another thread.
        std::lock_guard lock(m_mutex);
        m_pauses.push_back(milliseconds);
    }
    // Time moves by the full pause at once, so code that waits for a time limit reaches it without
    // real delay.
    m_now += milliseconds;
}

// Handles no messages and just counts the calls.
void VirtualClockSeam::PumpMessages() { ++m_pumps; }

std::vector<uint32_t> VirtualClockSeam::Pauses() const {
    std::lock_guard lock(m_mutex);
    return m_pauses;
}
