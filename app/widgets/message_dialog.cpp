/*
 * Shows a failure text with a warning icon and OK. The text has to be set before the dialog runs,
 * because the label starts empty; the function given to the message box makes a new dialog for
 * each text and keeps that order.
 */
#include "app/widgets/message_dialog.h"

#include <QLabel>
#include <QStyle>

#include <algorithm>

#include "platform/qt/qt_message_box.h"
#include "platform/qt/qt_text.h"
#include "platform/qt/qt_window.h"

CMessageDialog::CMessageDialog(QWidget* parent) : FramedDialog(parent, MessageForm::Caption(), 270, 60) {
    const DialogUnits& u = Units();
    // The style's warning icon.
    auto* icon = PlaceControl(new QLabel(this), u, 0, 10, 10, 21, 20);
    // The shorter side gives a square that fits the label: 42 by 40 pixels would ask for a 40
    // pixel icon.
    int side = std::min(icon->width(), icon->height());
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(side, side));
    m_text = PlaceControl(new QLabel(this), u, IDC_MESSAGE_TEXT, 38, 6, 224, 28);
    // Plain text: the message may quote what a browser posted.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setAlignment(Qt::AlignCenter);
    m_text->setWordWrap(true);
    AddOkButton(110, 40, 50, 14);
}

void CMessageDialog::SetMessageText(const std::string& text) {
    m_form.SetMessageText(text);
    // Shows the text as the form holds it, not the argument.
    m_text->setText(FromCp932(m_form.Text()));
}

void UseMessageDialog(QtMessageBox& box) {
    box.SetDialog([](const std::string& text) {
        CMessageDialog dialog(DialogOwner());
        dialog.SetMessageText(text);
        return dialog.DoModal();
    });
}
