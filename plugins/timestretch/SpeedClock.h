// SpeedClock: a clock provider that runs the engine's 90 kHz clock at the stretched speed,
// 90000 / ratio ticks per second of wall time at normal speed, so that the picture follows
// the stretched sound (at ratio 2.0 one second of video takes two seconds).
//
// The record starts with the provider slots the engine's clock expects (interface version
// 3); provider() is what the component registers. The engine's threads call the slots, the
// component's audio thread calls setStretch and Start; every value is guarded by the
// clock's own lock. The component that makes a clock owns it while it is in use, and
// Exit, which the engine's clock may also call when it shuts down, only freezes the clock.
//
// Unregistering a clock does not wait for a reader already inside it: the engine's clock
// users read the clock they found registered without any lock the component could take.
// A retired clock is therefore parked, never freed while its engine runs, and the next
// clock for that engine reuses it; the plug-in's class frees an engine's parked clocks when
// the engine disposes of it at its exit, after its streams, ports and clock threads.
//
// A ratio change can also wait for a clock value: the component hands the stretched sound
// on well before it is heard, so the clock takes the new rate only when it reaches the
// first sound stretched at it, and stays in step with what is heard.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "engine/TarvexPlugin.h"

class SpeedClock {
public:
    static constexpr int kPriority = 10;
    static constexpr int kNormalSpeed = 1000000; // the engine's fine speed for 1x; 0 pauses

    // Wall time: a monotonic {seconds, microseconds} pair.
    struct WallTime {
        int32_t seconds;
        int32_t microseconds;
    };
    using TimeSource = std::function<WallTime()>;

    // A clock standing still at 0 (speed 0) at the given ratio. Without a time source it
    // reads the engine's monotonic clock.
    explicit SpeedClock(double ratio = 1.0, TimeSource source = {});
    ~SpeedClock() = default;
    SpeedClock(const SpeedClock &) = delete;
    SpeedClock &operator=(const SpeedClock &) = delete;

    TarvexClockProvider *provider()
    {
        return &m_provider.slots;
    }
    static SpeedClock *fromProvider(TarvexClockProvider *provider);

    // A clock parked for `engine`, or a new one; null when memory runs out. Either runs at
    // `ratio` from `pts` at normal speed.
    static std::unique_ptr<SpeedClock> Unpark(const void *engine, double ratio, int64_t pts);
    // Keeps a clock that `engine` may still be reading until ReleaseParked(engine).
    static void Park(const void *engine, std::unique_ptr<SpeedClock> clock);
    // Frees the clocks parked for `engine`, once it reads none of them any more.
    static void ReleaseParked(const void *engine);

    int GetPriority() const
    {
        return kPriority;
    }
    // Pivots at the current value, then runs at speed (kNormalSpeed is normal); answers speed.
    int SetSpeed(int speed);
    // Sets the value to pts now; speed and ratio stay (a waiting ratio is taken over).
    void Adjust(int64_t pts);
    // Sets the value to pts now and runs at normal speed.
    void Start(int64_t pts);
    // Starts afresh at pts and ratio, dropping the waiting changes, in one step: a reader
    // still inside a reused clock never sees a value between its old and new lives.
    void Restart(double ratio, int64_t pts);
    int64_t GetCurrent();
    void Exit();

    // Pivots at the current value and runs on at 90000 / ratio ticks per second of normal
    // speed. A ratio that is not a positive finite number is ignored.
    // Drops the changes still waiting.
    void setStretch(double ratio);
    // Takes `ratio` over, pivoting, once the clock's value reaches `atValue`; at once when
    // it is there already. Changes wait in the order given; with kMaxWaiting waiting the
    // oldest is taken over now.
    void setStretchAt(double ratio, int64_t atValue);
    static constexpr int kMaxWaiting = 32;

    int speed() const;
    // The ratio in force now.
    double stretch();

private:
    struct Provider {
        TarvexClockProvider slots;
        SpeedClock *owner;
    };

    WallTime now() const;
    // Both with m_lock held.
    int64_t valueAt(const WallTime &t) const;
    void setSpeedLocked(int speed, const WallTime &t);
    // Takes over the waiting changes whose value the clock has reached by t.
    void catchUpLocked(const WallTime &t);
    // Catches up, then takes the last waiting change over now: a value set from outside
    // starts a new timeline that the waiting values no longer belong to.
    void takeOverAllLocked(const WallTime &t);
    void takeOverLocked(double ratio);

    Provider m_provider;
    mutable std::mutex m_lock;
    TimeSource m_source;
    WallTime m_curTime{0, 0};
    int64_t m_curPts = 0;
    int m_speed = 0;
    double m_stretch = 1.0;
    double m_factor = 0.0; // ticks per second of wall time
    struct Waiting {
        double ratio;
        int64_t atValue;
    };
    Waiting m_waiting[kMaxWaiting]{};
    int m_waitingFirst = 0;
    int m_waitingCount = 0;
};
