// Runs every input through one peer under one condition and measures the result.
#pragma once

#include <string>

#include "Figures.h"
#include "Peer.h"

struct QualityOptions {
    double toneSeconds = 1.5;     // each sine, the chord and the panned signal
    double tailSeconds = 0.5;     // silence after every input
    std::string workDir = "/tmp"; // files of the whole-command peers
};

QualityFigures measureQuality(const Peer &peer, const Condition &condition,
                              const QualityOptions &options);
