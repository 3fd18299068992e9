// The host dialog's logic: checks the host typed by the user and hands it,
// with the port, to the unit link.
#pragma once

#include <string>

#include "app/dialog_outcome.h"
#include "link/unit_link.h"

// The port that the host dialog shows and hands to the link unless it is
// given another: the product's.
constexpr int HOST_DIALOG_PORT = UNIT_LINK_PORT;

// Controls of the host dialog.
constexpr int IDC_HOST_EDIT = 2550;
constexpr int IDC_PORT_EDIT = 2548;
// The host edit takes at most this many characters, the port edit this many.
constexpr int HOST_TEXT_LIMIT = 64;
constexpr int PORT_TEXT_LIMIT = 5;

class HostAddressForm {
public:
    // The port is HOST_DIALOG_PORT in the product.
    HostAddressForm(CUnitLink& link, int port);

    // The text of the (disabled) port edit.
    std::string PortText() const;

    // OK with the host edit's text in Shift_JIS. `fitsCp932` is false when
    // the typed text held a character that Shift_JIS cannot hold. Only
    // half-width characters pass; then the host and the port go to the link
    // and the dialog closes with OK.
    DialogOutcome OnOK(const std::string& host, bool fitsCp932 = true);
    DialogOutcome OnCancel() const;

    const std::string& Host() const { return m_host; }

private:
    CUnitLink& m_link;
    int m_port;
    std::string m_host;
};
