/*
 * Runs sox or ffmpeg as a child process on WAV files and reads back the stretched result. run
 * writes the input under workDir with a stem made unique by a counter, builds the command line
 * with arguments (ffmpeg's through ffmpegTempoChain), spawns it with all standard streams on
 * /dev/null, waits for it while collecting its resource usage, then reads the output. Both files
 * are removed whatever the outcome. available only checks that the tool's executable is somewhere
 * on PATH.
 */
#include "CommandPeer.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "Wav.h"

extern char **environ;

namespace {

// Fixed six decimals, so every tool argument has one text form: 0.8 becomes "0.800000".
std::string number(double v)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6f", v);
    return text;
}

// Runs argv with its output sent to /dev/null; false unless it exits with 0.
bool spawnAndWait(const std::vector<std::string> &args, double *cpuSeconds)
{
    // argv points into the strings of args, so args must outlive the spawn; the terminating null
    // is required by posix_spawnp.
    std::vector<char *> argv;
    for (const std::string &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    int status = 0;
    rusage usage{};
    // wait4 reaps the child and returns its own resource usage, so the CPU figure covers this
    // command alone.
    if (wait4(pid, &status, 0, &usage) != pid)
        return false;
    // Filled in even when the command then exits non-zero.
    if (cpuSeconds)
        *cpuSeconds = usage.ru_utime.tv_sec + usage.ru_utime.tv_usec * 1e-6 +
                      usage.ru_stime.tv_sec + usage.ru_stime.tv_usec * 1e-6;
    // A child ended by a signal also counts as failure.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool onPath(const std::string &tool)
{
    const char *path = std::getenv("PATH");
    if (!path)
        return false;
    std::stringstream dirs(path);
    std::string dir;
    // Empty PATH entries are skipped rather than read as the current directory; a file that exists
    // but is not executable does not count.
    while (std::getline(dirs, dir, ':'))
        if (!dir.empty() && access((dir + "/" + tool).c_str(), X_OK) == 0)
            return true;
    return false;
}

} // namespace

CommandPeer::CommandPeer(Tool tool) : m_tool(tool) {}

bool CommandPeer::available() const
{
    return onPath(m_tool == Tool::SoxTempo ? "sox" : "ffmpeg");
}

std::string ffmpegTempoChain(const StretchSetup &setup)
{
    std::string chain;
    // atempo takes speed, the inverse of the time factor: factor 2 gives 0.5.
    double remaining = 1.0 / setup.timeFactor;
    if (setup.semitones != 0.0) {
        // Resampling raises the pitch and the tempo together; atempo takes the tempo back.
        const double pitch = std::pow(2.0, setup.semitones / 12.0);
        chain = "asetrate=" + number(setup.rate * pitch) +
                ",aresample=" + std::to_string(setup.rate) + ",";
        // Example: +12 semitones at factor 1 gives pitch 2, asetrate at twice the rate, and
        // remaining 1 / 2 = 0.5.
        remaining /= pitch;
    }
    // Example: remaining 0.2 gives "atempo=0.5," twice (0.2 to 0.4 to 0.8), then
    // "atempo=0.800000".
    while (remaining < 0.5) {
        chain += "atempo=0.5,";
        remaining /= 0.5;
    }
    chain += "atempo=" + number(remaining);
    return chain;
}

std::vector<std::string> CommandPeer::arguments(const std::string &in, const std::string &out,
                                                const StretchSetup &setup) const
{
    const double tempo = 1.0 / setup.timeFactor;
    if (m_tool == Tool::SoxTempo) {
        std::vector<std::string> args = {"sox", "-q", "-D",    in,           "-b",
                                         "16",  out,  "tempo", number(tempo)};
        if (setup.semitones != 0.0) {
            args.push_back("pitch");
            // sox pitch takes cents, 100 per semitone.
            args.push_back(number(setup.semitones * 100.0));
        }
        return args;
    }
    const std::string chain = ffmpegTempoChain(setup);
    return {"ffmpeg", "-nostdin", "-v",   "error",     "-y", "-i",  in,
            "-af",    chain,      "-c:a", "pcm_s16le", "-f", "wav", out};
}

bool CommandPeer::run(const Audio &in, const StretchSetup &setup, const std::string &workDir,
                      Audio *out, double *cpuSeconds) const
{
    // Atomic, so calls from several threads in one process still get distinct file names.
    static std::atomic<int> counter{0};
    const std::string stem = workDir + "/cmd" + std::to_string(counter++);
    const std::string inPath = stem + "-in.wav", outPath = stem + "-out.wav";
    // Short-circuits: the command does not run if the input was not written, and the output is not
    // read if the command failed.
    bool ok = Wav::write(inPath, in) &&
              spawnAndWait(arguments(inPath, outPath, setup), cpuSeconds) &&
              Wav::read(outPath, out);
    // Runs on every path; removing a file that was never made simply fails.
    std::remove(inPath.c_str());
    std::remove(outPath.c_str());
    return ok;
}
