// The benchmark's results and their Markdown report: our engines and every peer side by
// side, each figure also as a ratio to the reference column (Peers::kReference).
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

struct BenchResults {
    std::vector<std::string> peers;              // column order
    std::map<std::string, std::string> families; // peer -> "ours", "library", "command"
    std::set<std::string> passThrough;           // peers that do not stretch
    std::vector<QualityFigures> quality;
    std::vector<SpeedFigures> speed;            // every run
    std::map<std::string, double> instructions; // peer -> per second of output
    std::vector<WholePathRow> wholePath;
    WholePathRamp wholePathRamp;
    std::vector<std::string> setupLines; // machine, versions, settings
};

// One summary value per peer, as the report's first table shows them.
struct Summary {
    double cpuMsPerSecond = kNoFigure; // median over conditions of the median over runs
    double melodyLsdDb = kNoFigure;    // median over conditions
};
Summary summarise(const BenchResults &r, const std::string &peer);

std::string markdownReport(const BenchResults &r, const std::string &title);
