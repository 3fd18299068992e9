// TCP sockets of the whole tool, with the cipher wrap of the main-unit link.
//
// CTcpSocket is the plain socket: create, listen, accept, connect, receive,
// read a line, send, close. The HTTP server uses it for its listening socket
// and for every browser connection. CLinkSocket adds what the main-unit link
// needs: an accept with a time-out that takes the connection only from the
// main unit, and block transfers in pieces of 1024 bytes with progress posted
// to the transfer progress window.
//
// The sockets encipher just before they send and decipher just after they
// receive, with the one key handle g_cipherKey. The plain operations follow
// g_cipherMode; the block operations always encipher and decipher. Only the
// bytes that actually went or arrived pass through the cipher, so the key
// streams of both ends stay in step whatever the network does.
//
// Sends never raise SIGPIPE, every socket is close-on-exec, and Close shuts a
// stream socket down first, so that a thread blocked in accept or receive on
// it wakes.
#pragma once

#include <netinet/in.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cipher.h"
#include "platform/window_registry.h"

// g_cipherMode values.
constexpr int CIPHER_MODE_ENCIPHERED = 0;  // Send enciphers, Receive deciphers
constexpr int CIPHER_MODE_SEND_CLEAR = 1;  // Send is clear, Receive deciphers
constexpr int CIPHER_MODE_CLEAR = 2;       // nothing is enciphered or deciphered

// One value for the whole process; 0 at start.
extern std::atomic<int> g_cipherMode;
// The key handle of the current transfer; NO_CIPHER_KEY when there is none.
extern std::atomic<CipherKeyHandle> g_cipherKey;
// The one peer address (dotted IPv4) from which CLinkSocket::AcceptWithTimeout
// takes a connection; empty at start (then no peer is taken).
extern std::string g_allowedPeer;

constexpr int SOCKET_STREAM = 1;

// Block transfers go in pieces of at most this many bytes.
constexpr int LINK_PIECE_SIZE = 1024;
// ReceiveBlock refuses a longer block.
constexpr int RECEIVE_BLOCK_LIMIT = 16 * 1024 * 1024;
// Connect gives up after this long and fails as a refused connection does.
constexpr int CONNECT_TIMEOUT_SECONDS = 20;
// AcceptWithTimeout waits this long by default.
constexpr int ACCEPT_TIMEOUT_SECONDS = 20;
// A host name of this many characters or more is refused.
constexpr size_t HOST_LENGTH_LIMIT = 46;
// The pause before ReceiveExact and ReceiveBlock start receiving.
constexpr uint32_t RECEIVE_START_PAUSE_MS = 1000;

// Argument of Listen. Port 0 lets the system choose; GetLocalPort tells.
struct ListenParams {
    uint16_t port;
    int backlog;
    // The local IPv4 address to bind, dotted ("127.0.0.1"); empty binds
    // every local address.
    std::string address = {};
};

// The socket layer needs no start or stop: nothing to do here (InitWinsock
// answers 0).
int InitWinsock();
void CleanupWinsock();

class CTcpSocket {
public:
    CTcpSocket();
    virtual ~CTcpSocket();
    CTcpSocket(const CTcpSocket&) = delete;
    CTcpSocket& operator=(const CTcpSocket&) = delete;

    // Opens an IPv4 socket of the type (SOCKET_STREAM); 0 when one is open.
    int Create(int type);
    // Binds to the address of the parameters (any local address when it is
    // empty) at the port and listens; 1/0. A bind or listen failure (an
    // address that is not dotted IPv4 fails as a bind) is shown in a message
    // box owned by the owner window.
    int Listen(const ListenParams& params);
    // Blocking accept; the other object gets the connection. 1/0.
    int Accept(CTcpSocket& other);
    // Connects to the first IPv4 address of the host, after forgetting its
    // ARP entry. The host must be shorter than 46 characters and made only
    // of ASCII letters, digits, "-" and "."; waits at most 20 seconds. 1/0.
    int Connect(const char* host, uint16_t port);

    // One receive of at most `length` bytes; the bytes received are
    // deciphered unless g_cipherMode is CIPHER_MODE_CLEAR. Returns the bytes
    // received, 0 when the peer closed, negative on error.
    int Receive(void* buffer, int length);
    // One line without its CR LF, no time-out. The text is ended with a zero
    // byte; a lone LF, or a CR not followed by LF, stays in the text; a line
    // longer than size - 1 bytes is cut and its rest is read by the next
    // call. Returns the length, or -1 on an error (or a size below 2).
    int ReadLine(char* buffer, int size);
    // The same with a time-out, counted afresh for every byte (0 or less: no
    // limit). When it elapses the bytes read so far are dropped, *timedOut
    // (when given) is set to true and the result is -1; otherwise *timedOut
    // is set to false.
    int ReadLine(char* buffer, int size, int timeoutSeconds, bool* timedOut);
    // The timed ReadLine that also gives up at `deadline`, however slowly
    // the bytes come: a whole request head has a limit, not only each byte.
    // Either time-out sets *timedOut and gives -1. When nothing is deciphered
    // it reads ahead with a peek and takes only the line's own bytes, so what
    // follows the line stays for the next read.
    int ReadLine(char* buffer, int size, int timeoutSeconds, std::chrono::steady_clock::time_point deadline,
                 bool* timedOut);
    // Pauses one second, then receives until `length` bytes have come, the
    // peer closes or no byte comes for `timeoutSeconds` (for each wait; 0 or
    // less: no limit); deciphers what came unless g_cipherMode is
    // CIPHER_MODE_CLEAR. Returns the bytes received (fewer after a time-out
    // or a close) or -1 on an error.
    int ReceiveExact(void* buffer, int length, int timeoutSeconds);
    // The same that also gives up at `deadline`, however slowly the bytes
    // come (a request's body has a limit, not only each wait); the bytes
    // received by then.
    int ReceiveExact(void* buffer, int length, int timeoutSeconds, std::chrono::steady_clock::time_point deadline);
    // ReceiveExact without its opening pause: a body whose length was
    // announced, received until it is whole (TCP may deliver it in pieces).
    int ReceiveWhole(void* buffer, int length, int timeoutSeconds);

    // Enciphers the data in place when g_cipherMode is CIPHER_MODE_ENCIPHERED,
    // then sends all of it. Returns the bytes sent or a negative result.
    int Send(void* data, int length);
    // The longest wait, in seconds, for the peer to take more of a send; a
    // send that waits longer fails, and TimedOutSending tells why. 0 (the
    // start): the sends wait as the socket's own options say.
    void SetSendTimeout(int seconds) { m_sendTimeoutSeconds = seconds; }
    // True when the last send failed because the peer took nothing for the
    // send time-out.
    bool TimedOutSending() const { return m_sendTimedOut; }
    // Send of the text followed by CR LF (from a copy); success is a result
    // equal to the text length + 2.
    int SendLine(const char* text);
    // Shuts a stream socket down, then closes it; always 1.
    int Close();
    // Shuts a stream socket down and keeps it open: a thread blocked in
    // Accept or in a receive on it wakes, and its handle stays valid until
    // Close. 1, or 0 when no socket is open.
    int Shutdown();

    // In clear mode the socket never enciphers or deciphers, whatever
    // g_cipherMode says: the web editor's browser connections, whose
    // workers run beside each other and leave g_cipherMode alone.
    void SetClearMode(bool clear) { m_clearMode = clear; }

    // The local IPv4 address as dotted text; empty when it cannot be read.
    std::string GetLocalAddress() const;
    // The local port (after Listen with port 0 the one the system chose);
    // 0 when it cannot be read.
    uint16_t GetLocalPort() const;
    void SetOwnerWindow(WindowHandle window) { m_ownerWindow = window; }

    int GetHandle() const { return m_handle; }
    bool IsOpen() const { return m_handle >= 0; }
    const sockaddr_in& GetPeerAddress() const { return m_peerAddress; }

protected:
    // Whether Receive deciphers and Send enciphers now.
    bool Deciphers() const;
    bool Enciphers() const;
    // 1 readable, 0 time-out, -1 error. timeoutSeconds <= 0 waits without limit.
    int WaitReadable(int timeoutSeconds) const;
    // Gives this object an accepted connection of the listening socket `from`.
    void TakeConnection(int handle, const sockaddr_in& peer, int type);
    // Sends every byte, going on after a short send; with a send time-out it
    // waits for the socket to take more at most that long each time. The
    // bytes sent or -1.
    int SendAll(const uint8_t* data, int length);
    int ReceiveOnce(void* buffer, int length);
    // Receive of one byte that has already arrived, without waiting: 1, 0
    // when the peer closed, -1 on an error, NOTHING_WAITING when no byte is
    // there yet.
    static constexpr int NOTHING_WAITING = -2;
    int ReceiveWaitingByte(char* c);
    int ReadLineLoop(char* buffer, int size, bool timed, int timeoutSeconds, bool* timedOut);
    // Receives into the buffer as ReceiveExact does (after its one-second
    // pause when `pause` is set), in pieces of at most `piece` bytes,
    // posting progress when asked; no deciphering.
    int ReceiveLoop(uint8_t* buffer, int length, int timeoutSeconds, int piece, bool progress, bool pause = true,
                    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

    int m_handle;
    int m_type;
    sockaddr_in m_peerAddress;
    WindowHandle m_ownerWindow;
    bool m_clearMode = false;
    int m_sendTimeoutSeconds = 0;
    bool m_sendTimedOut = false;
};

class CLinkSocket : public CTcpSocket {
public:
    // Waits at most `timeoutSeconds` for a connection and takes it when it
    // comes from g_allowedPeer, with TCP_NODELAY on; a connection from any
    // other address is closed at once. 1/0.
    int AcceptWithTimeout(CLinkSocket& other, int timeoutSeconds = ACCEPT_TIMEOUT_SECONDS);

    // Pauses one second, receives `length` bytes in pieces of at most 1024
    // (fewer after a time-out or a close), posts each count so far to the
    // transfer progress window when `progress` is 1, then deciphers what came
    // (always). A length above RECEIVE_BLOCK_LIMIT, or negative, is refused
    // at once. Returns the bytes received or -1.
    int ReceiveBlock(void* buffer, int length, int timeoutSeconds, int progress);
    // The same into a vector that is sized to the length only after the
    // length has been checked; the vector ends at the bytes received.
    int ReceiveBlock(std::vector<uint8_t>& block, int length, int timeoutSeconds, int progress);
    // Enciphers the block in place (always), sends it in pieces of at most
    // 1024 bytes, and when `progress` is 1 posts the count so far after each
    // piece but the first. Returns the bytes sent or the negative result of
    // the failed send.
    int SendBlock(void* data, int length, int progress);

    // The keep-alive option; 1/0.
    int SetKeepAlive(int value);
    // TCP_NODELAY: small sends (a reply's header, then its body) go out at
    // once instead of waiting for the peer's acknowledgement of the one
    // before. The link's connections have it on. 1/0.
    int SetNoDelay(int value);
    // Takes connections only from that address from now on: g_allowedPeer :=
    // the text. 1, or 0 when no socket is open.
    int SetConditionalAccept(const char* address);
    // The test applied to a connecting peer: its address as dotted text
    // equals g_allowedPeer exactly.
    static bool AcceptCondition(const sockaddr_in& peer);
};
