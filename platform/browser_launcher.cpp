#include "platform/browser_launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <system_error>
#include <thread>
#include <vector>

extern char** environ;

namespace {

SystemBrowserLauncher g_systemLauncher;
std::atomic<IBrowserLauncher*> g_launcher{&g_systemLauncher};

// How often the waiting thread looks at a program that it cannot watch
// through a process descriptor (a kernel without pidfd_open).
constexpr int kUnwatchedLookMs = 100;

// The programs started and not yet waited for, and the one thread that waits
// for them: it sleeps in poll on their process descriptors and a wake-up
// descriptor, runs while any program is listed, and ends when none is left.
// Never destroyed: the thread may still run after the static objects are
// gone.
class Reaper {
public:
    // Lists a program about to be started; false when BROWSER_LAUNCH_LIMIT
    // are listed already or no waiting thread can be had. Counted before the
    // start, so that a wait begun right after the launch cannot miss it.
    bool Reserve() {
        std::lock_guard lock(m_mutex);
        if (m_count >= BROWSER_LAUNCH_LIMIT || m_wake < 0) return false;
        if (!m_running) {
            try {
                std::thread([this] { Run(); }).detach();
            } catch (const std::system_error&) {
                return false;
            }
            m_running = true;
        }
        ++m_count;
        return true;
    }
    // The reserved program was not started.
    void Release() {
        {
            std::lock_guard lock(m_mutex);
            CountOff();
        }
        Wake();
    }
    // The reserved program was started as `child`.
    void Watch(pid_t child, LaunchFailed failed) {
        // Through syscall: Debian 12's <sys/pidfd.h> does not declare its
        // function for C++.
        const int descriptor = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
        {
            std::lock_guard lock(m_mutex);
            m_children.push_back(Child{child, descriptor, std::move(failed)});
        }
        Wake();
    }
    void WaitForNone() {
        std::unique_lock lock(m_mutex);
        m_none.wait(lock, [this] { return m_count == 0; });
    }

    static Reaper& Get() {
        static Reaper* reaper = new Reaper;
        return *reaper;
    }

private:
    struct Child {
        pid_t pid;
        int descriptor;  // -1 when the kernel gave none
        LaunchFailed failed;
    };

    Reaper() : m_wake(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

    void Wake() {
        const uint64_t one = 1;
        while (::write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {}
    }

    // Under m_mutex.
    void CountOff() {
        if (--m_count == 0) m_none.notify_all();
    }

    void Run() {
        for (;;) {
            std::vector<pollfd> watched{{m_wake, POLLIN, 0}};
            bool unwatched = false;
            {
                std::lock_guard lock(m_mutex);
                for (const Child& c : m_children) {
                    if (c.descriptor >= 0) {
                        watched.push_back({c.descriptor, POLLIN, 0});
                    } else {
                        unwatched = true;
                    }
                }
            }
            ::poll(watched.data(), watched.size(), unwatched ? kUnwatchedLookMs : -1);
            uint64_t drained;
            while (::read(m_wake, &drained, sizeof drained) > 0) {}

            std::vector<Child> ended;
            std::vector<bool> failures;
            {
                std::lock_guard lock(m_mutex);
                for (auto c = m_children.begin(); c != m_children.end();) {
                    int status = 0;
                    pid_t r;
                    do {
                        r = ::waitpid(c->pid, &status, WNOHANG);
                    } while (r < 0 && errno == EINTR);
                    if (r == 0) {
                        ++c;
                        continue;
                    }
                    // r < 0: someone else waited for it (SIGCHLD ignored);
                    // its status is unknown and not taken for a failure.
                    failures.push_back(r > 0 &&
                                       (WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) != 0)));
                    ended.push_back(std::move(*c));
                    c = m_children.erase(c);
                }
            }
            for (size_t i = 0; i < ended.size(); ++i) {
                if (ended[i].descriptor >= 0) ::close(ended[i].descriptor);
                if (failures[i] && ended[i].failed) ended[i].failed();
            }
            std::lock_guard lock(m_mutex);
            for (size_t i = 0; i < ended.size(); ++i) CountOff();
            // Ends with the lock held, so that a Reserve after it starts a
            // new thread.
            if (m_children.empty() && m_count == 0) {
                m_running = false;
                return;
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_none;
    std::vector<Child> m_children;
    int m_count = 0;  // reserved: being started, running, or being reported
    bool m_running = false;
    const int m_wake;
};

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

bool OpenBrowserAt(const std::string& url, LaunchFailed failed) {
    return g_launcher.load()->Open(url, std::move(failed));
}

IBrowserLauncher* SetBrowserLauncher(IBrowserLauncher* implementation) {
    IBrowserLauncher* previous = g_launcher.exchange(implementation ? implementation : &g_systemLauncher);
    return previous == &g_systemLauncher ? nullptr : previous;
}

bool SystemBrowserLauncher::Open(const std::string& url, LaunchFailed failed) {
    SpawnSettings settings;
    if (!settings.Prepare()) return false;
    std::string program = m_program;
    std::string argument = url;
    char* argv[] = {program.data(), argument.data(), nullptr};

    Reaper& reaper = Reaper::Get();
    if (!reaper.Reserve()) return false;
    pid_t child = 0;
    if (::posix_spawnp(&child, program.c_str(), settings.Actions(), settings.Attributes(), argv, environ) != 0) {
        reaper.Release();
        return false;
    }
    {
        std::lock_guard lock(m_mutex);
        m_lastChild = child;
    }
    reaper.Watch(child, std::move(failed));
    return true;
}

pid_t SystemBrowserLauncher::LastChild() const {
    std::lock_guard lock(m_mutex);
    return m_lastChild;
}

void WaitForLaunchedPrograms() { Reaper::Get().WaitForNone(); }
