#include "platform/qt/qt_message_box.h"

#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <cmath>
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

// The widths for the lines of the box's text (BreakLines): the width that
// QMessageBox gives the box of a long text, half the screen and 500 pixels
// at most; and, for a line that holds a long ASCII word whole, an address
// say, the width that QMessageBox widens a box to for a long word (the whole
// of a screen up to 1024 pixels wide, else 480 pixels less than the screen
// and 1000 at most), held to two thirds of the screen so that the box never
// covers the whole of it; a word wider than that is broken. Each less what
// the icon, the spacing and the margins take beside the text.
struct TextWidths {
    int width;
    int wordWidth;
};

TextWidths TextWidthsOf(QMessageBox& box, QLabel& label) {
    int screen = box.screen()->availableGeometry().width();
    int boxWidth = std::min(screen / 2, 500);
    int widestBox = std::min(screen <= 1024 ? screen : std::min(screen - 480, 1000), screen * 2 / 3);
    // The label held at the box's width makes its column the widest part of
    // the layout, wider than the row of buttons below; what the layout needs
    // beyond it lies beside the text.
    label.setMinimumWidth(boxWidth);
    int beside = box.layout()->totalMinimumSize().width() - boxWidth;
    label.setMinimumWidth(0);
    return {boxWidth - beside, widestBox - beside};
}

// Sets the box's text with its long lines broken where a Japanese reader
// breaks them (BreakLines). The label is held as wide as the widest line, so
// that QMessageBox, which would break a line between any two Japanese
// characters, breaks none of them further.
void SetLaidOutText(QMessageBox& box, const QString& text) {
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    if (!label) {
        box.setText(text);
        return;
    }
    QFontMetricsF metrics(label->font());
    auto widthOf = [&metrics](QStringView run) {
        return static_cast<int>(std::ceil(metrics.horizontalAdvance(run.toString())));
    };
    TextWidths widths = TextWidthsOf(box, *label);
    QString laidOut = BreakLines(text, widthOf, widths.width, widths.wordWidth);
    int widestLine = 0;
    for (QStringView line : QStringView(laidOut).split(u'\n')) widestLine = std::max(widestLine, widthOf(line));
    label->setMinimumWidth(widestLine);
    box.setText(laidOut);
}

int RunBox(WindowHandle owner, const std::string& text, const std::string& caption, uint32_t buttons, uint32_t icon) {
    // A box without a known owner belongs to the dialog in front.
    QWidget* parent = QtWindowBinding::WidgetOf(owner);
    QMessageBox box(parent ? parent : DialogOwner());
    box.setFont(DialogFont());
    box.setWindowTitle(FromCp932(caption));
    // Plain text: a message may quote what the user or a peer typed.
    box.setTextFormat(Qt::PlainText);
    // The text can be selected and copied: a message may give an address
    // to open by hand.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // The icon first: it takes its part of the box's width from the text.
    box.setIcon(IconOf(icon));
    SetLaidOutText(box, FromCp932(text));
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
