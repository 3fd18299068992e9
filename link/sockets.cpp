/*
 * Carries bytes over IPv4 sockets and runs them through one shared cipher key on the way. Outgoing
 * data is enciphered in the caller's buffer and handed to SendAll; incoming data goes through raw
 * receives and is deciphered once its true length is known. A socket must be created before it can
 * listen or connect, while an accepted connection is handed to a second object that needs no
 * creation. The cipher mode, key handle and allowed peer are process-wide, so a change reaches the
 * sockets already open. Interrupted system calls are retried and do not count as failures.
 */
#include "link/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "link/progress_messages.h"
#include "link/texts.h"
#include "platform/arp.h"
#include "platform/ascii.h"
#include "platform/message_box.h"
#include "platform/time_seam.h"

std::atomic<int> g_cipherMode{CIPHER_MODE_ENCIPHERED};
std::atomic<CipherKeyHandle> g_cipherKey{NO_CIPHER_KEY};
std::string g_allowedPeer;

int InitWinsock() { return 0; }
void CleanupWinsock() {}

namespace {

// Works in place, with the same pointer for input and output. Sending and receiving have their own
// cipher calls but share the key handle, which is read afresh on each call.
void Encipher(uint8_t* data, size_t length) {
    if (length > 0) VKT_SendEncrypt(g_cipherKey.load(), length, data, data);
}

void Decipher(uint8_t* data, size_t length) {
    if (length > 0) VKT_RecvDecrypt(g_cipherKey.load(), length, data, data);
}

// The dialog is looked up again for each count, so it may open or close during a transfer. Without
// one the count is dropped and the transfer goes on.
void PostTransferProgress(int count) {
    WindowHandle window = FindWindowByCaption(TRANSFER_PROGRESS_CAPTION);
    if (window != NO_WINDOW) PostWindowMessage(window, WM_PROGRESS_COUNT, static_cast<uintptr_t>(count), 0);
}

bool IsHostCharacter(char c) { return IsLetterOrDigit(c) || c == '-' || c == '.'; }

// 1 when the wait ended with the socket ready for `events`, 0 after the
// time-out, -1 on an error.
int WaitFor(int handle, short events, int timeoutMs) {
    pollfd p{handle, events, 0};
    for (;;) {
        int r = poll(&p, 1, timeoutMs);
        // poll also returns above 0 for a hang-up or a socket error, so 1 means only that the next
        // call will not wait. The recv, send or SO_ERROR query that follows finds the actual
        // outcome.
        if (r > 0) return 1;
        if (r == 0) return 0;
        // A signal restarts the wait with the full time-out, so signals can stretch it.
        if (errno != EINTR) return -1;
    }
}

// A wait of `seconds` (more than 0) as poll takes it, in milliseconds,
// at most the longest that poll takes.
int PollMilliseconds(int seconds) { return seconds >= INT_MAX / 1000 ? INT_MAX : seconds * 1000; }

// WaitFor readable, for at most `timeoutSeconds` (0 or less: no limit of
// its own) and not beyond `deadline`: 1, 0 once the earlier of the two has
// passed (never before it), -1 on an error.
int WaitReadableUntil(int handle, int timeoutSeconds, std::chrono::steady_clock::time_point deadline) {
    using namespace std::chrono;
    if (handle < 0) return -1;
    // With no time-out of its own the wait runs to the deadline alone. Otherwise the earlier
    // moment wins: 30 seconds allowed with 12 left to the deadline waits 12.
    const auto until =
        timeoutSeconds > 0 ? std::min(deadline, steady_clock::now() + seconds(timeoutSeconds)) : deadline;
    for (;;) {
        // Rounding up keeps a remainder of 0.4 ms as a wait of 1 ms; rounded down it would be 0
        // and report a time-out too early.
        const long long left = ceil<milliseconds>(until - steady_clock::now()).count();
        if (left <= 0) return 0;
        // A remainder too long for poll is cut to INT_MAX milliseconds. A result of 0 may then be
        // just the end of that piece, so the loop measures the remaining time again before it
        // reports a time-out.
        const int w = WaitFor(handle, POLLIN, static_cast<int>(std::min<long long>(left, INT_MAX)));
        if (w != 0) return w;
    }
}

}  // namespace

// ---- CTcpSocket -------------------------------------------------------------

CTcpSocket::CTcpSocket() : m_handle(-1), m_type(0), m_peerAddress{}, m_ownerWindow(NO_WINDOW) {}

CTcpSocket::~CTcpSocket() {
    if (m_handle >= 0) Close();
}

int CTcpSocket::Create(int type) {
    // An open socket is refused, since overwriting m_handle would lose the descriptor without
    // closing it.
    if (m_handle >= 0) return 0;
    // Type 2 opens a datagram socket; a type other than these two is refused before any system
    // call.
    int kind = type == SOCKET_STREAM ? SOCK_STREAM : type == 2 ? SOCK_DGRAM : -1;
    if (kind < 0) return 0;
    int handle = socket(AF_INET, kind | SOCK_CLOEXEC, 0);
    if (handle < 0) return 0;
    m_handle = handle;
    // Kept because Close shuts down only stream sockets and an accepted connection inherits the
    // type of its listener.
    m_type = type;
    return 1;
}

int CTcpSocket::Listen(const ListenParams& params) {
    if (m_handle < 0) return 0;
    int on = 1;
    // Must come before bind: it lets a restarted listener take its port again while old
    // connections on it are still in TIME_WAIT.
    if (setsockopt(m_handle, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0) return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    address.sin_port = htons(params.port);
    const bool known = params.address.empty() || inet_pton(AF_INET, params.address.c_str(), &address.sin_addr) == 1;
    // inet_pton leaves errno alone when the text is malformed, so it is set here for the number in
    // the message. The test below then skips bind.
    if (!known) errno = EINVAL;
    if (!known || bind(m_handle, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        // errno is put into the text first, before the message box call can change it.
        const std::string text = LINK_BIND_FAILED + std::to_string(errno);
        ShowMessageBox(m_ownerWindow, text.c_str(), ERROR_CAPTION, MB_OK, MB_ICONWARNING);
        return 0;
    }
    if (listen(m_handle, params.backlog) != 0) {
        ShowMessageBox(m_ownerWindow, LINK_LISTEN_FAILED, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
        return 0;
    }
    return 1;
}

void CTcpSocket::TakeConnection(int handle, const sockaddr_in& peer, int type) {
    // A connection still held is closed first so its descriptor does not leak. Clear mode, send
    // time-out and owner window are not touched: the receiving object keeps its own settings.
    if (m_handle >= 0) Close();
    m_handle = handle;
    m_peerAddress = peer;
    m_type = type;
}

int CTcpSocket::Accept(CTcpSocket& other) {
    if (m_handle < 0) return 0;
    sockaddr_in peer{};
    for (;;) {
        // accept4 overwrites the length, so each try starts again from the full size.
        socklen_t length = sizeof peer;
        int handle = accept4(m_handle, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
        if (handle >= 0) {
            other.TakeConnection(handle, peer, m_type);
            return 1;
        }
        if (errno != EINTR) return 0;
    }
}

int CTcpSocket::Connect(const char* host, uint16_t port) {
    if (m_handle < 0 || !host) return 0;
    size_t length = std::strlen(host);
    if (length == 0 || length >= HOST_LENGTH_LIMIT) return 0;
    // The whole name is checked before DeleteArpEntry or the resolver gets it.
    for (size_t i = 0; i < length; ++i) {
        if (!IsHostCharacter(host[i])) return 0;
    }

    DeleteArpEntry(host);

    addrinfo hints{};
    // Restricting the lookup to IPv4 is what makes the cast to sockaddr_in below valid.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host, nullptr, &hints, &found) != 0 || !found) return 0;
    // The address is copied out because freeaddrinfo releases the list it lies in. The port is
    // filled in afterwards, as the lookup was made without a service.
    sockaddr_in address = *reinterpret_cast<sockaddr_in*>(found->ai_addr);
    freeaddrinfo(found);
    address.sin_port = htons(port);
    // Stored before the attempt, so GetPeerAddress gives this address even when the connection
    // fails.
    m_peerAddress = address;

    // Connect without blocking, so that the wait has a limit.
    int flags = fcntl(m_handle, F_GETFL, 0);
    if (flags < 0 || fcntl(m_handle, F_SETFL, flags | O_NONBLOCK) != 0) return 0;
    int result = 0;
    if (connect(m_handle, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        result = 1;
    } else if (errno == EINPROGRESS || errno == EINTR) {
        // An interrupted connect carries on in the background just like one in progress, so both
        // wait here for its end.
        if (WaitFor(m_handle, POLLOUT, CONNECT_TIMEOUT_SECONDS * 1000) == 1) {
            int error = 0;
            socklen_t size = sizeof error;
            // Writable means only that the attempt has finished; a refused connection gets here
            // too. SO_ERROR of 0 is what marks success.
            if (getsockopt(m_handle, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) result = 1;
        }
    }
    // The earlier flags come back on success and failure alike, since the receives that follow
    // count on a blocking socket.
    fcntl(m_handle, F_SETFL, flags);
    return result;
}

int CTcpSocket::WaitReadable(int timeoutSeconds) const {
    // poll would pass over a closed handle and wait the whole time.
    if (m_handle < 0) return -1;
    return WaitFor(m_handle, POLLIN, timeoutSeconds <= 0 ? -1 : PollMilliseconds(timeoutSeconds));
}

// Returns the bytes as they came. Deciphering is left to the callers, which lets ReceiveLoop
// collect a whole block first and ReadLine discard bytes it has already peeked at.
int CTcpSocket::ReceiveOnce(void* buffer, int length) {
    if (m_handle < 0 || length < 0) return -1;
    for (;;) {
        ssize_t r = recv(m_handle, buffer, static_cast<size_t>(length), 0);
        if (r >= 0) return static_cast<int>(r);
        if (errno != EINTR) return -1;
    }
}

int CTcpSocket::ReceiveWaitingByte(char* c) {
    if (m_handle < 0) return -1;
    for (;;) {
        // MSG_DONTWAIT affects this one call only; the socket itself stays blocking.
        ssize_t r = recv(m_handle, c, 1, MSG_DONTWAIT);
        if (r > 0 && Deciphers()) Decipher(reinterpret_cast<uint8_t*>(c), 1);
        if (r >= 0) return static_cast<int>(r);
        if (errno == EAGAIN || errno == EWOULDBLOCK) return NOTHING_WAITING;
        if (errno != EINTR) return -1;
    }
}

// Clear mode of the socket outranks the process-wide mode. The two tests differ for
// CIPHER_MODE_SEND_CLEAR: this one gives true, Enciphers gives false.
bool CTcpSocket::Deciphers() const { return !m_clearMode && g_cipherMode.load() != CIPHER_MODE_CLEAR; }

bool CTcpSocket::Enciphers() const { return !m_clearMode && g_cipherMode.load() == CIPHER_MODE_ENCIPHERED; }

int CTcpSocket::Receive(void* buffer, int length) {
    int r = ReceiveOnce(buffer, length);
    if (r > 0 && Deciphers()) Decipher(static_cast<uint8_t*>(buffer), r);
    return r;
}

int CTcpSocket::ReadLine(char* buffer, int size) { return ReadLineLoop(buffer, size, false, 0, nullptr); }

int CTcpSocket::ReadLine(char* buffer, int size, int timeoutSeconds, bool* timedOut) {
    return ReadLineLoop(buffer, size, true, timeoutSeconds, timedOut);
}

// Shared by the two ReadLine forms without a deadline. Untimed, it uses the blocking Receive, so
// NOTHING_WAITING cannot occur. On -1 the buffer has not been ended with a zero byte and must not
// be read as text.
int CTcpSocket::ReadLineLoop(char* buffer, int size, bool timed, int timeoutSeconds, bool* timedOut) {
    if (timedOut) *timedOut = false;
    if (!buffer || size < 2) return -1;
    int count = 0;
    bool previousCr = false;
    for (;;) {
        char c;
        // A byte that has already arrived is taken without a wait (one
        // system call per byte instead of two).
        int r = timed ? ReceiveWaitingByte(&c) : Receive(&c, 1);
        if (r == NOTHING_WAITING) {
            int w = WaitReadable(timeoutSeconds);
            if (w < 0) return -1;
            if (w == 0) {
                if (timedOut) *timedOut = true;
                return -1;
            }
            r = Receive(&c, 1);
        }
        // A close ends the line with what has come. With nothing read the result is 0, the same as
        // for an empty line.
        if (r == 0) {
            buffer[count] = '\0';
            return count;
        }
        if (r < 0) return -1;
        // The CR was already stored when it arrived, so it is taken back here: "OK\r\n" reaches a
        // count of 3, then returns 2. Of "\r\r\n" only the second CR goes, leaving one in the
        // text.
        if (previousCr && c == '\n') {
            --count;
            buffer[count] = '\0';
            return count;
        }
        buffer[count++] = c;
        previousCr = c == '\r';
        // Tested after storing, which keeps the last place for the zero byte: with size 4, "ABCDE"
        // returns "ABC" and leaves "DE" unread.
        if (count >= size - 1) {
            buffer[count] = '\0';
            return count;
        }
    }
}

int CTcpSocket::ReadLine(char* buffer, int size, int timeoutSeconds, std::chrono::steady_clock::time_point deadline,
                         bool* timedOut) {
    if (timedOut) *timedOut = false;
    if (!buffer || size < 2 || m_handle < 0) return -1;
    const bool decipher = Deciphers();
    int count = 0;
    bool previousCr = false;
    char chunk[512];
    for (;;) {
        const int w = WaitReadableUntil(m_handle, timeoutSeconds, deadline);
        if (w < 0) return -1;
        if (w == 0) {
            if (timedOut) *timedOut = true;
            return -1;
        }
        int r;
        // Deciphering moves the key stream on, so a byte cannot be deciphered and then left for
        // the next read. Enciphered lines therefore come byte by byte.
        if (decipher) {
            r = Receive(chunk, 1);
        } else {
            // Never more than the line can still hold, and at least 1 because a full buffer has
            // already returned. A peek of 0 bytes would look like a close.
            const int want = std::min(size - 1 - count, static_cast<int>(sizeof chunk));
            do {
                r = static_cast<int>(recv(m_handle, chunk, static_cast<size_t>(want), MSG_PEEK));
            } while (r < 0 && errno == EINTR);
        }
        if (r == 0) {
            buffer[count] = '\0';
            return count;
        }
        if (r < 0) return -1;
        int used = 0;
        bool ended = false;
        while (used < r && !ended) {
            const char c = chunk[used++];
            if (previousCr && c == '\n') {
                --count;
                ended = true;
            } else {
                buffer[count++] = c;
                previousCr = c == '\r';
                ended = count >= size - 1;
            }
        }
        // The peek left everything in the socket; this takes out just the bytes used. With "GET
        // /\r\nHost" waiting, 11 bytes are peeked, 7 are taken, the result is 5 and "Host"
        // remains.
        if (!decipher && ReceiveOnce(chunk, used) != used) return -1;
        if (ended) {
            buffer[count] = '\0';
            return count;
        }
    }
}

int CTcpSocket::ReceiveLoop(uint8_t* buffer, int length, int timeoutSeconds, int piece, bool progress, bool pause,
                            std::chrono::steady_clock::time_point deadline) {
    if (pause) Sleep(RECEIVE_START_PAUSE_MS);
    // The largest time point stands for no deadline and selects the plain wait, where a time-out
    // of 0 or less has no limit.
    const bool limited = deadline != std::chrono::steady_clock::time_point::max();
    int count = 0;
    while (count < length) {
        const int w = limited ? WaitReadableUntil(m_handle, timeoutSeconds, deadline) : WaitReadable(timeoutSeconds);
        if (w < 0) return -1;
        // A time-out is no error here: the loop ends and the shorter count tells the caller.
        if (w == 0) break;
        int want = length - count;
        // A piece of 0 means no limit per receive.
        if (piece > 0 && want > piece) want = piece;
        int r = ReceiveOnce(buffer + count, want);
        if (r == 0) break;
        if (r < 0) return -1;
        count += r;
        // Posts the running total, not the size of the last receive.
        if (progress) PostTransferProgress(count);
    }
    return count;
}

int CTcpSocket::ReceiveExact(void* buffer, int length, int timeoutSeconds) {
    return ReceiveExact(buffer, length, timeoutSeconds, std::chrono::steady_clock::time_point::max());
}

int CTcpSocket::ReceiveExact(void* buffer, int length, int timeoutSeconds,
                             std::chrono::steady_clock::time_point deadline) {
    if (!buffer || length < 0) return -1;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    // The deadline is a fixed moment, so the opening pause uses up part of it.
    int count = ReceiveLoop(bytes, length, timeoutSeconds, 0, false, true, deadline);
    if (count > 0 && Deciphers()) Decipher(bytes, count);
    return count;
}

int CTcpSocket::ReceiveWhole(void* buffer, int length, int timeoutSeconds) {
    if (!buffer || length < 0) return -1;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    int count = ReceiveLoop(bytes, length, timeoutSeconds, 0, false, false);
    if (count > 0 && Deciphers()) Decipher(bytes, count);
    return count;
}

int CTcpSocket::SendAll(const uint8_t* data, int length) {
    // Cleared at the start so that TimedOutSending speaks of the latest send only.
    m_sendTimedOut = false;
    if (m_handle < 0) return -1;
    // With a time-out of its own the socket never blocks in send: it waits
    // for room, so that a peer that stops reading cannot hold the sender.
    const bool bounded = m_sendTimeoutSeconds > 0;
    const int flags = MSG_NOSIGNAL | (bounded ? MSG_DONTWAIT : 0);
    int sent = 0;
    while (sent < length) {
        ssize_t r = send(m_handle, data + sent, static_cast<size_t>(length - sent), flags);
        if (r >= 0) {
            sent += static_cast<int>(r);
            continue;
        }
        // The bytes already sent are counted, so the retry continues from there.
        if (errno == EINTR) continue;
        if (!bounded || (errno != EAGAIN && errno != EWOULDBLOCK)) return -1;
        // The limit applies to each stall, not to the whole send: a peer that keeps taking a
        // little can make the total longer.
        const int w = WaitFor(m_handle, POLLOUT, PollMilliseconds(m_sendTimeoutSeconds));
        if (w < 0) return -1;
        if (w == 0) {
            m_sendTimedOut = true;
            return -1;
        }
    }
    return sent;
}

// After the call the buffer holds enciphered bytes, even if sending failed. Passing it in again
// would encipher it twice, so a caller that still needs the plain text must keep a copy.
int CTcpSocket::Send(void* data, int length) {
    if (length < 0 || (!data && length > 0)) return -1;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    if (Enciphers()) Encipher(bytes, length);
    return SendAll(bytes, length);
}

int CTcpSocket::SendLine(const char* text) {
    // A null text is sent as an empty line, with a result of 2.
    std::string line = text ? text : "";
    line += "\r\n";
    return Send(line.data(), static_cast<int>(line.size()));
}

int CTcpSocket::Close() {
    if (m_handle >= 0) {
        if (m_type == SOCKET_STREAM) shutdown(m_handle, SHUT_RDWR);
        close(m_handle);
        // Marks the socket as closed, so a second Close or the destructor does not close a
        // descriptor number that may by then belong to something else.
        m_handle = -1;
    }
    return 1;
}

int CTcpSocket::Shutdown() {
    if (m_handle < 0) return 0;
    shutdown(m_handle, SHUT_RDWR);
    return 1;
}

std::string CTcpSocket::GetLocalAddress() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_handle < 0 || getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) return {};
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) return {};
    return text;
}

uint16_t CTcpSocket::GetLocalPort() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (m_handle < 0 || getsockname(m_handle, reinterpret_cast<sockaddr*>(&address), &length) != 0) return 0;
    return ntohs(address.sin_port);
}

// ---- CLinkSocket ------------------------------------------------------------

bool CLinkSocket::AcceptCondition(const sockaddr_in& peer) {
    char text[INET_ADDRSTRLEN] = {};
    if (!inet_ntop(AF_INET, &peer.sin_addr, text, sizeof text)) return false;
    // Text is compared, so the allowed peer must be spelled as inet_ntop writes it; a host name
    // never matches.
    return !g_allowedPeer.empty() && g_allowedPeer == text;
}

int CLinkSocket::AcceptWithTimeout(CLinkSocket& other, int timeoutSeconds) {
    if (m_handle < 0) return 0;
    // 0 or less becomes one second, since WaitReadable would take it as no limit.
    if (WaitReadable(timeoutSeconds <= 0 ? 1 : timeoutSeconds) != 1) return 0;
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    int handle;
    do {
        handle = accept4(m_handle, reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    } while (handle < 0 && errno == EINTR);
    if (handle < 0) return 0;
    // Each call handles one connection. A refused peer ends it with 0, just like a time-out, even
    // if time is left; the caller has to call again to go on waiting.
    if (!AcceptCondition(peer)) {
        shutdown(handle, SHUT_RDWR);
        close(handle);
        return 0;
    }
    other.TakeConnection(handle, peer, m_type);
    // Needs the handle that TakeConnection has just stored. Its result is ignored: the connection
    // is kept even if the option cannot be set.
    other.SetNoDelay(1);
    return 1;
}

int CLinkSocket::ReceiveBlock(void* buffer, int length, int timeoutSeconds, int progress) {
    if (!buffer || length < 0 || length > RECEIVE_BLOCK_LIMIT) return -1;
    uint8_t* bytes = static_cast<uint8_t*>(buffer);
    int count = ReceiveLoop(bytes, length, timeoutSeconds, LINK_PIECE_SIZE, progress == 1);
    // Neither g_cipherMode nor clear mode is consulted, so g_cipherKey must hold the transfer's
    // key before the call.
    if (count > 0) Decipher(bytes, count);
    return count;
}

int CLinkSocket::ReceiveBlock(std::vector<uint8_t>& block, int length, int timeoutSeconds, int progress) {
    block.clear();
    if (length < 0 || length > RECEIVE_BLOCK_LIMIT) return -1;
    block.resize(static_cast<size_t>(length));
    int count = ReceiveBlock(block.data(), length, timeoutSeconds, progress);
    // Cuts off the zero-filled rest after a short receive, and empties the vector on an error.
    block.resize(count > 0 ? static_cast<size_t>(count) : 0);
    return count;
}

int CLinkSocket::SendBlock(void* data, int length, int progress) {
    if (length < 0 || (!data && length > 0)) return -1;
    uint8_t* bytes = static_cast<uint8_t*>(data);
    // The whole block is enciphered in one go before the first piece leaves, so the caller's plain
    // text is gone even if a later piece fails.
    Encipher(bytes, length);
    int sent = 0;
    bool first = true;
    while (sent < length) {
        int piece = length - sent < LINK_PIECE_SIZE ? length - sent : LINK_PIECE_SIZE;
        int r = SendAll(bytes + sent, piece);
        if (r < 0) return r;
        sent += r;
        // 2500 bytes go as 1024, 1024 and 452, and post 2048 and 2500. A block of up to 1024 bytes
        // posts nothing.
        if (!first && progress == 1) PostTransferProgress(sent);
        first = false;
    }
    return sent;
}

int CLinkSocket::SetKeepAlive(int value) {
    if (m_handle < 0) return 0;
    return setsockopt(m_handle, SOL_SOCKET, SO_KEEPALIVE, &value, sizeof value) == 0 ? 1 : 0;
}

int CLinkSocket::SetNoDelay(int value) {
    if (m_handle < 0) return 0;
    return setsockopt(m_handle, IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == 0 ? 1 : 0;
}

int CLinkSocket::SetConditionalAccept(const char* address) {
    // Stored even when no socket is open and the result is 0. A null address empties it, and then
    // AcceptCondition turns every peer away.
    g_allowedPeer = address ? address : "";
    return m_handle >= 0 ? 1 : 0;
}
