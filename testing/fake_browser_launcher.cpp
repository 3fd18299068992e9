/*
 * Keeps the failure callback of the latest accepted launch, so that a test can fire it later, at
 * most once.
 */
#include "testing/fake_browser_launcher.h"

#include <utility>

bool FakeBrowserLauncher::Open(const std::string& url, LaunchFailed failed) {
    std::lock_guard lock(m_mutex);
    m_urls.push_back(url);
    m_lastFailed = m_result ? std::move(failed) : LaunchFailed();
    return m_result;
}

std::vector<std::string> FakeBrowserLauncher::Urls() const {
    std::lock_guard lock(m_mutex);
    return m_urls;
}

bool FakeBrowserLauncher::FailLastLaunch() {
    LaunchFailed failed;
    {
        std::lock_guard lock(m_mutex);
        failed = std::move(m_lastFailed);
        m_lastFailed = nullptr;
    }
    if (!failed) return false;
    // Runs after the lock is released, so the callback may call Open or Urls without deadlock.
    failed();
    return true;
}
