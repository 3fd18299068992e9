// Helpers of the widget tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/widgets/dialog_frame.h"
#include "platform/program_folder.h"
#include "tests/support/temp_folder.h"

// Saves the picture as NAME.png in the screenshot folder.
inline void KeepScreenshot(const QPixmap& picture, const QString& name) {
    QDir().mkpath(QStringLiteral(PBX_SCREENSHOT_DIR));
    QString path = QStringLiteral(PBX_SCREENSHOT_DIR "/") + name + QStringLiteral(".png");
    EXPECT_TRUE(picture.save(path)) << path.toStdString();
}

// Saves a picture of the widget as NAME.png in the screenshot folder.
inline void KeepScreenshot(QWidget* widget, const QString& name) { KeepScreenshot(widget->grab(), name); }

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

// Watches for the modal widget of the type from the timer; once it shows,
// stops, sets `acted` and runs the action on it (the widget runs its own
// event loop meanwhile).
template <typename Widget>
void ActOnModalWidget(QTimer& timer, bool& acted, std::function<void(Widget*)> action) {
    QObject::connect(&timer, &QTimer::timeout, [&timer, &acted, action] {
        if (auto* found = dynamic_cast<Widget*>(QApplication::activeModalWidget())) {
            timer.stop();
            acted = true;
            action(found);
        }
    });
    timer.start(10);
}

// A program folder of the test's own, installed while the object lives, with
// the editor's page folder holding the phone-book menu's index page and the
// speed-dial page that the tests post to.
struct EditorPageFolder {
    EditorPageFolder() {
        std::filesystem::create_directory(folder.File("HTMLFiles"));
        TempFolder::WriteBytes(folder.File("HTMLFiles/hoshu.html"), "<html></html>");
        TempFolder::WriteBytes(folder.File("HTMLFiles/16tansyuku_1.html"), "<html>16</html>");
    }
    TempFolder folder;
    FakeProgramFolder programFolder{folder.Path() + "/"};
    ScopedProgramFolder useProgramFolder{&programFolder};
};
