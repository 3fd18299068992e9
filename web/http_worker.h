// The request worker of the web editor's server: one browser connection, one
// HTTP request, one reply, then the connection is closed.
//
// The worker reads the whole request (request line, header lines, body)
// before it takes ImageLock, so that a slow client delays no other request;
// a request that is refused is answered as soon as its head is read, its
// body never read. The whole request has one deadline: HTTP_REQUEST_TIMEOUT_SECONDS from the
// start of its reading, and for a body as long again as the body takes at
// HTTP_BODY_MIN_RATE bytes a second (a browser on this PC sends far faster);
// a request not whole by then is closed without a reply, so that clients
// that trickle their bytes cannot hold the workers. The lock is held only to
// see that the server still runs, to apply a posted form and to make a page
// data script; static files need none, and nothing is sent and no message
// waits under it.
//
// Request paths keep backslashes as separators ("/" of the target becomes
// "\"): the page keys and the tests see them so; the file system sees "/".
//
// What is refused, and why:
// - 400, a head that the server could read otherwise than the browser means
//   it: a header line that fills the line buffer (HTTP_LINE_SIZE - 1
//   characters, its CR counted) without its line end, a second Host, Origin,
//   Sec-Fetch-Site or Content-Length line, or white space before a header
//   name's colon. A Cookie line alone may be longer: its first
//   HTTP_COOKIE_LINE_LIMIT characters are read, the rest skipped.
// - 404, and nothing is applied, read or made: a path with a ".." component,
//   a control byte or more than HTTP_PATH_LIMIT characters (a request line
//   longer than HTTP_REQUEST_LINE_LIMIT is one: it is cut there and the
//   rest of the line is skipped); a request without the access token or the
//   session cookie; a Host header naming another host or port and an Origin
//   header naming another origin (a page of another site, or one that took
//   this address by DNS rebinding); a Sec-Fetch-Site header other than
//   "same-origin" or "none" (a request that another site's page made, also
//   one of another port of this PC).
// A path that begins with a launch code in the token's place is answered,
// once, with 303: the session cookie and the same page under the token.
// Every reply forbids its framing, its sniffing and its use by pages of
// other origins (X-Frame-Options, Content-Security-Policy frame-ancestors,
// X-Content-Type-Options, Cross-Origin-Resource-Policy), so that another
// site can neither frame the pages nor run a data script as its own.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/sockets.h"
#include "web/http_server.h"

// A head line is read into a buffer of this many bytes: at most 1,023
// characters, its CR among them.
constexpr int HTTP_LINE_SIZE = 1024;
constexpr int HTTP_HEADER_LINE_LIMIT = 100;
// The characters of a request line that are read, without its CR LF; a
// longer line is cut there.
constexpr size_t HTTP_REQUEST_LINE_LIMIT = HTTP_LINE_SIZE - 1;
// The characters of a Cookie line that are read, without its CR LF: the one
// header line that may be longer than the buffer. The rest of a longer one
// is skipped.
constexpr size_t HTTP_COOKIE_LINE_LIMIT = 16384;
// A line longer than this, in characters, ends the request without a reply.
constexpr size_t HTTP_LINE_SKIP_LIMIT = 1 << 20;
constexpr int HTTP_REQUEST_TIMEOUT_SECONDS = 10;
// The slowest body that a request's deadline makes room for, in bytes a
// second: the largest body adds about 10 seconds.
constexpr long long HTTP_BODY_MIN_RATE = 200000;
// Every wait for a byte of the head, and for more of the body.
constexpr int HTTP_BYTE_TIMEOUT_SECONDS = 10;
constexpr int HTTP_BODY_TIMEOUT_SECONDS = 10;
// A stalled client cannot hold a worker longer than this per send.
constexpr int HTTP_SEND_TIMEOUT_SECONDS = 10;
constexpr size_t HTTP_PATH_LIMIT = 259;
constexpr int HTTP_BLOCK_SIZE = 1024;
// The pause after every HTTP_PAUSE_BLOCKS full blocks of a reply.
constexpr int HTTP_PAUSE_BLOCKS = 10;
constexpr uint32_t HTTP_BLOCK_PAUSE_MS = 100;
// The page data script may take this many bytes.
constexpr size_t HTTP_PAGE_DATA_LIMIT = 12000;
// The pauses around the redirect script after a posted form.
constexpr int HTTP_REDIRECT_PAUSES = 20;
constexpr uint32_t HTTP_REDIRECT_PAUSE_BEFORE_MS = 100;
constexpr uint32_t HTTP_REDIRECT_PAUSE_AFTER_MS = 10;
constexpr const char* HTTP_FORM_CONTENT_TYPE = "application/x-www-form-urlencoded";

// The Content-Type of a file name: by the text from its last ".",
// case-sensitively; "application/octet-stream" for any other.
const char* HttpContentTypeOf(const std::string& fileName);

// The "Date: " value of a time: "%a, %d %b %Y %H:%M:%S GMT" in GMT, with the
// English day and month names whatever the process locale is.
std::string HttpDateText(time_t when);

// True when the path may be served: at most HTTP_PATH_LIMIT characters, no
// byte below 0x20 nor 0x7F, and no component ".." between backslashes.
bool IsServablePath(const std::string& path);

// A page data script is asked for: the path contains ".js" and neither
// "common" nor "menu".
bool IsPageDataPath(const std::string& path);

// The page key of a data-script path: every "\hoshu\" and "\system\"
// removed, then every backslash ("\hoshu\16_3.js" gives "16_3.js").
std::string PageKeyOf(const std::string& path);

// The text between quotes of the redirect script for a request target: the
// target as the browser sent it, every byte but letters, digits and
// "/-_.~?=&%+" written as \xHH, so that it stays inside a JavaScript string
// and cannot end the script element.
std::string RedirectLocationText(const std::string& target);

class CEasyHttpWorker {
public:
    // Without a server and a connection: only the parsers can be used.
    CEasyHttpWorker() = default;
    CEasyHttpWorker(std::shared_ptr<HttpServerState> server, std::unique_ptr<CTcpSocket> connection);
    CEasyHttpWorker(const CEasyHttpWorker&) = delete;
    CEasyHttpWorker& operator=(const CEasyHttpWorker&) = delete;

    // Handles the request; answers false, as a thread that ends at once.
    bool InitInstance();
    // Frees the body and closes the connection.
    void ExitInstance();

    // Fills the path and the query from the request line; 1, or 0 when the
    // line has no blank. The target is the text between the first and the
    // last blank; the query the text after its first "?", not decoded; the
    // path the rest, URL-decoded, with every "/" turned into "\".
    int ParseRequestLine(const std::string& line);
    // Records the value of a line beginning exactly with "Content-Length: "
    // or "Content-Type: " (white space cut at both ends; the length also as
    // the C library reads the number of its first 9 characters), and of a
    // Host, Origin, Cookie or Sec-Fetch-Site line (names of any case). A
    // later Content-Type line replaces an earlier one. False when the head
    // is to be refused: white space before the colon, or a second Host,
    // Origin, Sec-Fetch-Site or Content-Length line (a Content-Length name of
    // any case counts, though only the exact one is read).
    bool ParseHeaderLine(const std::string& line);

    // The first component of the request target: the text after the line's
    // first blank, when it begins with "/", up to the next "/"; empty when
    // there is no such "/".
    static std::string FirstSegmentOf(const std::string& line);
    // Takes "/TOKEN" out of the request line when the text after its first
    // blank begins with "/TOKEN/"; false (the line unchanged) otherwise.
    static bool StripAccessToken(std::string& line, const std::string& token);
    // The Cookie header values carry the cookie NAME=VALUE.
    static bool HasCookie(const std::vector<std::string>& cookieLines, const std::string& name,
                          const std::string& value);

    // Sends the reply for the path, the query and the form-posted flag.
    void SendResponse();
    // Sends the header lines of a reply in one piece: the status line
    // (200, 303, 400 or 404), Date, Server, Content-Type and Content-Length
    // when the length is above 0, Cache-Control, the lines that keep the
    // reply to its own origin, `extra` (whole lines) and the empty line. The
    // result of the send.
    int SendResponseHeader(int status, const char* contentType, long long contentLength, const std::string& extra = {});
    // The page data script of the path: the editing copies committed or
    // refreshed first, then the script built in memory, followed by the
    // report of the form posted last when no script took it yet. False when
    // it is empty. The caller holds ImageLock.
    bool WriteJsDataFile(const std::string& path, std::string& script);

    const std::string& Path() const { return m_path; }
    const std::string& Query() const { return m_query; }
    int ContentLength() const { return m_contentLength; }
    const std::string& ContentLengthText() const { return m_contentLengthText; }
    const std::string& ContentTypeText() const { return m_contentTypeText; }
    int FormPosted() const { return m_formPosted; }

private:
    enum class RequestRead { Whole, Refused, NoReply };
    // Reads the request line and the header lines by the request's
    // deadline: Refused for a head to answer 400, NoReply when the request
    // ends without a reply.
    RequestRead ReadHead();
    // Reads the announced body, the deadline moved on by its length; false
    // when the request ends without a reply.
    bool ReadBody();
    // One timed ReadLine of the connection, by the deadline.
    int ReadPiece(char* buffer, int size);
    // Reads on a line whose piece in `text` filled the line buffer: its
    // characters are appended up to `keep` of them, the rest is skipped to
    // the line end (a CR that ends one piece and the LF that begins the next
    // are one too), and `length` gets the count of all of them. False when
    // the connection failed, the deadline passed or the line is longer than
    // HTTP_LINE_SKIP_LIMIT.
    bool ReadRestOfLine(std::string& text, size_t keep, size_t& length);
    // The Host and Origin lines name this server, and Sec-Fetch-Site, when
    // given, says that no other site's page made the request.
    bool NamesThisServer() const;
    // The 303 of a launch code: the session cookie and the same target under
    // the token.
    void SendLaunchRedirect();
    // Applies the posted form under ImageLock, its report kept for the next
    // page data script; false when the server stopped.
    bool ApplyForm();
    // The file name of the path in the page folder, "/" as separator, the
    // index page appended to a folder path.
    std::string FileNameOf(const std::string& path) const;
    // Sends a file of the page folder, or a data script from memory, with
    // the redirect script behind it after a posted form.
    void SendFile(const std::string& fileName);
    void SendScript(const std::string& fileName, const std::string& script);
    // Sends the bytes that `read` gives in blocks, pausing after every
    // HTTP_PAUSE_BLOCKS full blocks; stops when a send fails or a block
    // comes short.
    template <typename Read>
    void SendBlocks(Read read);
    void SendRedirect(const std::string& script);
    std::string RedirectScript() const;

    std::shared_ptr<HttpServerState> m_server;
    std::unique_ptr<CTcpSocket> m_connection;
    // The request's one deadline for its head, and with the body's share for
    // its body.
    std::chrono::steady_clock::time_point m_deadline;
    std::vector<char> m_body;
    int m_contentLength = 0;
    std::string m_requestTarget;  // as sent, token included: for the redirect
    std::string m_contentLengthText;
    std::string m_contentTypeText;
    std::string m_host;
    std::string m_origin;
    std::string m_fetchSite;
    bool m_hasHost = false;
    bool m_hasOrigin = false;
    bool m_hasFetchSite = false;
    int m_contentLengthLines = 0;
    std::vector<std::string> m_cookieLines;
    std::string m_path;
    std::string m_query;
    bool m_requestLineCut = false;
    bool m_tokenGiven = false;
    std::string m_launchCode;  // the target's first component, when not the token
    int m_formPosted = 0;
};
