/*
 * Keeps a process-wide table of windows, each with a caption, a native pointer and a queue of
 * messages. Registering a window gives the handle that the other calls take. A post puts a message
 * at the back of the window's queue and then calls its wake function; the receiver takes messages
 * from the front one at a time, or all at once. One mutex guards the whole table.
 */
#include "platform/window_registry.h"

#include <deque>
#include <map>
#include <mutex>

namespace {

struct RegisteredWindow {
    std::string caption;
    std::function<void()> wake;
    void* native = nullptr;
    std::deque<WindowMessage> queue;
};

struct Registry {
    std::mutex mutex;
    // Ordered by handle, so the last registration of a caption has the
    // highest handle.
    std::map<WindowHandle, RegisteredWindow> windows;
    // Only counts up, so unregistering a window does not free its handle for a later one.
    WindowHandle next = 1;
};

Registry& TheRegistry() {
    static Registry registry;
    return registry;
}

}  // namespace

WindowHandle RegisterWindow(const std::string& caption, std::function<void()> wake, void* native) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    WindowHandle handle = r.next++;
    RegisteredWindow& w = r.windows[handle];
    w.caption = caption;
    w.wake = std::move(wake);
    w.native = native;
    return handle;
}

void UnregisterWindow(WindowHandle window) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Messages still queued are dropped with the window; an unknown handle changes nothing.
    r.windows.erase(window);
}

WindowHandle FindWindowByCaption(const std::string& caption) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    // Goes from the highest handle down: if 3 and 5 share a caption, 5 is found, and 3 once 5 is
    // unregistered.
    for (auto it = r.windows.rbegin(); it != r.windows.rend(); ++it) {
        if (it->second.caption == caption) return it->first;
    }
    return NO_WINDOW;
}

bool PostWindowMessage(WindowHandle window, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    Registry& r = TheRegistry();
    std::function<void()> wake;
    {
        std::lock_guard lock(r.mutex);
        auto it = r.windows.find(window);
        if (it == r.windows.end()) return false;
        it->second.queue.push_back(WindowMessage{message, wParam, lParam});
        // A copy stays callable if another thread unregisters the window after the lock is
        // released, so a wake call can still come after that.
        wake = it->second.wake;
    }
    // Outside the lock: the wake call may itself use the registry.
    if (wake) wake();
    return true;
}

bool PeekWindowMessage(WindowHandle window, WindowMessage& out) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(window);
    // False means either no such window or an empty queue, and `out` is then left as it was.
    if (it == r.windows.end() || it->second.queue.empty()) return false;
    out = it->second.queue.front();
    it->second.queue.pop_front();
    return true;
}

std::vector<WindowMessage> TakeWindowMessages(WindowHandle window) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    std::vector<WindowMessage> messages;
    auto it = r.windows.find(window);
    if (it == r.windows.end()) return messages;
    messages.assign(it->second.queue.begin(), it->second.queue.end());
    it->second.queue.clear();
    return messages;
}

void* GetWindowNative(WindowHandle window) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.windows.find(window);
    return it == r.windows.end() ? nullptr : it->second.native;
}

bool IsWindowRegistered(WindowHandle window) {
    Registry& r = TheRegistry();
    std::lock_guard lock(r.mutex);
    return r.windows.count(window) != 0;
}
