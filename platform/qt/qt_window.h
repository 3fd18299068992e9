// Windows of the Qt user interface in the window registry, and calls that
// must run on the user-interface thread.
#pragma once

#include <QCoreApplication>
#include <QThread>
#include <QWidget>

#include <functional>
#include <memory>
#include <string>

#include "platform/window_registry.h"

// True on the thread of the QApplication (false while there is none).
bool OnUiThread();

// The window that a dialog or box opened without an owner belongs to: the
// modal dialog in front (while the program runs, the main dialog or a dialog
// that it opened), so that the new one stands in front of it and is raised
// with it. nullptr when no modal dialog runs.
QWidget* DialogOwner();

// Runs the call on the user-interface thread and gives its result; from any
// other thread the caller waits until it has run there.
template <typename Call>
auto RunOnUiThread(Call call) -> decltype(call()) {
    if (OnUiThread()) return call();
    decltype(call()) result{};
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

// Registers a widget under its caption (Shift_JIS) for as long as the object
// lives, with the widget as the window's native pointer. Messages posted to
// it are handed to `drain` on the user-interface thread: once per batch, as
// soon as that thread runs its events, and in every pass of the message
// pump. An empty `drain` registers a window that only owns message boxes.
// Built and destroyed on the user-interface thread.
class QtWindowBinding {
public:
    QtWindowBinding(QWidget* widget, const std::string& caption, std::function<void()> drain = {});
    ~QtWindowBinding();
    QtWindowBinding(const QtWindowBinding&) = delete;
    QtWindowBinding& operator=(const QtWindowBinding&) = delete;

    WindowHandle Handle() const { return m_handle; }
    // Replaces the drain (empty: none); on the user-interface thread.
    void SetDrain(std::function<void()> drain);

    // Hands the queued messages of every bound window to its drain.
    static void DrainAll();
    // The widget of a bound window; nullptr for any other handle.
    static QWidget* WidgetOf(WindowHandle window);

    struct Shared;

private:
    std::shared_ptr<Shared> m_shared;
    WindowHandle m_handle;
};
