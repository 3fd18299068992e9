// Helpers of the widget tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>

#include "app/widgets/dialog_frame.h"

// Saves a picture of the widget as NAME.png in the screenshot folder.
inline void KeepScreenshot(QWidget* widget, const QString& name) {
    QDir().mkpath(QStringLiteral(PBX_SCREENSHOT_DIR));
    QString path = QStringLiteral(PBX_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(widget->grab().save(path)) << path.toStdString();
}

// Clicks the button with the control id.
inline void ClickControl(QWidget* dialog, int id) {
    auto* button = FindControl<QAbstractButton>(dialog, id);
    ASSERT_NE(button, nullptr) << id;
    QTest::mouseClick(button, Qt::LeftButton);
}

// Runs the event loop until the condition holds; false after 10 seconds.
inline bool RunEventsUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > 10000) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}
