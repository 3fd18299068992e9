// The program: makes the Qt application, installs Qt's Japanese translation
// and the Qt platform layer and runs the application object, whose main
// dialog is the only top-level window. Without a display it says so and how
// to start it under Xvfb.
#include <QApplication>

#include <cstdio>
#include <cstdlib>

#include "app/main_app.h"
#include "app/widgets/main_dialog.h"
#include "app/widgets/menu_dialogs.h"
#include "app/widgets/message_dialog.h"
#include "platform/qt/qt_platform.h"
#include "platform/qt/qt_translation.h"

namespace {

void RunMainDialog(CMainApp&) {
    CMainDialog dialog;
    dialog.DoModal();
}

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value && *value;
}

// A platform was chosen, or an X or Wayland display is there to use.
bool HasDisplay() { return Set("QT_QPA_PLATFORM") || Set("DISPLAY") || Set("WAYLAND_DISPLAY"); }

}  // namespace

CMainApp g_mainApp(AppServices{{}, {}, RunMainDialog});

int main(int argc, char** argv) {
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "%s: there is no display to show the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                     "Start it on the desktop, or under a virtual X server:\n"
                     "    xvfb-run -a %s\n",
                     argv[0], argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    QtJapaneseTranslation translation;
    if (!translation.Loaded()) {
        // The program runs on; only Qt's own texts stay English.
        std::fprintf(stderr,
                     "%s: Qt's Japanese translation %s could not be loaded (Debian: qt6-translations-l10n);"
                     " the file dialogs show English texts.\n",
                     argv[0], qPrintable(translation.File()));
    }
    QtPlatformLayer platform;
    UseMessageDialog(platform.MessageBox());
    QtMenuDialogs menus;
    ScopedMenuDialogs useMenus(&menus);
    return g_mainApp.Run();
}
