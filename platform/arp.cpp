/*
 * Turns a host into an IPv4 address, puts it into an ARP request and hands that to the kernel
 * through a short-lived datagram socket, which sends nothing and only carries the ioctl. A step
 * that fails ends the work silently.
 */
#include "platform/arp.h"

#include <arpa/inet.h>
#include <net/if_arp.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

bool ResolveIpv4(const std::string& host, in_addr& address) {
    // A dotted address is taken as it stands, without a name lookup.
    if (inet_pton(AF_INET, host.c_str(), &address) == 1) return true;
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return false;
    // The AF_INET hint makes this cast valid: only IPv4 results come back.
    address = reinterpret_cast<sockaddr_in*>(found->ai_addr)->sin_addr;
    freeaddrinfo(found);
    return true;
}

}  // namespace

bool BuildArpDeleteRequest(const std::string& host, arpreq& request) {
    in_addr address{};
    if (host.empty() || !ResolveIpv4(host, address)) return false;
    std::memset(&request, 0, sizeof request);
    sockaddr_in protocolAddress{};
    protocolAddress.sin_family = AF_INET;
    protocolAddress.sin_addr = address;
    // arp_pa is a generic sockaddr, so the IPv4 form is copied in bytewise.
    std::memcpy(&request.arp_pa, &protocolAddress, sizeof protocolAddress);
    request.arp_ha.sa_family = ARPHRD_ETHER;
    return true;
}

void DeleteArpEntry(const std::string& host) {
    arpreq request;
    if (!BuildArpDeleteRequest(host, request)) return;
    int s = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (s < 0) return;
    (void)ioctl(s, SIOCDARP, &request);
    close(s);
}
