/*
 * Collects a host name, shows the port beside it and passes the host to the form when OK is
 * pressed. The form holds the link and the port; the widgets only supply text.
 */
#include "app/widgets/host_address_dialog.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

#include "app/texts.h"
#include "platform/qt/qt_text.h"

CHostAddressDialog::CHostAddressDialog(CUnitLink& link, int port, QWidget* parent)
    : FramedDialog(parent, APP_HOST_CAPTION, 187, 107), m_form(link, port) {
    const DialogUnits& u = Units();
    auto* prompt = PlaceControl(new QLabel(FromCp932(APP_HOST_PROMPT), this), u, 0, 7, 8, 173, 10);
    prompt->setAlignment(Qt::AlignCenter);
    PlaceControl(new QLabel(FromCp932(APP_HOST_LABEL), this), u, 0, 12, 26, 160, 10);
    m_host = PlaceControl(new QLineEdit(this), u, IDC_HOST_EDIT, 12, 37, 163, 13);
    m_host->setMaxLength(HOST_TEXT_LIMIT);
    PlaceControl(new QLabel(FromCp932(APP_PORT_LABEL), this), u, 0, 12, 56, 60, 10);
    auto* portEdit = PlaceControl(new QLineEdit(this), u, IDC_PORT_EDIT, 12, 67, 40, 13);
    portEdit->setMaxLength(PORT_TEXT_LIMIT);
    portEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), portEdit));
    portEdit->setText(QString::fromStdString(m_form.PortText()));
    // The field only shows the port: OnOK never reads it back, so the form goes on with the port
    // it got in the constructor.
    portEdit->setEnabled(false);
    AddOkButton(38, 87, 50, 14);
    AddCancelButton(APP_CANCEL_BUTTON, 99, 87, 50, 14);
    m_host->setFocus();
}

DialogOutcome CHostAddressDialog::OnOK() {
    // The form gets this flag beside the converted bytes, because the bytes alone cannot tell it
    // how the conversion went.
    bool exact = true;
    std::string host = ToCp932(m_host->text(), &exact);
    return m_form.OnOK(host, exact);
}
