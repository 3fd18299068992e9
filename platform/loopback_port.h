// Whether this process may listen on a TCP port of the loopback address.
#pragma once

#include <cstdint>

// Binds a socket to 127.0.0.1 at the port and closes it at once. True only
// when the system refuses the port to this process (EACCES: a privileged
// port for an ordinary user); a port that is merely in use, or any other
// failure, answers false, so that the listener reports it itself.
bool LoopbackPortRefused(uint16_t port);
