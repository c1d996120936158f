// The PNG plot of speed against quality: one dot per peer, CPU per second of output on a
// log scale across, the melody's log-spectral distance to its true reference down.
#pragma once

#include <string>

#include "Report.h"

bool writeSpeedQualityPlot(const BenchResults &r, const std::string &path);
