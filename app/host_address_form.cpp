#include "app/host_address_form.h"

#include <algorithm>

#include "app/texts.h"
#include "link/unit_link.h"
#include "platform/message_box.h"

namespace {

// A Shift_JIS lead byte: the first byte of a double-byte character.
bool IsLeadByte(unsigned char c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

}  // namespace

HostAddressForm::HostAddressForm(CUnitLink& link, int port) : m_link(link), m_port(port) {}

std::string HostAddressForm::PortText() const { return std::to_string(m_port); }

DialogOutcome HostAddressForm::OnOK(const std::string& host, bool fitsCp932) {
    m_host = host;
    if (m_host.empty()) return DialogOutcome::Stay(APP_HOST_EMPTY, IDC_HOST_EDIT);
    bool doubleByte = std::any_of(m_host.begin(), m_host.end(),
                                  [](char c) { return IsLeadByte(static_cast<unsigned char>(c)); });
    if (doubleByte || !fitsCp932) return DialogOutcome::Stay(APP_HOST_NOT_HALF_WIDTH, IDC_HOST_EDIT);
    m_link.SetHost(m_host, m_port);
    return DialogOutcome::Close(IDOK);
}

DialogOutcome HostAddressForm::OnCancel() const { return DialogOutcome::Close(IDCANCEL); }
