/*
 * Gives fixed answers for this build: the supported family at 10.0, version checks that compare a
 * given version, and SSE2 detection through the compiler's CPU checks on x86 only.
 */
#include "platform/SystemChecks.h"

PlatformVersion CurrentPlatformVersion()
{
    return PlatformVersion{true, 10, 0};
}

bool HasSse2()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_cpu_init();
    return __builtin_cpu_supports("sse2");
#else
    return false;
#endif
}

bool IsWindows7OrLater(const PlatformVersion &version)
{
    if (!version.supportedFamily)
        return false;
    // Examples: 6.0 fails, 6.1 and 6.2 pass, and 10.0 passes through major >= 7.
    return version.major >= 7 || (version.major == 6 && version.minor != 0);
}

bool IsVistaOrLater(const PlatformVersion &version)
{
    return version.supportedFamily && version.major >= 6;
}
