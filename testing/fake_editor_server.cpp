/*
 * Counts starts, stops and waits, and numbers the launch addresses; it takes no lock.
 */
#include "testing/fake_editor_server.h"

int FakeEditorServer::Start() {
    ++starts;
    running = startResult;
    return startResult;
}

void FakeEditorServer::Stop() {
    ++stops;
    // The hook still sees running as Start left it.
    if (onStop) onStop();
    running = 0;
}

std::string FakeEditorServer::DrawLaunchUrl(std::chrono::seconds lifetime) {
    // A refused draw uses up no number.
    if (!running) return {};
    lifetimes.push_back(lifetime);
    return "http://127.0.0.1:" + std::to_string(port) + "/" + std::to_string(++launchUrls) + "/";
}

void FakeEditorServer::WaitForWorkers() {
    ++waits;
    if (onWait) onWait();
}
