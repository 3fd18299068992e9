// Message boxes shown with Qt.
#pragma once

#include <functional>
#include <string>

#include "platform/message_box.h"

// Shows a QMessageBox with the buttons, texts and icon asked for, owned by
// the widget of the owner window (platform/qt/qt_window.h), or by the
// dialog in front when the owner is none (DialogOwner). Called from any
// thread: the box is shown on the user-interface thread and the caller
// waits for the answer.
class QtMessageBox : public IMessageBox {
public:
    int Show(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons,
             uint32_t icon) override;
    // Runs the dialog set by SetDialog on the user-interface thread; without
    // one, the default error box.
    int ShowDialog(const std::string& text) override;

    // The error dialog, run modally on the user-interface thread with the
    // text (Shift_JIS); returns its result. Set before the box is installed.
    void SetDialog(std::function<int(const std::string&)> dialog) { m_dialog = std::move(dialog); }

private:
    std::function<int(const std::string&)> m_dialog;
};
