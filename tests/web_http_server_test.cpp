// The web editor server against raw loopback clients: the token, the Part of
// the path that reaches the page folder, the head and body limits, the form
// checks and the editing copies, slow and vanishing clients, and stopping.
#include "web/http_server.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/executor.h"
#include "phonebook/extension_directory.h"
#include "phonebook/phone_book_image.h"
#include "phonebook/speed_dial.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/time_seam.h"
#include "tests/support/http_client.h"
#include "tests/support/image_fixture.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"
#include "web/http_worker.h"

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
        // The join comes before free is read, so the plain bool needs no lock of its own. The
        // helper thread also gives the lock back itself, as a mutex must be released by the thread
        // that took it.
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
    // Runs on the steady clock, so neither the fake time of the fixture nor a change of the wall
    // clock moves the limit. The condition is tested before the first sleep, and a false result
    // means that the time ran out.
    const auto until = Clock::now() + std::chrono::seconds(20);
    while (!condition()) {
        if (Clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Each text is different, so the body of a reply tells which file was served.
const std::string kIndexPage = "<html>index</html>";
const std::string kSubIndexPage = "<html>sub</html>";
const std::string kSpacedPage = "spaced page";
const std::string kCapitalPage = "<HTML>capital</HTML>";
const std::string kSpeedDialPage = "<html>speed dial</html>";
const std::string kExtensionPage = "<html>extensions</html>";
const std::string kCommonScript = "var common = 1;";

class HttpServerTest : public ImageTest {
protected:
    // Builds the page folder before the server starts. The index page exists in the root and in
    // sub with different texts, and the link "out" leads to a second folder that the server must
    // not serve from.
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
    // The workers use the image, so they have to be gone before ImageTest takes it down. Some
    // tests have stopped m_server already, so stopping it a second time must do no harm.
    void TearDown() override {
        StopServer(m_server);
        ImageTest::TearDown();
    }

    void StartServer(CEasyHttpServer& server) {
        // Port 0 lets the system choose a free port. The real one is known only after Start and is
        // taken from the browser URL.
        server.SetPort(0);
        server.SetDocumentRoot(m_folder.Path() + "/");
        server.SetIndexPage("hoshu.html");
        ASSERT_EQ(server.Start(), 1);
        const std::string url = server.GetBrowserUrl();
        const std::string prefix = "http://127.0.0.1:";
        ASSERT_EQ(url.compare(0, prefix.size(), prefix), 0) << url;
        const size_t slash = url.find('/', prefix.size());
        m_port = static_cast<uint16_t>(std::stoi(url.substr(prefix.size(), slash - prefix.size())));
        m_token = url.substr(slash + 1, url.size() - slash - 2);
    }
    // The phone-book menu's close.
    static void StopServer(CEasyHttpServer& server) {
        {
            // Stop is called with the lock held, but the wait comes after its release: a worker
            // may itself be waiting for ImageLock and could not end while this thread keeps it.
            std::lock_guard lock(ImageLock);
            server.Stop();
        }
        server.WaitForWorkers();
    }

    // "{T}" in the text becomes the token.
    std::string WithToken(std::string text) const {
        // The search starts again from the front after each replacement, so the loop ends only
        // because the token does not contain "{T}" itself.
        for (size_t at; (at = text.find("{T}")) != std::string::npos;) text.replace(at, 3, m_token);
        return text;
    }
    std::string HostLine() const { return "Host: 127.0.0.1:" + std::to_string(m_port) + "\r\n"; }

    // Sends the raw request and reads the whole reply.
    HttpTestReply Exchange(const std::string& raw) { return ExchangeHttp(m_port, raw); }
    HttpTestReply Get(const std::string& target) {
        return Exchange("GET " + WithToken(target) + " HTTP/1.0\r\n" + HostLine() + "\r\n");
    }
    // Lines in extra go between Host and Content-Type and must each end with \r\n. Content-Length
    // is the byte count of body, so a test that needs a wrong or missing length builds its request
    // by hand and calls Exchange.
    HttpTestReply Post(const std::string& target, const std::string& body, const std::string& extra = "") {
        return Exchange("POST " + WithToken(target) + " HTTP/1.1\r\n" + HostLine() + extra +
                        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body);
    }

    // The tests compare this reply from before and after a post of h001_1. They need only know
    // whether it changed, not what it says.
    std::string SetValueOf001() { return ExecuteCommandText(249, "*0011#"); }

    // The order of these members matters, since they are destroyed from the last to the first: the
    // server goes first, then the message box and time scopes, then the fakes they point to, and
    // the folders last.
    TempFolder m_folder;
    TempFolder m_outside;
    FakeTimeSeam m_time;
    ScopedTimeSeam m_timeScope{&m_time};
    LockWatchingMessageBox m_boxes;
    ScopedMessageBox m_boxScope{&m_boxes};
    CEasyHttpServer m_server;
    uint16_t m_port = 0;
    std::string m_token;
};

// The request line, the Part of the path that reaches the page folder, and
// the reply. A request refused with 404 makes no page data: the refresh of
// the editing copies that every data script does would clear g_usageError.
TEST_F(HttpServerTest, RequestLinesAndTheirReplies) {
    struct Case {
        std::string line;  // "{T}" is the token
        std::string status;
        std::string body;
        std::string contentType;  // "-": no Content-Type line
    };
    // Longer than the 1,023 characters that are kept, so the cut removes " HTTP/1.0" and with it
    // the second blank. The line then reads like "GET /{T}/", whose path is empty.
    const std::string longName(1100, 'a');
    const std::string scriptMark = "<!--";
    // Refusals have to hold after decoding: %2e%2e becomes "..", and %5c becomes a backslash,
    // which separates folders just as a slash does. The token must be followed directly by a
    // slash, so "{T}x" fails, and a second blank before the target fails too. PAGE.HTML is served,
    // but its type is the general one because the extension is matched by case.
    const Case cases[] = {
        {"GET /{T}/ HTTP/1.1", "200", kIndexPage, "text/html"},
        {"GET /{T}/", "200", kIndexPage, "text/html"},  // one blank: empty path
        {"GET /{T}/a%20b/c+d.html?x=1 HTTP/1.0", "200", kSpacedPage, "text/html"},
        {"GET /{T}/sub/ HTTP/1.0", "200", kSubIndexPage, "text/html"},
        {"GET /{T}/sub HTTP/1.0", "200", "", "-"},  // a folder: header only
        {"GET /{T}/block.txt HTTP/1.0", "200", std::string(1024, 'k'), "text/plain"},
        {"GET /{T}/empty.txt HTTP/1.0", "200", "", "-"},
        {"GET /{T}/PAGE.HTML HTTP/1.0", "200", kCapitalPage, "application/octet-stream"},
        {"GET /{T}/common/x.js HTTP/1.0", "200", kCommonScript, "application/octet-stream"},
        // A line cut at 1,023 characters keeps one blank: the index page.
        {"GET /{T}/" + longName + " HTTP/1.0", "200", kIndexPage, "text/html"},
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
            // Set under the lock, as the workers share this variable, and released before the
            // request is sent, because a worker that makes page data needs the lock.
            std::lock_guard lock(ImageLock);
            g_usageError = 1;
        }
        const HttpTestReply reply = Exchange(WithToken(c.line) + "\r\n" + HostLine() + "\r\n");
        EXPECT_TRUE(reply.closed) << c.line;
        EXPECT_EQ(reply.status, c.status) << c.line;
        EXPECT_EQ(reply.body, c.body) << c.line;
        EXPECT_EQ(reply.Header("Content-Type"), c.contentType) << c.line;
        // An empty file and a folder answer 200 without a body, so the length is compared only
        // where there is one.
        if (c.status == "200" && !c.body.empty()) {
            EXPECT_EQ(reply.Header("Content-Length"), std::to_string(c.body.size())) << c.line;
        }
        if (!c.status.empty()) {
            EXPECT_EQ(reply.Header("Server"), "EasyHttpServer/1.0") << c.line;
            EXPECT_EQ(reply.Header("Cache-Control"), "no-cache") << c.line;
            // The date has a fixed width: "Thu, 01 Jan 1970 00:00:00 GMT" has 29 characters.
            EXPECT_EQ(reply.Header("Date").size(), 29u) << c.line;
        }
        // 28_1.js has the form of a data script name, so the copies may have been refreshed before
        // its 404. The mark is therefore not checked for it.
        if (c.line.find("28_1.js") == std::string::npos) {
            std::lock_guard lock(ImageLock);
            EXPECT_EQ(g_usageError, 1) << "page data made for " << c.line;
        }
    }

    // Data scripts, made in memory: nothing is left in the page folder.
    for (const char* target : {"/{T}/16_1.js?3", "/{T}/hoshu/22_1.js"}) {
        // The two targets differ in folder as well: a data script is answered in the root and
        // below hoshu, though neither place holds such a file.
        const HttpTestReply reply = Get(target);
        EXPECT_EQ(reply.status, "200") << target;
        EXPECT_EQ(reply.body.compare(0, scriptMark.size(), scriptMark), 0) << target;
        EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size())) << target;
        EXPECT_EQ(reply.Header("Content-Type"), "application/octet-stream") << target;
    }
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("16_1.js")));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("hoshu/22_1.js")));
    // The query selects the content: the same one gives the same script twice, while 3 and 4 give
    // different ones.
    EXPECT_EQ(Get("/{T}/16_1.js?3").body, Get("/{T}/16_1.js?3").body);
    EXPECT_NE(Get("/{T}/16_1.js?3").body, Get("/{T}/16_1.js?4").body);
}

// Another host or port in Host, another origin in Origin: 404, and the form
// is not applied.
TEST_F(HttpServerTest, OtherHostsAndOriginsAreRefused) {
    const std::string port = std::to_string(m_port);
    const std::string body = "h001_1=102";
    const std::string before = SetValueOf001();
    // The Origin entries are sent without a Host line. That is not what gets them refused, since
    // HeadAndBodyLimits has requests without Host answered with 200.
    const std::string refused[] = {
        "Host: evil.example:" + port + "\r\n", "Host: 127.0.0.1:1\r\n",
        "Origin: http://evil.example\r\n",     "Origin: null\r\n",
        "oRiGiN: http://127.0.0.1:1\r\n",
    };
    for (const std::string& extra : refused) {
        const HttpTestReply reply = Exchange("POST /" + m_token + "/x.html HTTP/1.1\r\n" + extra +
                                             "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                                             std::to_string(body.size()) + "\r\n\r\n" + body);
        EXPECT_EQ(reply.status, "404") << extra;
        // The 404 alone would not tell whether the form had been applied before the refusal, so
        // the set value is compared after each request.
        EXPECT_EQ(SetValueOf001(), before) << extra;
    }
    // The counterpart: the same form with the server's own host and origin is applied, so the body
    // itself was acceptable.
    const HttpTestReply reply = Post("/{T}/hoshu.html", body, "Origin: http://127.0.0.1:" + port + "\r\n");
    EXPECT_EQ(reply.status, "200");
    EXPECT_NE(SetValueOf001(), before);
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
    // No Host line is sent here, so the number of header lines is exactly the one given to lines.
    EXPECT_EQ(Exchange("GET /" + m_token + "/ HTTP/1.0\r\n" + lines(100) + "\r\n").status, "200");
    EXPECT_EQ(Exchange("GET /" + m_token + "/ HTTP/1.0\r\n" + lines(101) + "\r\n").raw, "");

    const std::string before = SetValueOf001();
    // The body has exactly the 10 bytes announced, so only the lower-case header name keeps the
    // form from being read.
    HttpTestReply reply =
        Exchange("POST /" + m_token +
                 "/hoshu.html HTTP/1.0\r\n"
                 "Content-Type: application/x-www-form-urlencoded\r\ncontent-length: 10\r\n\r\nh001_1=102");
    EXPECT_EQ(reply.status, "200");
    EXPECT_EQ(reply.body, kIndexPage);  // no form: no redirect
    EXPECT_EQ(SetValueOf001(), before);
    reply = Exchange("POST /" + m_token +
                     "/hoshu.html HTTP/1.0\r\n"
                     "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: \r\n\r\n");
    EXPECT_EQ(reply.body, kIndexPage);
    EXPECT_EQ(SetValueOf001(), before);

    std::string large = "h001_1=102&w=";
    // The field w only fills the body up: 13 characters of text and 2,023,987 times x make
    // 2,024,000 bytes. That h001_1 then takes effect shows that a body of this size is accepted.
    large.resize(2024000, 'x');
    reply = Post("/{T}/hoshu.html", large);
    EXPECT_EQ(reply.status, "200");
    EXPECT_NE(SetValueOf001(), before);

    large += 'x';
    // Only the head is sent. The connection closes without a reply on the announced length alone,
    // before a single body byte has arrived.
    reply = Exchange("POST /" + m_token + "/hoshu.html HTTP/1.0\r\nContent-Length: 2024001\r\n\r\n");
    EXPECT_TRUE(reply.closed);
    EXPECT_EQ(reply.raw, "");
    reply = Exchange("POST /" + m_token + "/hoshu.html HTTP/1.0\r\nContent-Length: -1\r\n\r\n");
    EXPECT_EQ(reply.raw, "");
}

// A post with a usage error and duplicates: the usage message only, once,
// shown with the lock free; the page and the redirect inside the length.
// What a posted form did goes to the page with the next data script, which
// the reply's page loads: no message waits on the desktop.
TEST_F(HttpServerTest, PostedFormIsReportedToTheNextScriptAndRedirects) {
    // Makes the fields of one speed dial row. row("0000", "111", "1") gives
    // m070_0000n1=111&m070_0000n2=N0000&m070_0000n4=1.
    auto row = [](const std::string& n, const std::string& number, const std::string& usage) {
        const std::string s = "m070_" + n + "n";
        return s + "1=" + number + "&" + s + "2=N" + n + "&" + s + "4=" + usage;
    };
    // Rows 0000 and 0049 share the number 111, which makes the duplicate note. Row 0060 has usage
    // 0, which makes the refusal.
    const std::string body = row("0000", "111", "1") + "&" + row("0049", "111", "1") + "&" + row("0060", "222", "0");
    const std::string target = "/{T}/hoshu/16tansyuku_1.html?b=1";
    const HttpTestReply reply = Post(target, body);
    EXPECT_EQ(reply.status, "200");
    const std::string redirect = "<HTML>\r\n<HEAD>\r\n<script language=\"JavaScript\"><!--\r\nlocation.href=\"" +
                                 WithToken(target) + "\";\r\n--></script>\r\n</HEAD>\r\n</HTML>\r\n";
    // The redirect follows the complete page in the same body, so Content-Length has to cover
    // both. It leads back to the posted target with its token and query, from where the page loads
    // its scripts again.
    EXPECT_EQ(reply.body, kSpeedDialPage + redirect);
    EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size()));
    EXPECT_EQ(m_boxes.CallCount(), 0u);
    EXPECT_EQ(g_phoneBookLoaded, 1);

    const std::string script = Get("/{T}/hoshu/16_1.js?2").body;
    // Stored rows are listed by name alone, refused fields as a name followed by its message. The
    // doubled backslash puts the four characters \x0A into the script, so the line break arises
    // only when the browser reads the string.
    const std::string report =
        "\r\nvar arPosted=\"" + WithToken(target) +
        "\";\r\nvar arStored=[\"m070_0000n\",\"m070_0049n\"];\r\nvar arRefused=[\"m070_0060n4\",\"" +
        "短縮番号 0060 の用途が「0」または範囲外に設定されています。"_sjis + "\"];\r\nvar arNotes=[\"" +
        "短縮番号0000番と0049番が重複して登録されています。\\x0Aこのままファイルの保存やダウンロードも可能ですが確認してください。"_sjis +
        "\"];\r\n";
    // Without this check a script shorter than the report would make the subtraction below wrap
    // around.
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
    // Asked for twice, so that a name lost only by the second refresh would also be noticed.
    EXPECT_EQ(Get("/{T}/hoshu/23_2.js").status, "200");
    EXPECT_EQ(Get("/{T}/hoshu/23_2.js").status, "200");
    {
        // Stop and the last sync share one hold of the lock, so no worker can change the copies
        // between them. The workers are awaited only after the release, and the entry is read once
        // they have ended.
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
    const std::string request = "GET /" + m_token + "/hoshu.html HTTP/1.0\r\n\r\n";
    ASSERT_TRUE(slow.Send(request.substr(0, 10)));
    // Makes sure that the slow client really occupies a worker before the other requests are sent.
    ASSERT_TRUE(WaitUntil([&] { return m_server.GetWorkerCount() == 1; }));
    // A data script is made under ImageLock, so this reply shows that the waiting worker does not
    // hold it. The next request does the same for a plain file.
    EXPECT_EQ(Get("/{T}/16_1.js?1").status, "200");
    EXPECT_EQ(Get("/{T}/sub/").body, kSubIndexPage);
    for (size_t i = 10; i < request.size(); ++i) ASSERT_TRUE(slow.Send(request.substr(i, 1)));
    EXPECT_EQ(ParseHttpReply(slow.ReadAll(), true).body, kIndexPage);
}

// At most 32 workers: the 33rd idle connection is closed at once.
TEST_F(HttpServerTest, ThirtyThirdIdleConnectionIsClosed) {
    std::vector<std::unique_ptr<HttpTestClient>> idle;
    for (int i = 0; i < HTTP_WORKER_LIMIT; ++i) {
        idle.push_back(std::make_unique<HttpTestClient>(m_port));
        // Waiting after each connection keeps the count exact. These clients send nothing, so
        // their workers stay, and the limit is reached with the last of them.
        ASSERT_TRUE(WaitUntil([&] { return m_server.GetWorkerCount() == i + 1; }));
    }
    HttpTestClient extra(m_port);
    bool closed = false;
    EXPECT_EQ(extra.ReadAll(&closed), "");
    EXPECT_TRUE(closed);
    // Destroying the clients closes their connections, which ends the workers. The request after
    // that shows that the places can be used again.
    idle.clear();
    ASSERT_TRUE(WaitUntil([&] { return m_server.GetWorkerCount() == 0; }));
    EXPECT_EQ(Get("/{T}/").body, kIndexPage);
}

// A client that goes away in the middle of a reply ends only its worker.
TEST_F(HttpServerTest, ClientClosingMidReplyLeavesTheServerRunning) {
    // Large enough that the worker is most likely still sending when the client goes away.
    TempFolder::WriteBytes(m_folder.File("big.txt"), std::string(4 * 1024 * 1024, 'b'));
    {
        HttpTestClient client(m_port);
        client.Send("GET /" + m_token + "/big.txt HTTP/1.0\r\n\r\n");
        // Receiving something proves that the reply has begun. The client is then destroyed at the
        // end of the block with the rest unread.
        EXPECT_FALSE(client.ReadSome(100).empty());
    }
    ASSERT_TRUE(WaitUntil([&] { return m_server.GetWorkerCount() == 0; }));
    EXPECT_EQ(Get("/{T}/").body, kIndexPage);
}

// Stop wakes a worker that waits for its client, and one that waits for the
// lock: neither replies. A server stopped before its accept thread ran
// stops cleanly.
TEST_F(HttpServerTest, StopWakesWaitingWorkers) {
    // The request line stops in the middle, so this worker keeps waiting for its client.
    HttpTestClient reading(m_port);
    reading.Send("GET /" + m_token + "/hoshu.html HT");
    HttpTestClient locked(m_port);
    {
        // Holding the lock here stops the second worker at its data script. Stop is called inside
        // the same block, so it must return without waiting for the workers, or neither side could
        // go on.
        std::lock_guard lock(ImageLock);
        locked.Send("GET /" + m_token + "/16_1.js?1 HTTP/1.0\r\n\r\n");
        ASSERT_TRUE(WaitUntil([&] { return m_server.GetWorkerCount() == 2; }));
        m_server.Stop();
        EXPECT_EQ(m_server.IsRunning(), 0);
        EXPECT_EQ(m_server.GetBrowserUrl(), "");
    }
    m_server.WaitForWorkers();
    bool closed = false;
    EXPECT_EQ(reading.ReadAll(&closed), "");
    EXPECT_TRUE(closed);
    EXPECT_EQ(locked.ReadAll(&closed), "");
    EXPECT_TRUE(closed);

    // Stopping directly after Start may come before or after the accept thread first runs. Twenty
    // rounds make it likelier that both orders occur.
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
    // Start is refused while the server runs and again after it has stopped. Neither refusal shows
    // a message, unlike the failed bind further down.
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
    // This also replaces m_port and m_token, so the Get below reaches owned and its single
    // connection makes a single message.
    StartServer(owned);
    EXPECT_EQ(Get("/{T}/").body, kIndexPage);
    const auto messages = owner.Take();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, 2025u);
    StopServer(owned);

    // Occupies a port chosen by the system, so that the bind of busy on the same port has to fail.
    CTcpSocket blocker;
    ASSERT_EQ(blocker.Create(SOCKET_STREAM), 1);
    ASSERT_EQ(blocker.Listen(ListenParams{0, 1, "127.0.0.1"}), 1);
    CEasyHttpServer busy;
    busy.SetPort(blocker.GetLocalPort());
    EXPECT_EQ(busy.Start(), 0);
    ASSERT_EQ(m_boxes.CallCount(), 1u);
    // rfind with position 0 tests only the beginning of the text, so the error number after "err:"
    // is left open.
    EXPECT_EQ(m_boxes.Calls()[0].text.rfind("\nバインドに失敗しました。\nerr:"_sjis, 0), 0u);
    EXPECT_EQ(busy.IsRunning(), 0);
    blocker.Close();
    // A failed Start does not use up the one run of the object: once the port is free, the same
    // object starts.
    EXPECT_EQ(busy.Start(), 1);
    StopServer(busy);
}

// The path ends at the first question mark and is decoded: slashes become backslashes, + a blank,
// and broken escapes such as %zz or a cut %4 stay as written. The query is kept undecoded, further
// question marks included. A target without a second blank still succeeds but leaves the path
// empty, while a line without any blank fails.
TEST(HttpWorkerParsers, RequestLines) {
    struct Case {
        const char* line;
        int result;
        const char* path;
        const char* query;
    };
    const Case cases[] = {
        {"GET / HTTP/1.1", 1, "\\", ""},
        {"GET /", 1, "", ""},
        {"GET /a%20b/c+d.html?x=1 HTTP/1.0", 1, "\\a b\\c d.html", "x=1"},
        {"GET /p?a=%20?b HTTP/1.0", 1, "\\p", "a=%20?b"},
        {"GET /%zz%4 HTTP/1.0", 1, "\\%zz%4", ""},
        {"GET", 0, "", ""},
    };
    for (const Case& c : cases) {
        // A new worker for each case, so that no path or query of the case before can remain.
        CEasyHttpWorker worker;
        EXPECT_EQ(worker.ParseRequestLine(c.line), c.result) << c.line;
        EXPECT_EQ(worker.Path(), c.path) << c.line;
        EXPECT_EQ(worker.Query(), c.query) << c.line;
    }

    std::string line = "GET /0123/x.html HTTP/1.0";
    EXPECT_TRUE(CEasyHttpWorker::StripAccessToken(line, "0123"));
    EXPECT_EQ(line, "GET /x.html HTTP/1.0");
    // The token must start right after the blank and slash and end at a slash. "/01234/" shows
    // that a matching beginning is not enough, and a refused line must come back unchanged.
    for (const char* refused : {"GET /0123 HTTP/1.0", "GET /01234/ HTTP/1.0", "GET x/0123/", "GET"}) {
        line = refused;
        EXPECT_FALSE(CEasyHttpWorker::StripAccessToken(line, "0123")) << refused;
        EXPECT_EQ(line, refused);
    }
}

// One worker takes all the lines, so their order counts: a line that is not recognized leaves the
// earlier value standing.
TEST(HttpWorkerParsers, HeaderLines) {
    CEasyHttpWorker worker;
    worker.ParseHeaderLine("Content-Length: 12");
    EXPECT_EQ(worker.ContentLength(), 12);
    worker.ParseHeaderLine("Content-Length:  007abc ");
    EXPECT_EQ(worker.ContentLengthText(), "007abc");
    // The text keeps its letters, while the number is read up to the first character that is not a
    // digit: 007abc gives 7.
    EXPECT_EQ(worker.ContentLength(), 7);
    worker.ParseHeaderLine("Content-Length: 1234567890");
    // Only the first nine digits count, so 1234567890 becomes 123456789, which still fits into an
    // int.
    EXPECT_EQ(worker.ContentLength(), 123456789);
    // Neither of the next two lines is taken, one for its lower-case name and one for the missing
    // blank after the colon, so the old length remains.
    worker.ParseHeaderLine("content-length: 99");
    worker.ParseHeaderLine("Content-Length:5");
    EXPECT_EQ(worker.ContentLength(), 123456789);
    worker.ParseHeaderLine("Content-Type: application/x-www-form-urlencoded ");
    EXPECT_EQ(worker.ContentTypeText(), "application/x-www-form-urlencoded");
    worker.ParseHeaderLine("Content-Length: ");
    EXPECT_EQ(worker.ContentLengthText(), "");
    // An empty value does replace the earlier one, and its length is 0.
    EXPECT_EQ(worker.ContentLength(), 0);
}

TEST(HttpWorkerParsers, ReplyTexts) {
    EXPECT_EQ(HttpDateText(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    EXPECT_EQ(HttpDateText(1797292800), "Tue, 15 Dec 2026 00:00:00 GMT");
    // The dot belongs to the folder name, so the file "c" counts as having no extension.
    EXPECT_STREQ(HttpContentTypeOf("a.b/c"), "application/octet-stream");
    EXPECT_STREQ(HttpContentTypeOf("x.htm"), "text/html");
    EXPECT_STREQ(HttpContentTypeOf("x.jpeg"), "image/jpeg");
    EXPECT_STREQ(HttpContentTypeOf("x.GIF"), "application/octet-stream");
    EXPECT_EQ(PageKeyOf("\\hoshu\\16_3.js"), "16_3.js");
    // The folder hoshu is dropped from the key, whereas the folder below system is put in front of
    // the file name: "a" and "1_2.js" give "a1_2.js".
    EXPECT_EQ(PageKeyOf("\\system\\a\\1_2.js"), "a1_2.js");
    EXPECT_TRUE(IsPageDataPath("\\x.json"));
    // Scripts below common and menu.js end in .js too, but are not page data.
    EXPECT_FALSE(IsPageDataPath("\\common\\x.js"));
    EXPECT_FALSE(IsPageDataPath("\\menu.js"));
    EXPECT_EQ(RedirectLocationText("/t/a.html?x=1&y=%22"), "/t/a.html?x=1&y=%22");
    // The quote, the less-than sign and the backslash are written as \x escapes, so a posted
    // target can end neither the quoted string nor the script element. Percent escapes pass
    // unchanged.
    EXPECT_EQ(RedirectLocationText("/\"</script>\\"), "/\\x22\\x3C/script\\x3E\\x5C");
}

}  // namespace
