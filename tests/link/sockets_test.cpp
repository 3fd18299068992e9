#include "link/sockets.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "link/progress_messages.h"
#include "link/texts.h"
#include "platform/message_box.h"
#include "platform/time_seam.h"
#include "testing/fake_message_box.h"
#include "testing/fake_time_seam.h"
#include "tests/support/reserved_port.h"
#include "tests/support/sjis_literal.h"

namespace {

// Milliseconds of the monotonic clock.
double NowMs() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

std::vector<uint8_t> Bytes(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

// Waits until the thread (its id as gettid gives it, 0 while not yet known)
// is inside the system call `number`; false when it is not there within 30 s.
bool WaitUntilInSystemCall(const std::atomic<pid_t>& thread, long number) {
    const double until = NowMs() + 30000;
    while (NowMs() < until) {
        if (thread.load() != 0) {
            std::ifstream state("/proc/self/task/" + std::to_string(thread.load()) + "/syscall");
            long current = -1;
            if (state >> current && current == number) return true;
        }
        usleep(1000);
    }
    return false;
}

// A connected loopback pair: `tool` is the link socket under test, `unit` the
// far end, driven with raw calls and the unit-side cipher handle made from
// the tool's key block.
class SocketPairTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_previousMode = g_cipherMode.load();
        std::array<uint8_t, CIPHER_KEY_BLOCK_SIZE> block;
        for (size_t i = 0; i < block.size(); ++i) block[i] = static_cast<uint8_t>(0xA0 ^ i);
        g_cipherKey = StandInCipher().KeyCreateFrom(block.data());
        m_unitKey = StandInCipher().UnitKeyCreate(block.data());

        ASSERT_EQ(m_listener.Create(SOCKET_STREAM), 1);
        ASSERT_EQ(m_listener.Listen(ListenParams{0, 2}), 1);
        ASSERT_NE(m_listener.GetLocalPort(), 0);
        ASSERT_EQ(m_tool.Create(SOCKET_STREAM), 1);
        ASSERT_EQ(m_tool.Connect("127.0.0.1", m_listener.GetLocalPort()), 1);
        ASSERT_EQ(m_listener.SetConditionalAccept("127.0.0.1"), 1);
        ASSERT_EQ(m_listener.AcceptWithTimeout(m_unit, 5), 1);
    }
    void TearDown() override {
        StandInCipher().KeyDestroy(g_cipherKey);
        StandInCipher().KeyDestroy(m_unitKey);
        g_cipherKey = NO_CIPHER_KEY;
        g_cipherMode = m_previousMode;
        g_allowedPeer.clear();
    }

    // The unit sends, enciphered for the tool or clear.
    void UnitSends(std::vector<uint8_t> data, bool encipher = true) {
        if (encipher) StandInCipher().SendEncrypt(m_unitKey, data.size(), data.data(), data.data());
        ASSERT_EQ(send(m_unit.GetHandle(), data.data(), data.size(), MSG_NOSIGNAL), static_cast<ssize_t>(data.size()));
    }
    // The unit reads exactly n bytes (within 5 s) and deciphers them or not.
    std::vector<uint8_t> UnitReceives(size_t n, bool decipher = true) {
        std::vector<uint8_t> data(n);
        size_t got = 0;
        timeval limit{5, 0};
        setsockopt(m_unit.GetHandle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        while (got < n) {
            ssize_t r = recv(m_unit.GetHandle(), data.data() + got, n - got, 0);
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        data.resize(got);
        if (decipher) StandInCipher().RecvDecrypt(m_unitKey, data.size(), data.data(), data.data());
        return data;
    }

    CLinkSocket m_listener, m_tool, m_unit;
    CipherKeyHandle m_unitKey = NO_CIPHER_KEY;
    int m_previousMode = 0;
    FakeTimeSeam m_time;
    ScopedTimeSeam m_useTime{&m_time};
};

struct LineCase {
    std::string sent;
    int size;
    std::vector<std::string> lines;
};
const LineCase kLineCases[] = {
    {"abc\r\n", 100, {"abc"}},   {"a\rb\r\n", 100, {"a\rb"}},
    {"a\nb\r\n", 100, {"a\nb"}}, {"0123456789\r\n", 5, {"0123", "4567", "89"}},
    {"012\r\n", 4, {"012", ""}}, {"\r\nx\r\n", 100, {"", "x"}},
};

TEST_F(SocketPairTest, ReadLineCutsLinesAtCrLfOnly) {
    for (const LineCase& c : kLineCases) {
        UnitSends(Bytes(c.sent));
        for (const std::string& line : c.lines) {
            char buffer[100];
            std::memset(buffer, 'Z', sizeof buffer);
            ASSERT_EQ(m_tool.ReadLine(buffer, c.size), static_cast<int>(line.size())) << c.sent;
            EXPECT_EQ(std::string(buffer), line);
        }
    }
    // At the close the text so far is the line; then 0 and an empty text.
    UnitSends(Bytes("abc"));
    m_unit.Close();
    char buffer[16];
    EXPECT_EQ(m_tool.ReadLine(buffer, sizeof buffer), 3);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(m_tool.ReadLine(buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(m_tool.ReadLine(buffer, 1), -1);  // no room for a byte and its end
}

TEST_F(SocketPairTest, TimedReadLineGivesUpAndTheNextCallWaitsAfresh) {
    UnitSends(Bytes("ab"));
    char buffer[64];
    bool timedOut = false;
    double start = NowMs();
    EXPECT_EQ(m_tool.ReadLine(buffer, sizeof buffer, 1, &timedOut), -1);
    EXPECT_TRUE(timedOut);
    EXPECT_GE(NowMs() - start, 900);

    // The next call has its own time-out: not "wait without limit".
    start = NowMs();
    EXPECT_EQ(m_tool.ReadLine(buffer, sizeof buffer, 1, &timedOut), -1);
    EXPECT_TRUE(timedOut);
    EXPECT_LT(NowMs() - start, 3000);

    UnitSends(Bytes("cd\r\n"));
    EXPECT_EQ(m_tool.ReadLine(buffer, sizeof buffer, 1, &timedOut), 2);
    EXPECT_FALSE(timedOut);
    EXPECT_STREQ(buffer, "cd");
}

// The line read with a deadline cuts lines as ReadLine does, deciphered or
// read ahead in clear mode, and leaves what follows the line (a body) for
// the next read.
TEST_F(SocketPairTest, DeadlineReadLineCutsLinesAndLeavesTheRest) {
    const auto later = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool timedOut = true;
    for (bool clear : {false, true}) {
        m_tool.SetClearMode(clear);
        for (const LineCase& c : kLineCases) {
            UnitSends(Bytes(c.sent), !clear);
            for (const std::string& line : c.lines) {
                char buffer[100];
                std::memset(buffer, 'Z', sizeof buffer);
                ASSERT_EQ(m_tool.ReadLine(buffer, c.size, 10, later, &timedOut), static_cast<int>(line.size()))
                    << c.sent << (clear ? " clear" : "");
                EXPECT_EQ(std::string(buffer), line);
                EXPECT_FALSE(timedOut);
            }
        }
    }
    UnitSends(Bytes("GET / HTTP/1.0\r\nHost: x\r\n\r\nBODY"), false);
    char buffer[64];
    EXPECT_EQ(m_tool.ReadLine(buffer, sizeof buffer, 10, later, &timedOut), 14);
    EXPECT_EQ(m_tool.ReadLine(buffer, sizeof buffer, 10, later, &timedOut), 7);
    EXPECT_EQ(m_tool.ReadLine(buffer, sizeof buffer, 10, later, &timedOut), 0);
    char body[4];
    EXPECT_EQ(m_tool.ReceiveWhole(body, 4, 5), 4);
    EXPECT_EQ(std::string(body, 4), "BODY");
}

// Bytes that keep coming, each well within the per-byte time-out, do not
// keep the read going past its deadline.
TEST_F(SocketPairTest, DeadlineEndsATricklingLine) {
    m_tool.SetClearMode(true);
    std::atomic<bool> done{false};
    std::thread trickle([&] {
        for (int i = 0; i < 200 && !done; ++i) {
            send(m_unit.GetHandle(), "x", 1, MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    char buffer[1024];
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
    EXPECT_EQ(m_tool.ReadLine(buffer, sizeof buffer, 10, deadline, &timedOut), -1);
    EXPECT_TRUE(timedOut);
    done = true;
    trickle.join();
}

// A socket in clear mode sends and receives plain bytes whatever
// g_cipherMode says.
TEST_F(SocketPairTest, ClearModeNeverPassesTheCipher) {
    g_cipherMode = CIPHER_MODE_ENCIPHERED;
    m_tool.SetClearMode(true);
    std::vector<uint8_t> out = Bytes("abc");
    ASSERT_EQ(m_tool.Send(out.data(), 3), 3);
    EXPECT_EQ(UnitReceives(3, false), Bytes("abc"));
    UnitSends(Bytes("xyz"), false);
    char in[3];
    ASSERT_EQ(m_tool.Receive(in, 3), 3);
    EXPECT_EQ(std::string(in, 3), "xyz");
    m_tool.SetClearMode(false);
    ASSERT_EQ(m_tool.Send(out.data(), 3), 3);
    EXPECT_EQ(UnitReceives(3), Bytes("abc"));
}

TEST_F(SocketPairTest, CipherModesAgainstSendAndReceive) {
    struct Case {
        int mode;
        bool sendEnciphered;
        bool receiveDeciphered;
    };
    const Case cases[] = {
        {CIPHER_MODE_ENCIPHERED, true, true},
        {CIPHER_MODE_SEND_CLEAR, false, true},
        {CIPHER_MODE_CLEAR, false, false},
    };
    for (const Case& c : cases) {
        g_cipherMode = c.mode;
        std::string text = "GET /x HTTP/1.1 mode " + std::to_string(c.mode);
        std::vector<uint8_t> out = Bytes(text);
        ASSERT_EQ(m_tool.Send(out.data(), static_cast<int>(out.size())), static_cast<int>(out.size()));
        EXPECT_EQ(UnitReceives(text.size(), c.sendEnciphered), Bytes(text)) << c.mode;

        std::string reply = "reply " + std::to_string(c.mode);
        UnitSends(Bytes(reply), c.receiveDeciphered);
        std::vector<uint8_t> in(reply.size());
        ASSERT_EQ(m_tool.Receive(in.data(), static_cast<int>(in.size())), static_cast<int>(in.size()));
        EXPECT_EQ(in, Bytes(reply)) << c.mode;

        // The block operations encipher and decipher in every mode.
        std::vector<uint8_t> block = Bytes("block " + text);
        ASSERT_EQ(m_tool.SendBlock(block.data(), static_cast<int>(block.size()), 0), static_cast<int>(block.size()));
        EXPECT_EQ(UnitReceives(block.size()), Bytes("block " + text)) << c.mode;
        UnitSends(Bytes("block " + reply));
        std::vector<uint8_t> got;
        EXPECT_EQ(m_tool.ReceiveBlock(got, static_cast<int>(reply.size()) + 6, 5, 0),
                  static_cast<int>(reply.size()) + 6);
        EXPECT_EQ(got, Bytes("block " + reply)) << c.mode;
    }
    g_cipherMode = CIPHER_MODE_ENCIPHERED;
    std::string line = "Host: x";
    ASSERT_EQ(m_tool.SendLine(line.c_str()), static_cast<int>(line.size()) + 2);
    EXPECT_EQ(UnitReceives(line.size() + 2), Bytes(line + "\r\n"));
}

TEST_F(SocketPairTest, ReceiveDeciphersOnlyWhatArrived) {
    // A short read must not spend key stream on bytes that never came.
    UnitSends(Bytes("0123456789"));
    std::vector<uint8_t> buffer(100);
    ASSERT_EQ(m_tool.Receive(buffer.data(), 100), 10);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 10), "0123456789");
    UnitSends(Bytes("abcdefghij"));
    ASSERT_EQ(m_tool.ReceiveExact(buffer.data(), 10, 5), 10);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + 10), "abcdefghij");
    EXPECT_EQ(m_time.Pauses(), std::vector<uint32_t>{RECEIVE_START_PAUSE_MS});
}

TEST_F(SocketPairTest, BlocksGoInPiecesWithProgress) {
    ScopedWindow progress(TRANSFER_PROGRESS_CAPTION);
    std::vector<uint8_t> data(3000);
    for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i % 251);
    std::vector<uint8_t> out = data;
    ASSERT_EQ(m_tool.SendBlock(out.data(), 3000, 1), 3000);
    EXPECT_EQ(UnitReceives(3000), data);
    std::vector<WindowMessage> posts = progress.Take();
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].message, WM_PROGRESS_COUNT);
    EXPECT_EQ(posts[0].wParam, 2048u);
    EXPECT_EQ(posts[1].wParam, 3000u);

    // A block of at most one piece posts nothing.
    std::vector<uint8_t> small(1024, 7);
    ASSERT_EQ(m_tool.SendBlock(small.data(), 1024, 1), 1024);
    UnitReceives(1024);
    EXPECT_TRUE(progress.Take().empty());

    // Receiving: the whole block is waiting, so every piece is 1024 bytes.
    UnitSends(data);
    std::vector<uint8_t> in(3000);
    ASSERT_EQ(m_tool.ReceiveBlock(in.data(), 3000, 5, 1), 3000);
    EXPECT_EQ(in, data);
    posts = progress.Take();
    ASSERT_EQ(posts.size(), 3u);
    EXPECT_EQ(posts[0].wParam, 1024u);
    EXPECT_EQ(posts[1].wParam, 2048u);
    EXPECT_EQ(posts[2].wParam, 3000u);
    // No progress window: the posts are lost, the transfer goes on.
    ScopedWindow other("another dialog");
    UnitSends(Bytes("xyz"));
    EXPECT_EQ(m_tool.ReceiveBlock(in.data(), 3, 5, 1), 3);
    EXPECT_TRUE(other.Take().empty());
}

TEST_F(SocketPairTest, PeerClosingMidReplyEndsTheBlockShort) {
    std::vector<uint8_t> part(100, 'q');
    UnitSends(part);
    m_unit.Close();
    std::vector<uint8_t> in;
    EXPECT_EQ(m_tool.ReceiveBlock(in, 3000, 5, 0), 100);
    EXPECT_EQ(in, part);

    // Sending to a peer that has gone fails without a signal.
    std::vector<uint8_t> big(256 * 1024, 1);
    int result = 0;
    for (int i = 0; i < 20 && result >= 0; ++i) result = m_tool.SendBlock(big.data(), static_cast<int>(big.size()), 0);
    EXPECT_LT(result, 0);
    std::vector<uint8_t> one{1};
    EXPECT_LT(m_tool.Send(one.data(), 1), 0);
}

// A peer that stops reading: once its small receive buffer and the tool's
// send buffer are full, no byte is taken for the send time-out.
TEST_F(SocketPairTest, ASendThatThePeerStopsTakingEndsAtTheSendTimeOut) {
    m_tool.SetSendTimeout(1);

    // While the peer reads, a block larger than every buffer goes whole.
    const int size = 1024 * 1024;
    std::vector<uint8_t> data(size_t(size), 0x5A);
    std::vector<uint8_t> received;
    std::thread reader([&] { received = UnitReceives(size_t(size), false); });
    EXPECT_EQ(m_tool.SendBlock(data.data(), size, 0), size);
    reader.join();
    EXPECT_EQ(received.size(), size_t(size));
    EXPECT_FALSE(m_tool.TimedOutSending());

    // Then it reads nothing more: the send gives up, and says why. (A send
    // without its limit would wait for good; after a minute the peer closes,
    // which fails it as no time-out.)
    const int small = 4096;
    ASSERT_EQ(setsockopt(m_unit.GetHandle(), SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
    std::vector<uint8_t> stalled(8 * 1024 * 1024, 0x33);
    std::mutex mutex;
    std::condition_variable ended;
    bool sendReturned = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!ended.wait_for(lock, std::chrono::seconds(60), [&] { return sendReturned; })) m_unit.Close();
    });
    const int result = m_tool.SendBlock(stalled.data(), int(stalled.size()), 0);
    {
        std::lock_guard lock(mutex);
        sendReturned = true;
    }
    ended.notify_one();
    watchdog.join();
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(m_tool.TimedOutSending());
    // A send that fails for another reason is no time-out.
    m_tool.Close();
    std::vector<uint8_t> one{1};
    EXPECT_LT(m_tool.Send(one.data(), 1), 0);
    EXPECT_FALSE(m_tool.TimedOutSending());
}

TEST_F(SocketPairTest, OversizedBlockIsRefusedBeforeReading) {
    UnitSends(Bytes("abc"));
    std::vector<uint8_t> in;
    EXPECT_EQ(m_tool.ReceiveBlock(in, RECEIVE_BLOCK_LIMIT + 1, 5, 0), -1);
    EXPECT_TRUE(in.empty());
    EXPECT_EQ(m_tool.ReceiveBlock(in, -1, 5, 0), -1);
    EXPECT_TRUE(m_time.Pauses().empty());
    // The bytes are still there for the next read.
    EXPECT_EQ(m_tool.ReceiveBlock(in, 3, 5, 0), 3);
    EXPECT_EQ(in, Bytes("abc"));
}

TEST(SocketTest, AcceptTakesOnlyTheAllowedPeerAndGivesUpInTime) {
    CLinkSocket listener, client, accepted;
    ASSERT_EQ(listener.Create(SOCKET_STREAM), 1);
    ASSERT_EQ(listener.Listen(ListenParams{0, 2}), 1);
    ASSERT_EQ(listener.SetConditionalAccept("127.0.0.1"), 1);

    // Nobody connects.
    double start = NowMs();
    EXPECT_EQ(listener.AcceptWithTimeout(accepted, 1), 0);
    EXPECT_GE(NowMs() - start, 900);

    // A connection from 127.0.0.2 is refused at once.
    int raw = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in from{};
    from.sin_family = AF_INET;
    inet_pton(AF_INET, "127.0.0.2", &from.sin_addr);
    ASSERT_EQ(bind(raw, reinterpret_cast<sockaddr*>(&from), sizeof from), 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(listener.GetLocalPort());
    inet_pton(AF_INET, "127.0.0.1", &to.sin_addr);
    ASSERT_EQ(connect(raw, reinterpret_cast<sockaddr*>(&to), sizeof to), 0);
    EXPECT_EQ(listener.AcceptWithTimeout(accepted, 5), 0);
    EXPECT_FALSE(accepted.IsOpen());
    char c;
    EXPECT_EQ(recv(raw, &c, 1, 0), 0);  // closed by the tool
    close(raw);

    EXPECT_TRUE(CLinkSocket::AcceptCondition(to));
    g_allowedPeer.clear();
    EXPECT_FALSE(CLinkSocket::AcceptCondition(to));  // nobody is allowed
}

TEST(SocketTest, ConnectChecksTheHostBeforeAnything) {
    CTcpSocket s;
    EXPECT_EQ(s.Connect("127.0.0.1", 9), 0);  // no socket open
    ASSERT_EQ(s.Create(SOCKET_STREAM), 1);
    const std::string katakana = "ホスト"_sjis;
    const char* refused[] = {
        "",
        "a b",
        "host;reboot",
        "a&b",
        "$(id)",
        "-o\tx",
        katakana.c_str(),
        "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa",  // 46 characters
    };
    for (const char* host : refused) EXPECT_EQ(s.Connect(host, 9), 0) << host;

    // Nothing listens on the port: a refused connection fails fast.
    ReservedPort closed;
    ASSERT_GT(closed.Port(), 0);
    EXPECT_EQ(s.Connect("127.0.0.1", uint16_t(closed.Port())), 0);
}

TEST(SocketTest, LifecycleAndListenFailureMessage) {
    CTcpSocket s;
    EXPECT_EQ(s.Close(), 1);
    ASSERT_EQ(s.Create(SOCKET_STREAM), 1);
    int handle = s.GetHandle();
    EXPECT_EQ(s.Create(SOCKET_STREAM), 0);
    EXPECT_EQ(s.GetHandle(), handle);
    EXPECT_NE(fcntl(handle, F_GETFD) & FD_CLOEXEC, 0);
    ASSERT_EQ(s.Listen(ListenParams{0, 2}), 1);

    // A second socket on the same port cannot bind: the message shows errno.
    FakeMessageBox box;
    ScopedMessageBox useBox(&box);
    ScopedWindow owner("owner");
    CTcpSocket second;
    second.SetOwnerWindow(owner.Handle());
    ASSERT_EQ(second.Create(SOCKET_STREAM), 1);
    EXPECT_EQ(second.Listen(ListenParams{s.GetLocalPort(), 2}), 0);
    ASSERT_EQ(box.CallCount(), 1u);
    FakeMessageBox::Call call = box.Calls()[0];
    EXPECT_EQ(call.text, "\nバインドに失敗しました。\nerr:"_sjis + std::to_string(EADDRINUSE));
    EXPECT_EQ(call.caption, ERROR_CAPTION);
    EXPECT_EQ(call.icon, MB_ICONWARNING);
    EXPECT_EQ(call.owner, owner.Handle());
    EXPECT_TRUE(second.IsOpen());  // the callers close it

    EXPECT_EQ(s.Close(), 1);
    EXPECT_EQ(s.Close(), 1);
    EXPECT_FALSE(s.IsOpen());
}

TEST(SocketTest, ListenBindsTheGivenAddress) {
    CTcpSocket listener;
    ASSERT_EQ(listener.Create(SOCKET_STREAM), 1);
    ASSERT_EQ(listener.Listen(ListenParams{0, 2, "127.0.0.1"}), 1);
    EXPECT_EQ(listener.GetLocalAddress(), "127.0.0.1");
    CTcpSocket other;
    ASSERT_EQ(other.Create(SOCKET_STREAM), 1);
    EXPECT_EQ(other.Connect("127.0.0.2", listener.GetLocalPort()), 0);

    FakeMessageBox box;
    ScopedMessageBox useBox(&box);
    CTcpSocket bad;
    ASSERT_EQ(bad.Create(SOCKET_STREAM), 1);
    EXPECT_EQ(bad.Listen(ListenParams{0, 2, "localhost"}), 0);
    ASSERT_EQ(box.CallCount(), 1u);
    EXPECT_EQ(box.Calls()[0].text, "\nバインドに失敗しました。\nerr:"_sjis + std::to_string(EINVAL));
}

// Shut down or closed from another thread once the acceptor is blocked, as
// the server is stopped: the blocked accept returns. A shutdown keeps the
// handle until the close.
TEST(SocketTest, ShutdownOrCloseWakesABlockedAccept) {
    for (bool close : {false, true}) {
        CTcpSocket listener, accepted;
        EXPECT_EQ(listener.Shutdown(), 0);
        ASSERT_EQ(listener.Create(SOCKET_STREAM), 1);
        ASSERT_EQ(listener.Listen(ListenParams{0, 2}), 1);
        int result = -1;
        std::atomic<pid_t> acceptorId{0};
        std::thread acceptor([&] {
            acceptorId = gettid();
            result = listener.Accept(accepted);
        });
        EXPECT_TRUE(WaitUntilInSystemCall(acceptorId, SYS_accept4));
        EXPECT_EQ(close ? listener.Close() : listener.Shutdown(), 1);
        acceptor.join();
        EXPECT_EQ(result, 0);
        EXPECT_EQ(listener.IsOpen(), !close);
    }
    EXPECT_EQ(InitWinsock(), 0);
}

}  // namespace

// Small sends of the link (a reply's header, then its body) go out without
// waiting for the peer's acknowledgement.
namespace {
int NoDelayOf(int handle) {
    int value = 0;
    socklen_t size = sizeof value;
    return getsockopt(handle, IPPROTO_TCP, TCP_NODELAY, &value, &size) == 0 ? value : -1;
}
}  // namespace

TEST_F(SocketPairTest, AcceptedLinkConnectionsSendWithoutDelay) { EXPECT_EQ(NoDelayOf(m_unit.GetHandle()), 1); }
