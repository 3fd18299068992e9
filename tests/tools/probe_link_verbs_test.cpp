/*
 * Runs the link-read and link-write verbs in-process and checks the line each one returns: "0"
 * after a complete transfer, "-1", a tab and the escaped message when the transfer fails, and
 * "error" with a tab for unusable arguments. The transfers stay on loopback, against a simulated
 * unit, a closed port, or a listener that must see no connection. In the round trip the write
 * depends on the read before it, since it sends back the phone book which that read brought in.
 */
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/stat.h>

#include <filesystem>

#include "link/sockets.h"

#include "link/transfer.h"
#include "tests/support/image_fixture.h"
#include "tests/support/probe_link_verbs.h"
#include "tests/support/reserved_port.h"
#include "tests/support/simulated_unit.h"
#include "tests/support/temp_folder.h"
#include "tests/support/sjis_literal.h"

namespace {

// Rows go in unchanged, so the caller supplies their line ends and any text must already be
// Shift_JIS bytes.
std::string Document(const std::string& element, const std::string& rows) {
    return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<root>\r\n<" + element + ">\n" + rows + "</" + element +
           ">\r\n</root>\r\n";
}

class ProbeLinkVerbs : public ImageTest {};

}  // namespace

TEST_F(ProbeLinkVerbs, EscapesEverythingOutsidePrintableAscii) {
    // Blank (0x20) and "~" (0x7E) are the ends of the printable range and stay. The escape works
    // byte by byte: 0x5C is doubled as a backslash even where it is the second byte of a Shift_JIS
    // character.
    EXPECT_EQ(ProbeEscape("a b~\t\x7F\x83\x5C"), "a b~\\x09\\x7F\\x83\\\\");
    EXPECT_EQ(ProbeEscape("\x83G\x83\x89\x81["), "\\x83G\\x83\\x89\\x81[");
}

TEST_F(ProbeLinkVerbs, MalformedVerbsAreRefused) {
    EXPECT_FALSE(IsProbeLinkVerb("sd"));
    // rfind from position 0 finds only a prefix, so the wording after "error" and the tab is left
    // open.
    EXPECT_EQ(RunProbeLinkVerb({"link-read", "h"}).rfind("error\t", 0), 0u);
    // 70000 is above 65535, the largest TCP port.
    EXPECT_EQ(RunProbeLinkVerb({"link-read", "h", "70000", "0", "1234", "/tmp", "1"}).rfind("error\t", 0), 0u);
    EXPECT_EQ(RunProbeLinkVerb({"link-read", "h", "1", "0", "1234", "/tmp", "fast"}).rfind("error\t", 0), 0u);
    EXPECT_EQ(RunProbeLinkVerb({"link-write", "h", "1", "0", "1234", "/tmp", "1", "0101"}).rfind("error\t", 0), 0u);
}

TEST_F(ProbeLinkVerbs, ClosedPortGivesTheResultAndTheMessage) {
    TempFolder folder;
    ReservedPort closed;
    ASSERT_GT(closed.Port(), 0);
    EXPECT_EQ(RunProbeLinkVerb(
                  {"link-read", "127.0.0.1", std::to_string(closed.Port()), "0", "1234", folder.Path(), "0.001"}),
              "-1\t" + ProbeEscape("コネクト失敗"_sjis));
}

TEST_F(ProbeLinkVerbs, ReadAndWriteAgainstTheSimulatedUnit) {
    TempFolder folder;
    // The tool listens on a port given beforehand; it stays reserved for it.
    ReservedPort reserved;
    const int listenPort = reserved.Port();
    ASSERT_GT(listenPort, 0);
    SimulatedUnitConfig config;
    // Must give the same number that the verbs get as their listening port, or the two sides would
    // not meet.
    config.connectBackPort = [listenPort] { return listenPort; };
    config.documents["naisen.txt"] = Document("naisen", "101,101,,,\n\n");
    config.documents["sys-tan.txt"] = Document("systan", "0000,0312345678,,,0,01,0,\n\n");
    {
        SimulatedUnit unit(config);
        const int port = unit.Start();
        EXPECT_EQ(RunProbeLinkVerb({"link-read", "127.0.0.1", std::to_string(port), std::to_string(listenPort), "1234",
                                    folder.Path(), "0.001"}),
                  "0");
        EXPECT_TRUE(unit.Wait());
        EXPECT_EQ(unit.Problem(), "");
    }
    {
        SimulatedUnit unit(config);
        const int port = unit.Start();
        EXPECT_EQ(RunProbeLinkVerb({"link-write", "127.0.0.1", std::to_string(port), std::to_string(listenPort), "1234",
                                    folder.Path(), "0.001", "100000000000000000000"}),
                  "0");
        EXPECT_TRUE(unit.Wait());
        EXPECT_EQ(unit.Problem(), "");
        const auto received = unit.Received();
        ASSERT_EQ(received.size(), 2u);
        const auto block = TempFolder::ReadBytes(folder.File("sys-tan0000.txt"));
        // The first document sent must equal, byte for byte, the file that the write left in the
        // folder.
        EXPECT_EQ(received[0].second, std::string(block.begin(), block.end()));
        // The phone book read before is what went back.
        EXPECT_NE(received[0].second.find("0000,0312345678"), std::string::npos);
    }
    for (int flag : g_writeBlockFlags) EXPECT_EQ(flag, 0);
}

// A write whose export is refused stops where the dialog stops: the
// refusal alone, and nothing goes to the unit.
TEST_F(ProbeLinkVerbs, ARefusedExportStopsTheWrite) {
    TempFolder folder;
    // Mode 0777 has no sticky bit, which is what the export refuses. An explicit chmod is not
    // narrowed by the umask.
    ASSERT_EQ(::chmod(folder.Path().c_str(), 0777), 0);
    CTcpSocket unitPort;
    ASSERT_EQ(unitPort.Create(SOCKET_STREAM), 1);
    ASSERT_EQ(unitPort.Listen(ListenParams{0, 2, "127.0.0.1"}), 1);
    const std::string line = RunProbeLinkVerb({"link-write", "127.0.0.1", std::to_string(unitPort.GetLocalPort()), "0",
                                               "1234", folder.Path(), "0.001", "100000000000000000000"});
    EXPECT_EQ(
        line,
        "-1\t" +
            ProbeEscape(
                "作業フォルダ「"_sjis + folder.Path() +
                "」は他のユーザーも書き込めて、スティッキービットがない（他のユーザーがファイルを置き換えられる）ため、通信を開始できません。「chmod go-w "_sjis +
                folder.Path() + "」で書き込みの権限を外してから、やり直してください。"_sjis));
    // Nobody accepts on this listener, so a connection made by the verb would still be queued and
    // make it readable. The verb has returned by now, so a poll without waiting is enough; 0 means
    // that no connection came.
    pollfd waiting{unitPort.GetHandle(), POLLIN, 0};
    EXPECT_EQ(::poll(&waiting, 1, 0), 0);
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path()));
}
