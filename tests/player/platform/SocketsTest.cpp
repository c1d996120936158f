// The socket facility: sends that take several calls, peers that are gone or
// stuck, and the request line's bound.
#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <unistd.h>

#include "about/UpdateQuery.h"
#include "platform/Sockets.h"
#include "platform/SteadyClock.h"

namespace {

// The destructor closes only fds[1], because each test gives fds[0] to a TcpConnection. Tests that
// close fds[1] early set it to -1 so it is not closed twice.
struct Pair {
    Pair()
    {
        ok = socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) == 0;
    }
    ~Pair()
    {
        if (fds[1] >= 0)
            close(fds[1]);
    }
    int fds[2] = {-1, -1};
    bool ok = false;
};

TEST(Sockets, SendToAClosedPeerFailsWithoutASignal)
{
    // With the default disposition, a plain write to a closed peer would end the process, so
    // passing shows sendAll fails without raising SIGPIPE.
    std::signal(SIGPIPE, SIG_DFL);
    Pair pair;
    ASSERT_TRUE(pair.ok);
    TcpConnection connection(pair.fds[0]);
    close(pair.fds[1]);
    pair.fds[1] = -1;
    EXPECT_FALSE(connection.sendAll("GET /\n", 6, 300));
    EXPECT_FALSE(SendVersionRequest(connection, "/x", 300));
}

TEST(Sockets, LargeSendGoesOutWholeOverManyCalls)
{
    Pair pair;
    ASSERT_TRUE(pair.ok);
    TcpConnection connection(pair.fds[0]);
    // Four MiB is far more than the socket buffer holds, so sendAll must loop over partial sends
    // while the reader thread drains the other end.
    const std::string data(4 << 20, 'a');
    size_t read = 0;
    std::thread reader([&] {
        char buffer[65536];
        ssize_t n;
        while ((n = recv(pair.fds[1], buffer, sizeof buffer, 0)) > 0)
            read += static_cast<size_t>(n);
    });
    EXPECT_TRUE(connection.sendAll(data.data(), data.size(), 5000));
    // Closing makes the reader's recv return 0, which ends its loop so join returns.
    connection.close();
    reader.join();
    EXPECT_EQ(read, data.size());
}

TEST(Sockets, SendToAPeerThatNeverReadsEndsAtTheLimit)
{
    Pair pair;
    ASSERT_TRUE(pair.ok);
    TcpConnection connection(pair.fds[0]);
    // Sixteen MiB with no reader fills the buffer, and sendAll is expected to give up and return
    // false.
    const std::string data(16 << 20, 'a');
    EXPECT_FALSE(connection.sendAll(data.data(), data.size(), 200));
}

TEST(Sockets, ReceiveReportsDataCloseAndDeadline)
{
    Pair pair;
    ASSERT_TRUE(pair.ok);
    TcpConnection connection(pair.fds[0]);
    char buffer[8];
    // `received` starts at 99 to show that a failed receive resets it to 0.
    size_t received = 99;
    EXPECT_EQ(connection.receive(buffer, sizeof buffer, received, SteadyMilliseconds() + 100),
              ReceiveStatus::Failed);
    EXPECT_EQ(received, 0u);
    ASSERT_EQ(send(pair.fds[1], "abc", 3, 0), 3);
    // A two-byte buffer takes "ab" of "abc". The remaining "c" is still returned after the peer
    // closes, and only the call after that reports Closed.
    EXPECT_EQ(connection.receive(buffer, 2, received, SteadyMilliseconds() + 1000),
              ReceiveStatus::Data);
    EXPECT_EQ(std::string(buffer, received), "ab");
    close(pair.fds[1]);
    pair.fds[1] = -1;
    EXPECT_EQ(connection.receive(buffer, sizeof buffer, received, SteadyMilliseconds() + 1000),
              ReceiveStatus::Data);
    EXPECT_EQ(connection.receive(buffer, sizeof buffer, received, SteadyMilliseconds() + 1000),
              ReceiveStatus::Closed);
}

TEST(Sockets, RequestLineIsBoundedAndExact)
{
    Pair pair;
    ASSERT_TRUE(pair.ok);
    TcpConnection connection(pair.fds[0]);
    // "GET " + path + "\n" and its terminator must fit in 1024 bytes.
    EXPECT_FALSE(SendVersionRequest(connection, std::string(1019, 'p'), 300));
    EXPECT_TRUE(SendVersionRequest(connection, "/" + std::string(1017, 'p'), 300));
    char buffer[2048];
    // MSG_DONTWAIT because the request should already be buffered; if nothing arrived, n <= 0 and
    // the comparison uses an empty string.
    const ssize_t n = recv(pair.fds[1], buffer, sizeof buffer, MSG_DONTWAIT);
    EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0),
              "GET /" + std::string(1017, 'p') + "\n");
}

TEST(Sockets, ServicePortFallsBack)
{
    // A service name the system does not know yields the fallback port given as the third
    // argument.
    EXPECT_EQ(ServicePort("no-such-service-here", "tcp", 80), 80);
}

} // namespace
