/*
 * Puts Qt behind the process-wide seams while a QtPlatformLayer lives. The layer keeps what it
 * replaces and puts it back at the end. Off the user-interface thread, a pause blocks its caller,
 * a cursor change is queued and a pump pass does nothing.
 */
#include "platform/qt/qt_platform.h"

#include <QApplication>
#include <QCursor>
#include <QEventLoop>
#include <QTimer>

#include "platform/qt/qt_window.h"

void QtTimeSeam::Sleep(uint32_t milliseconds) {
    if (!OnUiThread()) {
        RealTimeSeam::Sleep(milliseconds);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(std::chrono::milliseconds(milliseconds), Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

void QtWaitCursor::Set(bool wait) {
    auto apply = [wait] {
        if (wait) {
            // Changing the top override instead of pushing another keeps repeated calls from
            // stacking up.
            if (QGuiApplication::overrideCursor()) {
                QGuiApplication::changeOverrideCursor(Qt::WaitCursor);
            } else {
                QGuiApplication::setOverrideCursor(Qt::WaitCursor);
            }
            return;
        }
        while (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
    };
    if (OnUiThread()) {
        apply();
    } else if (QCoreApplication::instance()) {
        QMetaObject::invokeMethod(QCoreApplication::instance(), apply, Qt::QueuedConnection);
    }
}

void QtPumpPass() {
    if (!OnUiThread()) return;
    QtWindowBinding::DrainAll();
    QCoreApplication::processEvents();
}

// The implementations are declared before the saved pointers, so they are built before they are
// installed.
QtPlatformLayer::QtPlatformLayer()
    : m_previousMessageBox(SetMessageBox(&m_messageBox)),
      m_previousTimeSeam(SetTimeSeam(&m_timeSeam)),
      m_previousWaitCursor(SetWaitCursorImplementation(&m_waitCursor)),
      m_previousFileDialog(SetFileDialog(&m_fileDialog)) {
    SetMessagePumpHook(QtPumpPass);
}

QtPlatformLayer::~QtPlatformLayer() {
    // The hook goes first, then the seams in reverse order, before the members they point to are
    // destroyed.
    SetMessagePumpHook({});
    SetFileDialog(m_previousFileDialog);
    SetWaitCursorImplementation(m_previousWaitCursor);
    SetTimeSeam(m_previousTimeSeam);
    SetMessageBox(m_previousMessageBox);
}
