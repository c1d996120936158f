// The update check's exchange against scripted servers on 127.0.0.1, and the
// comparison of versions.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include <sched.h>

#include "../../support/RunInChild.h"
#include "ScriptedServer.h"
#include "about/ProductVersion.h"
#include "about/UpdateQuery.h"
#include "platform/Sockets.h"

namespace {

const std::string kPath = "/download/versioninfo/lyran_win.txt";
const std::string kRequest = "GET /download/versioninfo/lyran_win.txt\n";

// Short limits so that the failing cases end quickly; the trickle below is
// slower than the receive limit by a wide margin.
UpdateServer loopback(int port, const std::string &host = "127.0.0.1")
{
    UpdateServer server;
    server.host = host;
    server.port = port;
    server.connectTimeoutMs = 300;
    server.sendTimeoutMs = 300;
    // Trickle sends its five bytes 150 ms apart, so the last one comes about 750 ms after the
    // request, far past this 300 ms limit; that case expects no answer.
    server.receiveTimeoutMs = 300;
    return server;
}

// One row of the exchange table: a server script, the host name handed to the client, and whether
// exactly "1.5.2" must come back.
struct ExchangeCase {
    const char *name;
    std::vector<ServerStep> script;
    const char *host;
    bool answered; // false: no answer, the user sees the failure message
};

// Google Test finds this overload by argument lookup and prints only the case name, not the
// script, in failure messages.
void PrintTo(const ExchangeCase &c, std::ostream *os)
{
    *os << c.name;
}

class Exchange : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(Exchange, AnswersOnlyExactlyFiveBytes)
{
    const ExchangeCase &c = GetParam();
    ScriptedServer server(c.script);
    ASSERT_TRUE(server.listening());
    std::string answer;
    const bool answered = FetchVersionAnswer(loopback(server.port(), c.host), kPath, answer);
    EXPECT_EQ(answered, c.answered);
    // A failed fetch must leave `answer` empty, not holding the bytes that arrived before the
    // failure.
    EXPECT_EQ(answer, c.answered ? "1.5.2" : "");
    // Only scripts that begin by reading have recorded the request; AcceptThenClose closes at
    // once. received() joins the server thread, so for held-open scripts this waits until the
    // client closes, or at most 5 s.
    if (c.script.front().kind == ServerStep::ReadRequest) {
        EXPECT_EQ(server.received(), kRequest);
    }
}

// Reads the request, then sends one byte after each pause: for "1.5.2" and 150 that is 1 + 5 × 2 =
// 11 steps.
std::vector<ServerStep> trickle(const std::string &bytes, int gapMs)
{
    std::vector<ServerStep> script{readRequest()};
    for (char c : bytes) {
        script.push_back(pause(gapMs));
        script.push_back(sendBytes(std::string(1, c)));
    }
    return script;
}

// The name lambda turns each case name into the test's suffix. The answering cases all send
// exactly "1.5.2", whole or in parts, closed or held open; the others send fewer bytes, a line
// end, 2000 bytes, nothing, a trickle, or a reset.
INSTANTIATE_TEST_SUITE_P(
    Scripts, Exchange,
    ::testing::Values(
        ExchangeCase{"FiveBytesThenClose",
                     {readRequest(), sendBytes("1.5.2"), closeNow()},
                     "127.0.0.1",
                     true},
        ExchangeCase{"ByName", {readRequest(), sendBytes("1.5.2"), closeNow()}, "localhost", true},
        ExchangeCase{"InThreeParts",
                     {readRequest(), sendBytes("1"), pause(30), sendBytes(".5"), pause(30),
                      sendBytes(".2"), closeNow()},
                     "127.0.0.1",
                     true},
        ExchangeCase{"FiveBytesHeldOpen", {readRequest(), sendBytes("1.5.2")}, "127.0.0.1", true},
        ExchangeCase{
            "ShortThenClose", {readRequest(), sendBytes("1.5"), closeNow()}, "127.0.0.1", false},
        ExchangeCase{"AcceptThenClose", {closeNow()}, "127.0.0.1", false},
        ExchangeCase{
            "WithLineEnd", {readRequest(), sendBytes("1.5.2\r\n"), closeNow()}, "127.0.0.1", false},
        ExchangeCase{
            "WithLineEndHeldOpen", {readRequest(), sendBytes("1.5.2\r\n")}, "127.0.0.1", false},
        ExchangeCase{"TwoThousandBytes",
                     {readRequest(), sendBytes("1.5.2" + std::string(1995, 'x')), closeNow()},
                     "127.0.0.1",
                     false},
        ExchangeCase{"Silence", {readRequest()}, "127.0.0.1", false},
        ExchangeCase{"Trickle", trickle("1.5.2", 150), "127.0.0.1", false},
        ExchangeCase{"Reset", {readRequest(), resetNow()}, "127.0.0.1", false}),
    [](const auto &info) { return std::string(info.param.name); });

// The port was free a moment ago and is closed again, so the connection is refused.
TEST(Exchange, NothingListeningFails)
{
    int port = 0;
    const int fd = listenOnLoopback(1, port);
    ASSERT_GE(fd, 0);
    close(fd);
    std::string answer;
    EXPECT_FALSE(FetchVersionAnswer(loopback(port), kPath, answer));
}

TEST(Exchange, ListenerThatNeverAcceptsCostsOnlyTheConnectLimit)
{
    int port = 0;
    // Backlog 0 makes the queue hold at most the first connection, which nobody accepts.
    const int listener = listenOnLoopback(0, port);
    ASSERT_GE(listener, 0);
    Ipv4Address address;
    ASSERT_TRUE(ResolveIpv4("127.0.0.1", address));
    // The first connection fills the queue; the next one is never answered.
    TcpConnection first;
    ASSERT_TRUE(first.connect(address, port, 1000));
    TcpConnection second;
    // The second connect is given the same 300 ms that loopback() grants, so the fetch below fails
    // after about that limit instead of waiting.
    EXPECT_FALSE(second.connect(address, port, 300));
    std::string answer;
    EXPECT_FALSE(FetchVersionAnswer(loopback(port), kPath, answer));
    close(listener);
}

// Name lookups in a child with a network of its own (loopback only, down):
// nothing the resolver tries can leave the machine.
std::string isolateNetwork()
{
    // A plain network namespace needs privileges. The combined call also makes a user namespace,
    // which lets an unprivileged process create the network one. The empty string means success;
    // otherwise the reason is returned.
    if (unshare(CLONE_NEWNET) == 0 || unshare(CLONE_NEWUSER | CLONE_NEWNET) == 0)
        return "";
    return std::string("no network namespace: ") + std::strerror(errno);
}

TEST(Resolve, NumericAddressIsTakenAsWrittenAndUnknownNameFails)
{
    const std::string failed = runInChild(
        [](ChildReport &report, const std::string &) {
            Ipv4Address address;
            // 192.0.2.1 has no name anywhere; looking it up would fail.
            report.expect(ResolveIpv4("192.0.2.1", address), "numeric address not taken");
            // The resolved address is kept in network order, so it is compared with htonl of the
            // host-order value.
            report.expect(address.networkOrder == htonl(0xC0000201u), "wrong address");
            report.expect(!ResolveIpv4("nohost.invalid", address), "unknown name resolved");
            report.expect(!ResolveIpv4("", address), "empty name resolved");
            std::string answer;
            // The port does not matter, because the name never resolves.
            UpdateServer server = loopback(0, "nohost.invalid");
            report.expect(!FetchVersionAnswer(server, kPath, answer), "answer from no host");
        },
        isolateNetwork, ChildRights::TheTests);
    EXPECT_EQ(failed, "");
}

struct ComparisonCase {
    const char *answer;
    VersionComparison expected;
};

void PrintTo(const ComparisonCase &c, std::ostream *os)
{
    *os << '"' << c.answer << '"';
}

class Comparison : public ::testing::TestWithParam<ComparisonCase> {};

// The table expects "1-5-2" to count as Newer, while "1.x.2", "Error" and the empty answer are
// Malformed.
TEST_P(Comparison, AgainstTheRunningVersion)
{
    EXPECT_EQ(CompareVersions(GetParam().answer, kProductVersion), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Answers, Comparison,
                         ::testing::Values(ComparisonCase{"1.5.2", VersionComparison::Newer},
                                           ComparisonCase{"2.0.0", VersionComparison::Newer},
                                           ComparisonCase{"1-5-2", VersionComparison::Newer},
                                           ComparisonCase{"1.5.1", VersionComparison::NotNewer},
                                           ComparisonCase{"1.4.9", VersionComparison::NotNewer},
                                           ComparisonCase{"0.9.9", VersionComparison::NotNewer},
                                           ComparisonCase{"Error", VersionComparison::Malformed},
                                           ComparisonCase{"1.x.2", VersionComparison::Malformed},
                                           ComparisonCase{"", VersionComparison::Malformed}));

// QueryUpdate chains the fetch and the comparison. A short answer and a malformed one both end as
// Failed, the same as no answer.
TEST(Query, OutcomeFollowsAnswer)
{
    const struct {
        std::vector<ServerStep> script;
        UpdateOutcome outcome;
    } cases[] = {
        {{readRequest(), sendBytes("1.5.2"), closeNow()}, UpdateOutcome::NewVersion},
        {{readRequest(), sendBytes("1.5.1"), closeNow()}, UpdateOutcome::NoNewVersion},
        {{readRequest(), sendBytes("Error"), closeNow()}, UpdateOutcome::Failed},
        {{readRequest(), sendBytes("1.5"), closeNow()}, UpdateOutcome::Failed},
    };
    for (const auto &c : cases) {
        ScriptedServer server(c.script);
        // These cases have no names, so the failure message shows script[1], which is the
        // sendBytes step in every row.
        EXPECT_EQ(QueryUpdate(loopback(server.port()), kPath, kProductVersion), c.outcome)
            << c.script[1].bytes;
    }
}

} // namespace
