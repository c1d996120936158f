// A TCP server on 127.0.0.1 for the update check's tests: it accepts one
// connection and plays a script of reads, writes, pauses and ends, recording
// every byte the client sent. Only the loopback address is ever used, and
// every wait is bounded so that a broken client fails a test instead of
// hanging it.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

struct ServerStep {
    enum Kind {
        ReadRequest, // read until a line end (or 2 s)
        Send,        // write `bytes` in one call
        Pause,       // sleep `ms`
        Close,       // close normally
        Reset        // close with a reset
    } kind;
    std::string bytes;
    int ms = 0;
};

inline ServerStep readRequest()
{
    return {ServerStep::ReadRequest, {}, 0};
}
inline ServerStep sendBytes(const std::string &bytes)
{
    return {ServerStep::Send, bytes, 0};
}
inline ServerStep pause(int ms)
{
    return {ServerStep::Pause, {}, ms};
}
inline ServerStep closeNow()
{
    return {ServerStep::Close, {}, 0};
}
inline ServerStep resetNow()
{
    return {ServerStep::Reset, {}, 0};
}

// A listening socket on 127.0.0.1 at a port the system picks.
inline int listenOnLoopback(int backlog, int &port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0 ||
        listen(fd, backlog) != 0 ||
        getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length) != 0) {
        if (fd >= 0)
            close(fd);
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

class ScriptedServer {
public:
    // Starts listening at once; the script runs on the first connection.
    // After the last step, unless it ended the connection, the server keeps
    // it open and reads until the client closes (at most 5 s).
    explicit ScriptedServer(std::vector<ServerStep> script) : m_script(std::move(script))
    {
        m_listener = listenOnLoopback(1, m_port);
        if (m_listener >= 0)
            m_thread = std::thread([this] { serve(); });
    }
    ~ScriptedServer()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_listener >= 0)
            close(m_listener);
    }
    ScriptedServer(const ScriptedServer &) = delete;
    ScriptedServer &operator=(const ScriptedServer &) = delete;

    bool listening() const
    {
        return m_listener >= 0;
    }
    int port() const
    {
        return m_port;
    }
    // Everything the client sent; read once the client is done.
    std::string received()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_received;
    }

private:
    // Waits for readability until `limit` ms pass or the test ends.
    bool readable(int fd, int limit)
    {
        for (int waited = 0; waited < limit && !m_stop; waited += 20) {
            pollfd entry{fd, POLLIN, 0};
            if (poll(&entry, 1, 20) > 0)
                return true;
        }
        return false;
    }
    // Reads what is there into m_received; false at the client's close or an error.
    bool readSome(int fd)
    {
        char buffer[4096];
        const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return false;
        m_received.append(buffer, static_cast<size_t>(n));
        return true;
    }
    void serve()
    {
        if (!readable(m_listener, 5000))
            return;
        int fd = accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            return;
        const int one = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        for (const ServerStep &step : m_script) {
            switch (step.kind) {
            case ServerStep::ReadRequest:
                while (m_received.find('\n') == std::string::npos && readable(fd, 2000) &&
                       readSome(fd)) {
                }
                break;
            case ServerStep::Send:
                if (send(fd, step.bytes.data(), step.bytes.size(), MSG_NOSIGNAL) < 0) {
                }
                break;
            case ServerStep::Pause:
                std::this_thread::sleep_for(std::chrono::milliseconds(step.ms));
                break;
            case ServerStep::Reset: {
                const linger abortive{1, 0};
                setsockopt(fd, SOL_SOCKET, SO_LINGER, &abortive, sizeof abortive);
                close(fd);
                return;
            }
            case ServerStep::Close:
                close(fd);
                return;
            }
        }
        while (readable(fd, 5000) && readSome(fd)) {
        }
        close(fd);
    }

    std::vector<ServerStep> m_script;
    int m_listener = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::string m_received;
    std::thread m_thread;
};
