// The PC's server side, one request pair at a time, with a plain peer on
// 127.0.0.1 and the cipher switched off (refusals send no block).
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <thread>

#include "link/sockets.h"
#include "link/unit_link.h"
#include "platform/message_box.h"
#include "platform/time_seam.h"
#include "testing/fake_message_box.h"
#include "testing/fake_time_seam.h"
#include "tests/support/temp_folder.h"

namespace {

// Connects to the port, sends the text, and collects what comes back until
// the peer closes (the test closes the tool's socket once the service is
// done; the 60 s bound only keeps a broken tool from hanging the test).
std::string Exchange(int port, const std::string& text) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(uint16_t(port));
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string reply;
    if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
        ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
        ::shutdown(fd, SHUT_WR);
        char buffer[1024];
        pollfd p{fd, POLLIN, 0};
        while (::poll(&p, 1, 60000) > 0) {
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            reply.append(buffer, size_t(n));
        }
    }
    ::close(fd);
    return reply;
}

const char* const R401 =
    "HTTP/1.1 401 Unauthorized\r\nAccept-Encoding: gzip, deflate\r\n"
    "Connection: Keep-Alive\r\nContent-Length: 0\r\n\r\n";

std::string Refusal(const char* status) {
    return std::string("HTTP/1.1 ") + status +
           "\r\nAccept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: 0\r\n\r\n";
}

}  // namespace

TEST(UnitService, RefusalsOfTheUnitsRequests) {
    TempFolder folder;
    TempFolder::WriteBytes(folder.File("sys-tan0500.txt"), "x");
    const std::string plain = "GET /sys-tan0500.txt HTTP/1.1\r\nHost: h\r\n\r\n";
    const std::string auth = "Authorization: BASIC OjEyMzQ=\r\n";  // ":1234"
    struct Case {
        const char* what;
        int state;
        std::string requests;
        std::string reply;
    } cases[] = {
        {"head", LINK_STATE_FILES, plain + "HEAD /sys-tan0500.txt HTTP/1.1\r\n" + auth + "\r\n",
         R401 + Refusal("501 Not Implemented")},
        {"wrong password", LINK_STATE_FILES,
         plain + "GET /sys-tan0500.txt HTTP/1.1\r\nAuthorization: BASIC dXNlcjoxMjM0\r\n\r\n",
         R401 + std::string(R401)},
        {"only the list before it", LINK_STATE_FILE_LIST, plain + "GET /sys-tan0500.txt HTTP/1.1\r\n" + auth + "\r\n",
         R401 + Refusal("403 Forbidden")},
        {"missing before the list", LINK_STATE_FILE_LIST, plain + "GET /sys-tan1000.txt HTTP/1.1\r\n" + auth + "\r\n",
         R401 + Refusal("404 Not Found")},
        {"below a folder", LINK_STATE_FILES, plain + "GET /a/sys-tan0500.txt HTTP/1.1\r\n" + auth + "\r\n",
         R401 + Refusal("404 Not Found")},
        {"authorised first request gets no answer", LINK_STATE_FILES,
         "GET /sys-tan0500.txt HTTP/1.1\r\n" + auth + "\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeTimeSeam seam;
        ScopedTimeSeam seamScope(&seam);
        FakeMessageBox boxes;
        ScopedMessageBox boxScope(&boxes);
        g_cipherMode = CIPHER_MODE_CLEAR;

        CUnitLink link(NO_WINDOW);
        link.SetWorkingFolder(folder.Path().c_str());
        link.SetListenPort(0);
        // The link keeps its full waits: every request arrives or ends at
        // once, and the peer's thread may be slow to connect on a busy
        // machine.
        ASSERT_EQ(link.ListenDevice(), 1);
        // The handshake connection tells whose connection back is taken.
        CTcpSocket handshakePeer;
        ASSERT_EQ(handshakePeer.Create(SOCKET_STREAM), 1);
        ASSERT_EQ(handshakePeer.Listen(ListenParams{0, 1}), 1);
        link.m_clientSocket = std::make_unique<CLinkSocket>();
        ASSERT_EQ(link.m_clientSocket->Create(SOCKET_STREAM), 1);
        ASSERT_EQ(link.m_clientSocket->Connect("127.0.0.1", handshakePeer.GetLocalPort()), 1);
        link.m_unitSocket = std::make_unique<CLinkSocket>();
        link.m_header = std::make_unique<HttpHeaderRecord>();
        link.m_state = c.state;
        link.m_unitPassword = "1234";

        std::string reply;
        std::thread peer([&] { reply = Exchange(link.ListenPortInUse(), c.requests); });
        EXPECT_EQ(link.ServiceProcess(TRANSFER_UPLOAD), 0);
        link.m_unitSocket->Close();
        peer.join();
        EXPECT_EQ(reply, c.reply);
        EXPECT_TRUE(boxes.Calls().empty());
        g_cipherMode = CIPHER_MODE_ENCIPHERED;
    }
    EXPECT_EQ(TempFolder::ReadBytes(folder.File("sys-tan0500.txt")).size(), 1u);
}
