// Whole transfers of the unit link against the simulated main unit, on
// 127.0.0.1 with ports the system chooses; the link's pauses go through a
// virtual clock, so nothing here waits them.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "link/progress_messages.h"
#include "link/sockets.h"
#include "link/texts.h"
#include "link/transfer.h"
#include "link/unit_link.h"
#include "phonebook/data_files.h"
#include "platform/local_clock.h"
#include "platform/message_box.h"
#include "platform/time_seam.h"
#include "testing/fake_message_box.h"
#include "tests/support/another_user.h"
#include "tests/support/folder_files.h"
#include "tests/support/image_fixture.h"
#include "tests/support/reserved_port.h"
#include "tests/support/simulated_unit.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

namespace {

// The header line stamped on every fetched file, at the fixed test time
// 2024-01-02 13:04 with blank identity fields.
std::string StampLine() {
    return "202401021304," + std::string(24, ' ') + "," + std::string(24, ' ') + "," + std::string(16, ' ') +
           std::string(6, ' ') + "  ," + std::string(24, ' ') + "," + std::string(72, ' ') + ",    \r\n";
}

std::string Document(const std::string& element, const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<" + element + ">\n" + rows + "</" + element +
           ">\r\n</root>\r\n";
}

// The remedy that every refusal of the temporary folder ends with.
const std::string TEMP_FOLDER_REMEDY =
    "このフォルダを削除するか名前を変えてから通信し直すか、自分だけが書き込めるフォルダで作業してください。"_sjis;

// The refusal of a working file, by what stands under its name.
const std::string OTHER_USERS_FILE = "他のユーザーのファイルである"_sjis;
const std::string NOT_A_FILE = "通常のファイルではない（名前付きパイプ、デバイスまたはフォルダである）"_sjis;
const std::string OTHER_USERS_LINK = "他のユーザーのシンボリックリンクであるか、それを経由する"_sjis;
std::string WorkingFileRefusal(const std::string& path, const std::string& reason) {
    return "作業フォルダのファイル「"_sjis + path + "」は"_sjis + reason +
           "ため、通信を開始できません。このファイルを取り除くか、自分だけが書き込めるフォルダで作業してください。"_sjis;
}

std::string ReadAll(const std::string& path) {
    std::vector<uint8_t> bytes = TempFolder::ReadBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

class UnitLinkTransfer : public ImageTest {
protected:
    void SetUp() override {
        ImageTest::SetUp();
        SetLocalClock({2024, 1, 2, 13, 4, 55});
        config.connectBackPort = [this] { return link.ListenPortInUse(); };
        config.clock = [this] { return seam.Now(); };
        config.documents["naisen.txt"] =
            Document("naisen", "101,101,\x93\xe0\x90\xfc" + ",ﾅｲｾﾝ,\n\n102,102,,,\n\n"_sjis);
        config.documents["sys-tan.txt"] = Document(
            "systan", "0000,0312345678,ﾀﾅｶ,"_sjis + "\x93\x63\x92\x86,0,01,0,\n\n0001,0612345678,,,0,01,0,\n\n");
        config.documents["naityaklog.txt"] =
            Document("naityaklog", "1,20240101,1200,1201,101,A,1,B,1,,C,1,1202,60,1,0,\n\n");
    }
    void TearDown() override { ResetLocalClock(); }

    // Starts the unit and points the link at it.
    void StartUnit() {
        unit = std::make_unique<SimulatedUnit>(config);
        const int port = unit->Start();
        ASSERT_GT(port, 0);
        link.SetHost("127.0.0.1", port);
        link.SetListenPort(0);
        link.SetWorkingFolder(folder.Path().c_str());
        link.SetPassword(password);
    }

    // Points the link at a port that listens and never answers, for a
    // transfer that must end before it connects (see Connected).
    void PointAtSilentPort(CTcpSocket& port) {
        ASSERT_EQ(port.Create(SOCKET_STREAM), 1);
        ASSERT_EQ(port.Listen(ListenParams{0, 2, "127.0.0.1"}), 1);
        link.SetHost("127.0.0.1", port.GetLocalPort());
        link.SetWorkingFolder(folder.Path().c_str());
        link.SetPassword(password);
    }
    static bool Connected(const CTcpSocket& port) {
        pollfd waiting{port.GetHandle(), POLLIN, 0};
        return ::poll(&waiting, 1, 0) != 0;
    }

    std::vector<std::string> Messages() const {
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls()) {
            EXPECT_EQ(call.caption, ERROR_CAPTION);
            EXPECT_EQ(call.icon, MB_ICONWARNING);
            EXPECT_EQ(call.owner, progress.Handle());
            texts.push_back(call.text);
        }
        return texts;
    }

    // The texts of the boxes, whatever their owner (the link's own window
    // owns the refusals of an export).
    std::vector<std::string> Texts() const {
        std::vector<std::string> texts;
        for (const auto& call : boxes.Calls()) texts.push_back(call.text);
        return texts;
    }

    // No socket, header, key or temporary file of the transfer is left,
    // however it ended; `planted` are files of a temporary file's name that
    // the test put there.
    void ExpectNothingOfTheTransferLeft(const std::set<std::string>& planted = {}) const {
        const std::string temp = folder.File("qVU_K");
        if (std::filesystem::is_directory(temp)) {
            for (const std::string& name : Names(temp))
                EXPECT_TRUE(!IsLinkTempFileName(name) || planted.count(name)) << name;
        }
        EXPECT_TRUE(link.m_madeTempFiles.empty());
        EXPECT_EQ(link.m_clientSocket, nullptr);
        EXPECT_EQ(link.m_listenSocket, nullptr);
        EXPECT_EQ(link.m_unitSocket, nullptr);
        EXPECT_EQ(link.m_header, nullptr);
        EXPECT_EQ(g_cipherKey.load(), NO_CIPHER_KEY);
        EXPECT_EQ(g_historyMode, 0);
    }

    TempFolder folder;
    VirtualClockSeam seam;
    ScopedTimeSeam seamScope{&seam};
    FakeMessageBox boxes;
    ScopedMessageBox boxScope{&boxes};
    ScopedWindow progress{TRANSFER_PROGRESS_CAPTION};
    CUnitLink link{NO_WINDOW};
    SimulatedUnitConfig config;
    std::unique_ptr<SimulatedUnit> unit;
    std::string password = "1234";
};

}  // namespace

TEST_F(UnitLinkTransfer, PhoneBookReadWritesBothFilesByteForByte) {
    StartUnit();
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(unit->Problem(), "");
    EXPECT_TRUE(Messages().empty());
    ExpectNothingOfTheTransferLeft();

    EXPECT_EQ(ReadAll(folder.File("naisen.txt")), StampLine() + "収容位置,内線番号,内線名称,ヨミガナ\r\n"_sjis +
                                                      "101,101,\x93\xe0\x90\xfc" + ",ﾅｲｾﾝ,\r\n102,102,,,\r\n"_sjis);
    EXPECT_EQ(ReadAll(folder.File("sys-tan.txt")),
              StampLine() + "短縮番号,電話番号,名前,ヨミガナ,用途,短縮G,外線G\r\n"_sjis + "0000,0312345678,ﾀﾅｶ,"_sjis +
                  "\x93\x63\x92\x86,0,01,0\r\n0001,0612345678,,,0,01,0\r\n\r\n");

    // The file list, as the unit fetched it.
    EXPECT_EQ(unit->FileList(),
              "<root>\r\n<UD-TYPE>DOWNLOAD</UD-TYPE>\r\n<NAISEN>127.0.0.1/naisen.txt</NAISEN>\r\n"
              "<SYS-TAN>127.0.0.1/sys-tan.txt</SYS-TAN>\r\n</root>\r\n");
}

// The files that the link makes are readable by the user alone, whatever
// the umask lets a new file have, as its temporary folder is.
TEST_F(UnitLinkTransfer, FetchedFilesAreReadableByTheUserAlone) {
    const mode_t mask = ::umask(0);
    StartUnit();
    const int result = link.ReadPhoneBook();
    ::umask(mask);
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(unit->Wait());
    for (const char* name : {"sys-tan.txt", "naisen.txt"}) {
        struct stat st {};
        ASSERT_EQ(::stat(folder.File(name).c_str(), &st), 0) << name;
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
    }
}

TEST_F(UnitLinkTransfer, HandshakeGoesInClearAndEveryFetchIsAskedTwiceThreeSecondsApart) {
    StartUnit();
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    const auto exchanges = unit->Exchanges();
    ASSERT_FALSE(exchanges.empty());

    // The handshake request: 173 bytes in clear, the key block in hex.
    const auto& first = exchanges.front();
    EXPECT_TRUE(first.clearOnWire);
    EXPECT_TRUE(first.fromTool);
    ASSERT_EQ(first.bytes.size(), 173u);
    std::string hex;
    for (uint8_t b : unit->KeyBlock()) {
        char two[3];
        std::snprintf(two, sizeof two, "%02X", b);
        hex += two;
    }
    EXPECT_EQ(first.bytes, "GET /connection.xml HTTP/1.1\r\nCryptoKey: " + hex + "\r\n\r\n");
    // Everything after it travelled enciphered (the unit could read it).
    for (size_t i = 1; i < exchanges.size(); ++i) EXPECT_FALSE(exchanges[i].clearOnWire) << i;

    // Each fetch: a plain request, the unit's 401, 3 s, then the request
    // with the password.
    for (const char* name : {"naisen.txt", "sys-tan.txt"}) {
        const std::string plain = std::string("GET /") + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
        const std::string authorised =
            std::string("GET /") + name + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: MTIzNA==\r\n\r\n";
        auto p = std::find_if(exchanges.begin(), exchanges.end(),
                              [&](const auto& e) { return e.fromTool && e.bytes == plain; });
        ASSERT_NE(p, exchanges.end()) << name;
        auto reply = std::next(p);
        ASSERT_NE(reply, exchanges.end());
        EXPECT_FALSE(reply->fromTool);
        EXPECT_EQ(reply->bytes.compare(0, 12, "HTTP/1.1 401"), 0);
        auto a = std::next(reply);
        ASSERT_NE(a, exchanges.end());
        EXPECT_EQ(a->bytes, authorised) << name;
        EXPECT_GE(a->time - reply->time, 3000u) << name;
    }
    const auto pauses = seam.Pauses();
    EXPECT_GE(std::count(pauses.begin(), pauses.end(), 3000u), 2);
}

// Every pause of a transfer, in order: the handshake asks none; serving a
// file costs 3 s, 30 x 250 ms and 30 x 200 ms; fetching one costs 3 s
// between its requests, 10 x 1 s and the 1 s before the body.
TEST_F(UnitLinkTransfer, PausesComeInTheirOrder) {
    auto repeat = [](std::vector<uint32_t>& v, uint32_t ms, int n) { v.insert(v.end(), size_t(n), ms); };
    std::vector<uint32_t> serve{3000};
    repeat(serve, 250, 30);
    repeat(serve, 200, 30);
    std::vector<uint32_t> fetch{3000};
    repeat(fetch, 1000, 11);

    std::vector<uint32_t> read = serve;
    for (int i = 0; i < 2; ++i) read.insert(read.end(), fetch.begin(), fetch.end());
    repeat(read, 200, 10);
    StartUnit();
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(seam.Pauses(), read);

    TempFolder::WriteBytes(folder.File("sys-tan1500.txt"), "B");
    g_writeBlockFlags[3] = 1;
    std::vector<uint32_t> write = read;
    for (int i = 0; i < 3; ++i) write.insert(write.end(), serve.begin(), serve.end());
    write.push_back(5000);
    StartUnit();
    ASSERT_EQ(link.WritePhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(seam.Pauses(), write);
}

TEST_F(UnitLinkTransfer, ReadPostsItsProgress) {
    StartUnit();
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    std::vector<uintptr_t> positions;
    std::vector<std::pair<uintptr_t, uintptr_t>> segments;
    uintptr_t start = 0;
    for (const WindowMessage& m : progress.Take()) {
        if (m.message == WM_PROGRESS_POS) positions.push_back(m.wParam);
        if (m.message == WM_PROGRESS_START) start = m.wParam;
        if (m.message == WM_PROGRESS_END) segments.push_back({start, m.wParam});
    }
    EXPECT_EQ(positions, (std::vector<uintptr_t>{0, 5, 5, 52, 100}));
    EXPECT_NE(std::find(segments.begin(), segments.end(), std::make_pair(uintptr_t(5), uintptr_t(52))), segments.end());
    EXPECT_NE(std::find(segments.begin(), segments.end(), std::make_pair(uintptr_t(52), uintptr_t(99))),
              segments.end());
}

TEST_F(UnitLinkTransfer, CallHistoryReadWritesTheHistoryFile) {
    StartUnit();
    ASSERT_EQ(link.ReadCallHistory(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(unit->Problem(), "");
    EXPECT_TRUE(Messages().empty());
    ExpectNothingOfTheTransferLeft();
    // The last row loses its closing comma as every other row does.
    EXPECT_EQ(ReadAll(folder.File("naityaklog.txt")),
              StampLine() +
                  "項番,発信日付,発信時刻,呼出終了時刻,発信者内線番号,発信者名称,発信者種別,呼出先名称/内線番号,"_sjis
                  "応答種別,折り返し発信者名称/内線番号,応答者名称/内線番号,応答者種別,終話時刻,通話時間,"_sjis
                  "電話機グループ番号,理由コード\r\n"_sjis
                  "1,20240101,1200,1201,101,A,1,B,1,,C,1,1202,60,1,0\r\n\r\n");
}

TEST_F(UnitLinkTransfer, WriteOffersTheTickedBlocksAndTheUnitGetsThemByteForByte) {
    const std::string block0 = "<root>\n\n<systan>\n\n0000,031,,,0,01,0,\n\n</systan>\n\n</root>\n";
    const std::string block1 = "<root>\n\n<systan>\n\n0500,032,,,0,01,0,\n\n</systan>\n\n</root>\n";
    TempFolder::WriteBytes(folder.File("sys-tan0000.txt"), block0);
    TempFolder::WriteBytes(folder.File("sys-tan0500.txt"), block1);
    g_writeBlockFlags[0] = 1;
    g_writeBlockFlags[1] = 1;
    g_writeBlockFlags[2] = 2;  // not exactly 1: not ticked
    StartUnit();
    ASSERT_EQ(link.WritePhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(unit->Problem(), "");
    EXPECT_TRUE(Messages().empty());
    ExpectNothingOfTheTransferLeft();
    EXPECT_EQ(unit->FileList(),
              "<root>\r\n<UD-TYPE>UPLOAD</UD-TYPE>\r\n"
              "<SYS-TAN0000>127.0.0.1/sys-tan0000.txt</SYS-TAN0000>\r\n"
              "<SYS-TAN0500>127.0.0.1/sys-tan0500.txt</SYS-TAN0500>\r\n"
              "<SYS-TAN0500>127.0.0.1/sys-tan0500.txt</SYS-TAN0500>\r\n</root>\r\n");
    const auto received = unit->Received();
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0], std::make_pair(std::string("sys-tan0000.txt"), block0));
    EXPECT_EQ(received[1], std::make_pair(std::string("sys-tan0500.txt"), block1));
    EXPECT_EQ(received[2], std::make_pair(std::string("sys-tan0500.txt"), block1));
}

TEST_F(UnitLinkTransfer, Dset600AlternatesOnItsSecondRequest) {
    TempFolder::WriteBytes(folder.File("sys-tan1500.txt"), "B");
    TempFolder::WriteBytes(folder.File("dset-600.txt"), "first");
    TempFolder::WriteBytes(folder.File("dset-600-1.txt"), "second");
    g_writeBlockFlags[3] = 1;
    config.extraFetches = {"dset-600.txt", "DSET-600.TXT", "dset-600.txt"};
    StartUnit();
    ASSERT_EQ(link.WritePhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    const auto received = unit->Received();
    ASSERT_EQ(received.size(), 5u);
    EXPECT_EQ(received[0].second, "first");
    EXPECT_EQ(received[1].second, "second");
    EXPECT_EQ(received[2].second, "first");
    EXPECT_EQ(received[3].second, "B");
    EXPECT_EQ(received[4].second, "B");
}

TEST_F(UnitLinkTransfer, FailuresEndTheTransferWithTheirMessage) {
    struct Case {
        const char* what;
        std::function<void(SimulatedUnitConfig&, std::string&)> set;
        bool history;
        std::vector<std::string> messages;
        // The tool waits its accept time-out out; the case runs with the
        // waits scaled down to 1 s.
        bool waitsOut = false;
    } cases[] = {
        {"busy", [](auto& c, auto&) { c.handshakeStatus = 404; }, false, {"主装置使用中です。"_sjis}},
        {"server error", [](auto& c, auto&) { c.handshakeStatus = 500; }, false, {"データ受信に失敗しました。"_sjis}},
        {"no reason phrase", [](auto& c, auto&) { c.noReasonPhrase = true; }, false, {"主装置種別エラー発生"_sjis}},
        {"device type case", [](auto& c, auto&) { c.deviceType = "QV/K"; }, false, {"主装置種別エラー発生"_sjis}},
        {"password case",
         [](auto& c, auto& typed) {
             c.password = "abcd";
             typed = "ABCD";
         },
         false,
         {"パスワードエラーです。"_sjis}},
        {"no password element", [](auto& c, auto&) { c.omitPassword = true; }, false, {"パスワードエラーです。"_sjis}},
        {"old firmware", [](auto& c, auto&) { c.firmwareVersion = "0.99"; }, true, {"バージョンエラー発生"_sjis}},
        {"connect-back from elsewhere",
         [](auto& c, auto&) { c.connectBackFrom = "127.0.0.2"; },
         false,
         {"主装置との接続に失敗しました。"_sjis}},
        {"plain fetch refused", [](auto& c, auto&) { c.plainFetchStatus = 403; }, false, {}},
        {"short file body", [](auto& c, auto&) { c.shortFileBody = true; }, false, {}},
        {"short handshake body", [](auto& c, auto&) { c.shortHandshakeBody = true; }, false, {}},
        {"no connect-back",
         [](auto& c, auto&) { c.noConnectBack = true; },
         false,
         {"主装置との接続に失敗しました。"_sjis},
         true},
    };
    // What a failed transfer must never do: leave a truncated file in place
    // of a good one.
    TempFolder::WriteBytes(folder.File("naisen.txt"), "good");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        boxes.Clear();
        config = SimulatedUnitConfig{};
        config.connectBackPort = [this] { return link.ListenPortInUse(); };
        config.documents["naisen.txt"] = Document("naisen", "101,101,,,\n\n");
        config.documents["naityaklog.txt"] = Document("naityaklog", "1,\n\n");
        config.waitLimitMs = 5000;
        password = "1234";
        c.set(config, password);
        StartUnit();
        // The other cases keep the full waits, so that a slow machine
        // cannot turn their failure into a time-out.
        link.SetTimeScale(c.waitsOut ? 0.01 : 1.0);
        EXPECT_EQ(c.history ? link.ReadCallHistory() : link.ReadPhoneBook(), -1);
        EXPECT_TRUE(unit->Wait());
        EXPECT_EQ(Messages(), c.messages);
        ExpectNothingOfTheTransferLeft();
        EXPECT_EQ(ReadAll(folder.File("naisen.txt")), "good");
    }
}

TEST_F(UnitLinkTransfer, HandshakeWithoutContentLengthReadsUpToTheRootEnd) {
    config.noContentLength = true;
    StartUnit();
    EXPECT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(UnitLinkTransfer, FirmwareIsCheckedOnlyForAHistoryRead) {
    config.firmwareVersion = "0.99";
    StartUnit();
    EXPECT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_TRUE(Messages().empty());
}

TEST_F(UnitLinkTransfer, ClosedPortFailsToConnectAndLeavesNoSocket) {
    // A port that nothing listens on.
    ReservedPort closed;
    ASSERT_GT(closed.Port(), 0);
    link.SetHost("127.0.0.1", closed.Port());
    link.SetWorkingFolder(folder.Path().c_str());
    link.SetPassword("1234");
    EXPECT_EQ(link.ReadPhoneBook(), -1);
    EXPECT_EQ(Messages(), std::vector<std::string>{"コネクト失敗"_sjis});
    ExpectNothingOfTheTransferLeft();
}

// A run that ended before it could remove its temporary files (the tool
// ended during the handshake, say) leaves them; the next transfer takes
// those, and only those.
TEST_F(UnitLinkTransfer, TheTemporaryFilesOfAnEndedRunGoOthersStay) {
    std::vector<std::string> left;
    {
        CUnitLink ended(NO_WINDOW);
        ended.SetWorkingFolder(folder.Path().c_str());
        std::string document;
        const int fd = ended.MakeTempFile(LINK_DOCUMENT_EXTENSION, document);
        ASSERT_GE(fd, 0);
        ::close(fd);
        left = {document, ended.MakeTempFileName()};
    }
    const std::string temp = folder.File("qVU_K");
    const std::set<std::string> others = {"keep.txt", "notes.xml", "OLD1.tmp", "left.tmp.bak"};
    for (const std::string& name : others) TempFolder::WriteBytes(temp + "/" + name, "y");
    StartUnit();
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    for (const std::string& path : left) EXPECT_FALSE(std::filesystem::exists(path)) << path;
    EXPECT_EQ(Names(temp), others);
    // The handshake document is gone once read; secrets are cleared.
    EXPECT_TRUE(link.m_tempFiles[0].empty() || TempFolder::ReadBytes(link.m_tempFiles[0]).empty());
    EXPECT_EQ(link.m_userPassword, "");
    EXPECT_EQ(link.m_unitPassword, "");
    EXPECT_TRUE(std::all_of(std::begin(link.m_keyBlock), std::end(link.m_keyBlock), [](uint8_t b) { return b == 0; }));
    ExpectNothingOfTheTransferLeft();
}

TEST_F(UnitLinkTransfer, EmptyListFailsBeforeConnecting) {
    link.SetHost("127.0.0.1", 1);
    EXPECT_EQ(link.WritePhoneBook(), -1);  // nothing ticked
    EXPECT_TRUE(Messages().empty());
    ExpectNothingOfTheTransferLeft();
}

TEST_F(UnitLinkTransfer, NamesOutsideTheTableOrMissingAreRefusedAndEndTheWrite) {
    TempFolder::WriteBytes(folder.File("sys-tan0000.txt"), "A");
    TempFolder::WriteBytes(folder.File("secret.txt"), "S");
    g_writeBlockFlags[0] = 1;
    for (const char* name : {"dset-9100.txt", "secret.txt", "..%2Fsys-tan0000.txt", "x/sys-tan0000.txt"}) {
        SCOPED_TRACE(name);
        config.extraFetches = {name};
        config.waitLimitMs = 5000;
        StartUnit();
        EXPECT_EQ(link.WritePhoneBook(), -1);
        EXPECT_TRUE(unit->Wait());
        EXPECT_NE(unit->Problem().find("answered 404"), std::string::npos) << unit->Problem();
        EXPECT_TRUE(Messages().empty());
        ExpectNothingOfTheTransferLeft();
        g_writeBlockFlags[0] = 1;
    }
    EXPECT_TRUE(TempFolder::ReadBytes(folder.File("dset-9100.txt")).empty());
}

TEST_F(UnitLinkTransfer, ServedFilesAreNotReadThroughSymbolicLinks) {
    TempFolder::WriteBytes(folder.File("elsewhere.txt"), "S");
    ASSERT_EQ(::symlink(folder.File("elsewhere.txt").c_str(), folder.File("sys-tan0000.txt").c_str()), 0);
    g_writeBlockFlags[0] = 1;
    config.waitLimitMs = 5000;
    StartUnit();
    EXPECT_EQ(link.WritePhoneBook(), -1);
    EXPECT_TRUE(unit->Wait());
    EXPECT_NE(unit->Problem().find("answered 403"), std::string::npos) << unit->Problem();
    EXPECT_TRUE(unit->Received().empty());
}

TEST_F(UnitLinkTransfer, TheConnectionToTheUnitSendsWithoutDelay) {
    CTcpSocket listener;
    ASSERT_EQ(listener.Create(SOCKET_STREAM), 1);
    ASSERT_EQ(listener.Listen(ListenParams{0, 2}), 1);
    link.SetHost("127.0.0.1", listener.GetLocalPort());
    ASSERT_EQ(link.ConnectDevice(), 1);
    int value = 0;
    socklen_t size = sizeof value;
    ASSERT_EQ(getsockopt(link.m_clientSocket->GetHandle(), IPPROTO_TCP, TCP_NODELAY, &value, &size), 0);
    EXPECT_EQ(value, 1);
}

// A unit that asks for a large file of the working folder and then reads
// nothing holds the tool only up to the send's limit (200 s, scaled here to
// 5 s); the next transfer works.
TEST_F(UnitLinkTransfer, AUnitThatStopsReadingEndsTheSendAtItsLimit) {
    TempFolder::WriteBytes(folder.File("sys-tan1500.txt"), "B");
    TempFolder::WriteBytes(folder.File("dset-100.txt"), std::string(12 * 1024 * 1024, 'd'));
    g_writeBlockFlags[3] = 1;
    config.extraFetches = {"dset-100.txt"};
    config.stallOn = "dset-100.txt";
    // Without the limit the tool would wait until the unit gives up.
    config.waitLimitMs = 120000;
    StartUnit();
    link.SetTimeScale(0.025);
    EXPECT_EQ(link.WritePhoneBook(), -1);
    unit->StopStalling();
    EXPECT_TRUE(unit->Wait());
    EXPECT_EQ(Messages(), std::vector<std::string>{"主装置との接続がタイムアウトしました。"_sjis});
    ExpectNothingOfTheTransferLeft();

    boxes.Clear();
    config.extraFetches.clear();
    config.stallOn.clear();
    config.waitLimitMs = 15000;
    g_writeBlockFlags[3] = 1;
    StartUnit();
    link.SetTimeScale(1.0);
    EXPECT_EQ(link.WritePhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_EQ(unit->Problem(), "");
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(unit->Received().size(), 2u);
}

// A temporary folder that others could reach is refused before the link
// connects, with a message that names it and says why; nothing in it, or
// where it leads, is touched. (Another user's folder: the next test.)
TEST_F(UnitLinkTransfer, ATemporaryFolderThatIsNotPrivateIsRefusedBeforeAnythingIsSent) {
    const std::string temp = folder.File("qVU_K");
    const std::string elsewhere = folder.File("elsewhere");
    struct Case {
        const char* what;
        std::function<void()> make;
        std::string message;
        std::string planted;  // the folder that holds the planted file
    } cases[] = {
        {"open to all",
         [&] {
             ::mkdir(temp.c_str(), 0700);
             ::chmod(temp.c_str(), 0777);
         },
         "他のユーザーも書き込める"_sjis, temp},
        {"open to its group",
         [&] {
             ::mkdir(temp.c_str(), 0700);
             ::chmod(temp.c_str(), 0770);
         },
         "他のユーザーも書き込める"_sjis, temp},
        {"a link to a folder of the user's own",
         [&] {
             ::mkdir(elsewhere.c_str(), 0700);
             ::symlink(elsewhere.c_str(), temp.c_str());
         },
         "シンボリックリンクである"_sjis, elsewhere},
        {"a file", [&] { TempFolder::WriteBytes(temp, "x"); }, "作成できない"_sjis, ""},
    };
    // The name of a temporary file of the link's own, which the sweep of a
    // private folder would take.
    const std::string planted = "plant1.tmp";
    ASSERT_TRUE(IsLinkTempFileName(planted));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(temp);
        std::filesystem::remove_all(elsewhere);
        boxes.Clear();
        c.make();
        if (!c.planted.empty()) TempFolder::WriteBytes(c.planted + "/" + planted, "theirs");
        CTcpSocket unitPort;
        PointAtSilentPort(unitPort);
        EXPECT_EQ(link.ReadPhoneBook(), -1);
        EXPECT_EQ(Messages(), std::vector<std::string>{"一時フォルダ「"_sjis + temp + "」は"_sjis + c.message +
                                                       "ため、通信を開始できません。"_sjis + TEMP_FOLDER_REMEDY});
        EXPECT_FALSE(Connected(unitPort));
        if (!c.planted.empty()) {
            EXPECT_EQ(Names(c.planted), std::set<std::string>{planted});
        }
        ExpectNothingOfTheTransferLeft({planted});
    }
}

// The other user is a second process under another uid: in a shared working
// folder it makes "qVU_K" before the tool, with a waiting file of its own in
// it, and places a link to a document of its own under the name of the
// extension book. The tool takes neither.
TEST_F(UnitLinkTransfer, AnotherUsersFilesInASharedWorkingFolderAreNeverTaken) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another local user needs root (setuid to 65534)";
    ASSERT_EQ(::chmod(folder.Path().c_str(), 01777), 0);  // shared, as /tmp is
    const std::string temp = folder.File("qVU_K");
    const std::string waiting = temp + "/plant1.tmp";
    const std::string theirs = folder.File("theirs.txt");
    const std::string target = folder.File("naisen.txt");
    const std::string document = Document("naisen", "101,999,THEIRS,,\n\n");
    ASSERT_TRUE(AsAnotherUser([&] {
        const int fd = ::open(theirs.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
        const bool written = fd >= 0 && ::write(fd, document.data(), document.size()) == ssize_t(document.size());
        if (fd >= 0) ::close(fd);
        if (!written || ::mkdir(temp.c_str(), 0777) != 0 || ::chmod(temp.c_str(), 0777) != 0) return 1;
        const int planted = ::open(waiting.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (planted < 0) return 1;
        ::close(planted);
        return ::symlink(theirs.c_str(), target.c_str());
    }));

    CTcpSocket unitPort;
    PointAtSilentPort(unitPort);
    EXPECT_EQ(link.ReadPhoneBook(), -1);
    EXPECT_EQ(Messages(),
              std::vector<std::string>{"一時フォルダ「"_sjis + temp + "」は他のユーザー（"_sjis + OwnerText(65534) +
                                       "）が所有しているため、通信を開始できません。"_sjis + TEMP_FOLDER_REMEDY});
    EXPECT_FALSE(Connected(unitPort));
    EXPECT_TRUE(std::filesystem::exists(waiting));
    ExpectNothingOfTheTransferLeft({"plant1.tmp"});

    // With that folder gone, the tool makes its own; the other user's link
    // is neither followed nor replaced, and the read is refused before it
    // connects, with a message that names the file.
    std::filesystem::remove_all(temp);
    boxes.Clear();
    EXPECT_EQ(link.ReadPhoneBook(), -1);
    EXPECT_EQ(Messages(), std::vector<std::string>{WorkingFileRefusal(target, OTHER_USERS_LINK)});
    EXPECT_FALSE(Connected(unitPort));
    EXPECT_TRUE(std::filesystem::is_symlink(target));
    EXPECT_EQ(ReadAll(theirs), document);
    ExpectNothingOfTheTransferLeft();
}

// The waiting file of a fetch is swapped for a link to another document
// while the link waits for the body: the body still goes into the file the
// link made and is read back from it, and the other document is neither
// written nor read.
TEST_F(UnitLinkTransfer, AWaitingFileSwappedForALinkIsNeverReadByItsName) {
    const std::string planted = folder.File("planted.xml");
    const std::string plantedDocument = Document("naisen", "101,999,PLANTED,,\n\n");
    TempFolder::WriteBytes(planted, plantedDocument);
    struct SwappingSeam : VirtualClockSeam {
        CUnitLink* link = nullptr;
        std::string planted, swapped;
        void Sleep(uint32_t milliseconds) override {
            const std::string waiting = link->m_tempFiles[2];
            if (!waiting.empty() && waiting != swapped && std::filesystem::is_regular_file(waiting)) {
                std::filesystem::remove(waiting);
                std::filesystem::create_symlink(planted, waiting);
                swapped = waiting;
            }
            VirtualClockSeam::Sleep(milliseconds);
        }
    } swapping;
    swapping.link = &link;
    swapping.planted = planted;
    ScopedTimeSeam useSwapping{&swapping};
    StartUnit();
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_FALSE(swapping.swapped.empty());
    EXPECT_EQ(ReadAll(folder.File("naisen.txt")).find("PLANTED"), std::string::npos);
    EXPECT_NE(ReadAll(folder.File("naisen.txt")).find("101,101,"), std::string::npos);
    EXPECT_EQ(ReadAll(planted), plantedDocument);
    ExpectNothingOfTheTransferLeft();
}

// A received file whose name is a link of the user's own goes into the file
// that the link leads to, and the link stays.
TEST_F(UnitLinkTransfer, AReceivedFileGoesThroughTheUsersOwnLink) {
    ASSERT_TRUE(std::filesystem::create_directory(folder.File("mine")));
    std::filesystem::create_symlink(folder.File("mine/sys-tan.txt"), folder.File("sys-tan.txt"));
    StartUnit();
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("sys-tan.txt")));
    EXPECT_EQ(ReadAll(folder.File("mine/sys-tan.txt")).rfind(StampLine(), 0), 0u);
    ExpectNothingOfTheTransferLeft();
}

// The working folder: one that others may write in without the sticky bit
// is refused before the link connects, since they could rename the user's
// own files and folders there and put their own in their place; one open to
// all with the sticky bit, as /tmp is, serves a whole read.
TEST_F(UnitLinkTransfer, AWorkingFolderOthersCanWriteWithoutTheStickyBitIsRefused) {
    link.SetWorkingFolder(folder.Path().c_str());
    const struct {
        mode_t mode;
        std::string found;
        const char* chmod;
    } cases[] = {
        {0777, "他のユーザーも書き込めて、スティッキービットがない（他のユーザーがファイルを置き換えられる）"_sjis,
         "go-w"},
        {0757, "他のユーザーも書き込めて、スティッキービットがない（他のユーザーがファイルを置き換えられる）"_sjis,
         "o-w"},
        {0775,
         "グループのメンバーも書き込めて、スティッキービットがない（グループのメンバーがファイルを置き換えられる）"_sjis,
         "g-w"},
    };
    for (const auto& [mode, found, chmod] : cases) {
        SCOPED_TRACE(mode);
        boxes.Clear();
        ASSERT_EQ(::chmod(folder.Path().c_str(), mode), 0);
        CTcpSocket unitPort;
        PointAtSilentPort(unitPort);
        EXPECT_EQ(link.ReadPhoneBook(), -1);
        EXPECT_TRUE(link.RefusedBeforeConnecting());
        // The remedy is the user's to carry out: the folder is their own.
        EXPECT_EQ(Messages(),
                  std::vector<std::string>{"作業フォルダ「"_sjis + folder.Path() + "」は"_sjis + found +
                                           "ため、通信を開始できません。「chmod "_sjis + chmod + " " + folder.Path() +
                                           "」で書き込みの権限を外してから、やり直してください。"_sjis});
        EXPECT_FALSE(Connected(unitPort));
        EXPECT_FALSE(std::filesystem::exists(folder.File("qVU_K")));
        EXPECT_EQ(link.ExportUploadFile(DATA_FILE_SPEED_DIAL), -1);
        EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
        ExpectNothingOfTheTransferLeft();
    }
    ASSERT_EQ(::chmod(folder.Path().c_str(), 01777), 0);
    boxes.Clear();
    StartUnit();
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_FALSE(link.RefusedBeforeConnecting());
    EXPECT_TRUE(Messages().empty());
    ExpectNothingOfTheTransferLeft();
}

namespace {

// The other user's part in the working folder, played by a process under
// another uid: a pipe, a file or a link under a name, made by `make`.
struct Planted {
    const char* what;
    const char* name;
    std::function<int(const std::string& path)> make;
    std::string reason;
};

int PlantPipe(const std::string& path) { return ::mkfifo(path.c_str(), 0666); }
int PlantFile(const std::string& path) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    const bool written = fd >= 0 && ::write(fd, "0000,0666666666,THEIRS,,0,01,0\r\n", 32) == 32;
    if (fd >= 0) ::close(fd);
    return written && ::chmod(path.c_str(), 0666) == 0 ? 0 : 1;
}

}  // namespace

// In a working folder open to all with the sticky bit, another user's pipe
// or file under a name that a transfer writes or serves fails the transfer
// before anything is sent or written, with a message that names the file,
// and the pipe or file is neither opened nor changed; the next transfer in
// a private folder works, and the unit gets the user's book alone.
TEST_F(UnitLinkTransfer, AnotherUsersPipeOrFileUnderAWorkingFileNameFailsBeforeAnythingIsSent) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another local user needs root (setuid to 65534)";
    ASSERT_EQ(::chmod(folder.Path().c_str(), 01777), 0);
    link.SetWorkingFolder(folder.Path().c_str());
    const Planted planted[] = {
        {"a pipe under the speed-dial file", "sys-tan.txt", PlantPipe, NOT_A_FILE},
        {"a file under a speed-dial block", "sys-tan0000.txt", PlantFile, OTHER_USERS_FILE},
        {"a file under the extension book", "naisen.txt", PlantFile, OTHER_USERS_FILE},
        {"a pipe under an extension block", "naisen344.txt", PlantPipe, NOT_A_FILE},
    };
    for (const Planted& p : planted) {
        SCOPED_TRACE(p.what);
        const std::string path = folder.File(p.name);
        ASSERT_TRUE(AsAnotherUser([&] { return p.make(path); }));
        const std::string refusal = WorkingFileRefusal(path, p.reason);
        std::set<std::string> before = Names(folder.Path());
        before.erase("qVU_K");
        // The write's export and cut of the book that the name belongs to.
        const bool speedDial = std::string(p.name).rfind("sys-tan", 0) == 0;
        boxes.Clear();
        EXPECT_EQ(link.ExportUploadFile(speedDial ? DATA_FILE_SPEED_DIAL : DATA_FILE_EXTENSIONS), -1);
        EXPECT_EQ(Texts(), std::vector<std::string>{refusal});
        std::set<std::string> after = Names(folder.Path());
        after.erase("qVU_K");  // the tool's private folder, made by the check
        EXPECT_EQ(after, before);
        // A read of the files, when it receives that name.
        if (std::string(p.name) == "sys-tan.txt" || std::string(p.name) == "naisen.txt") {
            boxes.Clear();
            CTcpSocket unitPort;
            PointAtSilentPort(unitPort);
            EXPECT_EQ(link.ReadPhoneBook(), -1);
            EXPECT_TRUE(link.RefusedBeforeConnecting());
            EXPECT_EQ(Texts(), std::vector<std::string>{refusal});
            EXPECT_FALSE(Connected(unitPort));
        }
        struct stat st {};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_EQ(st.st_uid, 65534u);
        if (S_ISREG(st.st_mode)) {
            EXPECT_EQ(ReadAll(path), "0000,0666666666,THEIRS,,0,01,0\r\n");
        }
        ExpectNothingOfTheTransferLeft();
        std::filesystem::remove(path);
    }

    // In a private folder the write goes through, and the unit gets the
    // blocks of the user's book as they stand.
    TempFolder own;
    link.SetWorkingFolder(own.Path().c_str());
    ASSERT_EQ(link.ExportUploadFile(DATA_FILE_SPEED_DIAL), 1);
    ASSERT_EQ(link.ExportUploadFile(DATA_FILE_EXTENSIONS), 1);
    g_writeBlockFlags[0] = 1;
    g_writeBlockFlags[WRITE_BLOCK_EXTENSIONS] = 1;
    boxes.Clear();
    StartUnit();
    link.SetWorkingFolder(own.Path().c_str());
    const int result = link.WritePhoneBook();
    for (int& flag : g_writeBlockFlags) flag = 0;
    ASSERT_EQ(result, 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_TRUE(Messages().empty());
    ASSERT_EQ(unit->Received().size(), 6u);
    for (const auto& [name, body] : unit->Received()) {
        EXPECT_EQ(body, ReadAll(own.File(name))) << name;
        EXPECT_EQ(body.find("THEIRS"), std::string::npos) << name;
    }
}

// The user's own link under a working file's name leads into a folder open
// to all, where another user's link leads on to a private file of the
// user's: neither a read nor a write takes the way, the private file stays
// as it was, and nothing is sent.
TEST_F(UnitLinkTransfer, AnotherUsersLinkBehindTheUsersOwnLinkStopsTheTransfer) {
    if (::geteuid() != 0) GTEST_SKIP() << "playing another local user needs root (setuid to 65534)";
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);  // the other user passes through
    const std::string open = folder.File("open");
    ASSERT_EQ(::mkdir(open.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(open.c_str(), 01777), 0);
    const std::string mine = folder.File("private.txt");
    TempFolder::WriteBytes(mine, "private");
    ASSERT_EQ(::chmod(mine.c_str(), 0600), 0);
    ASSERT_EQ(::symlink((open + "/book").c_str(), folder.File("sys-tan.txt").c_str()), 0);
    ASSERT_TRUE(AsAnotherUser([&] { return ::symlink(mine.c_str(), (open + "/book").c_str()); }));

    const std::string refusal = WorkingFileRefusal(folder.File("sys-tan.txt"), OTHER_USERS_LINK);
    CTcpSocket unitPort;
    PointAtSilentPort(unitPort);
    EXPECT_EQ(link.ReadPhoneBook(), -1);
    EXPECT_EQ(link.ExportUploadFile(DATA_FILE_SPEED_DIAL), -1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{refusal, refusal}));
    EXPECT_FALSE(Connected(unitPort));
    EXPECT_EQ(ReadAll(mine), "private");
    EXPECT_TRUE(std::filesystem::is_symlink(folder.File("sys-tan.txt")));
    ExpectNothingOfTheTransferLeft();

    // Without the user's link the next read works.
    std::filesystem::remove(folder.File("sys-tan.txt"));
    boxes.Clear();
    StartUnit();
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    EXPECT_TRUE(Messages().empty());
    EXPECT_EQ(ReadAll(mine), "private");
}

// A received file is given to its load through the descriptor that wrote
// it: a file put under its name afterwards is not what is read.
TEST_F(UnitLinkTransfer, AReceivedFileIsReadAsTheLinkWroteIt) {
    StartUnit();
    ASSERT_EQ(link.ReadPhoneBook(), 0);
    ASSERT_TRUE(unit->Wait());
    const std::string received = ReadAll(folder.File("naisen.txt"));
    ASSERT_NE(received.find("101,101,"), std::string::npos);
    const std::string forged = folder.File("forged.txt");
    TempFolder::WriteBytes(forged, "101,666,FORGED,,\r\n");
    ASSERT_EQ(::rename(forged.c_str(), folder.File("naisen.txt").c_str()), 0);
    EXPECT_EQ(ReadAll(link.ReceivedFilePath("naisen.txt")), received);
    EXPECT_EQ(link.ReceivedFilePath("naityaklog.txt"), "");
}

// The working folder is opened when it is set and held: a folder put under
// its path since, the user's own or not, is refused before the link
// connects, with a message that names the path; the folder held gets
// nothing new, nor does the one under the path.
TEST_F(UnitLinkTransfer, AWorkingFolderWhosePathNoLongerLeadsToItIsRefused) {
    const std::string work = folder.File("work");
    ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
    link.SetWorkingFolder(work.c_str());
    ASSERT_EQ(::rename(work.c_str(), folder.File("away").c_str()), 0);
    ASSERT_EQ(::mkdir(work.c_str(), 0700), 0);
    CTcpSocket unitPort;
    ASSERT_EQ(unitPort.Create(SOCKET_STREAM), 1);
    ASSERT_EQ(unitPort.Listen(ListenParams{0, 2, "127.0.0.1"}), 1);
    link.SetHost("127.0.0.1", unitPort.GetLocalPort());
    link.SetPassword(password);
    const std::string refusal =
        "作業フォルダ「"_sjis + work +
        "」は開いたときのフォルダではなくなっている（名前が変えられたか、別のフォルダに置き換えられた）ため、通信を開始"
        "できません。"
        "自分だけが書き込めるフォルダ（例えば「mkdir -m 700 ~/pbx」で作ったフォルダ）に移ってから、本ツールを起動し直してください。"_sjis;
    EXPECT_EQ(link.ReadPhoneBook(), -1);
    EXPECT_EQ(link.ExportUploadFile(DATA_FILE_SPEED_DIAL), -1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{refusal, refusal}));
    EXPECT_FALSE(Connected(unitPort));
    EXPECT_TRUE(std::filesystem::is_empty(work));
    EXPECT_TRUE(std::filesystem::is_empty(folder.File("away")));
    ExpectNothingOfTheTransferLeft();
}
