// Processor and system checks made at start-up. The version checks take the
// version as an argument so that every answer can be tried on any machine.
#pragma once

// A system version in the terms the checks were written for: the platform
// family that the player supports, and a major.minor version within it.
struct PlatformVersion {
    bool supportedFamily;
    int major;
    int minor;
};

// The running system. Every system this build runs on is a supported one; it
// answers as family member 10.0, the newest level the checks know.
PlatformVersion CurrentPlatformVersion();

// True when the processor executes SSE2 instructions.
bool HasSse2();

// 6.1 and later of the supported family (the level the player requires).
bool IsWindows7OrLater(const PlatformVersion &version = CurrentPlatformVersion());

// 6.0 and later of the supported family (picks the video output).
bool IsVistaOrLater(const PlatformVersion &version = CurrentPlatformVersion());
