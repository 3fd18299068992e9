#include "platform/qt/qt_message_box.h"

#include <QMessageBox>
#include <QPushButton>

#include <vector>

#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"
#include "platform/qt/texts.h"

namespace {

struct Button {
    int answer;
    const char* text;  // Shift_JIS
    QMessageBox::ButtonRole role;
};

std::vector<Button> ButtonsOf(uint32_t buttons) {
    const Button ok{IDOK, "OK", QMessageBox::AcceptRole};
    const Button cancel{IDCANCEL, QT_BUTTON_CANCEL, QMessageBox::RejectRole};
    const Button yes{IDYES, QT_BUTTON_YES, QMessageBox::YesRole};
    const Button no{IDNO, QT_BUTTON_NO, QMessageBox::NoRole};
    switch (buttons & 0xF) {
        case MB_OKCANCEL: return {ok, cancel};
        case MB_ABORTRETRYIGNORE:
            return {{IDABORT, QT_BUTTON_ABORT, QMessageBox::RejectRole},
                    {IDRETRY, QT_BUTTON_RETRY, QMessageBox::AcceptRole},
                    {IDIGNORE, QT_BUTTON_IGNORE, QMessageBox::AcceptRole}};
        case MB_YESNOCANCEL: return {yes, no, cancel};
        case MB_YESNO: return {yes, no};
        case MB_RETRYCANCEL: return {{IDRETRY, QT_BUTTON_RETRY, QMessageBox::AcceptRole}, cancel};
        default: return {ok};
    }
}

QMessageBox::Icon IconOf(uint32_t icon) {
    switch (icon) {
        case MB_ICONERROR: return QMessageBox::Critical;
        case MB_ICONQUESTION: return QMessageBox::Question;
        case MB_ICONWARNING: return QMessageBox::Warning;
        case MB_ICONINFORMATION: return QMessageBox::Information;
        default: return QMessageBox::NoIcon;
    }
}

int RunBox(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons, uint32_t icon) {
    // A box without a known owner belongs to the dialog in front.
    QWidget* parent = QtWindowBinding::WidgetOf(owner);
    QMessageBox box(parent ? parent : DialogOwner());
    box.setFont(DialogFont());
    box.setWindowTitle(FromCp932(caption));
    // Plain text: a message may quote what the user or a peer typed.
    box.setTextFormat(Qt::PlainText);
    box.setText(FromCp932(text));
    // The text can be selected and copied: a message may give an address
    // to open by hand.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setIcon(IconOf(icon));
    std::vector<Button> set = ButtonsOf(buttons);
    std::vector<QPushButton*> pushes;
    for (const Button& b : set) pushes.push_back(box.addButton(FromCp932(b.text), b.role));
    size_t defaultIndex = (buttons & MB_DEFBUTTON3) ? 2 : (buttons & MB_DEFBUTTON2) ? 1 : 0;
    if (defaultIndex >= pushes.size()) defaultIndex = 0;
    box.setDefaultButton(pushes[defaultIndex]);
    // Esc answers Cancel when the set has it, and OK in a box with OK alone.
    for (size_t i = 0; i < set.size(); ++i) {
        if (set[i].answer == IDCANCEL || set.size() == 1) box.setEscapeButton(pushes[i]);
    }
    box.exec();
    for (size_t i = 0; i < pushes.size(); ++i) {
        if (box.clickedButton() == pushes[i]) return set[i].answer;
    }
    return DefaultMessageBoxAnswer(buttons);
}

}  // namespace

int QtMessageBox::Show(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons,
                       uint32_t icon) {
    return RunOnUiThread([&] { return RunBox(owner, text, caption, buttons, icon); });
}

int QtMessageBox::ShowDialog(const std::string& text) {
    return RunOnUiThread([&] { return m_dialog ? m_dialog(text) : IMessageBox::ShowDialog(text); });
}
