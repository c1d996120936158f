// Whether the time-stretch component is built. The media controller cannot come
// up without it, so the tests that need it skip until it is there.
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
    if (!haveTempovox())                                                                           \
    GTEST_SKIP() << "needs the time-stretch component, not built yet: " << kTempovox
