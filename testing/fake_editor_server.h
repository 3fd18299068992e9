// An editor server that records the calls and starts nothing. Start answers
// `startResult` and, when it is 1, counts as running until Stop; the hooks
// run inside Stop and WaitForWorkers.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/editor_server.h"
#include "platform/window_registry.h"

class FakeEditorServer : public IEditorServer {
public:
    void SetPort(uint16_t value) override { port = value; }
    void SetDocumentRoot(const std::string& root) override { documentRoot = root; }
    void SetIndexPage(const std::string& page) override { indexPage = page; }
    void SetOwnerWindow(WindowHandle window) override { owner = window; }
    int Start() override;
    void Stop() override;
    int IsRunning() const override { return running; }
    // "http://127.0.0.1:PORT/N/" while running, N counting the addresses
    // drawn from 1; the lifetime of each is noted.
    std::string DrawLaunchUrl(std::chrono::seconds lifetime) override;
    void WithdrawLaunchUrl(const std::string& url) override { withdrawn.push_back(url); }
    void WaitForWorkers() override;

    int startResult = 1;
    int running = 0;
    uint16_t port = 0;
    std::string documentRoot;
    std::string indexPage;
    WindowHandle owner = NO_WINDOW;
    int starts = 0;
    int stops = 0;
    int waits = 0;
    int launchUrls = 0;
    std::vector<std::chrono::seconds> lifetimes;
    std::vector<std::string> withdrawn;
    std::function<void()> onStop;
    std::function<void()> onWait;
};
