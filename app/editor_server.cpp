#include "app/editor_server.h"

#include <string>

namespace {

// Stands in until the web editor's HTTP server is part of the program: it
// never starts.
class UnavailableEditorServer : public IEditorServer {
public:
    void SetPort(uint16_t) override {}
    void SetDocumentRoot(const std::string&) override {}
    void SetIndexPage(const std::string&) override {}
    void SetOwnerWindow(WindowHandle) override {}
    int Start() override { return 0; }
    void Stop() override {}
    int IsRunning() const override { return 0; }
    std::string GetBrowserUrl() const override { return {}; }
    void WaitForWorkers() override {}
};

}  // namespace

std::unique_ptr<IEditorServer> MakeEditorServer() { return std::make_unique<UnavailableEditorServer>(); }

int FakeEditorServer::Start() {
    ++starts;
    running = startResult;
    return startResult;
}

void FakeEditorServer::Stop() {
    ++stops;
    if (onStop) onStop();
    running = 0;
}

std::string FakeEditorServer::GetBrowserUrl() const {
    return running ? "http://127.0.0.1:" + std::to_string(port) + "/token/" : std::string();
}

void FakeEditorServer::WaitForWorkers() {
    ++waits;
    if (onWait) onWait();
}
