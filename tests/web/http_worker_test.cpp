/*
 * Feeds literal strings to the HTTP worker's parsers and the reply helpers and compares the texts
 * they give. A worker keeps what it has parsed, so table cases get a fresh one each, while the
 * repeated-header checks share one on purpose. The reply helpers are free functions and need no
 * worker.
 */
#include "web/http_worker.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(HttpWorkerParsers, RequestLines) {
    struct Case {
        const char* line;
        int result;
        const char* path;
        const char* query;
    };
    // The query starts at the first "?" and stays undecoded, a later "?" included. In the path
    // "%20" becomes a blank, but "+" and broken escapes such as "%zz" stay. Without a version "GET
    // /" still succeeds, with an empty path.
    const Case cases[] = {
        {"GET / HTTP/1.1", 1, "\\", ""},
        {"GET /", 1, "", ""},
        {"GET /a%20b/c+d.html?x=1 HTTP/1.0", 1, "\\a b\\c d.html", "x=1"},
        {"GET /p?a=%20?b HTTP/1.0", 1, "\\p", "a=%20?b"},
        {"GET /%zz%4 HTTP/1.0", 1, "\\%zz%4", ""},
        {"GET", 0, "", ""},
    };
    for (const Case& c : cases) {
        CEasyHttpWorker worker;
        EXPECT_EQ(worker.ParseRequestLine(c.line), c.result) << c.line;
        EXPECT_EQ(worker.Path(), c.path) << c.line;
        EXPECT_EQ(worker.Query(), c.query) << c.line;
    }

    std::string line = "GET /0123/x.html HTTP/1.0";
    EXPECT_TRUE(CEasyHttpWorker::StripAccessToken(line, "0123"));
    EXPECT_EQ(line, "GET /x.html HTTP/1.0");
    // The token must be the whole first segment with a slash behind it; a refused line stays
    // unchanged.
    for (const char* refused : {"GET /0123 HTTP/1.0", "GET /01234/ HTTP/1.0", "GET x/0123/", "GET"}) {
        line = refused;
        EXPECT_FALSE(CEasyHttpWorker::StripAccessToken(line, "0123")) << refused;
        EXPECT_EQ(line, refused);
    }
}

// The Content-Length value of one line; only the exact name is read. A
// second Content-Length line, of any case, refuses the head.
TEST(HttpWorkerParsers, HeaderLines) {
    // The number stops at nine digits, so 1234567890 gives 123456789 while the text keeps all ten.
    const struct {
        const char* line;
        const char* text;
        int length;
    } cases[] = {
        {"Content-Length: 12", "12", 12},
        {"Content-Length:  007abc ", "007abc", 7},
        {"Content-Length: 1234567890", "1234567890", 123456789},
        {"content-length: 99", "", 0},
        {"Content-Length:5", "", 0},
        {"Content-Length: ", "", 0},
    };
    for (const auto& c : cases) {
        CEasyHttpWorker worker;
        EXPECT_TRUE(worker.ParseHeaderLine(c.line)) << c.line;
        EXPECT_EQ(worker.ContentLengthText(), c.text) << c.line;
        EXPECT_EQ(worker.ContentLength(), c.length) << c.line;
    }
    CEasyHttpWorker worker;
    EXPECT_TRUE(worker.ParseHeaderLine("Content-Type: text/plain"));
    EXPECT_TRUE(worker.ParseHeaderLine("Content-Type: application/x-www-form-urlencoded "));
    EXPECT_EQ(worker.ContentTypeText(), "application/x-www-form-urlencoded");
    // This spelling leaves the text empty yet counts as the first length line, so the next one
    // fails.
    EXPECT_TRUE(worker.ParseHeaderLine("content-length: 99"));
    EXPECT_FALSE(worker.ParseHeaderLine("Content-Length: 5"));
    EXPECT_EQ(worker.ContentLengthText(), "");
}

TEST(HttpWorkerParsers, ReplyTexts) {
    EXPECT_EQ(HttpDateText(0), "Thu, 01 Jan 1970 00:00:00 GMT");
    // 1797292800 / 86400 is 20802 days; 20802 mod 7 is 5, which moves Thursday to Tuesday.
    EXPECT_EQ(HttpDateText(1797292800), "Tue, 15 Dec 2026 00:00:00 GMT");
    EXPECT_STREQ(HttpContentTypeOf("a.b/c"), "application/octet-stream");
    EXPECT_STREQ(HttpContentTypeOf("x.htm"), "text/html");
    EXPECT_STREQ(HttpContentTypeOf("x.jpeg"), "image/jpeg");
    EXPECT_STREQ(HttpContentTypeOf("x.GIF"), "application/octet-stream");
    EXPECT_STREQ(HttpContentTypeOf("x.js"), "text/javascript");
    EXPECT_STREQ(HttpContentTypeOf("x.json"), "application/octet-stream");
    EXPECT_EQ(PageKeyOf("\\hoshu\\16_3.js"), "16_3.js");
    EXPECT_EQ(PageKeyOf("\\system\\a\\1_2.js"), "a1_2.js");
    // "x.json" counts as page data although its content type is the fallback.
    EXPECT_TRUE(IsPageDataPath("\\x.json"));
    EXPECT_FALSE(IsPageDataPath("\\common\\x.js"));
    EXPECT_FALSE(IsPageDataPath("\\menu.js"));
    EXPECT_EQ(RedirectLocationText("/t/a.html?x=1&y=%22"), "/t/a.html?x=1&y=%22");
    // A raw "</script>" would end the surrounding script element.
    EXPECT_EQ(RedirectLocationText("/\"</script>\\"), "/\\x22\\x3C/script\\x3E\\x5C");
}

}  // namespace
