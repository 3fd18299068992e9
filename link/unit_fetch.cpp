// The PC as client of the main unit: the handshake and the file fetches.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <memory>

#include "link/link_text.h"
#include "link/sockets.h"
#include "link/texts.h"
#include "link/unit_link.h"
#include "phonebook/data_files.h"
#include "phonebook/received_documents.h"
#include "phonebook/file_replacement.h"
#include "phonebook/text_file.h"
#include "phonebook/transfer_files.h"
#include "phonebook/xml_reader.h"
#include "platform/time_seam.h"

namespace {

constexpr int HANDSHAKE_STATUS_TIMEOUT = 3;
constexpr int HANDSHAKE_HEADER_TIMEOUT = 10;
constexpr int HANDSHAKE_BODY_TIMEOUT = 3;
constexpr int FETCH_TIMEOUT = 540;

// The text of the first element of that name, or false when there is none.
bool FirstElementText(const CXmlDocumentReader& reader, const char* tag, std::string& text) {
    const std::vector<std::string> elements = reader.FindElements(tag);
    if (elements.empty()) return false;
    text = elements.front();
    return true;
}

}  // namespace

int CUnitLink::RequestUnitInfo() {
    m_tempFiles[0].clear();
    // A reply without an element must fail its check, not pass on the last
    // transfer's value.
    m_firmwareVersion.clear();
    m_deviceType.clear();
    WipeText(m_unitPassword);

    const bool sent = SendRequest(*m_clientSocket, REQUEST_CONNECTION);
    if (g_cipherMode == CIPHER_MODE_SEND_CLEAR) g_cipherMode = CIPHER_MODE_ENCIPHERED;
    if (!sent) return 0;

    bool timedOut = false;
    switch (ReadMessageHead(*m_clientSocket, &CUnitLink::ParseStatusLine, ScaledTimeout(HANDSHAKE_STATUS_TIMEOUT),
                            ScaledTimeout(HANDSHAKE_HEADER_TIMEOUT), timedOut)) {
        case MESSAGE_HEAD_READ: break;
        case MESSAGE_HEAD_MISSING: ShowLinkError(timedOut ? LINK_TIMED_OUT : LINK_UNIT_DATA_NOT_RECEIVED); return 0;
        case MESSAGE_HEAD_MALFORMED: ShowLinkError(LINK_UNIT_TYPE_ERROR); return 0;
    }
    if (StatusClass() != 2) {
        m_clientSocket->Close();
        ShowLinkError(m_statusCode == 404 ? LINK_UNIT_BUSY : LINK_RECEIVE_FAILED);
        return 0;
    }

    // The document is written into the file made for it and read back
    // through the same descriptor, never by its name again.
    std::string path;
    const OwnedDescriptor file(MakeTempFile(LINK_DOCUMENT_EXTENSION, path));
    m_tempFiles[0] = path;
    if (!file.IsOpen()) {
        ShowLinkError(LINK_RECEIVE_FILE_NOT_CREATED);
        return 0;
    }
    std::string body;
    if (!ReceiveXmlBody(body)) {
        RemoveTempFile(path);
        return 0;
    }
    // Both texts carry the unit's password.
    std::string document;
    const bool kept =
        WriteToDescriptor(file.Get(), body) && ReadBackFromDescriptor(file.Get(), document, size_t(LINK_BODY_LIMIT));
    WipeText(body);
    if (!kept) {
        WipeText(document);
        ShowLinkError(LINK_RECEIVE_FILE_NOT_CREATED);
        RemoveTempFile(path);
        return 0;
    }

    auto reader = std::make_unique<CXmlDocumentReader>();
    const bool loaded = reader->LoadText(document);
    WipeText(document);
    if (!loaded) {
        ShowLinkError(LINK_RECEIVE_FILE_NOT_READ);
        reader.reset();
        RemoveTempFile(path);
        return 0;
    }
    FirstElementText(*reader, "fw_ver", m_firmwareVersion);
    FirstElementText(*reader, "dev_type", m_deviceType);
    FirstElementText(*reader, "password", m_unitPassword);
    reader.reset();
    RemoveTempFile(path);
    return 1;
}

int CUnitLink::ReceiveXmlBody(std::string& body) {
    body.clear();
    const int length = m_header ? m_header->m_contentLength : -1;
    if (length >= 0 || (m_header && !m_header->m_contentLengthText.empty())) {
        // An announced body is received until it is whole or no byte comes
        // for the time-out; a negative or oversized length fails.
        if (length < 0 || length > LINK_BODY_LIMIT) return 0;
        body.resize(size_t(length));
        if (length == 0) return 1;
        const int got = m_clientSocket->ReceiveWhole(body.data(), length, ScaledTimeout(HANDSHAKE_BODY_TIMEOUT));
        if (got != length) {
            body.clear();
            return 0;
        }
        return 1;
    }
    // Without a length: the document's lines, joined without their line
    // ends, up to a line beginning "</root>".
    char line[1024];
    bool timedOut = false;
    for (;;) {
        const int n = m_clientSocket->ReadLine(line, sizeof line, ScaledTimeout(HANDSHAKE_BODY_TIMEOUT), &timedOut);
        if (n <= 0) break;
        body.append(line, size_t(n));
        if (body.size() > size_t(LINK_BODY_LIMIT)) {
            body.clear();
            return 0;
        }
        if (std::string(line, size_t(n)).compare(0, 7, "</root>") == 0) break;
    }
    if (timedOut) {
        ShowLinkError(LINK_TIMED_OUT);
        body.clear();
        return 0;
    }
    return 1;
}

int CUnitLink::SendRequest(CLinkSocket& socket, int kind) {
    std::string request;
    BuildRequestLine(kind, request);
    const int sent = socket.SendLine(request.c_str());
    const bool whole = sent == int(request.size()) + 2;
    WipeText(request);
    return whole ? 1 : SendFailed(socket, LINK_SEND_FAILED);
}

int CUnitLink::SendFetchRequest(int kind) {
    if (!SendRequest(*m_unitSocket, kind)) return 0;
    bool timedOut = false;
    const int timeout = ScaledTimeout(FETCH_TIMEOUT);
    const MessageHead head = ReadMessageHead(*m_unitSocket, &CUnitLink::ParseStatusLine, timeout, timeout, timedOut);
    if (head == MESSAGE_HEAD_MISSING && timedOut) {
        WindowHandle owner = FindWindowByCaption(TRANSFER_PROGRESS_CAPTION);
        ShowLinkError(LINK_TIMED_OUT, owner != NO_WINDOW ? owner : m_progressWindow);
    }
    return head == MESSAGE_HEAD_READ ? 1 : 0;
}

int CUnitLink::FetchUnitFile() {
    if (m_pendingFiles.empty() || !m_unitSocket || !m_header) return 0;
    m_currentFile = m_pendingFiles.front();

    if (!SendFetchRequest(REQUEST_FILE)) return 0;
    if (StatusClass() != 2 && m_statusCode != 401) {
        m_unitSocket->Close();
        return 0;
    }
    Sleep(3000);
    if (!SendFetchRequest(REQUEST_FILE_AUTHORIZED)) return 0;
    if (StatusClass() != 2) {
        m_unitSocket->Close();
        return 0;
    }

    // The body goes into the file made for it and is read back through the
    // same descriptor, never by its name again.
    std::string received;
    const OwnedDescriptor file(MakeTempFile(LINK_TEMP_EXTENSION, received));
    m_tempFiles[2] = received;
    if (!file.IsOpen()) {
        ShowLinkError(LINK_RECEIVE_FILE_NOT_CREATED);
        return 0;
    }
    for (int i = 0; i < 10; ++i) {
        PumpMessages();
        Sleep(1000);
    }

    // The body needs its announced length; none, or one above the limit,
    // fails the fetch.
    const int n = m_header->m_contentLength;
    if (n < 0 || n > LINK_BODY_LIMIT) return 0;
    SetProgressSegment(m_progressStart, m_progressStart + m_progressStep, n);
    std::string document(size_t(n), '\0');
    const int got = m_unitSocket->ReceiveBlock(document.data(), n, ScaledTimeout(LINK_BODY_TIMEOUT), 1);
    document.resize(got > 0 ? size_t(got) : 0);
    if (got > 0 && !WriteToDescriptor(file.Get(), document)) {
        ShowLinkError(LINK_RECEIVE_FILE_NOT_CREATED);
        return 0;
    }
    if (got != n) return 0;
    if (!ReadBackFromDescriptor(file.Get(), document, size_t(LINK_BODY_LIMIT))) {
        ShowLinkError(LINK_RECEIVE_FILE_NOT_CREATED);
        return 0;
    }
    auto reader = std::make_unique<CXmlDocumentReader>();
    if (!reader->LoadText(document)) return 0;
    document = {};

    // The target is written whole into a temporary file of the temporary
    // folder, made, written and changed through its descriptor, and only
    // then put in place of the working folder's file (or, through the
    // user's own link, of the file that the link leads to). The descriptor
    // stays open, so that the received file is loaded as it was written.
    std::string staging;
    auto made = std::make_shared<OwnedDescriptor>(MakeTempFile(LINK_TEMP_EXTENSION, staging));
    BinaryFile target;
    if (!made->IsOpen() || !target.Adopt(::fcntl(made->Get(), F_DUPFD_CLOEXEC, 0))) {
        ShowLinkError(LINK_RECEIVE_FILE_NOT_CREATED);
        return 0;
    }
    uint8_t header[USER_HEADER_RECORD_SIZE];
    BuildUserHeaderRecord(header);
    bool written = target.Write(header, sizeof header);
    if (m_currentFile == SPEED_DIAL_TRANSFER_FILE)
        written = WriteSpeedDialCsvFromXml(reader->FindElements("systan"), target, XML_SOURCE_UNIT) && written;
    else if (m_currentFile == EXTENSION_TRANSFER_FILE)
        written = WriteExtensionCsvFromXml(reader->FindElements("naisen"), target, XML_SOURCE_UNIT) && written;
    else if (m_currentFile == CALL_HISTORY_TRANSFER_FILE)
        written = WriteCallHistoryCsvFromXml(reader->FindElements("naityaklog"), target, XML_SOURCE_UNIT) && written;
    written = target.Close() && written;
    reader.reset();
    // Another user's link on the way to the target is neither followed nor
    // replaced.
    if (!written) RemoveTempFile(staging);
    if (!written || !PutInWorkingFolder(made->Get(), staging, m_currentFile)) {
        if (!written || !TellTakenName(m_currentFile, m_progressWindow)) ShowLinkError(LINK_RECEIVE_FILE_NOT_CREATED);
        return 0;
    }
    m_receivedFiles.emplace_back(m_currentFile, std::move(made));
    RemovePendingFile(m_currentFile);
    return 1;
}
