// The benchmark's results and their Markdown report: our engines and every peer side by
// side, each figure also as ratios to Rubber Band R3 (Peers::kReference), SoundTouch and the
// cheapest in-process peer, with a table of our CPU against every peer.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Figures.h"

struct WholePathRow {
    std::string setup;                 // e.g. "PvocMulti q2"
    double speed = 1.0;                // playback speed, 0.75 for 75 %
    double cpuMsPerSecond = kNoFigure; // process CPU ms per second of playback, median
    int runs = 0;
    double measuredSpeed = kNoFigure; // stream time over wall time while measured
    double driftMs = kNoFigure;       // sound against the clock after 10 min (ClockDrift)
};

// The player's whole path while the speed ramps from 100 % to 60 % and back.
struct WholePathRamp {
    double longestGapMs = kNoFigure;     // longest run of silence inside the sound
    double largestPhaseJump = kNoFigure; // radians, of the tone
    int runs = 0;
};

// The whole player against mpv on the same title: process CPU (user + system, the X server
// apart) per second of media.
struct PlayerRow {
    std::string player; // e.g. "Lyrandel PvocMulti q2", "mpv scaletempo2"
    std::string output; // e.g. "x11 window 1344x756", "headless"
    double speed = 1.0;
    double cpuMsPerMediaSecond = kNoFigure; // median of the runs
    int runs = 0;
    double mediaPerWall = kNoFigure; // media seconds played per wall second while measured
};

struct BenchResults {
    std::vector<std::string> peers;              // column order
    std::map<std::string, std::string> families; // peer -> "ours", "library", "command"
    std::set<std::string> passThrough;           // peers that do not stretch
    std::vector<QualityFigures> quality;
    std::vector<SpeedFigures> speed;            // every run
    std::map<std::string, double> instructions; // peer -> per second of output
    std::vector<WholePathRow> wholePath;
    WholePathRamp wholePathRamp;
    std::vector<PlayerRow> players;
    std::vector<std::string> playerNotes;
    std::vector<std::string> setupLines;  // machine, versions, settings
    std::vector<std::string> headerLines; // paragraphs under the title
};

// One summary value per peer, as the report's first table shows them.
struct Summary {
    // Median over conditions and speed inputs of the median over runs.
    double cpuMsPerSecond = kNoFigure;
    double melodyLsdDb = kNoFigure; // median over conditions
};
Summary summarise(const BenchResults &r, const std::string &peer);

// The columns the summary gives ratios to: the reference, SoundTouch, and the in-process
// peer of least CPU (other than ours and those two); fewer when absent.
std::vector<std::string> ratioColumns(const BenchResults &r);

std::string markdownReport(const BenchResults &r, const std::string &title);
