#include "platform/browser_launcher.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <thread>

extern char** environ;

namespace {

SystemBrowserLauncher g_systemLauncher;
std::atomic<IBrowserLauncher*> g_launcher{&g_systemLauncher};

// The programs started and not yet waited for. Never destroyed: a waiting
// thread may still end after the static objects are gone.
struct Waiting {
    std::mutex mutex;
    std::condition_variable none;
    int count = 0;
};

Waiting& WaitingPrograms() {
    static Waiting* waiting = new Waiting;
    return *waiting;
}

void CountOff() {
    Waiting& waiting = WaitingPrograms();
    std::lock_guard lock(waiting.mutex);
    if (--waiting.count == 0) waiting.none.notify_all();
}

void Reap(pid_t child) {
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {}
}

void ReapAndCountOff(pid_t child) {
    Reap(child);
    CountOff();
}

// The spawn's settings, released on every way out.
class SpawnSettings {
public:
    SpawnSettings() {
        m_ok = ::posix_spawn_file_actions_init(&m_actions) == 0;
        m_ok = ::posix_spawnattr_init(&m_attributes) == 0 && m_ok;
    }
    ~SpawnSettings() {
        ::posix_spawn_file_actions_destroy(&m_actions);
        ::posix_spawnattr_destroy(&m_attributes);
    }
    SpawnSettings(const SpawnSettings&) = delete;
    SpawnSettings& operator=(const SpawnSettings&) = delete;

    // Standard input and output on /dev/null, nothing above standard error
    // inherited, a process group of its own, no blocked signals and the
    // default handling of the signals that this program may ignore.
    bool Prepare() {
        if (!m_ok) return false;
        sigset_t none;
        sigset_t defaults;
        sigemptyset(&none);
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGCHLD);
        return ::posix_spawn_file_actions_addopen(&m_actions, 0, "/dev/null", O_RDONLY, 0) == 0 &&
               ::posix_spawn_file_actions_addopen(&m_actions, 1, "/dev/null", O_WRONLY, 0) == 0 &&
               ::posix_spawn_file_actions_addclosefrom_np(&m_actions, 3) == 0 &&
               ::posix_spawnattr_setpgroup(&m_attributes, 0) == 0 &&
               ::posix_spawnattr_setsigmask(&m_attributes, &none) == 0 &&
               ::posix_spawnattr_setsigdefault(&m_attributes, &defaults) == 0 &&
               ::posix_spawnattr_setflags(&m_attributes,
                                          POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF) == 0;
    }

    const posix_spawn_file_actions_t* Actions() const { return &m_actions; }
    const posix_spawnattr_t* Attributes() const { return &m_attributes; }

private:
    bool m_ok = false;
    posix_spawn_file_actions_t m_actions;
    posix_spawnattr_t m_attributes;
};

}  // namespace

bool OpenBrowserAt(const std::string& url) { return g_launcher.load()->Open(url); }

IBrowserLauncher* SetBrowserLauncher(IBrowserLauncher* implementation) {
    IBrowserLauncher* previous = g_launcher.exchange(implementation ? implementation : &g_systemLauncher);
    return previous == &g_systemLauncher ? nullptr : previous;
}

bool SystemBrowserLauncher::Open(const std::string& url) {
    SpawnSettings settings;
    if (!settings.Prepare()) return false;
    std::string program = m_program;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    // Counted before the start, so that a wait begun right after this call
    // cannot miss the program.
    Waiting& waiting = WaitingPrograms();
    {
        std::lock_guard lock(waiting.mutex);
        ++waiting.count;
    }
    pid_t child = 0;
    const int spawned =
        ::posix_spawnp(&child, program.c_str(), settings.Actions(), settings.Attributes(), argv, environ);
    bool waited = false;
    if (spawned == 0) {
        {
            std::lock_guard lock(m_mutex);
            m_lastChild = child;
        }
        try {
            std::thread(ReapAndCountOff, child).detach();
            waited = true;
        } catch (const std::system_error&) {
            // No thread for the wait: wait here rather than leave a zombie.
            Reap(child);
        }
    }
    if (!waited) CountOff();
    return spawned == 0;
}

pid_t SystemBrowserLauncher::LastChild() const {
    std::lock_guard lock(m_mutex);
    return m_lastChild;
}

void WaitForLaunchedPrograms() {
    Waiting& waiting = WaitingPrograms();
    std::unique_lock lock(waiting.mutex);
    waiting.none.wait(lock, [&] { return waiting.count == 0; });
}

bool FakeBrowserLauncher::Open(const std::string& url) {
    std::lock_guard lock(m_mutex);
    m_urls.push_back(url);
    return m_result;
}

std::vector<std::string> FakeBrowserLauncher::Urls() const {
    std::lock_guard lock(m_mutex);
    return m_urls;
}
