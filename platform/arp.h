// Forgetting the neighbour-cache (ARP) entry of a host before connecting to
// it, so that a main unit that was swapped under the same address is found.
#pragma once

#include <string>

// Asks the kernel to delete the ARP entry of the host (a dotted IPv4 address,
// or a name that is resolved to its first IPv4 address). Best effort: every
// failure, a missing right included, is ignored. Nothing is started and no
// shell is involved.
void DeleteArpEntry(const std::string& host);
