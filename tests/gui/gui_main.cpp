// The widget tests run on the offscreen platform with the Qt platform layer
// installed, the error dialog included.
#include <QApplication>

#include <gtest/gtest.h>

#include "app/widgets/message_dialog.h"
#include "platform/qt/qt_platform.h"

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    testing::InitGoogleTest(&argc, argv);
    QApplication application(argc, argv);
    QtPlatformLayer platform;
    UseMessageDialog(platform.MessageBox());
    return RUN_ALL_TESTS();
}
