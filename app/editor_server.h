// The web editor's server as the menus see it: the few calls by which a menu
// configures, starts and stops the server it owns, and opens the browser on
// it.
//
// Order of a menu: one server per opening (MakeEditorServer); the
// setters; Start; later, under ImageLock, Stop; then, without the lock,
// WaitForWorkers; destroy.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/window_registry.h"

class IEditorServer {
public:
    virtual ~IEditorServer() = default;
    virtual void SetPort(uint16_t port) = 0;
    virtual void SetDocumentRoot(const std::string& root) = 0;
    virtual void SetIndexPage(const std::string& page) = 0;
    virtual void SetOwnerWindow(WindowHandle owner) = 0;
    // 1 when started, else 0 after the failure's own message.
    virtual int Start() = 0;
    virtual void Stop() = 0;
    // Non-zero from a successful Start until Stop.
    virtual int IsRunning() const = 0;
    // A fresh address at which a browser opens the running server once (a
    // launch code), within `lifetime`; empty when the server does not run.
    virtual std::string DrawLaunchUrl(std::chrono::seconds lifetime) = 0;
    // An address that DrawLaunchUrl gave opens nothing any more.
    virtual void WithdrawLaunchUrl(const std::string& url) = 0;
    // Blocks until every request in progress has ended.
    virtual void WaitForWorkers() = 0;
};

// A new web editor HTTP server with its defaults.
std::unique_ptr<IEditorServer> MakeEditorServer();

// A server class with the calls above as its own members, seen as an
// IEditorServer.
template <typename Server>
class EditorServerOf : public IEditorServer {
public:
    void SetPort(uint16_t port) override { m_server.SetPort(port); }
    void SetDocumentRoot(const std::string& root) override { m_server.SetDocumentRoot(root); }
    void SetIndexPage(const std::string& page) override { m_server.SetIndexPage(page); }
    void SetOwnerWindow(WindowHandle owner) override { m_server.SetOwnerWindow(owner); }
    int Start() override { return m_server.Start(); }
    void Stop() override { m_server.Stop(); }
    int IsRunning() const override { return m_server.IsRunning(); }
    std::string DrawLaunchUrl(std::chrono::seconds lifetime) override { return m_server.DrawLaunchUrl(lifetime); }
    void WithdrawLaunchUrl(const std::string& url) override { m_server.WithdrawLaunchUrl(url); }
    void WaitForWorkers() override { m_server.WaitForWorkers(); }

    Server& Get() { return m_server; }

private:
    Server m_server;
};
