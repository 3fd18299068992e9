// Request and reply texts of the link, and the parsers of status and header
// lines that both of its sides use.
#include <sodium.h>

#include "link/link_text.h"
#include "link/sockets.h"
#include "link/text_codecs.h"
#include "link/unit_link.h"
#include "platform/ascii.h"

// Replaces whatever `text` held. For REQUEST_CONNECTION the document name is fixed and
// m_currentFile is not used; every other kind asks for m_currentFile, so that must be set first.
int CUnitLink::BuildRequestLine(int kind, std::string& text) {
    const std::string name = kind == REQUEST_CONNECTION ? std::string("connection.xml") : m_currentFile;
    text = "GET /" + name + " HTTP/1.1\r\n";
    if (kind == REQUEST_CONNECTION) {
        text += "CryptoKey: ";
        for (uint8_t b : m_keyBlock) AppendHexByte(text, b);
        text += "\r\n";
        // This one request goes out in clear; its reply is still deciphered.
        g_cipherMode = CIPHER_MODE_SEND_CLEAR;
    }
    // The text ends after the last header line, without the empty line that closes the headers.
    AppendRequestHeaders(kind, 1, text);
    return 1;
}

// `kind` is read in two ways: with `request` nonzero it is a REQUEST_ value, otherwise the reply
// kind that SendStatusReply passes (m_state, or REPLY_ERROR). The 0 returned either way is no
// failure.
int CUnitLink::AppendRequestHeaders(int kind, int request, std::string& text) {
    if (!request) {
        text += ReplyHeaderLines(kind, m_header.get());
        return 0;
    }
    if (kind == REQUEST_FILE || kind == REQUEST_FILE_AUTHORIZED) text += "Host: " + m_unitHost + "\r\n";
    if (kind == REQUEST_FILE_AUTHORIZED) {
        std::string encoded = Base64Encode(m_unitPassword.c_str());
        text += "Authorization: " + encoded + "\r\n";
        WipeText(encoded);
    }
    return 0;
}

namespace {

// Header lines of one message beyond this many end the message's headers.
constexpr int HEADER_LINE_LIMIT = 256;

}  // namespace

// The parser is passed in so that status lines and request lines share this loop. `timedOut` also
// goes to the header reads, so it tells of the first line only with MESSAGE_HEAD_MISSING.
CUnitLink::MessageHead CUnitLink::ReadMessageHead(CLinkSocket& socket,
                                                  int (CUnitLink::*parseFirstLine)(const std::string&),
                                                  int firstLineTimeout, int headerTimeout, bool& timedOut) {
    char line[1024];
    timedOut = false;
    MessageHead head = MESSAGE_HEAD_MISSING;
    if (socket.ReadLine(line, sizeof line, firstLineTimeout, &timedOut) > 0) {
        head = (this->*parseFirstLine)(line) ? MESSAGE_HEAD_READ : MESSAGE_HEAD_MALFORMED;
        for (int n = 0; head == MESSAGE_HEAD_READ && n < HEADER_LINE_LIMIT; ++n) {
            if (socket.ReadLine(line, sizeof line, headerTimeout, &timedOut) <= 0) break;
            ParseHeaderLine(line);
        }
    }
    sodium_memzero(line, sizeof line);  // a header line may carry the password
    return head;
}

int CUnitLink::ParseStatusLine(const std::string& line) { return ParseStatusCode(line, m_statusCode); }

// Returns 0 when the line was stored, 1 when it was ignored, -1 for an authorization other than
// Basic; ReadMessageHead reads on whichever it is. For example, "Content-Length : 42" is looked up
// as "CONTENT-LENGTH:" and sets m_contentLength to 42.
int CUnitLink::ParseHeaderLine(const std::string& line) {
    if (!m_header) return 1;
    const size_t colon = line.find(':');
    std::string name = colon != std::string::npos && colon > 0 ? line.substr(0, colon) : std::string();
    while (!name.empty() && (name.back() == ' ' || name.back() == '\t')) name.pop_back();
    name = LinkUpper(name) + ":";

    std::string* field = HeaderFieldFor(*m_header, m_state, name);
    if (!field) return 1;
    std::string value = colon == std::string::npos ? std::string() : TrimBlanks(line.substr(colon + 1));
    *field = value;

    if (name == "CONTENT-LENGTH:") {
        // An empty value keeps the earlier length, -1 if none was read.
        if (!value.empty()) m_header->m_contentLength = LeadingInteger(value);
    } else if (name == "AUTHORIZATION:") {
        if (!LinkStartsWithNoCase(value, "BASIC ")) return -1;
        // Skips the six characters of "BASIC "; the decoded text then replaces the encoded value
        // stored above.
        std::string rest = value.substr(6);
        size_t b = 0;
        while (b < rest.size() && rest[b] == ' ') ++b;
        *field = Base64Decode(rest.c_str() + b);
        WipeText(rest);
        WipeText(value);
    } else if (name == "CONNECTION:") {
        if (LinkEqualsNoCase(value, "Keep-Alive") && m_clientSocket) m_clientSocket->SetKeepAlive(1);
    }
    return 0;
}
