// Runs the console-probe program and checks its answers. The program's path
// comes from the environment variable CONSOLE_PROBE, else from the build's
// CONSOLE_PROBE_PATH definition.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/http_exchange.h"
#include "tests/support/probe_text.h"
#include "tests/support/sjis_literal.h"
#include "tests/support/temp_folder.h"

extern char** environ;

namespace {

std::string ProbePath() {
    if (const char* path = std::getenv("CONSOLE_PROBE"); path && *path) return path;
    return CONSOLE_PROBE_PATH;
}

// Runs the probe with `input` on standard input and the arguments; its
// output lines.
std::vector<std::string> RunProbe(const std::string& probe, const std::string& input,
                                  std::vector<std::string> arguments = {}) {
    char inName[] = "/tmp/console-probe-in-XXXXXX";
    char outName[] = "/tmp/console-probe-out-XXXXXX";
    int in = mkstemp(inName);
    int out = mkstemp(outName);
    EXPECT_GE(in, 0);
    EXPECT_GE(out, 0);
    EXPECT_EQ(write(in, input.data(), input.size()), static_cast<ssize_t>(input.size()));
    close(in);
    close(out);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inName, O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, outName, O_WRONLY | O_TRUNC, 0);
    std::vector<char> path(probe.begin(), probe.end());
    path.push_back('\0');
    std::vector<char*> argv = {path.data()};
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    int spawned = posix_spawn(&pid, path.data(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << probe;
    int status = -1;
    if (spawned == 0) waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    std::ifstream file(outName);
    std::vector<std::string> lines;
    for (std::string line; std::getline(file, line);) lines.push_back(line);
    unlink(inName);
    unlink(outName);
    return lines;
}

// Runs the requests, one a line, and compares each answer.
template <size_t N>
void ExpectAnswers(const std::string& probe, const std::pair<std::string, std::string> (&requests)[N]) {
    std::string input;
    for (const auto& [request, answer] : requests) input += request + "\n";
    std::vector<std::string> lines = RunProbe(probe, input);
    ASSERT_EQ(lines.size(), N);
    for (size_t i = 0; i < N; ++i) EXPECT_EQ(lines[i], requests[i].second) << requests[i].first;
}

std::string Padded(const std::string& s) { return s + std::string(27 - s.size(), ' '); }

TEST(ConsoleProbe, AnswersEveryRequestWithOneLine) {
    std::string probe = ProbePath();

    const std::pair<std::string, std::string> requests[] = {
        {"reset", "ok"},
        {"1\t*200#", "(null)"},
        {"1\t*9100#", "(null)"},
        {"249\t*0051", Padded("005=1")},
        {"1\t*\\x80\\xff", Padded("   =")},  // bytes from 0x80 are not taken
        {"0\t*005#", "(null)"},
        {"prep\t*1651205#", "*1651210#"},
        {"prep\t*161101      #", "*161100#"},
        {"prep\t\\\\\\x01\\xe9", "\\\\\\x01\\xE9"},
        {"peek\t0\t0\t4", "00 5a a5 ff"},  // the factory state marker
        {"249\t*9241#", Padded("9241=0,1,0,0,5c")},
        {"peek\t0\t2\t0", ""},
        {"peek\t181\t0\t1", "error: no directory entry 181"},
        {"peek\t0\t3\t2", "error: outside entry 0"},
        {"prep\t\\q", "error: bad escape at character 1"},
        {"prep\t\\x0", "error: bad escape at character 1"},
        {"1\t\\x00", "error: a text cannot hold \\x00"},
        {"256\t*005#", "error: terminal 256 is not a byte"},
        {"hello", "error: unknown request \"hello\""},
        {"", "error: unknown request \"\""},
        {"1\t*0051\r", Padded("005=1")},  // CR LF line ends
        {"page\t22_1\t", "<!--\\x0D\\x0AarVals=[];\\x0D\\x0A//-->"},
        {"page\t20_1.js\t", "<!--\\x0D\\x0AarVals=[ \"\",\"\",\"\",\"\",\"\",\"\"];\\x0D\\x0A//-->"},
        {"page\t23_2\t",
         "<!--\\x0D\\x0AarVals=[ "
         "\"151\",\"\",\"\",\"152\",\"\",\"\",\"153\",\"\",\"\",\"154\",\"\",\"\",\"155\",\"\",\"\",\"156\",\"\",\"\","
         "\"157\",\"\",\"\",\"158\",\"\",\"\",\"159\",\"\",\"\",\"160\",\"\",\"\"];\\x0D\\x0A//-->"},
        {"page\t1_2\t5", "-1"},
        {"page\t28_1\t", "-1"},
        {"page\t22_1", "error: page needs KEY and QUERY"},
        // The prompts of 007 stand on the line as their bytes.
        {"1\t*00700#", "007=\\xB8\\xD8\\xB1 Y:1/N:0            "},
        {"1\t*00799#1#", "007=\\xD8\\xBE\\xAF\\xC4 Y:1/N:0 1P        "},
        // Single keys: the step keys of the memory view.
        {"1\t*02300100000", Padded("023=00100000 00")},
        {"key\t1\tB03C", Padded("023=00100001 00")},
        {"key\t1\tb03a", Padded("023=00100000 00")},
        {"key\t1\tB03A", "(null)"},
        {"key\t1\t2A", Padded("   =")},
        {"key\t250\t2A", "error: T is a terminal 1-249"},
        {"key\t1\tB03C0", "error: CODE is one to four hex digits"},
        {"key\t1", "error: key needs T and CODE"},
    };
    ExpectAnswers(probe, requests);
}

// Help lists every verb of the table that the program runs its requests
// through, each with its fields.
TEST(ConsoleProbe, HelpListsEveryVerbOfTheTable) {
    const struct {
        std::string name, arguments;
    } verbs[] = {
#define PROBE_VERB(name, arguments, description, handler, lock) {name, arguments},
#include "tests/tools/console_probe_verbs.def"
#undef PROBE_VERB
    };
    const std::vector<std::string> help = RunProbe(ProbePath(), "", {"help"});
    for (const auto& verb : verbs) {
        std::string form = verb.name;
        std::istringstream arguments(verb.arguments);
        for (std::string argument; arguments >> argument;) form += "<TAB>" + argument;
        EXPECT_NE(std::find(help.begin(), help.end(), form), help.end()) << form;
    }
}

// The help request answers the same help on one line, between the answers
// of the requests around it.
TEST(ConsoleProbe, HelpRequestAnswersTheHelpOnOneLine) {
    std::string help;
    for (const std::string& line : RunProbe(ProbePath(), "", {"help"})) help += line + "\n";
    const std::pair<std::string, std::string> requests[] = {
        {"reset", "ok"},
        {"help", ProbeEscape(help)},
        {"help\tverbs", "error: help takes no argument"},
        {"reset", "ok"},
    };
    ExpectAnswers(ProbePath(), requests);
}

// The probe starts from the cold start alone: what it answers before its
// first "reset" is what it answers after one.
TEST(ConsoleProbe, StartsInTheStateOfAReset) {
    std::string probe = ProbePath();
    const std::string reads = "peek\t0\t0\t4\n249\t*9241#\n249\t*0051\npage\t23_2\t\npage\t16_1.js\t1\n";
    std::vector<std::string> lines = RunProbe(probe, reads + "reset\n" + reads);
    ASSERT_EQ(lines.size(), 11u);
    for (size_t i = 0; i < 5; ++i) EXPECT_EQ(lines[i], lines[i + 6]) << i;
}

// The file-layer verbs: an exported extension book imports again, a missing
// file answers 30, and the loads show the factory directory.
TEST(ConsoleProbe, FileVerbs) {
    std::string probe = ProbePath();
    char folder[] = "/tmp/console-probe-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string book = std::string(folder) + "/naisen.txt";
    const std::string dat4 = std::string(folder) + "/book.dat4";
    const std::string history = std::string(folder) + "/history.csv";
    const std::string speedDial = std::string(folder) + "/speed.csv";
    const std::string dat3 = std::string(folder) + "/book.dat3";
    TempFolder::WriteBytes(speedDial, "header\r\n0000,111,A&amp;B,R&D,1,01,0\r\n");
    const std::string extensionsTold = std::string(folder) + "/told.csv";
    TempFolder::WriteBytes(extensionsTold, "header\r\n101,2a1,A,\r\n999,1,B,\r\n");

    const std::pair<std::string, std::string> requests[] = {
        {"ext\t157", "157\t\t"},
        {"ext\t161", "\t\t"},
        {"sd\t0", "\t\t\t0\t01\t0"},
        {"export\t2\t" + book, "0"},
        {"import\t2\t" + book, "0"},
        {"import\t2\t" + std::string(folder) + "/missing.txt", "30"},
        // A row read in part (a letter dropped from its number), one not read
        // (a position without a slot).
        {"import\t2\t" + extensionsTold, "0\tnot stored 1, first at line 3\tin part 1, first at line 2"},
        {"export\t2", "error: export needs KIND and PATH"},
        {"sd\tx", "error: N is a number of at most 65535"},
        // The file dialog's save and read of a ".dat4", the history files.
        {"file-save\t2\t" + dat4, "ok"},
        {"file-read\t2\t" + dat4, "ok"},
        // A name that looks like a reference survives a ".dat3" file.
        {"import\t1\t" + speedDial, "0"},
        {"file-save\t1\t" + dat3, "ok"},
        {"reset", "ok"},
        {"file-read\t1\t" + dat3, "ok"},
        {"sd\t0", "111\tA&amp;B\tR&D\t1\t01\t0"},
        {"file-read\t1\t" + std::string(folder) + "/missing.dat3",
         "ok\t" + ProbeEscape(" ファイルが見つかりません。再度ファイルを選択して下さい。"_sjis)},
        // The export of an empty history holds no row: its import says so.
        {"history-save\t" + history, "ok"},
        {"history-read\t" + history, "ok\t" + ProbeEscape("\nファイルに内線着信履歴データがありません。\n"_sjis)},
        {"history-row\t1", "0,,,,,,,,,,,,,,,"},
        {"file-save\t3\t" + dat4, "error: KIND is 1 or 2"},
        {"history-row\t0", "error: ITEM is a number 1-3000"},
    };
    ExpectAnswers(probe, requests);
    for (const std::string& file : {book, dat4, history, speedDial, dat3}) unlink(file.c_str());
    rmdir(folder);
}

// A posted form as the web editor's worker applies it, and the page data
// script that commits it.
TEST(ConsoleProbe, PostVerb) {
    std::string probe = ProbePath();
    auto row = [](const std::string& n, const std::string& number, const std::string& usage) {
        const std::string s = "m070_" + n + "n";
        return s + "1=" + number + "&" + s + "2=N" + n + "&" + s + "4=" + usage;
    };
    // The first page script after a post tells what the post did.
    const std::string report =
        "\r\nvar arPosted=\"\\\\hoshu\\\\16tansyuku_1.html\";\r\n"
        "var arStored=[\"m070_0000n\",\"m070_0049n\"];\r\nvar arRefused=[];\r\nvar arNotes=[\"" +
        "短縮番号0000番と0049番が重複して登録されています。\\x0Aこのままファイルの保存やダウンロードも可能ですが確認してください。"_sjis +
        "\"];\r\n";
    const std::pair<std::string, std::string> requests[] = {
        {"post\t\\\\hoshu\\\\16tansyuku_1.html\t" + row("0000", "111", "1") + "&" + row("0049", "111", "1"),
         "2\t0\t0\t1\t0\t49"},
        {"sd\t49", "\t\t\t0\t01\t0"},  // still in the working copy
        {"page\t22_1\t", ProbeEscape("<!--\r\narVals=[];\r\n//-->" + report)},
        {"page\t22_1\t", "<!--\\x0D\\x0AarVals=[];\\x0D\\x0A//-->"},
        {"sd\t49", "111\tN0049\t\t1\t01\t0"},  // committed by the script
        {"post\t\\\\hoshu\\\\16tansyuku_2.html\t" + row("0060", "222", "0"), "1\t1\t60\t0\t0\t0"},
        {"post\tx\th001_1=101&h001_1=102", "2\t0\t60\t0\t0\t0"},  // the error number stays
        {"249\t*0011#", Padded("001=1-102c")},
        {"post\tx\th001_1", "0\t0\t60\t0\t0\t0"},
        {"post\tx", "error: post needs PATH and BODY"},
    };
    ExpectAnswers(probe, requests);
}

// The probe as a running program: one request written, its answer line
// read back (within 30 s), while the test talks to what the probe started.
class RunningProbe {
public:
    explicit RunningProbe(const std::string& probe) {
        int in[2], out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], 0);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::vector<char> path(probe.begin(), probe.end());
        path.push_back('\0');
        char* argv[] = {path.data(), nullptr};
        if (posix_spawn(&m_pid, path.data(), &actions, nullptr, argv, environ) != 0) m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_in = in[1];
        m_out = out[0];
    }
    ~RunningProbe() { Finish(); }

    std::string Ask(const std::string& request) {
        const std::string line = request + "\n";
        if (write(m_in, line.data(), line.size()) != static_cast<ssize_t>(line.size())) return "(write failed)";
        for (;;) {
            const size_t end = m_pending.find('\n');
            if (end != std::string::npos) {
                std::string answer = m_pending.substr(0, end);
                m_pending.erase(0, end + 1);
                return answer;
            }
            pollfd p{m_out, POLLIN, 0};
            char buffer[4096];
            if (poll(&p, 1, 30000) <= 0) return "(no answer)";
            const ssize_t n = read(m_out, buffer, sizeof buffer);
            if (n <= 0) return "(closed)";
            m_pending.append(buffer, static_cast<size_t>(n));
        }
    }
    // Closes its input and answers whether it ended normally.
    bool Finish() {
        if (m_pid <= 0) return false;
        close(m_in);
        close(m_out);
        int status = -1;
        waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

private:
    pid_t m_pid = -1;
    int m_in = -1;
    int m_out = -1;
    std::string m_pending;
};

// serve answers the launch URL, which opens the session once, and launch
// one more; what a form posted through the session did goes with the next
// page script; history fills the call history for the history pages; stop
// closes the server as the menu does.
TEST(ConsoleProbe, ServerVerbs) {
    std::string probe = ProbePath();
    TempFolder folder;
    TempFolder::WriteBytes(folder.File("hoshu_icmhst.html"), "history");
    TempFolder::WriteBytes(folder.File("16tansyuku_1.html"), "page");

    RunningProbe running(probe);
    EXPECT_EQ(running.Ask("launch"), "error: no server runs");
    EXPECT_EQ(running.Ask("serve\t" + folder.Path()), "error: serve needs FOLDER, INDEX and SCALE");
    const std::string url = running.Ask("serve\t" + folder.Path() + "\thoshu_icmhst.html\t0.001");
    ASSERT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_EQ(UrlPath(url).size(), 34u);
    EXPECT_EQ(running.Ask("serve\t" + folder.Path() + "\tx.html\t1"), "error: a server runs");
    const EditorSession session = OpenEditorSession(url);
    ASSERT_FALSE(session.url.empty());
    EXPECT_EQ(HttpGet(url).rfind("HTTP/1.0 404", 0), 0u);
    const std::string another = running.Ask("launch");
    EXPECT_NE(another, url);
    EXPECT_EQ(OpenEditorSession(another).url, session.url);
    EXPECT_EQ(running.Ask("launch\tnow"), "error: launch takes no argument");

    EXPECT_EQ(ReplyBody(HttpGet(session)), "history");
    const std::string posted = HttpPostForm(session, "16tansyuku_1.html", "m070_0007n1=1&m070_0007n2=A&m070_0007n4=0");
    EXPECT_EQ(ReplyBody(posted).compare(0, 4, "page"), 0);
    // No message waits on the desktop: the next page script tells the page.
    EXPECT_EQ(running.Ask("messages"), "");

    EXPECT_EQ(running.Ask("history\t12"), "ok");
    const std::string history = ReplyBody(HttpGet(session, "24_1.js?1"));
    EXPECT_NE(history.find("CALLER12"), std::string::npos);
    EXPECT_EQ(history.find("CALLER13"), std::string::npos);
    EXPECT_NE(history.find("var arPosted=\"" + UrlPath(session.url) + "16tansyuku_1.html\";"), std::string::npos)
        << history;
    EXPECT_NE(
        history.find("\"m070_0007n4\",\"" + "短縮番号 0007 の用途が「0」または範囲外に設定されています。"_sjis + "\""),
        std::string::npos)
        << history;
    EXPECT_EQ(ReplyBody(HttpGet(session, "24_1.js?1")).find("arPosted"), std::string::npos);
    EXPECT_EQ(running.Ask("history\t3001"), "error: COUNT is a number of at most 3000");

    EXPECT_EQ(running.Ask("stop\tnow"), "error: stop takes no argument");
    EXPECT_EQ(running.Ask("stop"), "ok");
    EXPECT_EQ(running.Ask("stop"), "error: no server runs");
    EXPECT_EQ(HttpGet(session), "");
    // The next serve draws a new token.
    const std::string again = running.Ask("serve\t" + folder.Path() + "/\thoshu_icmhst.html\t0");
    const EditorSession next = OpenEditorSession(again);
    ASSERT_FALSE(next.url.empty()) << again;
    EXPECT_NE(UrlPath(next.url), UrlPath(session.url));
    EXPECT_TRUE(running.Finish());  // the server still runs at the end of the input
}

}  // namespace
