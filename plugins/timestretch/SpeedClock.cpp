// Speed clock.
// 1. The value is a pivot (wall time, clock value) plus the wall time since the pivot times
//    `factor`, the ticks per second: speed x 90000 x 1e-6 / ratio.
// 2. Every change of speed or ratio first moves the pivot to now, so the value is
//    continuous across it.
// 3. A ratio change waiting for a value pivots at the wall time the value was reached,
//    computed from the rate before it; every read first takes over the changes due.
#include "SpeedClock.h"

#include <cmath>
#include <new>
#include <utility>
#include <vector>

// Start, Restart and the constructor's callers use kNormalSpeed as 1x, so it must equal the
// engine's normal fine speed; the build fails if the two ever differ.
static_assert(SpeedClock::kNormalSpeed == XINE_FINE_SPEED_NORMAL, "engine's normal speed");

namespace {

// The functions below are the C slots that the engine calls. Each one maps the provider pointer
// back to its SpeedClock through fromProvider and forwards the call.
SpeedClock *owner(TarvexClockProvider *p)
{
    return SpeedClock::fromProvider(p);
}

int getPriority(TarvexClockProvider *p)
{
    return owner(p)->GetPriority();
}

int setSpeed(TarvexClockProvider *p, int speed)
{
    return owner(p)->SetSpeed(speed);
}

void adjust(TarvexClockProvider *p, int64_t pts)
{
    owner(p)->Adjust(pts);
}

void start(TarvexClockProvider *p, int64_t pts)
{
    owner(p)->Start(pts);
}

int64_t getCurrent(TarvexClockProvider *p)
{
    return owner(p)->GetCurrent();
}

void exitClock(TarvexClockProvider *p)
{
    owner(p)->Exit();
}

// The retired clocks, each with the engine that may still read it.
struct Parking {
    std::mutex lock;
    // Entries are keyed by the engine pointer, which is only compared and never dereferenced;
    // several clocks may be parked for the same engine.
    std::vector<std::pair<const void *, std::unique_ptr<SpeedClock>>> clocks;
};

Parking &parking()
{
    // This is a function-local static, so it is built on first use and shared by every clock in
    // the process.
    static Parking p;
    return p;
}

SpeedClock::WallTime engineTime()
{
    struct timeval tv {};
    TarvexGetTime(&tv, nullptr);
    return {static_cast<int32_t>(tv.tv_sec), static_cast<int32_t>(tv.tv_usec)};
}

} // namespace

SpeedClock::SpeedClock(double ratio, TimeSource source) : m_source(std::move(source))
{
    // Every slot is zeroed first, so the slots this clock does not fill stay null.
    m_provider.slots = TarvexClockProvider{};
    m_provider.slots.get_priority = getPriority;
    m_provider.slots.set_fine_speed = setSpeed;
    m_provider.slots.adjust = adjust;
    m_provider.slots.start = start;
    m_provider.slots.get_current = getCurrent;
    m_provider.slots.exit = exitClock;
    m_provider.slots.interface_version = 3;
    // fromProvider relies on this back-pointer and on slots being Provider's first member.
    m_provider.owner = this;
    // A ratio that is not positive or not finite leaves m_stretch at its initial 1.0.
    if (ratio > 0.0 && std::isfinite(ratio))
        m_stretch = ratio;
    // Speed 0 sets the pivot to now and m_factor to 0, so a new clock stands still at value 0
    // until Start or Restart.
    SetSpeed(0);
}

std::unique_ptr<SpeedClock> SpeedClock::Unpark(const void *engine, double ratio, int64_t pts)
{
    std::unique_ptr<SpeedClock> clock;
    {
        Parking &p = parking();
        std::lock_guard<std::mutex> hold(p.lock);
        // Only the first clock parked for this engine is taken; any others stay parked.
        for (auto it = p.clocks.begin(); it != p.clocks.end(); ++it) {
            if (it->first == engine) {
                clock = std::move(it->second);
                p.clocks.erase(it);
                break;
            }
        }
    }
    if (!clock) {
        try {
            clock = std::make_unique<SpeedClock>(ratio);
        } catch (const std::bad_alloc &) {
            return nullptr;
        }
    }
    // A reused clock and a new clock both go through Restart, which resets the value, speed, ratio
    // and waiting list under a single lock.
    clock->Restart(ratio, pts);
    return clock;
}

void SpeedClock::Park(const void *engine, std::unique_ptr<SpeedClock> clock)
{
    if (!clock)
        return;
    Parking &p = parking();
    std::lock_guard<std::mutex> hold(p.lock);
    try {
        p.clocks.emplace_back(engine, std::move(clock));
    } catch (const std::bad_alloc &) {
        // Out of memory: keeping the clock matters more than freeing it.
        (void)clock.release();
    }
}

void SpeedClock::ReleaseParked(const void *engine)
{
    // The clocks are moved out here so that their destructors run when this vector leaves scope,
    // after the parking lock is released.
    std::vector<std::unique_ptr<SpeedClock>> released;
    {
        Parking &p = parking();
        std::lock_guard<std::mutex> hold(p.lock);
        for (auto it = p.clocks.begin(); it != p.clocks.end();) {
            if (it->first == engine) {
                released.push_back(std::move(it->second));
                it = p.clocks.erase(it);
            } else {
                ++it;
            }
        }
    }
}

SpeedClock *SpeedClock::fromProvider(TarvexClockProvider *provider)
{
    // This is valid only for a pointer that provider() returned: because slots is Provider's first
    // member, the two addresses coincide.
    return reinterpret_cast<Provider *>(provider)->owner;
}

SpeedClock::WallTime SpeedClock::now() const
{
    return m_source ? m_source() : engineTime();
}

int64_t SpeedClock::valueAt(const WallTime &t) const
{
    // Seconds and microseconds are subtracted separately and either part may be negative. For
    // example, going from 1.2 s to 2.1 s gives s=1 and us=-100000, so elapsed is 0.9 x m_factor;
    // at m_factor 45000 that is 40500 ticks.
    const int32_t us = t.microseconds - m_curTime.microseconds;
    const int32_t s = t.seconds - m_curTime.seconds;
    const double elapsed = us * m_factor * 0.000001 + s * m_factor;
    return static_cast<int64_t>(static_cast<double>(m_curPts) + elapsed);
}

void SpeedClock::takeOverLocked(double ratio)
{
    m_stretch = ratio;
    // At speed 1000000, ratio 2.0 gives 45000 ticks per second and ratio 0.5 gives 180000.
    m_factor = m_speed * 90000.0 * 0.000001 / m_stretch;
}

void SpeedClock::catchUpLocked(const WallTime &t)
{
    while (m_waitingCount > 0) {
        const Waiting &w = m_waiting[m_waitingFirst];
        // A change whose value the clock has already passed is taken over at once, without moving
        // the pivot.
        if (w.atValue > m_curPts) {
            // A paused clock (m_factor 0) never reaches a future value, so its changes stay queued
            // until the speed is set again.
            if (!(m_factor > 0.0) || valueAt(t) < w.atValue)
                return;
            // The wall time the value was reached, at the rate that ran until then.
            const int64_t pivot = m_curTime.seconds * INT64_C(1000000) + m_curTime.microseconds +
                                  std::llround((w.atValue - m_curPts) / m_factor * 1e6);
            // For example, with the pivot at 10 s and value 0, m_factor 90000 and atValue 45000,
            // the new pivot is 10.5 s at value 45000.
            m_curTime = {static_cast<int32_t>(pivot / 1000000),
                         static_cast<int32_t>(pivot % 1000000)};
            m_curPts = w.atValue;
        }
        takeOverLocked(w.ratio);
        // The queue is a ring of kMaxWaiting entries, so the first index wraps modulo 32.
        m_waitingFirst = (m_waitingFirst + 1) % kMaxWaiting;
        --m_waitingCount;
    }
}

void SpeedClock::takeOverAllLocked(const WallTime &t)
{
    catchUpLocked(t);
    if (m_waitingCount == 0)
        return;
    // The intermediate ratios are dropped; only the newest one survives, and it takes effect at t.
    const double last = m_waiting[(m_waitingFirst + m_waitingCount - 1) % kMaxWaiting].ratio;
    m_waitingCount = 0;
    m_curPts = valueAt(t);
    m_curTime = t;
    takeOverLocked(last);
}

void SpeedClock::setSpeedLocked(int speed, const WallTime &t)
{
    // Changes due by t take effect at their own pivots before the speed changes, which keeps the
    // value continuous.
    catchUpLocked(t);
    m_curPts = valueAt(t);
    m_curTime = t;
    m_speed = speed;
    m_factor = speed * 90000.0 * 0.000001 / m_stretch;
}

int SpeedClock::SetSpeed(int speed)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const WallTime t = now();
    setSpeedLocked(speed, t);
    return speed;
}

void SpeedClock::Adjust(int64_t pts)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const WallTime t = now();
    takeOverAllLocked(t);
    m_curTime = t;
    m_curPts = pts;
}

void SpeedClock::Start(int64_t pts)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const WallTime t = now();
    takeOverAllLocked(t);
    m_curTime = t;
    m_curPts = pts;
    // setSpeedLocked pivots again at t with zero elapsed time, so the value stays at pts while the
    // rate becomes normal.
    setSpeedLocked(kNormalSpeed, t);
}

void SpeedClock::Restart(double ratio, int64_t pts)
{
    std::lock_guard<std::mutex> hold(m_lock);
    const WallTime t = now();
    m_waitingCount = 0;
    m_curTime = t;
    m_curPts = pts;
    m_speed = kNormalSpeed;
    // An invalid ratio falls back to 1.0 here, whereas setStretch ignores it and keeps the old
    // ratio.
    takeOverLocked(ratio > 0.0 && std::isfinite(ratio) ? ratio : 1.0);
}

int64_t SpeedClock::GetCurrent()
{
    std::lock_guard<std::mutex> hold(m_lock);
    const WallTime t = now();
    catchUpLocked(t);
    return valueAt(t);
}

void SpeedClock::Exit()
{
    // The clock freezes at its current value and stays usable; Start or Restart sets it running
    // again.
    SetSpeed(0);
}

void SpeedClock::setStretch(double ratio)
{
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    const WallTime t = now();
    // The clock pivots at the old rate first, so the new ratio applies only from now on.
    setSpeedLocked(m_speed, t);
    m_waitingCount = 0;
    takeOverLocked(ratio);
}

void SpeedClock::setStretchAt(double ratio, int64_t atValue)
{
    if (!(ratio > 0.0) || !std::isfinite(ratio))
        return;
    std::lock_guard<std::mutex> hold(m_lock);
    const WallTime t = now();
    catchUpLocked(t);
    if (m_waitingCount == kMaxWaiting) {
        // No room: the oldest change happens now.
        setSpeedLocked(m_speed, t);
        // When the ring is full, the oldest change is forced in now, at the current value, rather
        // than at its atValue.
        takeOverLocked(m_waiting[m_waitingFirst].ratio);
        m_waitingFirst = (m_waitingFirst + 1) % kMaxWaiting;
        --m_waitingCount;
    }
    m_waiting[(m_waitingFirst + m_waitingCount) % kMaxWaiting] = {ratio, atValue};
    ++m_waitingCount;
    // If the clock has already passed atValue, this second catch-up takes the new change over
    // immediately.
    catchUpLocked(t);
}

int SpeedClock::speed() const
{
    std::lock_guard<std::mutex> hold(m_lock);
    return m_speed;
}

double SpeedClock::stretch()
{
    std::lock_guard<std::mutex> hold(m_lock);
    // Changes that are already due are taken over first, so the caller gets the ratio the clock is
    // running at now.
    catchUpLocked(now());
    return m_stretch;
}
