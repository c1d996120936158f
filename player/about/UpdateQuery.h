// The update check without its windows: one TCP exchange with the maker's
// server and the comparison of the version it answers with the running one.
//
// The exchange: connect, send "GET <path>\n" (no HTTP version, no header
// lines), then read exactly five bytes, "d.d.d". An answer that is shorter
// when the server closes, or longer, is no answer. Each of the three steps
// has its own time limit; the whole check runs on the calling thread.
#pragma once

#include <cstdint>
#include <string>

class TcpConnection;

// Where and how patiently to ask.
struct UpdateServer {
    std::string host;
    // 0: the port of service "http" over "tcp", else 80.
    int port = 0;
    uint32_t connectTimeoutMs = 5000;
    uint32_t sendTimeoutMs = 5000;
    uint32_t receiveTimeoutMs = 5000;
};

// Sends the request line for `path` on a connected socket. False when the
// line does not fit the request buffer (1024 bytes) or the send fails.
bool SendVersionRequest(TcpConnection &connection, const std::string &path, uint32_t timeoutMs);

// Reads the five-byte answer before `timeoutMs` runs out. False when the
// server closes early, sends more than five bytes at once, fails or is
// too slow.
bool ReceiveVersionAnswer(TcpConnection &connection, uint32_t timeoutMs, std::string &answer);

// The whole exchange: true with the five bytes in `answer`, false when no
// answer was had. The socket is closed before this returns.
bool FetchVersionAnswer(const UpdateServer &server, const std::string &path, std::string &answer);

enum class VersionComparison {
    Newer,    // the answer names a later version than the running one
    NotNewer, // the same or an earlier one
    Malformed // characters 0, 2 or 4 of either are not digits
};

// Compares by characters 0, 2 and 4 of each as digits (hundreds, tens,
// units); characters 1 and 3 are not examined.
VersionComparison CompareVersions(const std::string &answer, const std::string &running);

enum class UpdateOutcome { NewVersion, NoNewVersion, Failed };

// Fetch and compare: what the check tells the user.
UpdateOutcome QueryUpdate(const UpdateServer &server, const std::string &path,
                          const std::string &runningVersion);
