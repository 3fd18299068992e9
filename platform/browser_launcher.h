// Starting the desktop's web browser on an address.
//
// The implementation is process-wide and replaceable; the default runs
// "xdg-open" with the address as its one argument. FakeBrowserLauncher
// records every address and starts nothing, for tests.
#pragma once

#include <sys/types.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/scoped_seam.h"

class IBrowserLauncher {
public:
    virtual ~IBrowserLauncher() = default;
    // True when the launch was started; it is not waited for.
    virtual bool Open(const std::string& url) = 0;
};

// Through the installed implementation.
bool OpenBrowserAt(const std::string& url);

// Installs an implementation (nullptr restores the system's) and returns the
// one installed before (nullptr for the system's).
IBrowserLauncher* SetBrowserLauncher(IBrowserLauncher* implementation);

using ScopedBrowserLauncher = ScopedSeam<IBrowserLauncher*, SetBrowserLauncher>;

// Runs a program with the address as its only argument: found on PATH when
// the name has no "/", started directly (never through a shell, so nothing
// in the address is interpreted), its standard input and output on
// /dev/null, every descriptor above standard error closed, in a process
// group of its own so that a terminal's signals to this program do not
// reach it. A thread of its own waits for it, so that no zombie stays.
class SystemBrowserLauncher : public IBrowserLauncher {
public:
    explicit SystemBrowserLauncher(std::string program = "xdg-open") : m_program(std::move(program)) {}
    bool Open(const std::string& url) override;

    // The process started last, 0 before any.
    pid_t LastChild() const;

private:
    std::string m_program;
    mutable std::mutex m_mutex;
    pid_t m_lastChild = 0;
};

// Blocks until every program started by a SystemBrowserLauncher has ended
// and been waited for.
void WaitForLaunchedPrograms();

class FakeBrowserLauncher : public IBrowserLauncher {
public:
    // `result`: what each Open answers.
    explicit FakeBrowserLauncher(bool result = true) : m_result(result) {}
    bool Open(const std::string& url) override;
    std::vector<std::string> Urls() const;

private:
    mutable std::mutex m_mutex;
    bool m_result;
    std::vector<std::string> m_urls;
};
