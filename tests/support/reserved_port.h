// A TCP port that no other socket of the machine takes while the object
// lives, for tests that need a port number before anything listens on it.
//
// The port is bound on every address with SO_REUSEADDR and never listens:
// a connection to it is refused, the system never hands it out to another
// socket, and a listener that sets SO_REUSEADDR before binding (as
// CTcpSocket::Listen does) may still listen on it, again and again. A port
// merely found free and closed could be taken by a test running beside this
// one before it is used.
#pragma once

class ReservedPort {
public:
    ReservedPort();
    ~ReservedPort();
    ReservedPort(const ReservedPort&) = delete;
    ReservedPort& operator=(const ReservedPort&) = delete;

    // The port, 0 when none could be reserved.
    int Port() const { return m_port; }

private:
    int m_fd = -1;
    int m_port = 0;
};
