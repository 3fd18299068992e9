// The browser launcher, against a recording stand-in for xdg-open.
#include "platform/browser_launcher.h"

#include <gtest/gtest.h>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/fake_browser_launcher.h"
#include "tests/support/temp_folder.h"

namespace {

struct LaunchRecord {
    std::vector<std::string> args;
    std::map<std::string, std::string> items;
};

// The stand-in's record, once it is there (at most 10 seconds).
bool ReadRecord(const std::string& path, LaunchRecord& record) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!std::filesystem::exists(path)) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t tab = line.find('\t');
        if (tab == std::string::npos) continue;
        const std::string key = line.substr(0, tab);
        const std::string value = line.substr(tab + 1);
        if (key == "arg") {
            record.args.push_back(value);
        } else {
            record.items[key] = value;
        }
    }
    return true;
}

// A listening socket that a child would inherit unless the launcher closes
// it: opened without close-on-exec.
class InheritableSocket {
public:
    InheritableSocket() : m_fd(::socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (m_fd >= 0 && ::bind(m_fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) ::listen(m_fd, 1);
    }
    ~InheritableSocket() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool Open() const { return m_fd >= 0; }

private:
    int m_fd;
};

TEST(BrowserLauncherTest, TheAddressArrivesAsOneArgumentAndNothingIsInterpreted) {
    TempFolder folder;
    const std::string record = folder.File("record");
    const std::string marker = folder.File("marker");
    ASSERT_EQ(::setenv("PBX_LAUNCH_RECORD", record.c_str(), 1), 0);
    InheritableSocket socket;
    ASSERT_TRUE(socket.Open());

    const std::string url =
        "http://127.0.0.1:8080/a b;touch " + marker + ";$(touch " + marker + ")`touch " + marker + "`|&>" + marker;
    SystemBrowserLauncher launcher(LAUNCH_RECORDER_PATH);
    ASSERT_TRUE(launcher.Open(url));
    const pid_t child = launcher.LastChild();
    ASSERT_GT(child, 0);

    LaunchRecord seen;
    ASSERT_TRUE(ReadRecord(record, seen));
    EXPECT_EQ(seen.args, std::vector<std::string>{url});
    EXPECT_EQ(seen.items["stdin"], "/dev/null");
    EXPECT_EQ(seen.items["stdout"], "/dev/null");
    EXPECT_EQ(seen.items["own-group"], "1");
    EXPECT_EQ(seen.items["sockets"], "0");

    // The program ended and was waited for: no zombie stays.
    WaitForLaunchedPrograms();
    errno = 0;
    EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_FALSE(std::filesystem::exists(marker));
    ::unsetenv("PBX_LAUNCH_RECORD");
}

TEST(BrowserLauncherTest, AProgramThatCannotBeStartedAnswersFalseAndIsNotReportedLater) {
    TempFolder folder;
    SystemBrowserLauncher launcher(folder.File("no-such-program"));
    std::atomic<int> reports{0};
    EXPECT_FALSE(launcher.Open("http://127.0.0.1/", [&] { ++reports; }));
    WaitForLaunchedPrograms();
    EXPECT_EQ(reports, 0);
}

// An environment variable of the stand-in, set for the life of the object.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const std::string& value) : m_name(name) { ::setenv(name, value.c_str(), 1); }
    ~ScopedEnvironment() { ::unsetenv(m_name); }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    const char* m_name;
};

int ThreadCount() {
    int count = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++count;
    return count;
}

// Openers that never end (one that found no browser that would start): one
// thread waits for all of them, and no more than the limit may be pending.
TEST(BrowserLauncherTest, ProgramsThatDoNotEndHoldNoThreadEachAndAreCapped) {
    TempFolder folder;
    const std::string release = folder.File("release");
    ScopedEnvironment hold("PBX_LAUNCH_HOLD", release);
    SystemBrowserLauncher launcher(LAUNCH_RECORDER_PATH);
    const int threadsBefore = ThreadCount();
    std::vector<pid_t> children;
    for (int i = 0; i < BROWSER_LAUNCH_LIMIT; ++i) {
        ASSERT_TRUE(launcher.Open("http://127.0.0.1/" + std::to_string(i)));
        children.push_back(launcher.LastChild());
    }
    EXPECT_LE(ThreadCount(), threadsBefore + 1);
    EXPECT_FALSE(launcher.Open("http://127.0.0.1/over"));
    EXPECT_EQ(launcher.LastChild(), children.back());

    TempFolder::WriteBytes(release, "");
    WaitForLaunchedPrograms();
    for (pid_t child : children) {
        errno = 0;
        EXPECT_EQ(::waitpid(child, nullptr, WNOHANG), -1);
        EXPECT_EQ(errno, ECHILD);
    }
    EXPECT_TRUE(launcher.Open("http://127.0.0.1/again"));
    WaitForLaunchedPrograms();
}

// A program that ends with an exit status other than 0, or by a signal, is
// reported once, before WaitForLaunchedPrograms returns; one that ends well
// is not.
TEST(BrowserLauncherTest, AProgramThatEndsWithAnErrorIsReportedOnce) {
    TempFolder folder;
    struct Case {
        const char* exitStatus;
        bool killed;
        int reports;
    } cases[] = {{"0", false, 0}, {"4", false, 1}, {"0", true, 1}};
    SystemBrowserLauncher launcher(LAUNCH_RECORDER_PATH);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exitStatus) + (c.killed ? " killed" : ""));
        ScopedEnvironment status("PBX_LAUNCH_EXIT", c.exitStatus);
        // A killed one waits for a file that never comes; the others find
        // theirs (the folder) at once.
        ScopedEnvironment hold("PBX_LAUNCH_HOLD", c.killed ? folder.File("never") : folder.Path());
        std::atomic<int> reports{0};
        ASSERT_TRUE(launcher.Open("http://127.0.0.1/", [&] { ++reports; }));
        if (c.killed) ::kill(launcher.LastChild(), SIGTERM);
        WaitForLaunchedPrograms();
        EXPECT_EQ(reports, c.reports);
    }
}

TEST(BrowserLauncherTest, TheInstalledLauncherIsUsedAndPutBack) {
    FakeBrowserLauncher fake(false);
    {
        ScopedBrowserLauncher installed(&fake);
        EXPECT_FALSE(OpenBrowserAt("http://127.0.0.1:1/t/"));
    }
    EXPECT_EQ(fake.Urls(), std::vector<std::string>{"http://127.0.0.1:1/t/"});
    EXPECT_FALSE(fake.FailLastLaunch());  // a launch that did not start has nothing to report
    EXPECT_EQ(SetBrowserLauncher(nullptr), nullptr);
}

}  // namespace
