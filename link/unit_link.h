// The unit link: the one object through which the tool exchanges files with
// the main unit.
//
// The PC connects to the unit for the handshake document "connection.xml",
// then listens for the unit's connection back, over which the unit fetches
// the file list. In a DOWNLOAD the PC then requests each listed file over
// that connection back; in an UPLOAD the unit requests each file and the PC
// serves it. Everything here runs on the user-interface thread.
#pragma once

#include <atomic>
#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "phonebook/folder_gate.h"
#include "platform/owned_descriptor.h"
#include "platform/window_registry.h"

class CLinkSocket;

// Directions of a transfer.
constexpr int TRANSFER_UPLOAD = 0;    // files go from the PC to the unit
constexpr int TRANSFER_DOWNLOAD = 1;  // files go from the unit to the PC

// The stage a transfer has reached.
constexpr int LINK_STATE_IDLE = 0;
constexpr int LINK_STATE_HANDSHAKE = 1;
constexpr int LINK_STATE_FILE_LIST = 2;
constexpr int LINK_STATE_FILES = 3;

// Request kinds of BuildRequestLine / AppendRequestHeaders.
constexpr int REQUEST_CONNECTION = 1;
constexpr int REQUEST_FILE_AUTHORIZED = 3;
constexpr int REQUEST_FILE = 5;
// Reply kind of every reply other than 200.
constexpr int REPLY_ERROR = 5;

// Methods of the unit's requests.
constexpr int METHOD_OTHER = 0;
constexpr int METHOD_GET = 1;
constexpr int METHOD_POST = 2;
constexpr int METHOD_HEAD = 3;

// The product's port in both directions.
constexpr int UNIT_LINK_PORT = 9000;

// Path buffers of the temporary files hold at most this many bytes.
constexpr size_t LINK_PATH_MAX = 260;

// The sub-folder of the working folder that holds a transfer's temporary
// files.
constexpr char LINK_TEMP_FOLDER[] = "qVU_K";

// The device type that the main unit reports in its handshake reply
// ("dev_type"); a transfer goes on with no other (letter case counts).
constexpr char UNIT_DEVICE_TYPE[] = "qV/K";

// The largest body the link accepts in one reply.
constexpr long LINK_BODY_LIMIT = 16L * 1024 * 1024;
// How long a file body may stand still, in seconds, either way: no piece of
// a body received from the unit, or no byte of a send taken by it.
constexpr int LINK_BODY_TIMEOUT = 200;

// The link's temporary files in LINK_TEMP_FOLDER: this many letters and
// digits, then ".tmp", or ".xml" for the handshake document as received.
constexpr size_t LINK_TEMP_NAME_LETTERS = 6;
constexpr char LINK_TEMP_EXTENSION[] = ".tmp";
constexpr char LINK_DOCUMENT_EXTENSION[] = ".xml";
// True for a name that the link gives its temporary files.
bool IsLinkTempFileName(const std::string& name);

// The header lines of one request or reply.
class HttpHeaderRecord {
public:
    virtual ~HttpHeaderRecord() = default;

    std::string m_date;
    std::string m_title;
    std::string m_connection;
    std::string m_authorization;
    std::string m_acceptEncoding;
    std::string m_host;
    std::string m_server;
    std::string m_contentLengthText;
    // -1 while no Content-Length header has been read; also the length the
    // PC announces in its own replies.
    int m_contentLength = -1;
};

class CUnitLink {
public:
    explicit CUnitLink(WindowHandle creatorWindow);
    virtual ~CUnitLink();
    CUnitLink(const CUnitLink&) = delete;
    CUnitLink& operator=(const CUnitLink&) = delete;

    // ---- Setters and small operations ----
    void SetHost(const std::string& host, int port);
    void SetPassword(const std::string& password);
    // Stores the folder without a final path separator (a backslash that is
    // a whole character, or a slash); nullptr or "" stores "" (the current
    // directory). Another folder than the one stored is opened now, every
    // folder of its path judged (OpenFolder, phonebook/folder_gate.h), and
    // its descriptor held: every transfer works in the folder opened here
    // and refuses, naming the path, when the path no longer leads to it.
    // A folder that could not be opened is opened by the next transfer.
    void SetWorkingFolder(const char* folder);
    // The held descriptor of the working folder, -1 when none is held.
    int WorkingFolderDescriptor() const { return m_workFolder.Get(); }
    std::string GetWorkingFolder() const;
    // Clears the key block and both passwords. Every transfer ends with it;
    // a caller that hands the link a password and then does not transfer
    // calls it itself.
    void ClearSecrets();

    int ConnectDevice();
    int ListenDevice();
    void SetProgressSegment(int start, int end, int range);
    // A new empty temporary file of the extension (LINK_TEMP_EXTENSION or
    // LINK_DOCUMENT_EXTENSION) in LINK_TEMP_FOLDER, made through the
    // folder's descriptor, readable and writable by the user alone: its
    // descriptor, which the caller closes, with its full path in `path`; -1
    // and "" when the folders do not pass their checks (OpenTempFolder) or
    // the path does not fit the path buffers.
    int MakeTempFile(const char* extension, std::string& path);
    // MakeTempFile's LINK_TEMP_EXTENSION file, closed: its path, or "".
    std::string MakeTempFileName();
    int StatusClass() const;
    // True when every file that a transfer makes in the working folder,
    // the temporary files of LINK_TEMP_FOLDER being the longest, fits the
    // path buffers of LINK_PATH_MAX bytes.
    bool WorkingFolderFits() const;

    // The ports are 9000 in the product. Tests and the probe set others; 0
    // lets the system choose the listening port, which ListenPortInUse then
    // tells (from any thread).
    void SetListenPort(int port) { m_listenPort = port; }
    int ListenPortInUse() const { return m_listenPortInUse.load(); }
    // Multiplies every socket time-out of the link (never below 1 second).
    // 1 in the product.
    void SetTimeScale(double scale) { m_timeScale = scale; }
    int ScaledTimeout(int seconds) const;

    // ---- The file list ----
    int WriteFileList(int direction);

    // ---- The PC as client ----
    int RequestUnitInfo();
    int FetchUnitFile();
    int BuildRequestLine(int kind, std::string& text);
    int AppendRequestHeaders(int kind, int request, std::string& text);
    int ReceiveXmlBody(std::string& body);
    int ParseStatusLine(const std::string& line);
    int ParseHeaderLine(const std::string& line);

    // ---- The PC as server ----
    int ServiceProcess(int direction);
    int ParseRequestLine(const std::string& line);
    int SendStatusReply(int code, CLinkSocket* socket);
    int CheckAuthorization(const std::string& text) const;

    // ---- Transfers ----
    int ReadPhoneBook();
    int ReadCallHistory();
    int WritePhoneBook();
    // Writes the data file of the kind (DATA_FILE_SPEED_DIAL: "sys-tan.txt",
    // DATA_FILE_EXTENSIONS: "naisen.txt") into the working folder and cuts
    // the bytes written into its upload blocks there. The file is exported
    // through the descriptor of a temporary file of LINK_TEMP_FOLDER, read
    // back through it and then put in place; the blocks are made anew from
    // the bytes read back, readable by the user alone. 1 when all was
    // written; 0 when the export, the put or the cut failed; -1 when the
    // folders or one of the files' names were refused before anything was
    // written (CheckTransferFolders), or a name was taken by something
    // else while the files were written, with the message shown, owned by
    // the window that created the link.
    int ExportUploadFile(int kind);
    // Both data files of a write, the speed-dial list first: 1, or the
    // answer of the first that was not written whole (ExportUploadFile).
    int ExportUploadFiles();
    int RunTransfer(int direction);
    // True when the last transfer was refused before it connected (its
    // folders or its files' names, CheckTransferFolders), with the message
    // that said why: nothing went out, and nothing else needs saying.
    bool RefusedBeforeConnecting() const { return m_refusedBeforeConnecting; }
    // A path that opens the file that the last DOWNLOAD received under
    // `name` as the link wrote it, through the descriptor that the link
    // keeps of it (so that no file put under that name since is read); ""
    // when none was received. It holds until the next transfer.
    std::string ReceivedFilePath(const std::string& name) const;

    // ---- Fields ----
    WindowHandle m_creatorWindow;
    // The link owns its sockets and its header record.
    std::unique_ptr<CLinkSocket> m_clientSocket;
    std::unique_ptr<CLinkSocket> m_listenSocket;
    std::unique_ptr<CLinkSocket> m_unitSocket;
    int m_state = LINK_STATE_IDLE;
    int m_method = METHOD_OTHER;
    int m_statusCode = 0;
    std::string m_workingFolder;
    std::string m_userPassword;
    std::string m_requestPath;
    std::string m_ownAddress;
    std::string m_unitHost = "Localhost";
    int m_connectPort = UNIT_LINK_PORT;
    int m_listenPort = UNIT_LINK_PORT;
    std::string m_tempFiles[3];
    // Every temporary file that MakeTempFile made since the last
    // transfer ended; each way out of a transfer removes them.
    std::vector<std::string> m_madeTempFiles;
    std::unique_ptr<HttpHeaderRecord> m_header;
    std::string m_firmwareVersion;
    std::string m_deviceType;
    std::string m_unitPassword;
    std::list<std::string> m_pendingFiles;
    int m_fileCount = 0;
    std::string m_currentFile;
    int m_progressStart = 0;
    int m_progressStep = 0;
    int m_unitConnected = 0;
    int m_dset600Requests = 0;
    WindowHandle m_progressWindow = NO_WINDOW;
    uint8_t m_keyBlock[64] = {};

private:
    // The steps of RunTransfer; RunTransfer adds what every way out does.
    int RunTransferSteps(int direction);
    // After the handshake, over the unit's connection back: an UPLOAD serves
    // the file list and then every listed file as the unit asks for it; a
    // DOWNLOAD serves the file list and then fetches every listed file. The
    // progress runs on from `position`. 0 or -1, as RunTransfer.
    int ServeListedFiles(int position);
    int FetchListedFiles(int position);
    // Posts the bar's `position` and makes the next file's stretch of
    // m_progressStep points, from there, the segment of the byte counts;
    // `position` moves to the stretch's end.
    void StartFileSegment(int& position);
    // How reading a message's first line and header lines ended.
    enum MessageHead {
        MESSAGE_HEAD_READ,       // the first line parsed; the header lines went into m_header
        MESSAGE_HEAD_MISSING,    // no first line arrived (`timedOut` tells whether it timed out)
        MESSAGE_HEAD_MALFORMED,  // the first line did not parse; no header line was read
    };
    // Reads the first line of a message on `socket` (a status or request
    // line, given to `parseFirstLine`) and then its header lines, up to an
    // empty line, a failed read or 256 lines, each given to ParseHeaderLine.
    MessageHead ReadMessageHead(CLinkSocket& socket, int (CUnitLink::*parseFirstLine)(const std::string&),
                                int firstLineTimeout, int headerTimeout, bool& timedOut);
    // Sends the request line of `kind` with its header lines; 0, after the
    // failure message, when it did not go out whole.
    int SendRequest(CLinkSocket& socket, int kind);
    // Reads one request of the unit (request line and headers) into
    // m_header; 0 when none arrives or it is no request line.
    int ReadUnitRequest();
    // Answers the unit with an error status (Content-Length 0); false, and
    // the failure told (SendFailed), when the reply did not go out.
    bool SendRefusal(int code);
    // SendRefusal for a request that ends the service; always 0.
    int RefuseRequest(int code);
    // Sends a file request on the unit's connection and reads the status
    // line and headers of its reply; 0 when that fails.
    int SendFetchRequest(int kind);
    // Shows an error box owned by `owner` (m_progressWindow by default).
    void ShowLinkError(const char* text) const;
    void ShowLinkError(const char* text, WindowHandle owner) const;
    // Removes the first pending name equal to `name` in lower case.
    void RemovePendingFile(const std::string& name);
    static void CloseSocket(const std::unique_ptr<CLinkSocket>& socket);
    // Wipes the unit's password from the header record, then deletes it.
    void DeleteHeader();
    // How the working folder and the temporary folder stood when they were
    // opened.
    enum TempFolderCheck {
        TEMP_FOLDER_PRIVATE,         // the user's own, no one else may write in it: open
        TEMP_FOLDER_NOT_MADE,        // missing and not made, or no folder
        TEMP_FOLDER_LINK,            // a symbolic link
        TEMP_FOLDER_OTHER_OWNER,     // another user's
        TEMP_FOLDER_OPEN_TO_OTHERS,  // its group or others may write in it
        // The working folder or a folder on its way refused
        // (m_workingFolderRefusal tells why).
        WORKING_FOLDER_REFUSED,
    };
    // Judges the working folder's path afresh (OpenFolder): true when it
    // passes and still leads to the folder held (device and inode), which
    // is opened now when it could not be when the folder was set; false
    // with m_workingFolderRefusal.
    bool OpenWorkingFolder();
    // Checks the working folder (OpenWorkingFolder) and opens
    // LINK_TEMP_FOLDER in it afresh, made with mode 0700 when it is
    // missing; the latter stays closed unless the answer is
    // TEMP_FOLDER_PRIVATE. Every temporary file is made through the folder
    // opened here, and removed through it while it is open, and every file
    // of the working folder is reached through the working folder's held
    // descriptor, so that another user can neither plant nor swap one.
    TempFolderCheck OpenTempFolder();
    // Says which folder was refused, why, and what to do.
    void ShowTempFolderRefusal(TempFolderCheck check, WindowHandle owner) const;
    // Says which file of the working folder was refused, why (`reason`, or
    // the folder refused on a link's way from it), and what to do: remove
    // it when the user may, else work in a folder of their own.
    void ShowWorkingFileRefusal(const std::string& name, const char* reason, const FolderRefusal& onTheWay,
                                WindowHandle owner) const;
    // After a file of the working folder could not be put in place or made:
    // when something took its name meanwhile (another user's file, pipe or
    // link, a hard link) or its way leads through a folder that the folder
    // rule refuses, says so with what to do and answers true; false, with
    // nothing said, when nothing stands there.
    bool TellTakenName(const std::string& name, WindowHandle owner) const;
    // The checks before a transfer writes anything: the working folder fits
    // the path buffers, it and LINK_TEMP_FOLDER pass OpenTempFolder, and
    // each of `names` in the working folder is missing or a regular file of
    // the user's own, its own links followed (LookAtName). False, after the
    // message that names the folder or the file, with its owner `owner`,
    // when one fails.
    bool CheckTransferFolders(const std::list<std::string>& names, WindowHandle owner);
    // Removes the temporary files that an earlier run left in the open
    // folder (the names of IsLinkTempFileName); other files stay.
    void SweepTempFolder();
    // Removes one of the link's temporary files.
    void RemoveTempFile(const std::string& path) const;
    // Removes the files of m_madeTempFiles and empties it.
    void RemoveMadeTempFiles();
    // However a transfer or an export ends, the temporary files that it made
    // go and the folders that it opened are closed, when this goes.
    struct TransferFilesScope {
        CUnitLink& link;
        ~TransferFilesScope() {
            link.RemoveMadeTempFiles();
            link.m_tempFolder.Reset();
        }
    };
    // Ends an exchange whose send on `socket` did not go out whole: a unit
    // that stopped taking the bytes is told with the time-out message, any
    // other failure with `otherwise` (none when null). Always 0.
    int SendFailed(const CLinkSocket& socket, const char* otherwise = nullptr) const;
    // The working folder's path ("." when the folder is empty), and a file
    // of it.
    std::string FolderText() const;
    std::string FolderPath(const std::string& name) const;
    // Puts the temporary file `staging` (made by MakeTempFile, its
    // descriptor `file`) in place of `name` of the working folder, with the
    // mode of a new file of the user's (PutFileInPlace); false when it is
    // not put.
    bool PutInWorkingFolder(int file, const std::string& staging, const std::string& name);

    std::atomic<int> m_listenPortInUse{0};
    double m_timeScale = 1.0;
    // The working folder, opened when it was set and held from then on, and
    // LINK_TEMP_FOLDER, once OpenTempFolder has found it fit, which a
    // transfer closes when it ends.
    OwnedDescriptor m_workFolder;
    OwnedDescriptor m_tempFolder;
    FolderRefusal m_workingFolderRefusal;
    uid_t m_tempFolderOwner = 0;
    bool m_refusedBeforeConnecting = false;
    // The files that the last DOWNLOAD received, by name, each open.
    std::vector<std::pair<std::string, std::shared_ptr<OwnedDescriptor>>> m_receivedFiles;
};

// ---- Files of the link ----

// Reads a name of an open folder whole when it is a regular file of the
// user's own, without following a symbolic link or waiting on a pipe
// (OpenFileIn); false when it cannot be read or is larger than
// `limit`.
bool ReadLinkFile(int folder, const std::string& name, std::string& data, size_t limit);
// True when something stands under the name of the open folder (a link
// counts, and is not followed).
bool LinkFileExists(int folder, const std::string& name);
// Overwrites the text's bytes, then empties it.
void WipeText(std::string& text);
