#include "platform/arp.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstring>

namespace {

TEST(PlatformArpTest, DeleteRequestNamesTheHostsIpv4Address) {
    const struct {
        const char* host;
        const char* address;  // nullptr: no request
    } cases[] = {
        {"192.0.2.1", "192.0.2.1"},        {"localhost", "127.0.0.1"}, {"", nullptr},
        {"no-such-host.invalid", nullptr}, {"::1", nullptr},  // an IPv6 host has no ARP entry
    };
    for (const auto& c : cases) {
        arpreq request;
        std::memset(&request, 0xFF, sizeof request);
        ASSERT_EQ(BuildArpDeleteRequest(c.host, request), c.address != nullptr) << c.host;
        if (c.address) {
            sockaddr_in protocolAddress;
            std::memcpy(&protocolAddress, &request.arp_pa, sizeof protocolAddress);
            char text[INET_ADDRSTRLEN] = {};
            EXPECT_EQ(protocolAddress.sin_family, AF_INET) << c.host;
            EXPECT_STREQ(inet_ntop(AF_INET, &protocolAddress.sin_addr, text, sizeof text), c.address);
            EXPECT_EQ(request.arp_ha.sa_family, ARPHRD_ETHER) << c.host;
            EXPECT_EQ(request.arp_dev[0], '\0') << c.host;  // the kernel picks the device
        }
        // Without the right, or without an entry, the deletion itself fails quietly.
        DeleteArpEntry(c.host);
    }
}

}  // namespace
