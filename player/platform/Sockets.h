// TCP client connections over IPv4 for short request-and-answer exchanges on
// the GUI thread. Every wait runs against a deadline, so a silent or slow peer
// costs at most the time given; writing to a peer that has gone raises no
// signal. Nothing here starts a thread, and the system needs no start-up call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// An IPv4 address in network byte order.
struct Ipv4Address {
    uint32_t networkOrder = 0;
};

// Finds the first IPv4 address of `host`. A numeric address ("192.0.2.1") is
// taken as written and never looked up; a name goes to the system's resolver,
// whose own time-outs apply. False when nothing is found.
bool ResolveIpv4(const std::string &host, Ipv4Address &address);

// The port of a service in the system's services database ("http", "tcp"),
// or `fallback` when the service is not listed.
int ServicePort(const char *service, const char *protocol, int fallback);

// What a receive brought.
enum class ReceiveStatus {
    Data,   // at least one byte arrived
    Closed, // the peer closed its side before sending anything more
    Failed  // an error, a reset or the deadline
};

// One stream socket, closed when the object goes, on every path.
class TcpConnection {
public:
    TcpConnection() = default;
    // Takes over a connected stream socket (a socket pair's end, say); the
    // connection closes it.
    explicit TcpConnection(int descriptor);
    ~TcpConnection();
    TcpConnection(const TcpConnection &) = delete;
    TcpConnection &operator=(const TcpConnection &) = delete;

    // Connects to address:port, waiting at most timeoutMs; true when connected.
    bool connect(const Ipv4Address &address, int port, uint32_t timeoutMs);

    // Sends all `size` bytes, however many calls that takes, within timeoutMs
    // in all. False on an error, a closed peer or the time running out.
    bool sendAll(const char *data, size_t size, uint32_t timeoutMs);

    // Receives at most `capacity` bytes into `buffer`, waiting until
    // `deadline` (a SteadyMilliseconds reading). `received` is set to the
    // count on Data, to 0 otherwise.
    ReceiveStatus receive(char *buffer, size_t capacity, size_t &received, uint32_t deadline);

    // Closes the socket now; later calls fail.
    void close();

private:
    int m_descriptor = -1;
};
