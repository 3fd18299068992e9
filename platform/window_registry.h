// Windows found by caption, and messages posted to them.
//
// A window that wants to receive posted messages registers under its caption
// and gets a handle with its own thread-safe queue. Any thread may find a
// window by caption and post to it; the window's own thread takes the queued
// messages off in order. A post to a handle that is not (or no longer)
// registered is lost, as a post to a destroyed window is.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The first message number free for the program's own messages.
constexpr uint32_t WM_USER = 0x0400;

// 0 is never a window.
using WindowHandle = uintptr_t;
constexpr WindowHandle NO_WINDOW = 0;

struct WindowMessage {
    uint32_t message;
    uintptr_t wParam;
    intptr_t lParam;
};

// Registers a window under a caption. `wake`, when given, is called on the
// posting thread after each message has been queued (a user interface uses it
// to schedule the draining of the queue). `native` is an opaque pointer that
// the owner of the window may attach (for instance its widget), read back by
// GetWindowNative.
WindowHandle RegisterWindow(const std::string& caption, std::function<void()> wake = {}, void* native = nullptr);

// Removes the window; messages still queued for it are dropped. Unknown
// handles are ignored.
void UnregisterWindow(WindowHandle window);

// The window registered last under exactly this caption, or NO_WINDOW.
WindowHandle FindWindowByCaption(const std::string& caption);

// Queues a message for the window. False (and the message is lost) when the
// window is not registered.
bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam);

// Takes the oldest queued message of the window; false when there is none or
// the window is not registered.
bool PeekWindowMessage(WindowHandle window, WindowMessage& out);

// Takes every queued message of the window, oldest first.
std::vector<WindowMessage> TakeWindowMessages(WindowHandle window);

// The pointer given at registration, or nullptr.
void* GetWindowNative(WindowHandle window);

// True while the handle is registered.
bool IsWindowRegistered(WindowHandle window);

// A window registered for the lifetime of the object: what tests and simple
// receivers use to stand in for a progress dialog.
class ScopedWindow {
public:
    explicit ScopedWindow(const std::string& caption) : m_handle(RegisterWindow(caption)) {}
    ~ScopedWindow() { UnregisterWindow(m_handle); }
    ScopedWindow(const ScopedWindow&) = delete;
    ScopedWindow& operator=(const ScopedWindow&) = delete;

    WindowHandle Handle() const { return m_handle; }
    std::vector<WindowMessage> Take() const { return TakeWindowMessages(m_handle); }

private:
    WindowHandle m_handle;
};
