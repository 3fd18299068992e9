#include "platform/qt/qt_window.h"

#include <QApplication>
#include <QPointer>

#include <algorithm>
#include <mutex>
#include <vector>

struct QtWindowBinding::Shared {
    std::mutex mutex;
    // Cleared under the mutex before the widget goes; a wake after that
    // schedules nothing.
    QWidget* target = nullptr;
    bool scheduled = false;
    std::function<void()> drain;
    WindowHandle handle = NO_WINDOW;
};

namespace {

// The bound windows; touched only on the user-interface thread.
std::vector<std::shared_ptr<QtWindowBinding::Shared>>& Bound() {
    static std::vector<std::shared_ptr<QtWindowBinding::Shared>> bound;
    return bound;
}

void RunDrain(const std::shared_ptr<QtWindowBinding::Shared>& shared) {
    std::function<void()> drain;
    {
        std::lock_guard lock(shared->mutex);
        shared->scheduled = false;
        if (!shared->target) return;
        drain = shared->drain;
    }
    if (drain) drain();
}

// On the posting thread: schedules one drain on the user-interface thread,
// unless one is already waiting.
void Wake(const std::shared_ptr<QtWindowBinding::Shared>& shared) {
    std::lock_guard lock(shared->mutex);
    if (!shared->target || !shared->drain || shared->scheduled) return;
    shared->scheduled = true;
    // Queued to the widget: Qt drops the call if the widget is gone first.
    QMetaObject::invokeMethod(
        shared->target, [shared] { RunDrain(shared); }, Qt::QueuedConnection);
}

}  // namespace

bool OnUiThread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QWidget* DialogOwner() { return QApplication::activeModalWidget(); }

QtWindowBinding::QtWindowBinding(QWidget* widget, const std::string& caption, std::function<void()> drain)
    : m_shared(std::make_shared<Shared>()) {
    m_shared->target = widget;
    m_shared->drain = std::move(drain);
    std::weak_ptr<Shared> weak = m_shared;
    m_handle = RegisterWindow(
        caption,
        [weak] {
            if (auto shared = weak.lock()) Wake(shared);
        },
        widget);
    m_shared->handle = m_handle;
    Bound().push_back(m_shared);
}

QtWindowBinding::~QtWindowBinding() {
    UnregisterWindow(m_handle);
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->target = nullptr;
        m_shared->drain = nullptr;
    }
    auto& bound = Bound();
    bound.erase(std::remove(bound.begin(), bound.end(), m_shared), bound.end());
}

void QtWindowBinding::SetDrain(std::function<void()> drain) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->drain = std::move(drain);
}

void QtWindowBinding::DrainAll() {
    // A copy: a drain may bind or unbind windows.
    std::vector<std::shared_ptr<Shared>> bound = Bound();
    for (const auto& shared : bound) RunDrain(shared);
}

QWidget* QtWindowBinding::WidgetOf(WindowHandle window) {
    if (window == NO_WINDOW) return nullptr;
    for (const auto& shared : Bound()) {
        if (shared->handle == window) return static_cast<QWidget*>(GetWindowNative(window));
    }
    return nullptr;
}
