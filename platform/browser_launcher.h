// Starting the desktop's web browser on an address.
//
// The implementation is process-wide and replaceable; the default runs
// "xdg-open" with the address as its one argument; the tests install
// testing/fake_browser_launcher.h.
#pragma once

#include <sys/types.h>

#include <functional>
#include <mutex>
#include <string>

#include "platform/scoped_seam.h"

// Called once when a started program ends with an error (an exit status
// other than 0, or a signal), on a thread of the launcher: it must not wait
// for the user interface.
using LaunchFailed = std::function<void()>;

class IBrowserLauncher {
public:
    virtual ~IBrowserLauncher() = default;
    // True when the launch was started; it is not waited for. `failed`,
    // when given, hears of a started program that ends with an error.
    virtual bool Open(const std::string& url, LaunchFailed failed = {}) = 0;
};

// Through the installed implementation.
bool OpenBrowserAt(const std::string& url, LaunchFailed failed = {});

// Installs an implementation (nullptr restores the system's) and returns the
// one installed before (nullptr for the system's).
IBrowserLauncher* SetBrowserLauncher(IBrowserLauncher* implementation);

using ScopedBrowserLauncher = ScopedSeam<IBrowserLauncher*, SetBrowserLauncher>;

// Programs started by SystemBrowserLauncher that may be running at once; a
// launch beyond them is refused (Open answers false) until one has ended.
// An opener that finds no browser that starts may never end, and each press
// of the editor button would otherwise leave one more behind.
constexpr int BROWSER_LAUNCH_LIMIT = 8;

// Runs a program with the address as its only argument: found on PATH when
// the name has no "/", started directly (never through a shell, so nothing
// in the address is interpreted), its standard input and output on
// /dev/null, every descriptor above standard error closed, in a process
// group of its own so that a terminal's signals to this program do not
// reach it. One thread waits for all the programs started (it runs while
// any is running), so that no zombie stays and no thread is held per
// program.
class SystemBrowserLauncher : public IBrowserLauncher {
public:
    explicit SystemBrowserLauncher(std::string program = "xdg-open") : m_program(std::move(program)) {}
    bool Open(const std::string& url, LaunchFailed failed = {}) override;

    // The process started last, 0 before any.
    pid_t LastChild() const;

private:
    std::string m_program;
    mutable std::mutex m_mutex;
    pid_t m_lastChild = 0;
};

// Blocks until every program started by a SystemBrowserLauncher has ended,
// been waited for and, when it failed, reported.
void WaitForLaunchedPrograms();
