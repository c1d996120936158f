// Engine events are stamped with the wall-clock time they were sent. Those
// stamped more than this many seconds away from now (either way) are stale
// and dropped.
#pragma once

constexpr long long kEngineEventWindowSeconds = 3;

inline bool EngineEventIsCurrent(long long nowSeconds, long long eventSeconds)
{
    const long long distance =
        nowSeconds > eventSeconds ? nowSeconds - eventSeconds : eventSeconds - nowSeconds;
    return distance <= kEngineEventWindowSeconds;
}
