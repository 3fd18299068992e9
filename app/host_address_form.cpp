/*
 * Vets the typed host and passes it to the link only after every check; a refusal keeps the dialog
 * open.
 */
#include "app/host_address_form.h"

#include <algorithm>

#include "app/texts.h"
#include "link/unit_link.h"
#include "platform/message_box.h"
#include "platform/sjis.h"

HostAddressForm::HostAddressForm(CUnitLink& link, int port) : m_link(link), m_port(port) {}

std::string HostAddressForm::PortText() const { return std::to_string(m_port); }

DialogOutcome HostAddressForm::OnOK(const std::string& host, bool fitsCp932) {
    // Stored before the checks, so Host() also returns a refused text.
    m_host = host;
    if (m_host.empty()) return DialogOutcome::Stay(APP_HOST_EMPTY, IDC_HOST_EDIT);
    // One lead byte is enough to refuse; single-byte katakana pass this test.
    bool doubleByte =
        std::any_of(m_host.begin(), m_host.end(), [](char c) { return IsShiftJisLeadByte(static_cast<uint8_t>(c)); });
    if (doubleByte || !fitsCp932) return DialogOutcome::Stay(APP_HOST_NOT_HALF_WIDTH, IDC_HOST_EDIT);
    m_link.SetHost(m_host, m_port);
    return DialogOutcome::Close(IDOK);
}

DialogOutcome HostAddressForm::OnCancel() const { return DialogOutcome::Close(IDCANCEL); }
