// Forgetting the neighbour-cache (ARP) entry of a host before connecting to
// it, so that a main unit that was swapped under the same address is found.
#pragma once

#include <net/if_arp.h>

#include <string>

// Asks the kernel to delete the ARP entry of the host (a dotted IPv4 address,
// or a name that is resolved to its first IPv4 address). Best effort: every
// failure, a missing right included, is ignored. Nothing is started and no
// shell is involved.
void DeleteArpEntry(const std::string& host);

// The request that DeleteArpEntry gives the kernel: the host's IPv4 address
// as the protocol address, an Ethernet hardware address and no device (the
// kernel takes the one its route to the host uses). False, and nothing is
// asked, when the host is empty or resolves to no IPv4 address.
bool BuildArpDeleteRequest(const std::string& host, arpreq& request);
