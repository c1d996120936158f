/*
 * Implements the TCP client over non-blocking POSIX sockets. Each wait is a poll bounded by the
 * time left until a deadline read from SteadyMilliseconds. ResolveIpv4 tries a numeric parse
 * before the resolver. connect polls for writability and then reads SO_ERROR, sendAll loops over
 * partial sends, and receive returns the first chunk that arrives. close resets the descriptor to
 * -1, so the destructor after an explicit close closes nothing twice.
 */
#include "platform/Sockets.h"

#include <cerrno>
#include <cstring>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/SteadyClock.h"

namespace {

// Milliseconds left until deadline, 0 when it has passed.
int remainingMs(uint32_t deadline)
{
    // The unsigned difference cast to signed survives the 32-bit wrap. Deadline 5 with now
    // 4294967290 gives 11 ms; deadline 4294967290 with now 5 gives -11, which returns 0.
    const auto left = static_cast<int32_t>(deadline - SteadyMilliseconds());
    return left > 0 ? left : 0;
}

// Waits for `events` on the descriptor until deadline; true when they came.
bool waitFor(int descriptor, short events, uint32_t deadline)
{
    for (;;) {
        pollfd entry{descriptor, events, 0};
        const int left = remainingMs(deadline);
        // A zero timeout polls without waiting, so events already pending are still reported after
        // the deadline.
        const int ready = poll(&entry, 1, left);
        if (ready > 0)
            return true;
        // EINTR retries with the time left recomputed; a timeout or any other error ends the wait
        // with false.
        if (ready == 0 || errno != EINTR)
            return false;
    }
}

bool lookUp(const std::string &host, int flags, Ipv4Address &address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = flags;
    addrinfo *found = nullptr;
    if (getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found)
        return false;
    bool ok = false;
    // Only the first result is used, and only when it is an AF_INET address long enough to read as
    // sockaddr_in.
    if (found->ai_family == AF_INET && found->ai_addrlen >= sizeof(sockaddr_in)) {
        address.networkOrder =
            reinterpret_cast<const sockaddr_in *>(found->ai_addr)->sin_addr.s_addr;
        ok = true;
    }
    freeaddrinfo(found);
    return ok;
}

} // namespace

bool ResolveIpv4(const std::string &host, Ipv4Address &address)
{
    if (host.empty())
        return false;
    // A numeric address needs no resolver, and a reverse lookup would fail
    // for addresses that have no name.
    if (lookUp(host, AI_NUMERICHOST, address))
        return true;
    return lookUp(host, 0, address);
}

int ServicePort(const char *service, const char *protocol, int fallback)
{
    const servent *entry = getservbyname(service, protocol);
    // s_port holds the port in network order inside an int, and ntohs on its low 16 bits gives the
    // host value, e.g. 80 for http.
    return entry ? ntohs(static_cast<uint16_t>(entry->s_port)) : fallback;
}

TcpConnection::TcpConnection(int descriptor) : m_descriptor(descriptor)
{
    // An adopted descriptor is made non-blocking so the poll-based waits apply to it too; if fcntl
    // fails it stays as it was.
    if (m_descriptor >= 0) {
        const int flags = fcntl(m_descriptor, F_GETFL);
        if (flags >= 0)
            fcntl(m_descriptor, F_SETFL, flags | O_NONBLOCK);
    }
}

TcpConnection::~TcpConnection()
{
    close();
}

void TcpConnection::close()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
}

bool TcpConnection::connect(const Ipv4Address &address, int port, uint32_t timeoutMs)
{
    // Any earlier socket is closed first, so every failure path below leaves the object with no
    // descriptor.
    close();
    if (port <= 0 || port > 65535)
        return false;
    m_descriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (m_descriptor < 0)
        return false;
    sockaddr_in peer{};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<uint16_t>(port));
    peer.sin_addr.s_addr = address.networkOrder;
    // The deadline is fixed before the call, so timeoutMs covers the whole attempt.
    const uint32_t deadline = SteadyMilliseconds() + timeoutMs;
    if (::connect(m_descriptor, reinterpret_cast<const sockaddr *>(&peer), sizeof peer) == 0)
        return true;
    // An interrupted connect goes on in the background like EINPROGRESS, so both are waited for
    // the same way.
    if (errno != EINPROGRESS && errno != EINTR) {
        close();
        return false;
    }
    // Without a deadline of our own an unanswered connect waits out the
    // system's SYN retries, minutes with the window frozen.
    int error = 0;
    socklen_t length = sizeof error;
    // Writability only means the attempt has ended; SO_ERROR 0 tells success apart from, say, a
    // refused connection.
    if (!waitFor(m_descriptor, POLLOUT, deadline) ||
        getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        close();
        return false;
    }
    return true;
}

bool TcpConnection::sendAll(const char *data, size_t size, uint32_t timeoutMs)
{
    if (m_descriptor < 0)
        return false;
    // One deadline covers the whole message, not each partial send.
    const uint32_t deadline = SteadyMilliseconds() + timeoutMs;
    size_t sent = 0;
    while (sent < size) {
        const ssize_t n = ::send(m_descriptor, data + sent, size - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // A full send buffer waits for POLLOUT until the deadline. A zero return or any other
        // error returns false, and bytes already sent stay sent.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
            waitFor(m_descriptor, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

ReceiveStatus TcpConnection::receive(char *buffer, size_t capacity, size_t &received,
                                     uint32_t deadline)
{
    received = 0;
    // A capacity of 0 is refused because recv would return 0 and read as Closed.
    if (m_descriptor < 0 || capacity == 0)
        return ReceiveStatus::Failed;
    for (;;) {
        // Bytes that trickle in keep the socket readable: the deadline bounds
        // the whole wait, not each arrival.
        if (remainingMs(deadline) == 0)
            return ReceiveStatus::Failed;
        // Reading before polling returns bytes already buffered without any wait.
        const ssize_t n = ::recv(m_descriptor, buffer, capacity, 0);
        if (n > 0) {
            received = static_cast<size_t>(n);
            return ReceiveStatus::Data;
        }
        if (n == 0)
            return ReceiveStatus::Closed;
        if (errno == EINTR)
            continue;
        if ((errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(m_descriptor, POLLIN, deadline))
            continue;
        return ReceiveStatus::Failed;
    }
}
