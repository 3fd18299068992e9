// A simulated main unit for the link's end-to-end tests.
//
// It speaks the unit's side of a transfer on its own plain POSIX sockets,
// with its own cipher handle made from the key block it receives (never the
// link's socket classes): it listens, answers the handshake, connects back
// to the tool, fetches the file list, then serves the listed files for a
// read or fetches them for a write. One Start() runs one transfer session on
// a thread of its own; every socket wait is bounded, so a tool that stops
// answering ends the session instead of hanging the test.
//
// Every exchange is recorded in clear text with the time it happened on the
// clock given in the configuration (the tests give the virtual clock of
// their time seam, so that the pauses the tool asked for show between the
// records). A message from the tool is stamped when its last byte arrived, a
// message of the unit before its first byte is sent, so that the order and
// the times are those of the wire however the threads are scheduled.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/time_seam.h"
#include "testing/fake_time_seam.h"

struct SimulatedUnitConfig {
    std::string address = "127.0.0.1";  // where it listens
    int port = 0;                       // 0: the system chooses
    // Where the tool listens for the connection back; asked when the unit
    // connects back (the tool may let the system choose its port).
    std::string connectBackHost = "127.0.0.1";
    std::function<int()> connectBackPort;
    // The local address the connection back is made from ("" any).
    std::string connectBackFrom;

    std::string deviceType = "qV/K";
    std::string firmwareVersion = "1.00";
    std::string password = "1234";
    // How the unit sends its password when it fetches from the tool: the
    // "Authorization" value is "BASIC " + Base64(authorizationUser + ":" +
    // password).
    std::string authorizationUser;
    // The documents served for a read, by listed file name.
    std::map<std::string, std::string> documents;
    // Names the unit fetches in a write before the listed ones (as a real
    // unit asks for command-data files); what it got is in Received() too.
    std::vector<std::string> extraFetches;

    // ---- Fault switches ----
    int handshakeStatus = 200;
    bool noReasonPhrase = false;      // handshake status line without its reason
    bool noContentLength = false;     // handshake reply without Content-Length
    bool shortHandshakeBody = false;  // announce more than is sent, then close
    int plainFetchStatus = 401;       // answer to the tool's plain file request
    bool shortFileBody = false;       // a served file arrives short, then close
    bool noConnectBack = false;
    bool omitPassword = false;  // handshake document without "password"
    // In a write: once the tool's 200 reply for this name has come, the unit
    // takes no byte more, with a receive buffer of a few kilobytes, until
    // StopStalling is called or the wait limit passes; then it closes.
    std::string stallOn;

    // Real-time bound of every socket wait of the unit, in milliseconds.
    int waitLimitMs = 15000;
    // The clock the records are stamped with (milliseconds).
    std::function<uint64_t()> clock;
};

class SimulatedUnit {
public:
    enum Link { HANDSHAKE_LINK = 0, CONNECT_BACK_LINK = 1 };

    struct Exchange {
        uint64_t time;
        Link link;
        bool fromTool;      // true: received from the tool
        bool clearOnWire;   // true: the bytes travelled unenciphered
        std::string bytes;  // always the clear text
    };

    explicit SimulatedUnit(SimulatedUnitConfig config);
    ~SimulatedUnit();
    SimulatedUnit(const SimulatedUnit&) = delete;
    SimulatedUnit& operator=(const SimulatedUnit&) = delete;

    // Binds and listens, starts the session thread; the port it listens on.
    int Start();
    // Waits for the session to end (at most limitMs); false on a time-out.
    bool Wait(int limitMs = 60000);

    std::vector<Exchange> Exchanges() const;
    // The file list as the unit received it, and the names it listed.
    std::string FileList() const;
    std::vector<std::string> ListedNames() const;
    // The files fetched in a write, in the order fetched.
    std::vector<std::pair<std::string, std::string>> Received() const;
    // What went wrong in the session, "" when nothing did.
    std::string Problem() const;
    // The key block received in the "CryptoKey" header.
    std::vector<uint8_t> KeyBlock() const;
    // Ends the stall of SimulatedUnitConfig::stallOn.
    void StopStalling() { m_stallEnded = true; }

private:
    struct Connection;
    void Run();
    bool Handshake(Connection& c);
    bool ConnectBack(Connection& c);
    bool FetchFromTool(Connection& c, const std::string& name, std::string& body, bool recordBody);
    bool ServeToTool(Connection& c, const std::string& name);
    void Record(uint64_t time, Link link, bool fromTool, bool clear, const std::string& bytes);
    void Fail(const std::string& problem);
    uint64_t Now() const;

    SimulatedUnitConfig m_config;
    int m_listenFd = -1;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stallEnded{false};
    bool m_stalled = false;
    uint32_t m_cipher = 0;

    mutable std::mutex m_mutex;
    std::vector<Exchange> m_exchanges;
    std::string m_fileList;
    std::vector<std::string> m_listed;
    std::vector<std::pair<std::string, std::string>> m_received;
    std::string m_problem;
    std::vector<uint8_t> m_keyBlock;
};

// A time seam whose pauses advance a virtual clock instead of waiting; safe
// from any thread. It records each pause as FakeTimeSeam does.
class VirtualClockSeam : public ITimeSeam {
public:
    void Sleep(uint32_t milliseconds) override;
    void PumpMessages() override;
    uint64_t Now() const { return m_now.load(); }
    std::vector<uint32_t> Pauses() const;
    int PumpCount() const { return m_pumps.load(); }

private:
    std::atomic<uint64_t> m_now{0};
    std::atomic<int> m_pumps{0};
    mutable std::mutex m_mutex;
    std::vector<uint32_t> m_pauses;
};

// The unit's own Base64 (standard alphabet, "=" padding).
std::string SimBase64(const std::string& bytes);
