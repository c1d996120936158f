// The figures one peer gives under one condition. NaN: the figure does not apply or could
// not be measured.
#pragma once

#include <limits>
#include <string>
#include <vector>

struct Condition {
    int rate = 48000;
    double timeFactor = 1.0;
    double semitones = 0.0;
};

constexpr double kNoFigure = std::numeric_limits<double>::quiet_NaN();

struct QualityFigures {
    std::string peer;
    Condition condition;
    bool ok = false;
    // Per Inputs::kSineHz: pitch error (cents), SNR against the fitted sine (dB), level
    // ripple (dB), sounding length against the input's times the factor (ms).
    std::vector<double> sineCents, sineSnrDb, sineRippleDb, sineDurationErrorMs;
    std::vector<double> chordCents;       // per Inputs::kChordHz
    std::vector<double> phaseErrorDeg;    // per Inputs::kPannedHz, absolute
    double latencyMeasuredMs = kNoFigure; // input held back while streaming
    double latencyReportedMs = kNoFigure;
    double clickOffsetMs = kNoFigure;
    double clickJitterMs = kNoFigure;
    double clickSmearMs = kNoFigure;
    double burstRiseMs = kNoFigure;
    double melodyLsdDb = kNoFigure;
    double chirpLsdDb = kNoFigure;
};

struct SpeedFigures {
    std::string peer;
    Condition condition;
    std::string input = "melody"; // SpeedInput's kind name
    bool ok = false;
    double cpuMsPerSecond = kNoFigure; // CPU ms per second of output audio
    std::vector<double> blockMs;       // wall time per block (streaming peers)
    long allocations = -1;             // in the steady state (streaming peers)
    long steadyBlocks = 0;
};
