// 16-bit PCM WAV files, for the peers that run as whole commands.
#pragma once

#include <string>

#include "Audio.h"

namespace Wav {

bool write(const std::string &path, const Audio &a);
// Reads 16-bit PCM; false for anything else.
bool read(const std::string &path, Audio *a);

} // namespace Wav
