// The web editor server against raw loopback clients: the launch code, the
// cookie and the token, the piece of the path that reaches the page folder,
// the head and body limits, the form checks and the editing copies, slow,
// many and vanishing clients, and stopping.
#include "web/http_server.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <grp.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/executor.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/message_box.h"
#include "platform/socket_owner.h"
#include "platform/time_seam.h"
#include "testing/fake_message_box.h"
#include "testing/fake_socket_owner.h"
#include "testing/fake_time_seam.h"
#include "tests/support/http_client.h"
#include "tests/support/http_exchange.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"
#include "web/http_worker.h"
#include "web/image_lock.h"
#include "web/texts.h"

namespace {

using Clock = std::chrono::steady_clock;

// The message box of the tests: records, and notes whether ImageLock was
// free while the message waited (tried from another thread, since the lock
// is recursive).
class LockWatchingMessageBox : public FakeMessageBox {
public:
    int Show(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons,
             uint32_t icon) override {
        bool free = false;
        std::thread([&free] {
            free = ImageLock.try_lock();
            if (free) ImageLock.unlock();
        }).join();
        {
            std::lock_guard lock(m_watchMutex);
            m_lockFree.push_back(free);
        }
        return FakeMessageBox::Show(owner, text, caption, buttons, icon);
    }
    std::vector<bool> LockFree() const {
        std::lock_guard lock(m_watchMutex);
        return m_lockFree;
    }

private:
    mutable std::mutex m_watchMutex;
    std::vector<bool> m_lockFree;
};

// Waits, at most 20 s, until the condition holds.
template <typename Condition>
bool WaitUntil(Condition condition) {
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

const std::string kIndexPage = "<html>index</html>";
const std::string kSubIndexPage = "<html>sub</html>";
const std::string kSpacedPage = "spaced page";
const std::string kCapitalPage = "<HTML>capital</HTML>";
const std::string kSpeedDialPage = "<html>speed dial</html>";
const std::string kExtensionPage = "<html>extensions</html>";
const std::string kCommonScript = "var common = 1;";

// The lines of every reply that keep it to pages of the server's own origin:
// no framing, no sniffing, no use by another origin's page.
void ExpectOwnOriginOnly(const HttpTestReply& reply, const std::string& what) {
    EXPECT_EQ(reply.Header("X-Content-Type-Options"), "nosniff") << what;
    EXPECT_EQ(reply.Header("X-Frame-Options"), "DENY") << what;
    EXPECT_EQ(reply.Header("Content-Security-Policy"), "frame-ancestors 'none'") << what;
    EXPECT_EQ(reply.Header("Cross-Origin-Resource-Policy"), "same-origin") << what;
}

class HttpServerTest : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        const std::string root = m_folder.Path();
        std::filesystem::create_directories(root + "/a b");
        std::filesystem::create_directories(root + "/sub");
        std::filesystem::create_directories(root + "/hoshu");
        std::filesystem::create_directories(root + "/common");
        TempFolder::WriteBytes(m_folder.File("hoshu.html"), kIndexPage);
        TempFolder::WriteBytes(m_folder.File("sub/hoshu.html"), kSubIndexPage);
        TempFolder::WriteBytes(m_folder.File("a b/c d.html"), kSpacedPage);
        TempFolder::WriteBytes(m_folder.File("PAGE.HTML"), kCapitalPage);
        TempFolder::WriteBytes(m_folder.File("block.txt"), std::string(1024, 'k'));
        TempFolder::WriteBytes(m_folder.File("empty.txt"), "");
        TempFolder::WriteBytes(m_folder.File("hoshu/16tansyuku_1.html"), kSpeedDialPage);
        TempFolder::WriteBytes(m_folder.File("hoshu/17tel_1.html"), kExtensionPage);
        TempFolder::WriteBytes(m_folder.File("common/x.js"), kCommonScript);
        TempFolder::WriteBytes(m_outside.File("secret.txt"), "secret");
        std::filesystem::create_symlink(m_outside.Path(), root + "/out");
        StartServer(m_server);
    }
    void TearDown() override {
        StopServer(m_server);
        ImageTest::TearDown();
    }

    // Starts the server and opens a session as the browser does at the
    // launch URL.
    void StartServer(CEasyHttpServer& server) {
        server.SetPort(0);
        server.SetDocumentRoot(m_folder.Path() + "/");
        server.SetIndexPage("hoshu.html");
        ASSERT_EQ(server.Start(), 1);
        const std::string url = server.DrawLaunchUrl();
        ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
        const EditorSession session = OpenEditorSession(url);
        ASSERT_FALSE(session.url.empty()) << url;
        m_port = UrlPort(session.url);
        const std::string path = UrlPath(session.url);
        m_token = path.substr(1, path.size() - 2);
        m_cookie = session.cookie;
    }
    // The phone-book menu's close.
    static void StopServer(CEasyHttpServer& server) {
        {
            std::lock_guard lock(ImageLock);
            server.Stop();
        }
        server.WaitForWorkers();
    }

    // "{T}" in the text becomes the token.
    std::string WithToken(std::string text) const {
        for (size_t at; (at = text.find("{T}")) != std::string::npos;) text.replace(at, 3, m_token);
        return text;
    }
    std::string HostLine() const { return "Host: 127.0.0.1:" + std::to_string(m_port) + "\r\n"; }
    std::string CookieLine() const { return "Cookie: " + m_cookie + "\r\n"; }
    // The lines of the browser's every request: Host and the cookie.
    std::string HeadLines() const { return HostLine() + CookieLine(); }

    // Sends the raw request and reads the whole reply.
    HttpTestReply Exchange(const std::string& raw) { return ExchangeHttp(m_port, raw); }
    HttpTestReply Get(const std::string& target) {
        return Exchange("GET " + WithToken(target) + " HTTP/1.0\r\n" + HeadLines() + "\r\n");
    }
    HttpTestReply Post(const std::string& target, const std::string& body, const std::string& extra = "") {
        return Exchange("POST " + WithToken(target) + " HTTP/1.1\r\n" + HeadLines() + extra +
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
    }

    std::string SetValueOf001() { return ExecuteCommandText(249, "*0011#"); }

    TempFolder m_folder;
    TempFolder m_outside;
    FakeTimeSeam m_time;
    ScopedTimeSeam m_timeScope{&m_time};
    LockWatchingMessageBox m_boxes;
    ScopedMessageBox m_boxScope{&m_boxes};
    CEasyHttpServer m_server;
    uint16_t m_port = 0;
    std::string m_token;
    std::string m_cookie;
};

// The request line, the piece of the path that reaches the page folder, and
// the reply. A request refused with 404 makes no page data: the refresh of
// the editing copies that every data script does would clear g_usageError.
TEST_F(HttpServerTest, RequestLinesAndTheirReplies) {
    struct Case {
        std::string line;  // "{T}" is the token
        std::string status;
        std::string body;
        std::string contentType;  // "-": no Content-Type line
    };
    const std::string longName(1100, 'a');
    const std::string scriptMark = "<!--";
    // A request line of LENGTH characters (without its CR LF) for the index
    // page, with a query.
    auto lineOf = [&](size_t length) {
        const std::string line = "GET /" + m_token + "/hoshu.html?q=";
        return line + std::string(length - line.size() - 9, 'q') + " HTTP/1.0";
    };
    const Case cases[] = {
        {"GET /{T}/ HTTP/1.1", "200", kIndexPage, "text/html"},
        {"GET /{T}/", "200", kIndexPage, "text/html"},  // one blank: empty path
        {"GET /{T}/a%20b/c+d.html?x=1 HTTP/1.0", "200", kSpacedPage, "text/html"},
        {"GET /{T}/sub/ HTTP/1.0", "200", kSubIndexPage, "text/html"},
        {"GET /{T}/sub HTTP/1.0", "200", "", "-"},  // a folder: header only
        {"GET /{T}/block.txt HTTP/1.0", "200", std::string(1024, 'k'), "text/plain"},
        {"GET /{T}/empty.txt HTTP/1.0", "200", "", "-"},
        {"GET /{T}/PAGE.HTML HTTP/1.0", "200", kCapitalPage, "application/octet-stream"},
        {"GET /{T}/common/x.js HTTP/1.0", "200", kCommonScript, "text/javascript"},
        // Lines that fill the buffer up to their last character or their CR
        // are whole, and the head behind them is read; one character more
        // cuts the line.
        {lineOf(HTTP_REQUEST_LINE_LIMIT - 1), "200", kIndexPage, "text/html"},
        {lineOf(HTTP_REQUEST_LINE_LIMIT), "200", kIndexPage, "text/html"},
        {lineOf(HTTP_REQUEST_LINE_LIMIT + 1), "404", "", "-"},
        // A line cut at 1,023 characters: its path is too long, though the
        // part kept has one blank only (which reads as the empty path).
        {"GET /{T}/" + longName + " HTTP/1.0", "404", "", "-"},
        {"GET /{T}/" + std::string(5000, 'a') + " HTTP/1.0", "404", "", "-"},
        {"GET /{T}/" + longName + "/16_1.js HTTP/1.0", "404", "", "-"},
        {"HEAD /{T}/missing.html HTTP/1.0", "404", "", "-"},
        {"GET /{T}/../secret.txt HTTP/1.0", "404", "", "-"},
        {"GET /{T}/%2e%2e/secret.txt HTTP/1.0", "404", "", "-"},
        {"GET /{T}/sub/..%5choshu.html HTTP/1.0", "404", "", "-"},
        {"GET /{T}/x%00.txt HTTP/1.0", "404", "", "-"},
        {"GET /{T}/x%0a.txt HTTP/1.0", "404", "", "-"},
        {"GET /{T}/../16_1.js HTTP/1.0", "404", "", "-"},
        {"GET /{T}/out/secret.txt HTTP/1.0", "404", "", "-"},  // symbolic link out of the folder
        {"GET /{T}/" + std::string(259, 'b') + " HTTP/1.0", "404", "", "-"},
        {"GET /hoshu.html HTTP/1.0", "404", "", "-"},
        {"GET / HTTP/1.0", "404", "", "-"},
        {"GET /0123456789abcdef0123456789abcdef/ HTTP/1.0", "404", "", "-"},
        {"GET /{T}x/ HTTP/1.0", "404", "", "-"},
        {"GET  /{T}/ HTTP/1.0", "404", "", "-"},
        {"NOBLANK", "", "", "-"},  // no reply at all
        {"GET /{T}/28_1.js HTTP/1.0", "404", "", "-"},
    };
    for (const Case& c : cases) {
        {
            std::lock_guard lock(ImageLock);
            g_usageError = 1;
        }
        const HttpTestReply reply = Exchange(WithToken(c.line) + "\r\n" + HeadLines() + "\r\n");
        EXPECT_TRUE(reply.closed) << c.line;
        EXPECT_EQ(reply.status, c.status) << c.line;
        EXPECT_EQ(reply.body, c.body) << c.line;
        EXPECT_EQ(reply.Header("Content-Type"), c.contentType) << c.line;
        if (c.status == "200" && !c.body.empty()) {
            EXPECT_EQ(reply.Header("Content-Length"), std::to_string(c.body.size())) << c.line;
        }
        if (!c.status.empty()) {
            EXPECT_EQ(reply.Header("Server"), "EasyHttpServer/1.0") << c.line;
            EXPECT_EQ(reply.Header("Cache-Control"), "no-cache") << c.line;
            EXPECT_EQ(reply.Header("Date").size(), 29u) << c.line;
            ExpectOwnOriginOnly(reply, c.line);
        }
        if (c.line.find("28_1.js") == std::string::npos) {
            std::lock_guard lock(ImageLock);
            EXPECT_EQ(g_usageError, 1) << "page data made for " << c.line;
        }
    }

    // Data scripts, made in memory: nothing is left in the page folder.
    for (const char* target : {"/{T}/16_1.js?3", "/{T}/hoshu/22_1.js"}) {
        const HttpTestReply reply = Get(target);
        EXPECT_EQ(reply.status, "200") << target;
        EXPECT_EQ(reply.body.compare(0, scriptMark.size(), scriptMark), 0) << target;
        EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size())) << target;
        EXPECT_EQ(reply.Header("Content-Type"), "text/javascript") << target;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("16_1.js")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("hoshu/22_1.js")));
    EXPECT_EQ(Get("/{T}/16_1.js?3").body, Get("/{T}/16_1.js?3").body);
    EXPECT_NE(Get("/{T}/16_1.js?3").body, Get("/{T}/16_1.js?4").body);
}

// Another host or port in Host, another origin in Origin, a request made by
// another site's page (also of another port of this PC, the same site):
// 404, and the form is not applied.
TEST_F(HttpServerTest, OtherHostsOriginsAndSitesAreRefused) {
    const std::string port = std::to_string(m_port);
    const std::string body = "h001_1=102";
    const std::string before = SetValueOf001();
    const std::string refused[] = {
        "Host: evil.example:" + port + "\r\n", "Host: 127.0.0.1:1\r\n",
        "Origin: http://evil.example\r\n",     "Origin: null\r\n",
        "oRiGiN: http://127.0.0.1:1\r\n",      "Sec-Fetch-Site: cross-site\r\n",
        "sec-fetch-site: Same-Site\r\n",
    };
    for (const std::string& extra : refused) {
        const HttpTestReply reply = Exchange("POST /" + m_token + "/x.html HTTP/1.1\r\n" + CookieLine() + extra +
                                             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                             std::to_string(body.size()) + "\r\n\r\n" + body);
        EXPECT_EQ(reply.status, "404") << extra;
        EXPECT_EQ(SetValueOf001(), before) << extra;
    }
    for (const char* site : {"none", "same-origin"}) {
        EXPECT_EQ(Exchange("GET /" + m_token + "/ HTTP/1.0\r\n" + HeadLines() + "Sec-Fetch-Site: " + site + "\r\n\r\n")
                      .status,
                  "200")
            << site;
    }
    const HttpTestReply reply =
        Post("/{T}/hoshu.html", body, "Origin: http://127.0.0.1:" + port + "\r\nSec-Fetch-Site: same-origin\r\n");
    EXPECT_EQ(reply.status, "200");
    EXPECT_NE(SetValueOf001(), before);
}

// The code of a launch URL "http://127.0.0.1:PORT/CODE/".
std::string CodeOf(const std::string& url) {
    const size_t end = url.size() - 1;
    return url.substr(url.rfind('/', end - 1) + 1, end - url.rfind('/', end - 1) - 1);
}

// A launch URL opens the session once: its code is answered with the cookie
// and a redirect to the same target under the token; the code again, any
// other, or the token without the cookie gets 404. Every launch URL drawn
// opens it, whatever the order, up to the newest HTTP_LAUNCH_CODE_LIMIT.
TEST_F(HttpServerTest, ALaunchCodeOpensTheSessionOnce) {
    const std::string code = CodeOf(m_server.DrawLaunchUrl());
    ASSERT_EQ(code.size(), 32u);
    const std::string second = CodeOf(m_server.DrawLaunchUrl());
    EXPECT_NE(second, code);
    EXPECT_NE(code, m_token);
    auto open = [&](const std::string& target, const std::string& extra = "") {
        return Exchange("GET " + target + " HTTP/1.1\r\n" + HostLine() + extra + "\r\n");
    };

    // Refused from another site or host, the code stays good.
    EXPECT_EQ(open("/" + second + "/", "Sec-Fetch-Site: cross-site\r\n").status, "404");
    EXPECT_EQ(
        Exchange("GET /" + second + "/ HTTP/1.0\r\nHost: evil.example:" + std::to_string(m_port) + "\r\n\r\n").status,
        "404");
    // So from a request line cut at the line buffer. One that fills the
    // buffer with its last character or its CR is whole: the Host line
    // behind it is read, and one of another host refuses it.
    EXPECT_EQ(open("/" + second + "/" + std::string(1100, 'a')).status, "404");
    auto launchLine = [](const std::string& launchCode, size_t length) {
        const std::string line = "GET /" + launchCode + "/?x=";
        return line + std::string(length - line.size() - 9, 'a') + " HTTP/1.1\r\n";
    };
    for (size_t length : {HTTP_REQUEST_LINE_LIMIT - 1, HTTP_REQUEST_LINE_LIMIT}) {
        EXPECT_EQ(
            Exchange(launchLine(second, length) + "Host: evil.example:" + std::to_string(m_port) + "\r\n\r\n").status,
            "404")
            << length;
    }
    EXPECT_EQ(
        Exchange(launchLine(CodeOf(m_server.DrawLaunchUrl()), HTTP_REQUEST_LINE_LIMIT) + HostLine() + "\r\n").status,
        "303");
    HttpTestReply opened = open("/" + second + "/sub/?x=1");
    EXPECT_EQ(opened.status, "303");
    EXPECT_EQ(opened.body, "");
    EXPECT_EQ(opened.Header("Location"), "/" + m_token + "/sub/?x=1");
    const std::string name = "pbxbook-" + std::to_string(m_port);
    ASSERT_EQ(m_cookie.rfind(name + "=", 0), 0u) << m_cookie;
    EXPECT_EQ(opened.Header("Set-Cookie"), m_cookie + "; Path=/" + m_token + "/; HttpOnly; SameSite=Strict");
    ExpectOwnOriginOnly(opened, "303");
    // A target that could end the Location line is not carried over.
    opened = open("/" + code + "/a\rSet-Cookie: x=1");
    EXPECT_EQ(opened.status, "303");
    EXPECT_EQ(opened.Header("Location"), "/" + m_token + "/");

    for (const std::string& target : {"/" + code + "/", "/" + second + "/", "/" + std::string(32, '0') + "/"}) {
        const HttpTestReply again = open(target);
        EXPECT_EQ(again.status, "404") << target;
        EXPECT_EQ(again.Header("Set-Cookie"), "-") << target;
    }

    const std::string value = m_cookie.substr(name.size() + 1);
    // A Cookie line of LENGTH characters (without its CR LF) that carries
    // the session cookie after those of other servers of this PC, and one
    // that carries it first, as a browser sends the cookie of the longer
    // path.
    auto longCookieLine = [&](size_t length) {
        std::string cookies = "Cookie: other=";
        cookies.resize(length - m_cookie.size() - 2, 'o');
        return cookies + "; " + m_cookie + "\r\n";
    };
    // The length of a line whose CR ends its PIECES-th piece of the line
    // buffer.
    auto crEndsPiece = [](size_t pieces) { return pieces * (HTTP_LINE_SIZE - 1) - 1; };
    auto editorCookieFirst = [&](size_t length) {
        std::string cookies = "Cookie: " + m_cookie + "; other=";
        cookies.resize(length, 'o');
        return cookies + "\r\n";
    };
    const struct {
        std::string cookieLines;
        const char* status;
    } cookies[] = {
        {"Cookie: a=b; " + m_cookie + "; c=d\r\n", "200"},
        {"Cookie: a=b\r\n" + CookieLine(), "200"},
        {"", "404"},
        {"Cookie: " + name + "=" + std::string(32, '0') + "\r\n", "404"},
        {"Cookie: " + m_cookie + "0\r\n", "404"},
        {"Cookie: pbxbook-1=" + value + "\r\n", "404"},  // the cookie of a server on another port
        {"Cookie: x" + m_cookie + "\r\n", "404"},
        // Longer than a head line may be: the pieces are joined, up to the
        // limit; the rest of a longer line is skipped, with whatever cookie
        // it carries.
        {longCookieLine(1021), "200"},
        {longCookieLine(3000), "200"},
        {longCookieLine(HTTP_COOKIE_LINE_LIMIT), "200"},
        {longCookieLine(HTTP_COOKIE_LINE_LIMIT + 1), "404"},
        {editorCookieFirst(HTTP_COOKIE_LINE_LIMIT), "200"},
        {editorCookieFirst(HTTP_COOKIE_LINE_LIMIT + 1), "200"},
        {editorCookieFirst(30000), "200"},
        {editorCookieFirst(30000) + "Sec-Fetch-Site: cross-site\r\n", "404"},
        {editorCookieFirst(HTTP_LINE_SKIP_LIMIT + 1), ""},
        // Its CR fills the buffer and its LF begins the next piece (kept or
        // skipped): the line ends there, and the next line is one of its
        // own.
        {longCookieLine(crEndsPiece(1)) + "X-Next: 1\r\n", "200"},
        {longCookieLine(crEndsPiece(1)) + "Sec-Fetch-Site: cross-site\r\n", "404"},
        {longCookieLine(crEndsPiece(2)) + "Sec-Fetch-Site: cross-site\r\n", "404"},
        {editorCookieFirst(crEndsPiece(17)) + "X-Next: 1\r\n", "200"},
        {editorCookieFirst(crEndsPiece(17)) + "Sec-Fetch-Site: cross-site\r\n", "404"},
    };
    for (const auto& c : cookies) {
        EXPECT_EQ(Exchange("GET /" + m_token + "/ HTTP/1.0\r\n" + HostLine() + c.cookieLines + "\r\n").status, c.status)
            << c.cookieLines.size() << " " << c.cookieLines.substr(0, 60);
    }

    std::vector<std::string> codes;
    for (size_t i = 0; i <= HTTP_LAUNCH_CODE_LIMIT; ++i) codes.push_back(CodeOf(m_server.DrawLaunchUrl()));
    EXPECT_EQ(open("/" + codes.front() + "/").status, "404");
    EXPECT_EQ(open("/" + codes.back() + "/").status, "303");
    EXPECT_EQ(open("/" + codes[1] + "/").status, "303");
}

// A launch code is good for the lifetime it was drawn with, by the time
// seam's clock, and not once it was withdrawn; withdrawing any other text
// changes nothing.
TEST_F(HttpServerTest, ALaunchCodeIsGoodForItsLifetimeUnlessWithdrawn) {
    auto open = [&](const std::string& url) {
        return Exchange("GET /" + CodeOf(url) + "/ HTTP/1.1\r\n" + HostLine() + "\r\n").status;
    };
    const std::string browser[] = {m_server.DrawLaunchUrl(), m_server.DrawLaunchUrl()};
    const std::string shown[] = {m_server.DrawLaunchUrl(HTTP_SHOWN_LAUNCH_CODE_LIFETIME),
                                 m_server.DrawLaunchUrl(HTTP_SHOWN_LAUNCH_CODE_LIFETIME)};
    const std::string withdrawn = m_server.DrawLaunchUrl();
    const std::string kept = m_server.DrawLaunchUrl();
    m_server.WithdrawLaunchUrl(withdrawn);
    for (const std::string& other : {std::string("http://127.0.0.1:1/") + CodeOf(kept) + "/", CodeOf(kept),
                                     kept.substr(0, kept.size() - 1), std::string()})
        m_server.WithdrawLaunchUrl(other);
    EXPECT_EQ(open(withdrawn), "404");
    EXPECT_EQ(open(kept), "303");

    m_time.Advance(HTTP_LAUNCH_CODE_LIFETIME - std::chrono::seconds(1));
    EXPECT_EQ(open(browser[0]), "303");
    m_time.Advance(std::chrono::seconds(1));
    EXPECT_EQ(open(browser[1]), "404");
    EXPECT_EQ(open(shown[0]), "303");
    m_time.Advance(HTTP_SHOWN_LAUNCH_CODE_LIFETIME - HTTP_LAUNCH_CODE_LIFETIME);
    EXPECT_EQ(open(shown[1]), "404");
}

// A request that is refused is answered as soon as its head has come: the
// body it announces is never waited for (here it never comes).
TEST_F(HttpServerTest, ARefusedRequestIsAnsweredWithoutItsBody) {
    const std::string body = "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\n";
    const std::string launch = CodeOf(m_server.DrawLaunchUrl());
    const struct {
        std::string head;
        const char* status;
    } cases[] = {
        {"POST /" + m_token + "/hoshu.html HTTP/1.0\r\n" + HostLine(), "404"},
        {"POST /hoshu.html HTTP/1.0\r\n" + HeadLines(), "404"},
        {"POST /" + m_token + "/hoshu.html HTTP/1.0\r\nHost: evil.example\r\n" + CookieLine(), "404"},
        {"POST /" + m_token + "/" + std::string(1100, 'a') + " HTTP/1.0\r\n" + HeadLines(), "404"},
        {"POST /" + launch + "/ HTTP/1.0\r\n" + HostLine(), "303"},
    };
    for (const auto& c : cases) {
        HttpTestClient client(m_port);
        ASSERT_TRUE(client.Send(c.head + body));
        bool closed = false;
        const HttpTestReply reply = ParseHttpReply(client.ReadAll(&closed), closed);
        EXPECT_EQ(reply.status, c.status) << c.head;
        EXPECT_TRUE(closed) << c.head;
    }
}

// A server whose owner window hears of every connection handed to a worker,
// with a session open, and a request that holds every secret.
class ServerOfAnOwnerTest : public HttpServerTest {
protected:
    void SetUp() override {
        HttpServerTest::SetUp();
        m_owned.SetOwnerWindow(m_ownerWindow.Handle());
        StartServer(m_owned);
        m_ownerWindow.Take();
        m_request = "GET /" + m_token + "/ HTTP/1.0\r\n" + HeadLines() + "\r\n";
    }
    void TearDown() override {
        StopServer(m_owned);
        HttpServerTest::TearDown();
    }

    ScopedWindow m_ownerWindow{"menu"};
    CEasyHttpServer m_owned;
    std::string m_request;
};

// The accept thread closes at once, without a reply, a connection whose
// peer's socket another user made or whose maker is not known, also one that
// holds every secret: no worker sees it, and the owner hears of none.
TEST_F(ServerOfAnOwnerTest, ConnectionsOfOtherUsersAreClosedWithoutAReply) {
    const struct {
        std::optional<uid_t> maker;
        const char* status;
    } cases[] = {{std::nullopt, ""}, {::geteuid() + 1, ""}, {::geteuid(), "200"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maker ? std::to_string(*c.maker) : "unknown");
        FakeSocketOwner fake(c.maker);
        ScopedSocketOwner useFake(&fake);
        const HttpTestReply reply = Exchange(m_request);
        EXPECT_TRUE(reply.closed);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(fake.Lookups(), 1);
        EXPECT_EQ(m_ownerWindow.Take().size(), c.maker == ::geteuid() ? 1u : 0u);
    }
}

// The same with the kernel's answer: a client that runs as another user
// (uid 65534, in a child process of the superuser) and knows the token and
// the cookie gets no reply; the next request of this user is served.
TEST_F(ServerOfAnOwnerTest, AClientOfAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs the superuser, to run a client as another user";

    // The child makes no thread and calls only the system: it exits 0 when
    // the server closed without a byte, 1 after a reply, 2 when it could not
    // become the other user or connect, 3 when the server kept it open.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 ||
            ::setresuid(65534, 65534, 65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in server{};
        server.sin_family = AF_INET;
        server.sin_port = htons(m_port);
        server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&server), sizeof server) != 0) ::_exit(2);
        ::send(fd, m_request.data(), m_request.size(), MSG_NOSIGNAL);
        pollfd readable{fd, POLLIN, 0};
        if (::poll(&readable, 1, 60000) != 1) ::_exit(3);
        char byte;
        ::_exit(::recv(fd, &byte, 1, 0) == 0 ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(m_ownerWindow.Take().empty());
    EXPECT_EQ(m_owned.GetWorkerCount(), 0);
    EXPECT_EQ(Exchange(m_request).status, "200");
    EXPECT_EQ(m_ownerWindow.Take().size(), 1u);
}

// Head lines that the server could read otherwise than the browser means
// them: 400, and the form is not applied. A line of 1,021 characters (with
// its CR LF, 1,023) and a colon after white space are whole and good; one of
// 1,022 fills the buffer with its CR.
TEST_F(HttpServerTest, HeadLinesThatReadTwoWaysAreRefused) {
    const std::string port = std::to_string(m_port);
    const std::string host = HostLine();
    const std::string body = "h001_1=102";
    const std::string length = "Content-Length: 10\r\n";
    const struct {
        std::string lines;
        const char* status;
    } cases[] = {
        // A cut line's rest, read as a line of its own, names this server.
        {"Host: evil.example:" + port + "\r\nX-Pad: " + std::string(1016, 'a') + host + length, "400"},
        // A line of 1,023 characters: its cut would end the head at the
        // line end behind it.
        {host + "X-Pad: " + std::string(1016, 'a') + "\r\nOrigin: http://evil.example\r\n" + length, "400"},
        {host + "X-Pad: " + std::string(1014, 'a') + "\r\n" + length, "200"},
        {host + "X-Pad: " + std::string(1015, 'a') + "\r\n" + length, "400"},
        {host + host + length, "400"},
        {"Host : 127.0.0.1:" + port + "\r\n" + length, "400"},
        {host + " Host: evil.example\r\n" + length, "400"},  // a folded line
        {host + "X Pad: a\r\n" + length, "400"},
        {host + "X-Pad: a b: c\r\n" + length, "200"},
        {host + "Origin: http://127.0.0.1:" + port + "\r\nOrigin: http://127.0.0.1:" + port + "\r\n" + length, "400"},
        {host + length + length, "400"},
        {host + length + "content-length: 10\r\n", "400"},
        {host + "Sec-Fetch-Site: cross-site\r\nSec-Fetch-Site: same-origin\r\n" + length, "400"},
        {host + "Sec-Fetch-Site: same-origin\r\nsec-fetch-site: cross-site\r\n" + length, "400"},
    };
    for (const auto& c : cases) {
        {
            std::lock_guard lock(ImageLock);
            ResetImageForTest();
        }
        const std::string before = SetValueOf001();
        const HttpTestReply reply = Exchange("POST /" + m_token + "/hoshu.html HTTP/1.0\r\n" + CookieLine() + c.lines +
                                             "Content-Type: application/x-www-form-urlencoded\r\n\r\n" + body);
        EXPECT_EQ(reply.status, c.status) << c.lines;
        EXPECT_EQ(SetValueOf001() != before, std::string(c.status) == "200") << c.lines;
        if (!reply.status.empty()) ExpectOwnOriginOnly(reply, c.lines);
    }
}

// A body that trickles in holds its worker only until the request's
// deadline (about ten seconds for this one): the connection is then closed
// without a reply, and the form is not applied. (A pause of ten seconds
// between two bytes ends the body, as every wait for it does, the bytes that
// came used: on a machine so busy that this test's thread stood still that
// long, only the close is checked.)
TEST_F(HttpServerTest, ABodyThatTricklesIsClosedAtTheRequestDeadline) {
    const std::string before = SetValueOf001();
    HttpTestClient slow(m_port);
    ASSERT_TRUE(
        slow.Send("POST /" + m_token + "/hoshu.html HTTP/1.0\r\n" + HeadLines() +
                  "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 1000\r\n\r\nh001_1=102&"));
    // A byte every 200 ms until the server closes; at most two minutes.
    const auto until = Clock::now() + std::chrono::minutes(2);
    auto sent = Clock::now();
    auto longestPause = Clock::duration::zero();
    bool closed = false;
    std::string reply;
    while (!closed && Clock::now() < until) {
        reply += slow.ReadAll(&closed, 200);
        if (closed) break;
        slow.Send("x");
        longestPause = std::max(longestPause, Clock::now() - sent);
        sent = Clock::now();
    }
    EXPECT_TRUE(closed);
    EXPECT_TRUE(WaitUntil([&] { return m_server.GetWorkerCount() == 0; }));
    if (longestPause < std::chrono::seconds(HTTP_BODY_TIMEOUT_SECONDS - 1)) {
        EXPECT_EQ(reply, "");
        EXPECT_EQ(SetValueOf001(), before);
    }
}

// Content-Length: the exact name only; an empty value is none; the largest
// body is taken whole and one byte more gets no reply. A head of 100 header
// lines is answered, one of 101 is not.
TEST_F(HttpServerTest, HeadAndBodyLimits) {
    auto lines = [](int n) {
        std::string head;
        for (int i = 0; i < n; ++i) head += "X-Line: " + std::to_string(i) + "\r\n";
        return head;
    };
    EXPECT_EQ(Exchange("GET /" + m_token + "/ HTTP/1.0\r\n" + CookieLine() + lines(99) + "\r\n").status, "200");
    EXPECT_EQ(Exchange("GET /" + m_token + "/ HTTP/1.0\r\n" + CookieLine() + lines(100) + "\r\n").raw, "");

    const std::string before = SetValueOf001();
    HttpTestReply reply =
        Exchange("POST /" + m_token + "/hoshu.html HTTP/1.0\r\n" + CookieLine() +
                 "Content-Type: application/x-www-form-urlencoded\r\ncontent-length: 10\r\n\r\nh001_1=102");
    EXPECT_EQ(reply.status, "200");
    EXPECT_EQ(reply.body, kIndexPage);  // no form: no redirect
    EXPECT_EQ(SetValueOf001(), before);
    reply = Exchange("POST /" + m_token + "/hoshu.html HTTP/1.0\r\n" + CookieLine() +
                     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: \r\n\r\n");
    EXPECT_EQ(reply.body, kIndexPage);
    EXPECT_EQ(SetValueOf001(), before);

    std::string large = "h001_1=102&w=";
    large.resize(2024000, 'x');
    reply = Post("/{T}/hoshu.html", large);
    EXPECT_EQ(reply.status, "200");
    EXPECT_NE(SetValueOf001(), before);

    large += 'x';
    reply =
        Exchange("POST /" + m_token + "/hoshu.html HTTP/1.0\r\n" + CookieLine() + "Content-Length: 2024001\r\n\r\n");
    EXPECT_TRUE(reply.closed);
    EXPECT_EQ(reply.raw, "");
    reply = Exchange("POST /" + m_token + "/hoshu.html HTTP/1.0\r\n" + CookieLine() + "Content-Length: -1\r\n\r\n");
    EXPECT_EQ(reply.raw, "");
}

// A post with a usage error and duplicates: the usage message only, once,
// shown with the lock free; the page and the redirect inside the length.
// What a posted form did goes to the page with the next data script, which
// the reply's page loads: no message waits on the desktop.
TEST_F(HttpServerTest, PostedFormIsReportedToTheNextScriptAndRedirects) {
    auto row = [](const std::string& n, const std::string& number, const std::string& usage) {
        const std::string s = "m070_" + n + "n";
        return s + "1=" + number + "&" + s + "2=N" + n + "&" + s + "4=" + usage;
    };
    const std::string body = row("0000", "111", "1") + "&" + row("0049", "111", "1") + "&" + row("0060", "222", "0");
    const std::string target = "/{T}/hoshu/16tansyuku_1.html?b=1";
    const HttpTestReply reply = Post(target, body);
    EXPECT_EQ(reply.status, "200");
    const std::string redirect = "<HTML>\r\n<HEAD>\r\n<script language=\"JavaScript\"><!--\r\nlocation.href=\"" +
                                 WithToken(target) + "\";\r\n--></script>\r\n</HEAD>\r\n</HTML>\r\n";
    EXPECT_EQ(reply.body, kSpeedDialPage + redirect);
    EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size()));
    EXPECT_EQ(m_boxes.CallCount(), 0u);
    EXPECT_EQ(g_phoneBookLoaded, 1);

    const std::string script = Get("/{T}/hoshu/16_1.js?2").body;
    // The row with the usage error is not stored: each of its fields is named.
    std::string refused;
    for (int k = 1; k <= 6; ++k)
        refused += std::string(k > 1 ? "," : "") + "\"m070_0060n" + std::to_string(k) + "\",\"" +
                   (k == 4 ? "短縮番号 0060 の用途が「0」または範囲外に設定されています。"_sjis : FORM_ROW_NOT_STORED) +
                   "\"";
    const std::string report =
        "\r\nvar arPosted=\"" + WithToken(target) +
        "\";\r\nvar arStored=[\"m070_0000n\",\"m070_0049n\"];\r\nvar arRefused=[" + refused + "];\r\nvar arNotes=[\"" +
        "短縮番号0000番と0049番が重複して登録されています。\\x0Aこのままファイルの保存やダウンロードも可能ですが確認してください。"_sjis +
        "\"];\r\n";
    ASSERT_GE(script.size(), report.size());
    EXPECT_EQ(script.substr(script.size() - report.size()), report);
    // One script takes it.
    EXPECT_EQ(Get("/{T}/hoshu/16_1.js?2").body.find("arPosted"), std::string::npos);
    EXPECT_EQ(m_boxes.CallCount(), 0u);
}

// A name posted to the extension page survives the two data scripts that
// commit and refresh the copies, and the menu's close.
TEST_F(HttpServerTest, ExtensionNameSurvivesScriptsAndStop) {
    {
        std::lock_guard lock(ImageLock);
        SyncPhoneBookCopies(0);
    }
    EXPECT_EQ(Post("/{T}/hoshu/17tel_1.html", "m072_101n1=101&m072_101n2=NAME&m072_101n3=YOMI").status, "200");
    EXPECT_EQ(Get("/{T}/hoshu/23_2.js").status, "200");
    EXPECT_EQ(Get("/{T}/hoshu/23_2.js").status, "200");
    {
        std::lock_guard lock(ImageLock);
        m_server.Stop();
        if (g_duplicateCheck == 1) SyncPhoneBookCopies(1);
    }
    m_server.WaitForWorkers();
    ExtensionDirectoryEntry e;
    ASSERT_EQ(LoadExtensionDirectoryEntry(0, 101, e), 1);
    EXPECT_EQ(std::string(e.Name()), "NAME");
    EXPECT_EQ(std::string(e.Reading()), "YOMI");
}

// A client that sends its request a byte at a time holds nothing that
// another request needs.
TEST_F(HttpServerTest, SlowClientDelaysNoOther) {
    HttpTestClient slow(m_port);
    const std::string request = "GET /" + m_token + "/hoshu.html HTTP/1.0\r\n" + CookieLine() + "\r\n";
    ASSERT_TRUE(slow.Send(request.substr(0, 10)));
    ASSERT_TRUE(WaitUntil([&] { return m_server.GetWorkerCount() == 1; }));
    EXPECT_EQ(Get("/{T}/16_1.js?1").status, "200");
    EXPECT_EQ(Get("/{T}/sub/").body, kSubIndexPage);
    for (size_t i = 10; i < request.size(); ++i) ASSERT_TRUE(slow.Send(request.substr(i, 1)));
    EXPECT_EQ(ParseHttpReply(slow.ReadAll(), true).body, kIndexPage);
}

// At the worker limit the server stops accepting: more connections wait in
// the kernel's queue, which takes a burst of them whole (a full queue would
// drop their connects, to be tried again a second and more later), and each
// is answered once a worker is free.
TEST_F(HttpServerTest, ConnectionsBeyondTheWorkersWaitAndAreAnswered) {
    std::vector<std::unique_ptr<HttpTestClient>> idle;
    for (int i = 0; i < HTTP_WORKER_LIMIT; ++i) {
        idle.push_back(std::make_unique<HttpTestClient>(m_port));
        ASSERT_TRUE(WaitUntil([&] { return m_server.GetWorkerCount() == i + 1; }));
    }
    constexpr int kWaiting = 48;
    std::vector<std::unique_ptr<HttpTestClient>> waiting;
    for (int i = 0; i < kWaiting; ++i)
        waiting.push_back(std::make_unique<HttpTestClient>(m_port, HttpTestClient::DONT_WAIT));
    EXPECT_TRUE(WaitUntil(
        [&] { return std::all_of(waiting.begin(), waiting.end(), [](const auto& w) { return w->Established(); }); }));
    for (auto& w : waiting) ASSERT_TRUE(w->Send("GET /" + m_token + "/ HTTP/1.0\r\n" + HeadLines() + "\r\n"));
    EXPECT_EQ(m_server.GetWorkerCount(), HTTP_WORKER_LIMIT);

    idle.clear();
    for (auto& w : waiting) {
        bool closed = false;
        const std::string bytes = w->ReadAll(&closed);
        const HttpTestReply reply = ParseHttpReply(bytes, closed);
        EXPECT_EQ(reply.status, "200");
        EXPECT_EQ(reply.body, kIndexPage);
    }
}

// A client that goes away in the middle of a reply ends only its worker.
TEST_F(HttpServerTest, ClientClosingMidReplyLeavesTheServerRunning) {
    TempFolder::WriteBytes(m_folder.File("big.txt"), std::string(4 * 1024 * 1024, 'b'));
    {
        HttpTestClient client(m_port);
        client.Send("GET /" + m_token + "/big.txt HTTP/1.0\r\n" + CookieLine() + "\r\n");
        EXPECT_FALSE(client.ReadSome(100).empty());
    }
    ASSERT_TRUE(WaitUntil([&] { return m_server.GetWorkerCount() == 0; }));
    EXPECT_EQ(Get("/{T}/").body, kIndexPage);
}

// Stop wakes a worker that waits for its client, and one that waits for the
// lock: neither replies. A server stopped before its accept thread ran
// stops cleanly.
TEST_F(HttpServerTest, StopWakesWaitingWorkers) {
    HttpTestClient reading(m_port);
    reading.Send("GET /" + m_token + "/hoshu.html HT");
    HttpTestClient locked(m_port);
    {
        std::lock_guard lock(ImageLock);
        locked.Send("GET /" + m_token + "/16_1.js?1 HTTP/1.0\r\n" + CookieLine() + "\r\n");
        ASSERT_TRUE(WaitUntil([&] { return m_server.GetWorkerCount() == 2; }));
        m_server.Stop();
        EXPECT_EQ(m_server.IsRunning(), 0);
        EXPECT_EQ(m_server.DrawLaunchUrl(), "");
    }
    m_server.WaitForWorkers();
    bool closed = false;
    EXPECT_EQ(reading.ReadAll(&closed), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(locked.ReadAll(&closed), "");
    EXPECT_TRUE(closed);

    for (int i = 0; i < 20; ++i) {
        CEasyHttpServer quick;
        quick.SetPort(0);
        ASSERT_EQ(quick.Start(), 1);
        StopServer(quick);
    }
}

// One run per server object; setters change nothing once it started; the
// owner hears of every connection; a failed listen may be tried again.
TEST_F(HttpServerTest, LifecycleOfAServerObject) {
    HttpServerConfig config;
    m_server.GetConfig(config);
    m_server.SetIndexPage("other.html");
    m_server.SetPort(1);
    HttpServerConfig after;
    m_server.GetConfig(after);
    EXPECT_EQ(after.indexPage, config.indexPage);
    EXPECT_EQ(after.port, config.port);
    EXPECT_EQ(m_server.Start(), 0);
    StopServer(m_server);
    EXPECT_EQ(m_server.Start(), 0);
    EXPECT_EQ(m_boxes.CallCount(), 0u);

    CEasyHttpServer never;
    never.Stop();
    EXPECT_EQ(never.IsRunning(), 0);

    ScopedWindow owner("menu");
    CEasyHttpServer owned;
    owned.SetOwnerWindow(owner.Handle());
    StartServer(owned);  // the launch URL's connection
    EXPECT_EQ(Get("/{T}/").body, kIndexPage);
    const auto messages = owner.Take();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].message, 2025u);
    EXPECT_EQ(messages[1].message, 2025u);
    StopServer(owned);

    CTcpSocket blocker;
    ASSERT_EQ(blocker.Create(SOCKET_STREAM), 1);
    ASSERT_EQ(blocker.Listen(ListenParams{0, 1, "127.0.0.1"}), 1);
    CEasyHttpServer busy;
    busy.SetPort(blocker.GetLocalPort());
    EXPECT_EQ(busy.Start(), 0);
    ASSERT_EQ(m_boxes.CallCount(), 1u);
    EXPECT_EQ(m_boxes.Calls()[0].text.rfind("\nバインドに失敗しました。\nerr:"_sjis, 0), 0u);
    EXPECT_EQ(busy.IsRunning(), 0);
    blocker.Close();
    EXPECT_EQ(busy.Start(), 1);
    StopServer(busy);
}

}  // namespace
