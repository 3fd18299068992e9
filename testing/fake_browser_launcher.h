// A browser launcher that records every address and starts nothing.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "platform/browser_launcher.h"

class FakeBrowserLauncher : public IBrowserLauncher {
public:
    // `result`: what each Open answers.
    explicit FakeBrowserLauncher(bool result = true) : m_result(result) {}
    bool Open(const std::string& url, LaunchFailed failed = {}) override;
    std::vector<std::string> Urls() const;
    // Reports the last launch as a program that ended with an error, on the
    // calling thread; false when it has no report to give.
    bool FailLastLaunch();

private:
    mutable std::mutex m_mutex;
    bool m_result;
    std::vector<std::string> m_urls;
    LaunchFailed m_lastFailed;
};
