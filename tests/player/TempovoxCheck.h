// The time-stretch component, without which the media controller cannot come
// up. Every build makes it, so a test that needs it fails at once, naming the
// file, when it is missing.
#pragma once

#include <string>

#include <sys/stat.h>

inline const std::string kTempovox = std::string(LYR_COMPONENTS_DIR) + "/Tempovox.so";

inline bool haveTempovox()
{
    struct stat info {};
    return stat(kTempovox.c_str(), &info) == 0;
}

#define REQUIRE_TEMPOVOX()                                                                         \
    ASSERT_TRUE(haveTempovox()) << "the time-stretch component is missing: " << kTempovox
