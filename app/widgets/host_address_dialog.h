// The host dialog: asks for the main unit's host name or IPv4 address and
// hands it, with the port, to the unit link.
#pragma once

#include "app/host_address_form.h"
#include "app/widgets/dialog_frame.h"

class QLineEdit;

class CHostAddressDialog : public FramedDialog {
public:
    explicit CHostAddressDialog(CUnitLink& link, int port = HOST_DIALOG_PORT, QWidget* parent = nullptr);

protected:
    DialogOutcome OnOK() override;

private:
    HostAddressForm m_form;
    QLineEdit* m_host;
};
