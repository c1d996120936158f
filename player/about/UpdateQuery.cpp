/*
 * Does the update exchange and the version comparison. QueryUpdate calls FetchVersionAnswer, which
 * resolves the host, connects, sends through SendVersionRequest and reads through
 * ReceiveVersionAnswer, stopping at the first step that fails. CompareVersions then turns both
 * version strings into three-digit numbers.
 */
#include "about/UpdateQuery.h"

#include <cstdio>

#include "platform/Sockets.h"
#include "platform/SteadyClock.h"

namespace {

constexpr size_t kAnswerLength = 5;
constexpr size_t kRequestCapacity = 1024;

// The number a version stands for, -1 when a place is not a digit.
int versionNumber(const std::string &text)
{
    if (text.size() < kAnswerLength)
        return -1;
    int value = 0;
    // For "1.3.0" this gives 130 and for "1.2.9" 129, so the answer compares as newer; characters
    // past the fifth are not read.
    for (size_t place : {0, 2, 4}) {
        const char c = text[place];
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

} // namespace

bool SendVersionRequest(TcpConnection &connection, const std::string &path, uint32_t timeoutMs)
{
    char request[kRequestCapacity];
    const int length = std::snprintf(request, sizeof request, "GET %s\n", path.c_str());
    // A negative length is a format error, and one of 1024 or more means the line was cut. "GET "
    // and the newline add five bytes, so a path longer than 1018 bytes is refused.
    if (length < 0 || static_cast<size_t>(length) >= sizeof request)
        return false;
    return connection.sendAll(request, static_cast<size_t>(length), timeoutMs);
}

bool ReceiveVersionAnswer(TcpConnection &connection, uint32_t timeoutMs, std::string &answer)
{
    answer.clear();
    // One deadline serves every receive, so an answer arriving in pieces must be whole within the
    // single limit.
    const uint32_t deadline = SteadyMilliseconds() + timeoutMs;
    // Room for one byte past the answer, so that a longer answer shows itself.
    char buffer[kAnswerLength + 1];
    size_t total = 0;
    while (total < kAnswerLength) {
        size_t received = 0;
        const ReceiveStatus status =
            connection.receive(buffer + total, sizeof buffer - total, received, deadline);
        if (status != ReceiveStatus::Data)
            return false;
        total += received;
    }
    // Six bytes in the buffer means the server sent more than the answer.
    if (total != kAnswerLength)
        return false;
    answer.assign(buffer, total);
    return true;
}

bool FetchVersionAnswer(const UpdateServer &server, const std::string &path, std::string &answer)
{
    answer.clear();
    Ipv4Address address;
    if (!ResolveIpv4(server.host, address))
        return false;
    const int port = server.port > 0 ? server.port : ServicePort("http", "tcp", 80);
    TcpConnection connection;
    return connection.connect(address, port, server.connectTimeoutMs) &&
           SendVersionRequest(connection, path, server.sendTimeoutMs) &&
           ReceiveVersionAnswer(connection, server.receiveTimeoutMs, answer);
}

VersionComparison CompareVersions(const std::string &answer, const std::string &running)
{
    const int remote = versionNumber(answer);
    const int local = versionNumber(running);
    if (remote < 0 || local < 0)
        return VersionComparison::Malformed;
    return remote > local ? VersionComparison::Newer : VersionComparison::NotNewer;
}

UpdateOutcome QueryUpdate(const UpdateServer &server, const std::string &path,
                          const std::string &runningVersion)
{
    std::string answer;
    if (!FetchVersionAnswer(server, path, answer))
        return UpdateOutcome::Failed;
    switch (CompareVersions(answer, runningVersion)) {
    case VersionComparison::Newer:
        return UpdateOutcome::NewVersion;
    case VersionComparison::NotNewer:
        return UpdateOutcome::NoNewVersion;
    case VersionComparison::Malformed:
        break;
    }
    return UpdateOutcome::Failed;
}
