#include "link/transfer.h"

#include <climits>

#include "link/link_text.h"
#include "link/progress_messages.h"
#include "link/sockets.h"
#include "link/texts.h"
#include "link/unit_link.h"
#include "phonebook/transfer_files.h"
#include "platform/cipher.h"
#include "platform/time_seam.h"

int g_historyMode = 0;
int g_writeBlockFlags[WRITE_BLOCK_COUNT] = {};

int CUnitLink::ReadPhoneBook() {
    m_pendingFiles = {EXTENSION_TRANSFER_FILE, SPEED_DIAL_TRANSFER_FILE};
    m_fileCount = int(m_pendingFiles.size());
    const int result = RunTransfer(TRANSFER_DOWNLOAD);
    m_clientSocket.reset();
    m_listenSocket.reset();
    return result;
}

int CUnitLink::ReadCallHistory() {
    m_pendingFiles = {CALL_HISTORY_TRANSFER_FILE};
    m_fileCount = int(m_pendingFiles.size());
    g_historyMode = 1;
    const int result = RunTransfer(TRANSFER_DOWNLOAD);
    m_clientSocket.reset();
    m_listenSocket.reset();
    return result;
}

int CUnitLink::WritePhoneBook() {
    m_pendingFiles.clear();
    for (int i = 0; i < SPEED_DIAL_BLOCK_COUNT; ++i)
        if (g_writeBlockFlags[i] == 1) m_pendingFiles.push_back(SpeedDialBlockName(i));
    if (g_writeBlockFlags[WRITE_BLOCK_EXTENSIONS] == 1)
        for (int i = 0; i < EXTENSION_BLOCK_COUNT; ++i) m_pendingFiles.push_back(ExtensionBlockName(i));
    // The last name stands twice, so that the transfer ends only after the
    // unit has fetched it twice.
    if (!m_pendingFiles.empty()) m_pendingFiles.push_back(m_pendingFiles.back());
    m_fileCount = int(m_pendingFiles.size());
    const int result = RunTransfer(TRANSFER_UPLOAD);
    m_clientSocket.reset();
    m_listenSocket.reset();
    return result;
}

int CUnitLink::RunTransfer(int direction) {
    // However the transfer ends, the temporary files that it made go (the
    // file list, the received documents, the copies of the files served).
    const TransferFilesScope removal{*this};
    m_refusedBeforeConnecting = false;
    m_receivedFiles.clear();
    const int result = RunTransferSteps(direction);
    // Every way out: the key released, the secrets of this transfer gone,
    // the version check belonging to this transfer only.
    if (g_cipherKey.load() != NO_CIPHER_KEY) {
        VKT_KeyDestroy(g_cipherKey.load());
        g_cipherKey = NO_CIPHER_KEY;
    }
    g_historyMode = 0;
    ClearSecrets();
    DeleteHeader();
    m_unitSocket.reset();
    return result;
}

int CUnitLink::RunTransferSteps(int direction) {
    // However the steps end, the handshake's connection and the listening
    // socket close (the transfer operation deletes them afterwards); a
    // socket not opened stays as it is.
    struct HandshakeSocketsClose {
        CUnitLink& link;
        ~HandshakeSocketsClose() {
            CloseSocket(link.m_clientSocket);
            CloseSocket(link.m_listenSocket);
        }
    } closing{*this};

    m_progressWindow = FindWindowByCaption(TRANSFER_PROGRESS_CAPTION);
    if (m_pendingFiles.empty()) return -1;
    if (m_fileCount <= 0) m_fileCount = int(m_pendingFiles.size());

    // Nothing goes out before the folders and the names of the files that
    // the transfer writes or serves have passed their checks.
    if (!CheckTransferFolders(m_pendingFiles, m_progressWindow)) {
        m_refusedBeforeConnecting = true;
        return -1;
    }
    SweepTempFolder();
    g_cipherMode = CIPHER_MODE_ENCIPHERED;

    m_state = LINK_STATE_HANDSHAKE;
    PostWindowMessage(m_progressWindow, WM_PROGRESS_POS, 0, 0);
    m_progressStep = 5;
    m_progressStart = 0;

    if (!ConnectDevice()) return -1;
    WriteFileList(direction);
    if (!ListenDevice()) return -1;
    g_cipherKey = VKT_KeyCreate(m_keyBlock);
    if (g_cipherKey.load() == NO_CIPHER_KEY) return -1;

    m_header = std::make_unique<HttpHeaderRecord>();
    if (!RequestUnitInfo()) return -1;

    // The unit's answers: its type, for a call-history read its firmware
    // version, and its password (letter case counts in both texts).
    const char* refusal = nullptr;
    const bool historyRead = g_historyMode == 1;
    if (m_deviceType != UNIT_DEVICE_TYPE) {
        refusal = LINK_UNIT_TYPE_ERROR;
    } else {
        g_historyMode = 0;
        if (historyRead && LeadingInteger(m_firmwareVersion) < 1)
            refusal = LINK_VERSION_ERROR;
        else if (m_userPassword != m_unitPassword)
            refusal = LINK_PASSWORD_ERROR;
    }
    if (refusal) {
        ShowLinkError(refusal);
        return -1;
    }

    DeleteHeader();
    m_state = LINK_STATE_FILE_LIST;
    m_unitConnected = 0;
    m_unitSocket = std::make_unique<CLinkSocket>();
    m_unitSocket->SetSendTimeout(ScaledTimeout(LINK_BODY_TIMEOUT));
    int p = 5;
    PostWindowMessage(m_progressWindow, WM_PROGRESS_POS, uintptr_t(p), 0);
    m_progressStep = 95 / m_fileCount;
    m_progressStart = 5;
    SetProgressSegment(5, 5 + m_progressStep, INT_MAX);

    return direction == TRANSFER_DOWNLOAD ? FetchListedFiles(p) : ServeListedFiles(p);
}

void CUnitLink::StartFileSegment(int& position) {
    PostWindowMessage(m_progressWindow, WM_PROGRESS_POS, uintptr_t(position), 0);
    m_progressStart = position;
    position += m_progressStep;
    SetProgressSegment(m_progressStart, m_progressStart + m_progressStep, INT_MAX);
}

int CUnitLink::ServeListedFiles(int position) {
    // The first request over the connection back is for the file list; the
    // unit then fetches every listed file, the last one twice.
    for (;;) {
        m_header = std::make_unique<HttpHeaderRecord>();
        if (!ServiceProcess(TRANSFER_UPLOAD)) return -1;
        m_state = LINK_STATE_FILES;
        StartFileSegment(position);
        if (m_pendingFiles.empty()) break;
        DeleteHeader();
    }
    PostWindowMessage(m_progressWindow, WM_PROGRESS_POS, 100, 0);
    for (int i = 0; i < 10; ++i) PumpMessages();
    Sleep(5000);
    CloseSocket(m_unitSocket);
    return 0;
}

int CUnitLink::FetchListedFiles(int position) {
    m_header = std::make_unique<HttpHeaderRecord>();
    if (!ServiceProcess(TRANSFER_DOWNLOAD)) return -1;
    DeleteHeader();
    m_state = LINK_STATE_FILES;
    for (;;) {
        StartFileSegment(position);
        PumpMessages();
        m_header = std::make_unique<HttpHeaderRecord>();
        if (!FetchUnitFile()) {
            CloseSocket(m_unitSocket);
            return -1;
        }
        if (m_pendingFiles.empty()) break;
        DeleteHeader();
    }
    PostWindowMessage(m_progressWindow, WM_PROGRESS_POS, 100, 0);
    for (int i = 0; i < 10; ++i) {
        PumpMessages();
        Sleep(200);
    }
    return 0;
}
