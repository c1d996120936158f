// A stretcher run as a whole command on a WAV file: sox's tempo effect or ffmpeg's atempo
// filter. The file is written and read outside the timing; the figure is the command's own
// CPU time (user + system of the child), start-up included.
#pragma once

#include <string>
#include <vector>

#include "Audio.h"
#include "Stretcher.h"

// ffmpeg's filter chain for a setup: "asetrate, aresample" for the pitch, then atempo,
// chained in steps of 0.5 below 0.5 (atempo's lower limit). The command and the in-process
// peer use the same chain.
std::string ffmpegTempoChain(const StretchSetup &setup);

class CommandPeer {
public:
    enum class Tool { SoxTempo, FfmpegAtempo };

    explicit CommandPeer(Tool tool);

    // The tool is on the PATH.
    bool available() const;
    // The command line for one file: sox "tempo 1/factor" with "pitch cents" when shifted;
    // ffmpeg with ffmpegTempoChain.
    std::vector<std::string> arguments(const std::string &in, const std::string &out,
                                       const StretchSetup &setup) const;
    // Stretches `in` through files under workDir; *cpuSeconds gets the child's CPU time.
    bool run(const Audio &in, const StretchSetup &setup, const std::string &workDir, Audio *out,
             double *cpuSeconds) const;

private:
    Tool m_tool;
};
