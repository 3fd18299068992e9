// The PC as server of the main unit's connection back: the file list in
// every transfer, and in an UPLOAD each listed file.
#include <arpa/inet.h>

#include <climits>

#include "link/link_text.h"
#include "link/sockets.h"
#include "link/text_codecs.h"
#include "link/texts.h"
#include "link/unit_link.h"
#include "phonebook/text_file.h"
#include "platform/time_seam.h"

namespace {

constexpr int REQUEST_LINE_TIMEOUT = 120;

std::string DottedAddress(const sockaddr_in& address) {
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &address.sin_addr, text, sizeof text)) return {};
    return text;
}

}  // namespace

int CUnitLink::ReadUnitRequest() {
    bool timedOut = false;
    const int timeout = ScaledTimeout(REQUEST_LINE_TIMEOUT);
    return ReadMessageHead(*m_unitSocket, &CUnitLink::ParseRequestLine, timeout, timeout, timedOut) == MESSAGE_HEAD_READ
               ? 1
               : 0;
}

bool CUnitLink::SendRefusal(int code) {
    m_header->m_contentLength = -1;
    if (SendStatusReply(code, m_unitSocket.get())) return true;
    SendFailed(*m_unitSocket);
    return false;
}

int CUnitLink::RefuseRequest(int code) {
    SendRefusal(code);
    return 0;
}

int CUnitLink::ServiceProcess(int /*direction*/) {
    if (!m_header || !m_unitSocket || !m_listenSocket || !m_clientSocket) return 0;
    // The files are reached through the checked folders, which a transfer
    // has open; a call outside one opens and checks them first.
    if (!m_tempFolder.IsOpen() && OpenTempFolder() != TEMP_FOLDER_PRIVATE) return 0;

    // 1. The unit's connection back, taken only from the address that the
    // handshake reached; once a transfer.
    if (!m_unitConnected) {
        const std::string unitAddress = DottedAddress(m_clientSocket->GetPeerAddress());
        m_listenSocket->SetConditionalAccept(unitAddress.c_str());
        if (!m_listenSocket->AcceptWithTimeout(*m_unitSocket, ScaledTimeout(ACCEPT_TIMEOUT_SECONDS))) {
            ShowLinkError(LINK_UNIT_NOT_CONNECTED);
            return 0;
        }
        m_unitConnected = 1;
    }

    // 2.-4. The unit asks twice: plainly, answered 401, then with its
    // password. A first request that already carries one gets no answer.
    if (!ReadUnitRequest()) return 0;
    if (m_header->m_authorization.empty() && !SendRefusal(401)) return 0;
    if (!ReadUnitRequest()) return 0;
    if (!CheckAuthorization(m_header->m_authorization)) return RefuseRequest(401);
    if (m_method != METHOD_GET) return RefuseRequest(501);

    // 7.-8. Only names of the fixed table are served, each from the file of
    // the table's own spelling; the request path is never made into a path.
    const std::string name = m_requestPath.empty() ? std::string() : m_requestPath.substr(1);
    std::string spelling;
    const ServedKind kind = LookUpServedName(name, spelling);
    // The file list is the transfer's own temporary file; every other file
    // is served from the working folder as it stands, when it is a regular
    // file of the user's own (ReadLinkFile): another user's file, or a pipe,
    // under a served name is refused.
    int folder = m_workFolder.Get();
    std::string served = spelling;
    if (kind == SERVED_FILE_LIST) {
        folder = m_tempFolder.Get();
        served = m_tempFiles[1].empty() ? std::string() : m_tempFiles[1].substr(m_tempFiles[1].rfind('/') + 1);
        m_dset600Requests = 0;
    } else if (kind == SERVED_NONE) {
        return RefuseRequest(404);
    }
    if (!LinkFileExists(folder, served)) return RefuseRequest(404);
    if (m_state == LINK_STATE_FILE_LIST && kind != SERVED_FILE_LIST) return RefuseRequest(403);

    // 9.-10. The bytes to serve, read once; a data file's are also copied
    // into a temporary file of the transfer's. The second request for
    // "dset-600.txt" after the file list gets "dset-600-1.txt".
    std::string content;
    if (kind == SERVED_DATA) {
        if (spelling == "dset-600.txt") {
            if (m_dset600Requests == 1) served = "dset-600-1.txt";
            ++m_dset600Requests;
        }
        if (!ReadLinkFile(folder, served, content, size_t(LINK_BODY_LIMIT))) return RefuseRequest(403);
        std::string copy;
        const OwnedDescriptor file(MakeTempFile(LINK_TEMP_EXTENSION, copy));
        m_tempFiles[2] = copy;
        if (!file.IsOpen() || !WriteToDescriptor(file.Get(), content)) return RefuseRequest(403);
    } else if (!ReadLinkFile(folder, served, content, size_t(LINK_BODY_LIMIT))) {
        return RefuseRequest(403);
    }
    const int n = int(content.size());
    if (m_state == LINK_STATE_FILES) SetProgressSegment(m_progressStart, m_progressStart + m_progressStep, n);

    // 11.-16. The reply, the file, and the pauses the unit expects.
    Sleep(3000);
    m_header->m_contentLength = n;
    if (!SendStatusReply(200, m_unitSocket.get())) return SendFailed(*m_unitSocket);
    for (int i = 0; i < 30; ++i) {
        PumpMessages();
        Sleep(250);
    }
    if (n > 0 && m_unitSocket->SendBlock(content.data(), n, 1) < n) return SendFailed(*m_unitSocket);
    RemovePendingFile(spelling);
    for (int i = 0; i < 30; ++i) {
        PumpMessages();
        Sleep(200);
    }
    return 1;
}

int CUnitLink::ParseRequestLine(const std::string& line) {
    std::string rawPath;
    if (!SplitRequestLine(line, m_method, rawPath)) return 0;
    m_requestPath = UrlDecode(rawPath.c_str());
    for (char& c : m_requestPath)
        if (c == '/') c = '\\';
    return 1;
}

int CUnitLink::SendStatusReply(int code, CLinkSocket* socket) {
    const char* status = StatusTextOf(code);
    if (!status || !socket) return 0;
    std::string text = std::string("HTTP/1.1 ") + status + "\r\n";
    AppendRequestHeaders(code == 200 ? m_state : REPLY_ERROR, 0, text);
    return socket->SendLine(text.c_str()) == int(text.size()) + 2 ? 1 : 0;
}

int CUnitLink::CheckAuthorization(const std::string& text) const {
    return AuthorizationNamesPassword(text, m_unitPassword);
}
