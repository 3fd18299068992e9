/*
 * Serves one browser request per worker: InitInstance reads the head, checks it, applies a posted
 * form and sends the reply, and ExitInstance then frees the body and closes the connection.
 * ReadHead leaves the path, query, cookies and origin in member fields, which the later steps work
 * from. SendResponse answers either with a script built from page data under ImageLock or with a
 * file from the document root. The running flag is shared with the server and asked again after
 * the reads and after taking the lock, so that a stopped server changes no data and starts no page
 * reply.
 */
#include "web/http_worker.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <mutex>

#include "link/text_codecs.h"
#include "phonebook/phone_book_image.h"
#include "platform/ascii.h"
#include "platform/message_box.h"
#include "platform/time_seam.h"
#include "web/form_requests.h"
#include "web/image_lock.h"
#include "web/page_data.h"
#include "web/texts.h"

namespace {

// A text shorter than the prefix compares unequal, so no length check is needed. Case counts:
// callers that want any case lower the text first.
bool StartsWith(const std::string& text, const std::string& prefix) {
    return text.compare(0, prefix.size(), prefix) == 0;
}

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

std::string Trimmed(const std::string& text) {
    static const char kSpace[] = " \t\r\n\v\f";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::string LowerCase(std::string text) {
    for (char& c : text) c = LowerCaseLetter(c);
    return text;
}

// The value of a header line whose name (any case) is `name`; false when
// the line is of another name.
bool HeaderValue(const std::string& line, const char* name, std::string& value) {
    // `name` must be given in lower case, since only the line's part is lowered. The size test
    // comes first because line[length] is read next; a line that is only the name, without a
    // colon, does not match.
    const size_t length = std::strlen(name);
    if (line.size() <= length || line[length] != ':' || LowerCase(line.substr(0, length)) != name) return false;
    value = Trimmed(line.substr(length + 1));
    return true;
}

// The request target as the line carries it: between the first and the last
// blank, or everything after a single blank.
std::string TargetOf(const std::string& line) {
    // "GET /a b HTTP/1.0" gives "/a b". With a single blank, as in "GET /a", this returns "/a",
    // while ParseRequestLine takes the target of such a line as empty.
    const size_t first = line.find(' ');
    if (first == std::string::npos) return {};
    const size_t last = line.rfind(' ');
    return first == last ? line.substr(first + 1) : line.substr(first + 1, last - first - 1);
}

std::string WithSlashes(std::string name) {
    for (char& c : name) {
        if (c == '\\') c = '/';
    }
    return name;
}

// Empty when the name cannot be resolved, for instance because the file does not exist. realpath
// allocates the result, so it is copied and freed here.
std::string RealPath(const std::string& name) {
    char* real = realpath(name.c_str(), nullptr);
    if (!real) return {};
    std::string result = real;
    std::free(real);
    return result;
}

// Stands in for the server's configuration in the methods that also work when the worker has no
// server.
const HttpServerConfig& DefaultConfig() {
    static const HttpServerConfig config;
    return config;
}

}  // namespace

// ---- Helpers ------------------------------------------------------------------

const char* HttpContentTypeOf(const std::string& fileName) {
    static const struct {
        const char* extension;
        const char* type;
    } kTypes[] = {
        {".txt", "text/plain"},
        {".html", "text/html"},
        {".htm", "text/html"},
        {".gif", "image/gif"},
        {".jpeg", "image/jpeg"},
        {".bmp", "image/bmp"},
        // A script type: under nosniff a browser runs no script of another.
        {".js", "text/javascript"},
    };
    // The text from the last dot on must equal an entry exactly, case included: "a.min.js" is a
    // script, "A.JS" is not. A dot in a folder name does no harm, as ".d/file" matches no entry.
    const size_t dot = fileName.rfind('.');
    if (dot != std::string::npos) {
        for (const auto& t : kTypes) {
            if (fileName.compare(dot, std::string::npos, t.extension) == 0) return t.type;
        }
    }
    return "application/octet-stream";
}

std::string HttpDateText(time_t when) {
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Day and month names come from the tables above, not from strftime, so the locale cannot
    // change them. Time 0 gives "Thu, 01 Jan 1970 00:00:00 GMT"; a time that gmtime_r cannot
    // convert gives an empty text.
    tm t{};
    if (!gmtime_r(&when, &t)) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%s, %02d %s %04d %02d:%02d:%02d GMT", kDays[t.tm_wday % 7], t.tm_mday,
                  kMonths[t.tm_mon % 12], t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec);
    return text;
}

// Expects the decoded path with backslashes, as ParseRequestLine leaves it, because only a
// backslash separates segments here. An empty path passes and later becomes the index page.
bool IsServablePath(const std::string& path) {
    if (path.size() > HTTP_PATH_LIMIT) return false;
    for (char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return false;
    }
    // Each segment is compared whole: "\a\..\b" splits into "", "a", ".." and is refused at the
    // third, while "\a..b" passes because its segment is only "a..b".
    size_t start = 0;
    for (;;) {
        const size_t end = path.find('\\', start);
        if (path.compare(start, end == std::string::npos ? std::string::npos : end - start, "..") == 0) return false;
        if (end == std::string::npos) return true;
        start = end + 1;
    }
}

// The tests look at the whole path, folders included: a script with "common" or "menu" anywhere in
// its path is sent as a file from the page folder instead of being built.
bool IsPageDataPath(const std::string& path) {
    return Contains(path, ".js") && !Contains(path, "common") && !Contains(path, "menu");
}

// "\hoshu\x.js" becomes "x.js". Each erase takes the folder with both of its backslashes and
// shortens the key, so the inner loop ends; backslashes left over are dropped afterwards, which
// joins the names of other folders to the file name.
std::string PageKeyOf(const std::string& path) {
    std::string key = path;
    for (const char* folder : {"\\hoshu\\", "\\system\\"}) {
        for (size_t at; (at = key.find(folder)) != std::string::npos;) key.erase(at, std::strlen(folder));
    }
    std::erase(key, '\\');
    return key;
}

// The result is put between double quotes in the script of RedirectScript, so a quote, a backslash
// or a "<" must not pass unchanged. "%" does pass, or the escapes the browser already sent would
// be escaped a second time.
std::string RedirectLocationText(const std::string& target) {
    std::string text;
    for (char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (IsLetterOrDigit(c) || std::strchr("/-_.~?=&%+", c) != nullptr) {
            text += c;
        } else {
            AppendHexEscape(text, byte);
        }
    }
    return text;
}

// ---- CEasyHttpWorker ----------------------------------------------------------

CEasyHttpWorker::CEasyHttpWorker(std::shared_ptr<HttpServerState> server, std::unique_ptr<CTcpSocket> connection)
    : m_server(std::move(server)), m_connection(std::move(connection)) {}

// Does the whole work of the worker and returns false on every path, so the result tells nothing
// of success. The order matters: head, then host and origin, then launch code, then token, cookie
// and path, and only then the body and the form.
bool CEasyHttpWorker::InitInstance() {
    if (!m_server || !m_connection || !m_server->running.load()) return false;
    CTcpSocket& connection = *m_connection;
    connection.SetClearMode(true);
    // Small replies go out at once, and a client that stops reading cannot
    // hold the worker.
    const int on = 1;
    setsockopt(connection.GetHandle(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    const timeval sendTimeout{HTTP_SEND_TIMEOUT_SECONDS, 0};
    setsockopt(connection.GetHandle(), SOL_SOCKET, SO_SNDTIMEO, &sendTimeout, sizeof sendTimeout);

    // One deadline, set before the first read, covers the whole head: a client that sends a byte
    // now and then cannot extend it.
    m_deadline = std::chrono::steady_clock::now() + std::chrono::seconds(HTTP_REQUEST_TIMEOUT_SECONDS);
    // The connection is listed only while the worker reads. Once EndReading has taken it off the
    // list, a Stop no longer shuts it down, so a reply under way can finish.
    if (!m_server->BeginReading(&connection)) return false;
    const RequestRead head = ReadHead();
    m_server->EndReading(&connection);
    if (head == RequestRead::NoReply || !m_server->running.load()) return false;
    // A head that breaks a rule is answered 400; one that failed, timed out or ran too long ends
    // above without any reply.
    if (head == RequestRead::Refused) {
        SendResponseHeader(400, "", 0);
        return false;
    }
    // Everything that may refuse the request is seen in its head: a request
    // that is not served is answered before its body is read. A cut request
    // line is used for nothing, a launch code in it neither.
    if (!NamesThisServer() || m_requestLineCut) {
        SendResponseHeader(404, "", 0);
        return false;
    }
    // TakeLaunchCode uses the code up, so it stands after the host and origin check: a request
    // refused there does not spend the code.
    if (!m_tokenGiven && !m_launchCode.empty() && m_server->TakeLaunchCode(m_launchCode)) {
        SendLaunchRedirect();
        return false;
    }
    // The token alone is not enough. A wrong token, a missing cookie and a bad path get the same
    // 404, so the reply does not tell which of them failed.
    if (!m_tokenGiven || !HasCookie(m_cookieLines, m_server->CookieName(), m_server->sessionCookie) ||
        !IsServablePath(m_path)) {
        SendResponseHeader(404, "", 0);
        return false;
    }
    // Asks whether the header was there, not whether the length is above zero: a form with
    // "Content-Length: 0" is still applied, with an empty body. A length below zero or above
    // maxBodySize closes the connection without a reply, before anything is allocated for it.
    if (!m_contentLengthText.empty()) {
        if (m_contentLength < 0 || m_contentLength > m_server->config.maxBodySize) return false;
        if (!m_server->BeginReading(&connection)) return false;
        const bool whole = ReadBody();
        m_server->EndReading(&connection);
        if (!whole || !m_server->running.load()) return false;
    }
    // What the form did reaches the page with its next data script: nothing
    // waits for the user before the reply.
    if (!m_contentLengthText.empty() && m_contentTypeText == HTTP_FORM_CONTENT_TYPE && !ApplyForm()) return false;
    SendResponse();
    return false;
}

// clear alone would keep the body's memory; shrink_to_fit asks for its release. After this the
// worker has no connection and can send nothing more.
void CEasyHttpWorker::ExitInstance() {
    m_body.clear();
    m_body.shrink_to_fit();
    if (m_connection) m_connection->Close();
    m_connection.reset();
}

// `size` counts the terminating NUL: callers treat size - 1 characters as a full buffer and pass 2
// to get a single character. A negative result is a failed read.
int CEasyHttpWorker::ReadPiece(char* buffer, int size) {
    return m_connection->ReadLine(buffer, size, HTTP_BYTE_TIMEOUT_SECONDS, m_deadline, nullptr);
}

// `text` comes in with the line's first piece and grows to at most `keep` characters, while
// `length` counts the skipped ones too, which lets the caller see a cut. With keep 10, 8
// characters in `text` and a piece of 5, `text` ends with 10 and `length` is 13. False after a
// failed read or past HTTP_LINE_SKIP_LIMIT.
bool CEasyHttpWorker::ReadRestOfLine(std::string& text, size_t keep, size_t& length) {
    char piece[HTTP_LINE_SIZE];
    length = text.size();
    // The last byte read, kept or skipped. `text` cannot tell it once `keep` is reached, and a CR
    // at the end of a piece must still be noticed.
    char last = text.empty() ? '\0' : text.back();
    auto take = [&](const char* bytes, size_t count) {
        // The size test also guards the subtraction: were `text` already longer than `keep`, keep
        // - text.size() would wrap to a huge count.
        if (text.size() < keep) text.append(bytes, std::min(count, keep - text.size()));
        length += count;
        if (count > 0) last = bytes[count - 1];
    };
    for (;;) {
        if (length > HTTP_LINE_SKIP_LIMIT) return false;
        if (last == '\r') {
            // The piece ended with a CR: an LF next is the line end.
            const int n = ReadPiece(piece, 2);
            if (n < 0) return false;
            if (n == 0) return true;
            if (piece[0] == '\n') {
                // The CR was kept when nothing before it was skipped.
                if (text.size() == length) text.pop_back();
                // The CR belonged to the line end, so it is taken back out of the count. With keep
                // 10, ten characters and a CR make `length` 11 and `text` 10; nothing is popped,
                // `length` returns to 10, and the line does not count as cut.
                --length;
                return true;
            }
            // A CR without an LF is part of the line. The character after it may be a CR too, so
            // the loop goes back to the same test.
            take(piece, 1);
            continue;
        }
        const int n = ReadPiece(piece, HTTP_LINE_SIZE);
        if (n < 0) return false;
        take(piece, static_cast<size_t>(n));
        if (length > HTTP_LINE_SKIP_LIMIT) return false;
        // A piece short of the buffer ended at the line end or the close.
        if (n < HTTP_LINE_SIZE - 1) return true;
    }
}

// Reads the request line and then header lines up to the empty one. NoReply stands for a failed
// read, a request line without a blank or an exceeded limit; Refused for a header that breaks a
// rule.
CEasyHttpWorker::RequestRead CEasyHttpWorker::ReadHead() {
    char line[HTTP_LINE_SIZE];
    // A piece of HTTP_LINE_SIZE - 1 characters filled the buffer before its
    // line end, or with its CR.
    auto filled = [](int length) { return length >= HTTP_LINE_SIZE - 1; };

    int n = ReadPiece(line, sizeof line);
    if (n < 0) return RequestRead::NoReply;
    std::string requestLine(line, static_cast<size_t>(n));
    // A request line longer than the buffer keeps its first part, and its
    // rest is skipped to the line end: the path is too long, and the request
    // is answered 404. One that fits, up to its last character, is whole.
    size_t length = requestLine.size();
    if (filled(n) && !ReadRestOfLine(requestLine, HTTP_REQUEST_LINE_LIMIT, length)) return RequestRead::NoReply;
    m_requestLineCut = length > HTTP_REQUEST_LINE_LIMIT;
    // Taken before the token is stripped: SendLaunchRedirect and RedirectScript need the target as
    // the browser sent it, with its first segment.
    m_requestTarget = TargetOf(requestLine);
    // Without the token the line stays unchanged, so its first segment can then be tried as a
    // launch code. With it, ParseRequestLine sees the path as if the token had never been there.
    m_tokenGiven = StripAccessToken(requestLine, m_server->token);
    if (!m_tokenGiven) m_launchCode = FirstSegmentOf(requestLine);
    if (!ParseRequestLine(requestLine)) return RequestRead::NoReply;

    for (int lines = 0;;) {
        if ((n = ReadPiece(line, sizeof line)) < 0) return RequestRead::NoReply;
        if (n == 0) break;
        // Counts every header line, also those that ParseHeaderLine ignores, so the number of
        // lines a client can send is bounded.
        if (++lines > HTTP_HEADER_LINE_LIMIT) return RequestRead::NoReply;
        std::string header(line, static_cast<size_t>(n));
        if (filled(n)) {
            // Only a Cookie line may be longer than the buffer: the browser
            // sends in it the cookies of every server of 127.0.0.1, whatever
            // the port. Its first HTTP_COOKIE_LINE_LIMIT characters are
            // kept and the rest is skipped: the browser sends the cookie of
            // the longer path, the editor's, before those of "/".
            std::string cookies;
            if (!HeaderValue(header, "cookie", cookies)) return RequestRead::Refused;
            if (!ReadRestOfLine(header, HTTP_COOKIE_LINE_LIMIT, length)) return RequestRead::NoReply;
        }
        if (!ParseHeaderLine(header)) return RequestRead::Refused;
    }
    return RequestRead::Whole;
}

// Needs the length already checked against zero and maxBodySize. The extra byte keeps room for the
// NUL that ends the body as a C string.
bool CEasyHttpWorker::ReadBody() {
    m_body.assign(static_cast<size_t>(m_contentLength) + 1, '\0');
    // The body gets time beyond the head's deadline in proportion to its length: a body of 3 *
    // HTTP_BODY_MIN_RATE bytes gets 3000 ms more. The product is made in long long because in int
    // it would overflow from 2,147,484 bytes on.
    const auto deadline = m_deadline + std::chrono::milliseconds(m_contentLength * 1000LL / HTTP_BODY_MIN_RATE);
    // Whatever arrived is used, missing bytes staying zero, when the client
    // closed or paused longer than a wait; not when the deadline passed.
    const int got = m_connection->ReceiveExact(m_body.data(), m_contentLength, HTTP_BODY_TIMEOUT_SECONDS, deadline);
    return got >= m_contentLength || std::chrono::steady_clock::now() < deadline;
}

// "GET /a/b.html?x=1 HTTP/1.0" gives the path "\a\b.html" and the query "x=1". Returns 0 only when
// the line has no blank.
int CEasyHttpWorker::ParseRequestLine(const std::string& line) {
    m_query.clear();
    if (line.find(' ') == std::string::npos) return 0;
    const size_t first = line.find(' ');
    const size_t last = line.rfind(' ');
    std::string target = first == last ? std::string() : line.substr(first + 1, last - first - 1);
    // The query is cut off before decoding, so an escaped question mark stays in the path. The
    // query itself is kept undecoded.
    const size_t question = target.find('?');
    if (question != std::string::npos) {
        m_query = target.substr(question + 1);
        target.resize(question);
    }
    // Slashes are turned after decoding, so that one which came in escaped also becomes a
    // backslash and IsServablePath sees it as a separator.
    m_path = UrlDecode(target.c_str());
    std::replace(m_path.begin(), m_path.end(), '/', '\\');
    return 1;
}

// False means the request is answered 400. Lines without a colon and headers of other names are
// passed over.
bool CEasyHttpWorker::ParseHeaderLine(const std::string& line) {
    const size_t colon = line.find(':');
    if (colon != std::string::npos) {
        // A blank before the colon means a name with a blank in it or a continued line. Without
        // any blank the search gives npos, which is never below the colon's position.
        if (line.find_first_of(" \t") < colon) return false;
        const std::string name = LowerCase(line.substr(0, colon));
        // A second line of these names is refused, in whatever case it is written, rather than
        // choosing between two values. Cookie lines may repeat and are all collected.
        if (name == "content-length" && ++m_contentLengthLines > 1) return false;
        if ((name == "host" && m_hasHost) || (name == "origin" && m_hasOrigin) ||
            (name == "sec-fetch-site" && m_hasFetchSite))
            return false;
    }
    std::string value;
    if (StartsWith(line, "Content-Length: ")) {
        m_contentLengthText = Trimmed(line.substr(line.find(": ") + 2));
        // Nine characters at most keep atoi inside the range of int. "1234567890" is read as
        // 123456789, still far above the default maxBodySize, so it is refused all the same.
        m_contentLength = std::atoi(m_contentLengthText.substr(0, 9).c_str());
    } else if (StartsWith(line, "Content-Type: ")) {
        m_contentTypeText = Trimmed(line.substr(line.find(": ") + 2));
    } else if (HeaderValue(line, "host", value)) {
        m_host = value;
        m_hasHost = true;
    } else if (HeaderValue(line, "origin", value)) {
        m_origin = value;
        m_hasOrigin = true;
    } else if (HeaderValue(line, "sec-fetch-site", value)) {
        m_fetchSite = LowerCase(value);
        m_hasFetchSite = true;
    } else if (HeaderValue(line, "cookie", value)) {
        m_cookieLines.push_back(value);
    }
    return true;
}

// "GET /abc/x HTTP/1.0" gives "abc". Without the closing slash the search runs on to the one in
// "HTTP/1.0": "GET /abc HTTP/1.0" gives "abc HTTP", which equals no token or code of hexadecimal
// digits.
std::string CEasyHttpWorker::FirstSegmentOf(const std::string& line) {
    const size_t blank = line.find(' ');
    if (blank == std::string::npos || line.compare(blank + 1, 1, "/") != 0) return {};
    const size_t end = line.find('/', blank + 2);
    return end == std::string::npos ? std::string() : line.substr(blank + 2, end - blank - 2);
}

// An empty token is refused first, as it would equal the empty segment of "GET // HTTP/1.0".
bool CEasyHttpWorker::StripAccessToken(std::string& line, const std::string& token) {
    if (token.empty() || !SameSecret(FirstSegmentOf(line), token)) return false;
    // Erases the leading slash and the token but leaves the slash after it: with the token "abcd",
    // "GET /abcd/x" becomes "GET /x".
    line.erase(line.find(' ') + 1, token.size() + 1);
    return true;
}

bool CEasyHttpWorker::HasCookie(const std::vector<std::string>& cookieLines, const std::string& name,
                                const std::string& value) {
    // The search goes on after a match instead of returning, so the time taken does not show where
    // the cookie stood. Of several cookies with the name, one right value is enough.
    bool found = false;
    for (const std::string& cookies : cookieLines) {
        // "a=1; b=2" is taken as "a=1" and, trimmed, "b=2". After the last pair `end` is the size,
        // so `start` passes it and the loop ends.
        for (size_t start = 0; start <= cookies.size();) {
            size_t end = cookies.find(';', start);
            if (end == std::string::npos) end = cookies.size();
            const std::string pair = Trimmed(cookies.substr(start, end - start));
            const size_t equals = pair.find('=');
            if (equals != std::string::npos && pair.compare(0, equals, name) == 0 && equals == name.size() &&
                SameSecret(pair.substr(equals + 1), value))
                found = true;
            start = end + 1;
        }
    }
    return found;
}

void CEasyHttpWorker::SendLaunchRedirect() {
    // The rest of the target after "/CODE/", kept only when it is plain
    // printable ASCII, so that nothing of it can end the Location line.
    std::string rest = m_requestTarget.substr(std::min(m_requestTarget.size(), m_launchCode.size() + 2));
    // `rest` begins after the code and its two slashes: "/CODE/x.html" leaves "x.html". One blank
    // or control character drops all of it, and the browser lands on the index page.
    for (char c : rest) {
        if (c <= ' ' || c > '~') {
            rest.clear();
            break;
        }
    }
    const std::string path = "/" + m_server->token + "/";
    SendResponseHeader(303, "", 0,
                       "Location: " + path + rest + "\r\nSet-Cookie: " + m_server->CookieName() + "=" +
                           m_server->sessionCookie + "; Path=" + path + "; HttpOnly; SameSite=Strict\r\n");
}

bool CEasyHttpWorker::NamesThisServer() const {
    if (!m_server) return true;
    const std::string port = std::to_string(m_server->port);
    auto isThisHost = [&](const std::string& host) {
        const std::string h = LowerCase(host);
        for (const char* name : {HTTP_LOOPBACK_ADDRESS, "localhost"}) {
            if (h == std::string(name) + ":" + port) return true;
            if (m_server->port == 80 && h == name) return true;
        }
        return false;
    };
    if (m_hasHost && !isThisHost(m_host)) return false;
    if (m_hasOrigin && !(StartsWith(LowerCase(m_origin), "http://") && isThisHost(m_origin.substr(7)))) return false;
    // Browsers send "none" for an address the user opened directly, such as the launch URL;
    // "cross-site" and "same-site" are refused.
    return !m_hasFetchSite || m_fetchSite == "same-origin" || m_fetchSite == "none";
}

// False only when the server stopped. Stop is called under ImageLock, so once the flag is seen set
// here, it stays set until the form is applied.
bool CEasyHttpWorker::ApplyForm() {
    std::lock_guard lock(ImageLock);
    if (!m_server->running.load()) return false;
    m_body[static_cast<size_t>(m_contentLength)] = '\0';
    ApplyFormRequest(m_path, m_body.data(), m_server->phoneBookPosted, &m_server->formReport, m_requestTarget);
    // Makes SendFile and SendScript append the redirect script to the reply.
    m_formPosted = 1;
    g_phoneBookLoaded = 1;
    return true;
}

// The lock is held only while the script is built, not while it is sent, so a slow browser does
// not keep others waiting for the image.
void CEasyHttpWorker::SendResponse() {
    if (!IsServablePath(m_path)) {
        SendResponseHeader(404, "", 0);
        return;
    }
    if (!IsPageDataPath(m_path)) {
        SendFile(FileNameOf(m_path));
        return;
    }
    std::string script;
    bool made = false;
    {
        std::lock_guard lock(ImageLock);
        // Stopped while waiting for the lock: the connection closes without a reply.
        if (m_server && !m_server->running.load()) return;
        made = WriteJsDataFile(m_path, script);
    }
    if (!made) {
        SendResponseHeader(404, "", 0);
        return;
    }
    SendScript(FileNameOf(m_path), script);
}

// `extra` must consist of whole lines, each with its own CRLF, because the CRLF added after it is
// the empty line that ends the head. A status not listed is sent as 404, and a length of 0 leaves
// out both the type and the length. Returns Send's result, or -1 without a connection.
int CEasyHttpWorker::SendResponseHeader(int status, const char* contentType, long long contentLength,
                                        const std::string& extra) {
    if (!m_connection) return -1;
    const HttpServerConfig& config = m_server ? m_server->config : DefaultConfig();
    const char* statusText = status == 200   ? "200 OK"
                             : status == 303 ? "303 See Other"
                             : status == 400 ? "400 Bad Request"
                                             : "404 Not Found";
    std::string header = std::string("HTTP/1.0 ") + statusText + "\r\n";
    header += "Date: " + HttpDateText(std::time(nullptr)) + "\r\n";
    header += "Server: " + config.serverName + "\r\n";
    if (contentLength > 0) {
        header += std::string("Content-Type: ") + contentType + "\r\n";
        header += "Content-Length: " + std::to_string(contentLength) + "\r\n";
    }
    header += "Cache-Control: no-cache\r\n";
    // The reply stays with pages of this server's own origin.
    header +=
        "X-Content-Type-Options: nosniff\r\nX-Frame-Options: DENY\r\n"
        "Content-Security-Policy: frame-ancestors 'none'\r\nCross-Origin-Resource-Policy: same-origin\r\n";
    header += extra + "\r\n";
    return m_connection->Send(header.data(), static_cast<int>(header.size()));
}

// Must run under ImageLock, which guards phoneBookPosted and formReport.
bool CEasyHttpWorker::WriteJsDataFile(const std::string& path, std::string& script) {
    int unposted = 0;
    PreparePageDataCopies(m_server ? m_server->phoneBookPosted : unposted);
    // BuildPageValues ends what it writes with a NUL, an empty text included.
    const auto out = std::make_unique_for_overwrite<char[]>(HTTP_PAGE_DATA_LIMIT);
    BuildPageValues(PageKeyOf(path).c_str(), out.get(), HTTP_PAGE_DATA_LIMIT,
                    m_query.empty() ? nullptr : m_query.c_str());
    script.assign(out.get(), strnlen(out.get(), HTTP_PAGE_DATA_LIMIT));
    // Leaves before the form report is taken, so the report waits for the next script instead of
    // being lost with a 404.
    if (script.empty()) return false;
    if (m_server) script += TakeFormReportScript(m_server->formReport);
    return true;
}

// The root ".\" and the path "\a.html" make ".//a.html"; the double slash means the same as one to
// the file system. A path that ends in a separator, or an empty one after such a root, gets the
// index page.
std::string CEasyHttpWorker::FileNameOf(const std::string& path) const {
    const HttpServerConfig& config = m_server ? m_server->config : DefaultConfig();
    std::string name = WithSlashes(config.documentRoot + path);
    if (!name.empty() && name.back() == '/') name += config.indexPage;
    return name;
}

void CEasyHttpWorker::SendFile(const std::string& fileName) {
    const HttpServerConfig& config = m_server ? m_server->config : DefaultConfig();
    // Only what lies inside the page folder, symbolic links resolved.
    const std::string root = RealPath(WithSlashes(config.documentRoot));
    // Both names are resolved before they are compared, and the slash added to the root matters:
    // without it "/srv/pages2/x" would pass for the root "/srv/pages".
    const std::string real = RealPath(fileName);
    struct stat status {};
    if (root.empty() || real.empty() || !(real == root || StartsWith(real, root + "/")) ||
        stat(real.c_str(), &status) != 0) {
        SendResponseHeader(404, "", 0);
        return;
    }
    // A folder named without a closing separator gets an empty 200 reply, not its index page.
    if (S_ISDIR(status.st_mode)) {
        SendResponseHeader(200, "", 0);
        return;
    }
    // Only a regular file is opened, since opening a pipe could block the worker. The size is
    // asked again from the open file, so that the length sent is that of the file being read.
    const int file = S_ISREG(status.st_mode) ? open(real.c_str(), O_RDONLY | O_CLOEXEC) : -1;
    if (file < 0 || fstat(file, &status) != 0) {
        if (file >= 0) close(file);
        SendResponseHeader(404, "", 0);
        return;
    }
    const std::string redirect = m_formPosted ? RedirectScript() : std::string();
    // The redirect script is sent as the end of the same body, so its length is part of
    // Content-Length. The type follows the requested name, not the name a symbolic link leads to.
    SendResponseHeader(200, HttpContentTypeOf(fileName),
                       static_cast<long long>(status.st_size) + static_cast<long long>(redirect.size()));
    // A read broken off by a signal is repeated. A read error counts as the end of the file, as
    // the header is already sent.
    SendBlocks([file](char* block, int size) {
        ssize_t n;
        do {
            n = read(file, block, static_cast<size_t>(size));
        } while (n < 0 && errno == EINTR);
        return n < 0 ? 0 : static_cast<int>(n);
    });
    if (close(file) != 0) {
        const std::string text = HTTP_FILE_CLOSE_FAILED + std::to_string(errno);
        ShowMessageBox(m_server ? m_server->owner : NO_WINDOW, text, ERROR_CAPTION, MB_OK, MB_ICONWARNING);
    }
    if (m_formPosted) SendRedirect(redirect);
}

// Same shape as SendFile, with the text in memory as the source: the length covers script and
// redirect, and `offset` moves on with each block.
void CEasyHttpWorker::SendScript(const std::string& fileName, const std::string& script) {
    const std::string redirect = m_formPosted ? RedirectScript() : std::string();
    SendResponseHeader(200, HttpContentTypeOf(fileName), static_cast<long long>(script.size() + redirect.size()));
    size_t offset = 0;
    SendBlocks([&](char* block, int size) {
        const size_t n = std::min(script.size() - offset, static_cast<size_t>(size));
        std::memcpy(block, script.data() + offset, n);
        offset += n;
        return static_cast<int>(n);
    });
    if (m_formPosted) SendRedirect(redirect);
}

// `read` must fill the block as long as it has data, because a short block ends the sending. A
// source of exactly two blocks takes a third call, which gives 0. A failed Send ends it too.
template <typename Read>
void CEasyHttpWorker::SendBlocks(Read read) {
    char block[HTTP_BLOCK_SIZE];
    for (int full = 0;;) {
        const int n = read(block, HTTP_BLOCK_SIZE);
        if (m_connection->Send(block, n) < 0 || n < HTTP_BLOCK_SIZE) return;
        if (++full % HTTP_PAUSE_BLOCKS == 0) Sleep(HTTP_BLOCK_PAUSE_MS);
    }
}

// The pauses hold only this worker and its connection; ImageLock is not held here.
void CEasyHttpWorker::SendRedirect(const std::string& script) {
    for (int i = 0; i < HTTP_REDIRECT_PAUSES; ++i) Sleep(HTTP_REDIRECT_PAUSE_BEFORE_MS);
    std::string bytes = script;
    m_connection->Send(bytes.data(), static_cast<int>(bytes.size()));
    for (int i = 0; i < HTTP_REDIRECT_PAUSES; ++i) Sleep(HTTP_REDIRECT_PAUSE_AFTER_MS);
}

// Points the browser at the same target again, token and query included, this time without the
// form. Callers build the text once and use it both for the length and for sending, so the two
// agree.
std::string CEasyHttpWorker::RedirectScript() const {
    return "<HTML>\r\n<HEAD>\r\n<script language=\"JavaScript\"><!--\r\nlocation.href=\"" +
           RedirectLocationText(m_requestTarget) + "\";\r\n--></script>\r\n</HEAD>\r\n</HTML>\r\n";
}
