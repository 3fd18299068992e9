// Helpers of the widget tests.
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPointer>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cxxabi.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <typeinfo>

#include "app/widgets/dialog_frame.h"
#include "platform/program_folder.h"
#include "testing/fake_program_folder.h"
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

// Acts once on the next modal widget that `matches` as soon as the window
// system has brought it in front (the active window, its focus where the
// user finds it), from the widget's own event loop. Acting earlier leaves
// the widget in a state that depends on which event came first: a file
// dialog's name box, for one, ignores selectFile() once it holds the focus.
// The action is to end the widget; the test fails, and the widget is closed,
// when it is still open afterwards. When no such widget has come in front
// within 20 seconds, the test fails and every modal widget is closed, so
// that the call that runs them returns.
class ModalWidgetActor : public QObject {
public:
    ModalWidgetActor(std::function<bool(QWidget*)> matches, std::function<void(QWidget*)> action, std::string what)
        : m_matches(std::move(matches)), m_action(std::move(action)), m_what(std::move(what)) {
        qApp->installEventFilter(this);
        m_bound.setSingleShot(true);
        m_bound.callOnTimeout([this] {
            QWidget* front = QApplication::activeModalWidget();
            ADD_FAILURE() << "no " << m_what << " came in front within " << kBoundMs / 1000
                          << " seconds; in front: " << (front ? front->metaObject()->className() : "no modal widget");
            CloseModalWidgets();
        });
        m_bound.start(kBoundMs);
    }
    ~ModalWidgetActor() override { qApp->removeEventFilter(this); }
    ModalWidgetActor(const ModalWidgetActor&) = delete;
    ModalWidgetActor& operator=(const ModalWidgetActor&) = delete;

    bool Acted() const { return m_acted; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::WindowActivate || m_posted) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget != QApplication::activeModalWidget() || !m_matches(widget)) return false;
        m_posted = true;
        // Queued: the window system gives the focus only after the
        // activation's events.
        QMetaObject::invokeMethod(
            this, [this, target = QPointer<QWidget>(widget)] { Act(target); }, Qt::QueuedConnection);
        return false;
    }

private:
    static constexpr int kBoundMs = 20000;

    // Closes the widget as its Cancel or close box does.
    static void Close(QWidget* widget) {
        if (auto* dialog = qobject_cast<QDialog*>(widget)) {
            dialog->reject();
        } else {
            widget->close();
        }
    }

    // Closes the modal widgets from the front one down.
    static void CloseModalWidgets() {
        while (QWidget* modal = QApplication::activeModalWidget()) {
            Close(modal);
            if (QApplication::activeModalWidget() == modal) return;  // it refused
        }
    }

    void Act(const QPointer<QWidget>& target) {
        if (!target) return;
        m_bound.stop();
        m_acted = true;
        m_action(target);
        if (target && target->isVisible()) {
            ADD_FAILURE() << "the " << m_what << " is still open after the test acted on it";
            Close(target);
        }
    }

    std::function<bool(QWidget*)> m_matches;
    std::function<void(QWidget*)> m_action;
    std::string m_what;
    QTimer m_bound;
    bool m_posted = false;
    bool m_acted = false;
};

// The actor for the next modal widget of the type.
template <typename Widget>
class ActOnModalWidget : public ModalWidgetActor {
public:
    explicit ActOnModalWidget(std::function<void(Widget*)> action)
        : ModalWidgetActor([](QWidget* widget) { return dynamic_cast<Widget*>(widget) != nullptr; },
                           [action](QWidget* widget) { action(dynamic_cast<Widget*>(widget)); }, TypeName()) {}

private:
    static std::string TypeName() {
        int status = 0;
        char* name = abi::__cxa_demangle(typeid(Widget).name(), nullptr, nullptr, &status);
        std::string text = status == 0 && name ? name : typeid(Widget).name();
        std::free(name);
        return text;
    }
};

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
