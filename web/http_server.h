// The web editor's HTTP/1.0 server: a listening socket on the loopback
// address, one accept thread and one worker thread per browser connection
// (web/http_worker.h).
//
// The server answers only the browser that the user opened on it. It binds
// 127.0.0.1, and the accept thread closes at once, without a reply and
// before any worker takes it, a connection from any other peer and one whose
// peer's socket another user made (or whose maker the kernel cannot tell):
// other users of the PC reach nothing, whatever they know. Two secrets are
// drawn from the system's random source at each start, each 32 lower-case
// hexadecimal digits: the access token, with which every request path must
// begin ("/TOKEN/"), and the value of the session cookie, which every
// request must carry. Neither ever stands on a command line, where every
// user of the PC could read it: the browser is opened at a launch URL
// (DrawLaunchUrl) that carries a one-time launch code in the token's place,
// and the first request that presents the code is answered with the cookie
// (HttpOnly, SameSite=Strict, for the token's path) and a redirect to the
// same page under the token. A code is good for a short time after it is
// drawn; a used, withdrawn, expired or unknown code is answered 404, as is
// every request without the token or the cookie. Relative links of the
// pages keep the token.
//
// Order of an owner: construct; the setters; Start; later, under ImageLock,
// Stop; then, after releasing the lock, WaitForWorkers; destroy. Each server
// object serves one run: once its accept thread has started, Start answers 0.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>

#include "link/sockets.h"
#include "platform/window_registry.h"
#include "web/posted_form.h"

// Posted to the owner window for every connection accepted from 127.0.0.1
// and this program's user; wParam 0, lParam 0.
constexpr uint32_t WM_HTTP_ACCEPTED = WM_USER + 1001;

// The only address the server binds, and the only peer it serves.
constexpr const char* HTTP_LOOPBACK_ADDRESS = "127.0.0.1";
// Workers that may run at once. At the limit the accept thread stops
// accepting: further connections wait in the kernel's queue until a worker
// has sent its reply.
constexpr int HTTP_WORKER_LIMIT = 32;
// The listen backlog: room in the kernel's queue, beyond the workers, for a
// burst of a browser's parallel connections (a full queue drops the next
// connect, which the browser then tries again only a second later).
constexpr int HTTP_LISTEN_BACKLOG = 128;
// How long a worker thread waits for another connection before it ends.
constexpr int HTTP_IDLE_THREAD_MS = 2000;
// Random bytes of the access token, the session cookie's value and each
// launch code; each is twice as many hex digits.
constexpr size_t HTTP_TOKEN_BYTES = 16;
// Launch codes drawn and not yet used that are kept; one more forgets the
// oldest.
constexpr size_t HTTP_LAUNCH_CODE_LIMIT = 16;
// How long a launch code is good after it is drawn: the code of the URL that
// the browser is started at, time enough for a browser to start on a busy
// machine; and the code of the URL shown to the user to open by hand after a
// start that failed, time enough to read the message and copy the URL.
constexpr std::chrono::seconds HTTP_LAUNCH_CODE_LIFETIME{120};
constexpr std::chrono::seconds HTTP_SHOWN_LAUNCH_CODE_LIFETIME{600};
// The accept thread's pause after a failed accept while the server runs.
constexpr int HTTP_ACCEPT_RETRY_MS = 100;

// True when the texts are equal. Every byte is compared, so that the time
// taken tells nothing of where a guess of a secret goes wrong.
bool SameSecret(const std::string& a, const std::string& b);

struct HttpServerConfig {
    int backlog = HTTP_LISTEN_BACKLOG;
    uint16_t port = 80;
    int maxBodySize = 2024000;
    // A folder path ending in a separator; request paths are appended to it.
    std::string documentRoot = ".\\";
    // The file sent for a request path that ends in a separator.
    std::string indexPage = "index.html";
    // Sent in the "Server: " line of every reply.
    std::string serverName = "EasyHttpServer/1.0";
};

// What the server shares with its workers. It lives as long as the server or
// the last worker, whichever ends later; the configuration, the token, the
// cookie's value and the port are fixed before the accept thread starts.
//
// Each connection gets a worker of its own (CEasyHttpWorker) on a thread of
// the state: a thread that has finished a request waits a moment for the
// next one before it ends, because a thread that is woken is scheduled at
// once where a newly created one may wait for a busy processor's next turn.
class HttpServerState : public std::enable_shared_from_this<HttpServerState> {
public:
    HttpServerConfig config;
    std::string token;
    std::string sessionCookie;
    uint16_t port = 0;
    WindowHandle owner = NO_WINDOW;
    // 1 from Start until Stop.
    std::atomic<int> running{0};
    // 1 after a form posted to a phone-book page, until the next page data
    // script commits it. Touched only under ImageLock.
    int phoneBookPosted = 0;
    // What the last applied form did, until the next page data script takes
    // it to the page. Touched only under ImageLock.
    FormReport formReport;

    // The session cookie's name. It carries the port: a browser keeps
    // cookies apart by host and path, not by port.
    std::string CookieName() const { return "pbxbook-" + std::to_string(port); }
    // Draws a launch code and keeps it until it is taken, withdrawn or
    // `lifetime` has passed (by the time seam's clock); empty when the
    // random source fails.
    std::string DrawLaunchCode(std::chrono::seconds lifetime);
    // True, once, for a code that was drawn, is still good and was neither
    // taken nor withdrawn.
    bool TakeLaunchCode(const std::string& code);
    // The code opens nothing any more.
    void WithdrawLaunchCode(const std::string& code);

    // The accept thread's wait before each accept: until fewer than
    // HTTP_WORKER_LIMIT requests are in hand; false once the server stopped.
    bool WaitForSlot();
    // Hands the connection to a worker: an idle thread takes it, or a new
    // one. False (and the connection is closed) when HTTP_WORKER_LIMIT
    // requests are in hand or no thread could be started.
    bool Dispatch(std::unique_ptr<CTcpSocket> connection);
    // Blocks until no request is in hand and, once the server has stopped,
    // every worker thread has ended.
    void WaitForWorkers();
    // The requests in hand: waiting for a thread or being handled.
    int WorkerCount() const;

    // A worker's connection is listed while the worker reads the request, so
    // that Stop can wake it; false (nothing listed) once the server stopped.
    bool BeginReading(CTcpSocket* connection);
    void EndReading(CTcpSocket* connection);
    // running := 0, every listed connection is shut down (its worker's read
    // ends and the worker leaves without a reply), idle threads end, and the
    // accept thread's wait for a slot ends.
    void StopAndWakeReaders();

private:
    static void RunWorkerThread(std::shared_ptr<HttpServerState> state);

    mutable std::mutex m_mutex;
    std::condition_variable m_work;  // a connection waits, or the server stopped
    std::condition_variable m_done;  // a reply was sent, a thread ended, or the server stopped
    std::deque<std::unique_ptr<CTcpSocket>> m_pending;
    int m_workers = 0;
    int m_threads = 0;
    int m_idleThreads = 0;
    std::set<CTcpSocket*> m_reading;
    struct LaunchCode {
        std::string code;
        std::chrono::steady_clock::time_point goodUntil;
    };
    // Drops the codes whose time has passed. Under m_mutex.
    void ForgetExpiredCodes();
    std::deque<LaunchCode> m_launchCodes;
};

class CEasyHttpServer {
public:
    CEasyHttpServer();
    // Stops the server when it still runs; does not wait for the workers,
    // which keep the shared state alive.
    ~CEasyHttpServer();
    CEasyHttpServer(const CEasyHttpServer&) = delete;
    CEasyHttpServer& operator=(const CEasyHttpServer&) = delete;

    // Ignored once Start has succeeded.
    void SetPort(uint16_t port);
    void SetDocumentRoot(const std::string& root);
    void SetIndexPage(const std::string& page);
    void SetOwnerWindow(WindowHandle owner);

    void GetConfig(HttpServerConfig& out) const { out = m_config; }
    WindowHandle GetOwnerWindow() const { return m_owner; }
    int IsRunning() const { return m_state->running.load(); }
    CTcpSocket& GetListenSocket() { return m_listenSocket; }
    const std::shared_ptr<HttpServerState>& GetState() const { return m_state; }

    // Draws the token and the cookie's value, creates the listening socket
    // on 127.0.0.1 at the configured port (0: the system chooses), copies
    // the configuration, marks the server running and starts the accept
    // thread. 1, or 0 after the failure's message (or at once, without one,
    // when it runs or ran, or when the random source fails).
    int Start();
    // Clears the running flag, wakes the accept thread by a shutdown of the
    // listening socket, joins it, closes the socket and wakes the workers
    // still reading. Workers past their reading finish their replies.
    void Stop();
    // Blocks until every worker has ended. Never call it under ImageLock: a
    // worker may be waiting for the lock.
    void WaitForWorkers() { m_state->WaitForWorkers(); }
    int GetWorkerCount() const { return m_state->WorkerCount(); }

    // A fresh launch URL, "http://127.0.0.1:PORT/CODE/", while the server
    // runs; empty otherwise. Each one opens the editor once, within
    // `lifetime`.
    std::string DrawLaunchUrl(std::chrono::seconds lifetime = HTTP_LAUNCH_CODE_LIFETIME);
    // A launch URL that DrawLaunchUrl gave opens nothing any more (its
    // browser did not start); any other text changes nothing.
    void WithdrawLaunchUrl(const std::string& url);

private:
    // "http://127.0.0.1:PORT/", the launch URLs' beginning.
    std::string RootUrl() const;

    HttpServerConfig m_config;
    std::shared_ptr<HttpServerState> m_state;
    CTcpSocket m_listenSocket;
    std::thread m_acceptThread;
    bool m_acceptStarted = false;
    WindowHandle m_owner = NO_WINDOW;
};

// The accept thread: takes connections until the server stops, each only
// while fewer than HTTP_WORKER_LIMIT requests are in hand, and hands each one
// from 127.0.0.1 whose peer's socket this program's user made to a worker;
// closes every other one at once. Returns 0.
int AcceptThreadProc(CEasyHttpServer* server);
