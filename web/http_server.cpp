/*
 * Accepts connections on the loopback address in one thread and hands them to a pool of worker
 * threads. HttpServerState holds what the threads share: m_workers counts connections that hold a
 * slot, m_threads the living threads and m_idleThreads those waiting for work. m_work wakes the
 * workers, m_done those who wait for a free slot or for the end. The workers are detached and
 * share ownership of the state, so they may outlive the server object. Start fills the state
 * before the accept thread begins; Stop clears running before it joins that thread.
 */
#include "web/http_server.h"

#include <arpa/inet.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "platform/ascii.h"
#include "platform/message_box.h"
#include "platform/socket_owner.h"
#include "platform/time_seam.h"
#include "web/http_worker.h"
#include "web/texts.h"

namespace {

// HTTP_TOKEN_BYTES random bytes as lower-case hex digits: the token, the
// cookie's value or a launch code; empty when the random source fails.
std::string DrawSecret() {
    uint8_t bytes[HTTP_TOKEN_BYTES];
    size_t got = 0;
    while (got < sizeof bytes) {
        // getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
        // goes on from where it got to.
        const ssize_t r = getrandom(bytes + got, sizeof bytes - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return {};
        }
        got += static_cast<size_t>(r);
    }
    std::string token;
    for (uint8_t b : bytes) AppendHexByte(token, b, HexCase::Lower);
    return token;
}

bool IsLoopbackPeer(const CTcpSocket& connection) {
    return connection.GetPeerAddress().sin_addr.s_addr == htonl(INADDR_LOOPBACK);
}

// The peer's socket, on this PC, was made by this program's user: the one
// whose socket has the connection's two ends the other way round. A socket
// whose maker is not known counts as another user's.
bool IsOwnUsersPeer(const CTcpSocket& connection) {
    sockaddr_in local{};
    socklen_t length = sizeof local;
    if (::getsockname(connection.GetHandle(), reinterpret_cast<sockaddr*>(&local), &length) != 0) return false;
    const std::optional<uid_t> owner = TcpSocketOwner(connection.GetPeerAddress(), local);
    return owner && *owner == ::geteuid();
}

}  // namespace

// Goes through all characters even after a difference, so the time taken does not tell how much of
// the start was right.
bool SameSecret(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    unsigned char differ = 0;
    for (size_t i = 0; i < a.size(); ++i) differ |= static_cast<unsigned char>(a[i] ^ b[i]);
    return differ == 0;
}

// ---- HttpServerState --------------------------------------------------------

std::string HttpServerState::DrawLaunchCode(std::chrono::seconds lifetime) {
    std::string code = DrawSecret();
    if (code.empty()) return {};
    std::lock_guard lock(m_mutex);
    ForgetExpiredCodes();
    // Expired codes have just gone, so a code that is still good is pushed out, oldest first, only
    // when the list is full of good ones.
    if (m_launchCodes.size() == HTTP_LAUNCH_CODE_LIMIT) m_launchCodes.pop_front();
    m_launchCodes.push_back(LaunchCode{code, SteadyNow() + lifetime});
    return code;
}

// A code works once: it is found and erased under one lock, so two requests with the same code
// cannot both succeed.
bool HttpServerState::TakeLaunchCode(const std::string& code) {
    std::lock_guard lock(m_mutex);
    ForgetExpiredCodes();
    for (auto drawn = m_launchCodes.begin(); drawn != m_launchCodes.end(); ++drawn) {
        if (SameSecret(drawn->code, code)) {
            m_launchCodes.erase(drawn);
            return true;
        }
    }
    return false;
}

void HttpServerState::WithdrawLaunchCode(const std::string& code) {
    // A withdrawn code is one taken by nobody.
    TakeLaunchCode(code);
}

// The caller holds m_mutex. A code has already expired at the very moment of goodUntil.
void HttpServerState::ForgetExpiredCodes() {
    const auto now = SteadyNow();
    std::erase_if(m_launchCodes, [now](const LaunchCode& drawn) { return drawn.goodUntil <= now; });
}

// False means that the server has stopped. A true answer reserves nothing; Dispatch takes the slot
// and checks the limit again.
bool HttpServerState::WaitForSlot() {
    std::unique_lock lock(m_mutex);
    m_done.wait(lock, [this] { return m_workers < HTTP_WORKER_LIMIT || running.load() == 0; });
    return running.load() != 0;
}

bool HttpServerState::Dispatch(std::unique_ptr<CTcpSocket> connection) {
    std::lock_guard lock(m_mutex);
    if (m_workers >= HTTP_WORKER_LIMIT) return false;
    // Each pending connection already claims one idle thread. With two idle and one pending the
    // new connection finds a thread, with two and two it needs another. A woken thread counts as
    // idle until it has the mutex, but its connection is then still pending, so the sum stays
    // right.
    if (static_cast<size_t>(m_idleThreads) <= m_pending.size()) {
        try {
            std::thread(RunWorkerThread, shared_from_this()).detach();
        } catch (const std::system_error&) {
            return false;
        }
        // Counted after the start, yet in time: the new thread first waits for the mutex held
        // here.
        ++m_threads;
    }
    ++m_workers;
    m_pending.push_back(std::move(connection));
    m_work.notify_one();
    return true;
}

// The mutex is held except while a connection is served. The state comes by value, so it lives at
// least as long as the thread.
void HttpServerState::RunWorkerThread(std::shared_ptr<HttpServerState> state) {
    std::unique_lock lock(state->m_mutex);
    for (;;) {
        ++state->m_idleThreads;
        state->m_work.wait_for(lock, std::chrono::milliseconds(HTTP_IDLE_THREAD_MS),
                               [&] { return !state->m_pending.empty() || state->running.load() == 0; });
        --state->m_idleThreads;
        // Nothing pending means that the idle time ran out or the server stopped. A connection
        // already queued is still served after a stop.
        if (state->m_pending.empty()) break;
        std::unique_ptr<CTcpSocket> connection = std::move(state->m_pending.front());
        state->m_pending.pop_front();
        lock.unlock();
        {
            CEasyHttpWorker worker(state, std::move(connection));
            worker.InitInstance();
            // The reply has gone: its slot is free before the close, so that
            // a browser that connects again as soon as it has read the reply
            // finds room.
            {
                std::lock_guard freed(state->m_mutex);
                --state->m_workers;
                state->m_done.notify_all();
            }
            worker.ExitInstance();
        }
        lock.lock();
    }
    --state->m_threads;
    state->m_done.notify_all();
}

void HttpServerState::WaitForWorkers() {
    std::unique_lock lock(m_mutex);
    // While the server runs, idle threads may remain, so only the connections count; after a stop
    // the threads must be gone too.
    m_done.wait(lock, [this] { return m_workers == 0 && (running.load() != 0 || m_threads == 0); });
}

int HttpServerState::WorkerCount() const {
    std::lock_guard lock(m_mutex);
    return m_workers;
}

// Enters the socket among those a stop shuts down. Because running is tested under the same lock,
// no reader can slip in after the stop. The set holds plain pointers, so EndReading must come
// before the socket is destroyed.
bool HttpServerState::BeginReading(CTcpSocket* connection) {
    std::lock_guard lock(m_mutex);
    if (running.load() == 0) return false;
    m_reading.insert(connection);
    return true;
}

void HttpServerState::EndReading(CTcpSocket* connection) {
    std::lock_guard lock(m_mutex);
    m_reading.erase(connection);
}

void HttpServerState::StopAndWakeReaders() {
    std::lock_guard lock(m_mutex);
    // Changed under the mutex, so that a thread between testing running and going to sleep cannot
    // miss the notifications below.
    running = 0;
    for (CTcpSocket* connection : m_reading) connection->Shutdown();
    m_work.notify_all();
    m_done.notify_all();
}

// ---- CEasyHttpServer --------------------------------------------------------

CEasyHttpServer::CEasyHttpServer() : m_state(std::make_shared<HttpServerState>()) {}

CEasyHttpServer::~CEasyHttpServer() { Stop(); }

// Like the other setters, without effect after the first successful Start. Stop does not clear
// m_acceptStarted, so a later Start answers 0 as well.
void CEasyHttpServer::SetPort(uint16_t port) {
    if (!m_acceptStarted) m_config.port = port;
}

void CEasyHttpServer::SetDocumentRoot(const std::string& root) {
    if (!m_acceptStarted) m_config.documentRoot = root;
}

void CEasyHttpServer::SetIndexPage(const std::string& page) {
    if (!m_acceptStarted) m_config.indexPage = page;
}

void CEasyHttpServer::SetOwnerWindow(WindowHandle owner) {
    if (!m_acceptStarted) m_owner = owner;
}

int CEasyHttpServer::Start() {
    if (IsRunning() || m_acceptStarted) return 0;
    const std::string token = DrawSecret();
    const std::string cookie = DrawSecret();
    if (token.empty() || cookie.empty()) return 0;
    m_listenSocket.SetOwnerWindow(m_owner);
    if (!m_listenSocket.Create(SOCKET_STREAM)) {
        ShowMessageBox(m_owner, HTTP_SOCKET_NOT_CREATED, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
        return 0;
    }
    m_listenSocket.SetClearMode(true);
    if (!m_listenSocket.Listen(ListenParams{m_config.port, m_config.backlog, HTTP_LOOPBACK_ADDRESS})) {
        m_listenSocket.Close();
        return 0;
    }
    m_state->config = m_config;
    m_state->token = token;
    m_state->sessionCookie = cookie;
    // Read back from the socket because a configured port of 0 lets the system choose one; RootUrl
    // needs the real number.
    m_state->port = m_listenSocket.GetLocalPort();
    m_state->owner = m_owner;
    // Set before the thread starts, as WaitForSlot would otherwise answer false and end it at
    // once.
    m_state->running = 1;
    try {
        m_acceptThread = std::thread(AcceptThreadProc, this);
    } catch (const std::system_error&) {
        m_state->running = 0;
        m_listenSocket.Close();
        ShowMessageBox(m_owner, HTTP_THREAD_NOT_STARTED, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
        return 0;
    }
    m_acceptStarted = true;
    return 1;
}

void CEasyHttpServer::Stop() {
    // Also ends the accept thread's wait for a slot.
    m_state->StopAndWakeReaders();
    if (m_acceptThread.joinable()) {
        // The shutdown ends a waiting Accept, and the close comes after the join so that the
        // thread does not use a closed socket. Workers are not waited for here.
        m_listenSocket.Shutdown();
        m_acceptThread.join();
    }
    m_listenSocket.Close();
}

std::string CEasyHttpServer::RootUrl() const {
    return std::string("http://") + HTTP_LOOPBACK_ADDRESS + ":" + std::to_string(m_state->port) + "/";
}

std::string CEasyHttpServer::DrawLaunchUrl(std::chrono::seconds lifetime) {
    if (!IsRunning()) return {};
    const std::string code = m_state->DrawLaunchCode(lifetime);
    if (code.empty()) return {};
    return RootUrl() + code + "/";
}

void CEasyHttpServer::WithdrawLaunchUrl(const std::string& url) {
    const std::string root = RootUrl();
    // Takes only the root, a code and the final slash. The first test refuses lengths too short
    // for a code, which also keeps the subtraction below from wrapping.
    if (url.size() <= root.size() + 1 || url.compare(0, root.size(), root) != 0 || url.back() != '/') return;
    m_state->WithdrawLaunchCode(url.substr(root.size(), url.size() - root.size() - 1));
}

// ---- The accept thread ------------------------------------------------------

int AcceptThreadProc(CEasyHttpServer* server) {
    const std::shared_ptr<HttpServerState> state = server->GetState();
    CTcpSocket& listener = server->GetListenSocket();
    while (state->WaitForSlot()) {
        auto connection = std::make_unique<CTcpSocket>();
        if (!listener.Accept(*connection)) {
            // The pause keeps a lasting failure from spinning the loop; it is skipped when the
            // stop itself ended the Accept.
            if (state->running.load()) std::this_thread::sleep_for(std::chrono::milliseconds(HTTP_ACCEPT_RETRY_MS));
            continue;
        }
        // Closed by the destructor, before any worker sees it.
        if (!IsLoopbackPeer(*connection) || !IsOwnUsersPeer(*connection)) continue;
        if (state->owner != NO_WINDOW) PostWindowMessage(state->owner, WM_HTTP_ACCEPTED, 0, 0);
        state->Dispatch(std::move(connection));  // closed there when no worker can take it
    }
    return 0;
}
