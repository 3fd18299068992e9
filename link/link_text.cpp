/*
 * Holds the text rules by which the link reads and answers HTTP lines. Comparisons that ignore
 * letter case all end in MapAscii, and the request method, the served names and the header names
 * depend on them. The two line parsers return 1 or 0 and deliver their results through reference
 * parameters. The only data kept between calls is constant: the served-name table, built at the
 * first lookup, and the fixed header tables.
 */
#include "link/link_text.h"

#include <climits>
#include <vector>

#include "link/unit_link.h"
#include "phonebook/transfer_files.h"
#include "platform/ascii.h"
#include "platform/sjis.h"

namespace {

// Works byte by byte and keeps the length. A Shift_JIS trail byte can have the value of an ASCII
// letter, such as 0x61 for "a", and changing it would turn the character into another one, so lead
// and trail are passed over as a pair.
std::string MapAscii(const std::string& text, bool upper) {
    std::string out = text;
    for (size_t i = 0; i < out.size(); ++i) {
        if (IsShiftJisLeadByte(static_cast<unsigned char>(out[i]))) {
            ++i;  // the trail byte stays as it is
            continue;
        }
        out[i] = upper ? UpperCaseLetter(out[i]) : LowerCaseLetter(out[i]);
    }
    return out;
}

}  // namespace

std::string LinkUpper(const std::string& text) { return MapAscii(text, true); }
std::string LinkLower(const std::string& text) { return MapAscii(text, false); }

bool LinkEqualsNoCase(const std::string& a, const std::string& b) {
    // Case mapping never changes the length, so texts of different size cannot match and are not
    // copied.
    return a.size() == b.size() && LinkUpper(a) == LinkUpper(b);
}

bool LinkStartsWithNoCase(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && LinkEqualsNoCase(text.substr(0, prefix.size()), prefix);
}

int LeadingInteger(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    // Takes one sign at most: "-12" gives -12, while "+-5" finds no digit after the sign and gives
    // 0.
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    while (i < text.size() && IsDigit(text[i])) {
        value = value * 10 + (text[i++] - '0');
        // Capping inside the loop keeps a long run of digits from overflowing. The cap is INT_MAX
        // + 1, not INT_MAX, so that "-2147483648" still reaches INT_MIN; without a sign the same
        // digits are cut to 2147483647 below.
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) value = INT_MAX;
    if (value < INT_MIN) value = INT_MIN;
    return static_cast<int>(value);
}

std::string TrimBlanks(const std::string& text) {
    size_t b = 0;
    size_t e = text.size();
    while (b < e && (text[b] == ' ' || text[b] == '\t')) ++b;
    while (e > b && (text[e - 1] == ' ' || text[e - 1] == '\t')) --e;
    return text.substr(b, e - b);
}

int ParseStatusCode(const std::string& line, int& code) {
    code = -1;
    const size_t i = line.find(' ');
    // At least three characters must follow the first blank. In "HTTP/1.1 200 OK" the blanks are
    // at 8 and 12, so the code is the three characters from 9. "HTTP/1.1 200" passes this test but
    // has no second blank and is refused next, with code still -1.
    if (i == std::string::npos || !(i + 3 < line.size())) return 0;
    const size_t j = line.find(' ', i + 1);
    if (j == std::string::npos) return 0;
    code = LeadingInteger(line.substr(i + 1, j - i - 1));
    return 1;
}

const char* StatusTextOf(int code) {
    switch (code) {
        case 200: return "200 OK";
        case 401: return "401 Unauthorized";
        case 403: return "403 Forbidden";
        case 404: return "404 Not Found";
        case 501: return "501 Not Implemented";
        default: return nullptr;
    }
}

// The result ends after the Content-Length line; the empty line that closes an HTTP header is not
// part of it.
std::string ReplyHeaderLines(int kind, const HttpHeaderRecord* header) {
    std::string length;
    if (kind == LINK_STATE_FILE_LIST || kind == LINK_STATE_FILES) {
        if (header && header->m_contentLength >= 0) length = std::to_string(header->m_contentLength);
    } else if (kind == REPLY_ERROR) {
        length = "0";
    } else {
        return {};
    }
    return "Accept-Encoding: gzip, deflate\r\nConnection: Keep-Alive\r\nContent-Length: " + length + "\r\n";
}

namespace {

struct ServedName {
    std::string name;
    ServedKind kind;
};

// A name missing from this table is reported as SERVED_NONE, so a new file to be served needs an
// entry here. The block names come from the same functions that the file list uses, which keeps
// the two in step.
const std::vector<ServedName>& ServedNames() {
    static const std::vector<ServedName> names = [] {
        std::vector<ServedName> n{{"file_list.xml", SERVED_FILE_LIST},
                                  {SPEED_DIAL_TRANSFER_FILE, SERVED_AS_IS},
                                  {EXTENSION_TRANSFER_FILE, SERVED_AS_IS}};
        static const char* const data[] = {
            "data-set.txt",   "dset-000-1.txt", "dset-000-2.txt", "dset-100.txt",   "dset-180-1.txt", "dset-180-2.txt",
            "dset-181.txt",   "dset-300.txt",   "dset-310-1.txt", "dset-310-2.txt", "dset-311-1.txt", "dset-311-2.txt",
            "dset-312-1.txt", "dset-312-2.txt", "dset-312-3.txt", "dset-312-4.txt", "dset-313-1.txt", "dset-313-2.txt",
            "dset-313-3.txt", "dset-313-4.txt", "dset-314.txt",   "dset-366-1.txt", "dset-366-2.txt", "dset-366-3.txt",
            "dset-366-4.txt", "dset-366-5.txt", "dset-500.txt",   "dset-600.txt",   "dset-700.txt",   "dset-800.txt",
            "dset-9000.txt",  "dset-9100.txt",  "dset-9300.txt"};
        for (const char* d : data) n.push_back({d, SERVED_DATA});
        for (int i = 0; i < SPEED_DIAL_BLOCK_COUNT; ++i) n.push_back({SpeedDialBlockName(i), SERVED_DATA});
        for (int i = 0; i < EXTENSION_BLOCK_COUNT; ++i) n.push_back({ExtensionBlockName(i), SERVED_DATA});
        static const char* const rest[] = {"one-touch101.txt", "one-touch153.txt", "nandemo.txt",
                                           "nandemo101.txt",   "nandemo119.txt",   "nandemo137.txt",
                                           "nandemo154.txt",   "nandemo215.txt",   "nandemo232.txt"};
        for (const char* r : rest) n.push_back({r, SERVED_DATA});
        return n;
    }();
    return names;
}

}  // namespace

ServedKind LookUpServedName(const std::string& name, std::string& spelling) {
    for (const ServedName& s : ServedNames()) {
        if (LinkEqualsNoCase(name, s.name)) {
            // The caller gets the table's letters, not the requester's, which matters on a file
            // system that distinguishes case.
            spelling = s.name;
            return s.kind;
        }
    }
    spelling.clear();
    return SERVED_NONE;
}

int SplitRequestLine(const std::string& line, int& method, std::string& rawPath) {
    // Here method is left untouched; the later refusals return 0 with method already set, so it
    // counts only when the result is 1.
    if (line.size() < 5) return 0;
    if (LinkStartsWithNoCase(line, "GET "))
        method = METHOD_GET;
    else if (LinkStartsWithNoCase(line, "POST "))
        method = METHOD_POST;
    else if (LinkStartsWithNoCase(line, "HEAD "))
        method = METHOD_HEAD;
    else
        method = METHOD_OTHER;
    const size_t i = line.find(' ');
    if (i == std::string::npos) return 0;
    const size_t j = line.find(' ', i + 1);
    if (j == std::string::npos) return 0;
    size_t end = j;
    const size_t q = line.find('?', i + 1);
    // A "?" counts only before the second blank. For "GET /a.txt?x=1 HTTP/1.1" the blanks are at 3
    // and 14 and the "?" at 10, so rawPath is "/a.txt". The text is cut out as it stands, with no
    // decoding.
    if (q != std::string::npos && q < j) end = q;
    rawPath = line.substr(i + 1, end - i - 1);
    return 1;
}

int AuthorizationNamesPassword(const std::string& text, const std::string& password) {
    if (text.empty()) return 0;
    // Only the colons are dropped and the text on both sides of them is kept: "ab:cd" is compared
    // as "abcd".
    std::string copy;
    for (char c : text)
        if (c != ':') copy += c;
    return copy == password ? 1 : 0;
}

// The name must include its colon, since the rows do. The pointer leads into the caller's record
// and is valid only as long as that record. Content-Length goes to the text field; the numeric
// m_contentLength is not set here.
std::string* HeaderFieldFor(HttpHeaderRecord& header, int state, const std::string& name) {
    struct Row {
        const char* name;
        std::string HttpHeaderRecord::*field;
    };
    static const Row handshake[] = {{"Server:", &HttpHeaderRecord::m_server},
                                    {"Date:", &HttpHeaderRecord::m_date},
                                    {"Connection:", &HttpHeaderRecord::m_connection},
                                    {"Content-Length:", &HttpHeaderRecord::m_contentLengthText},
                                    {"Title:", &HttpHeaderRecord::m_title}};
    static const Row serving[] = {{"Authorization:", &HttpHeaderRecord::m_authorization},
                                  {"Host:", &HttpHeaderRecord::m_host},
                                  {"Accept-Encoding:", &HttpHeaderRecord::m_acceptEncoding},
                                  {"Connection:", &HttpHeaderRecord::m_connection},
                                  {"Content-Length:", &HttpHeaderRecord::m_contentLengthText}};
    // The state picks the table, so "Host:" is taken while serving but gives nullptr during the
    // handshake, and "Title:" the other way round.
    if (state == LINK_STATE_HANDSHAKE) {
        for (const Row& r : handshake)
            if (LinkEqualsNoCase(name, r.name)) return &(header.*r.field);
    } else if (state == LINK_STATE_FILE_LIST || state == LINK_STATE_FILES) {
        for (const Row& r : serving)
            if (LinkEqualsNoCase(name, r.name)) return &(header.*r.field);
    }
    return nullptr;
}
