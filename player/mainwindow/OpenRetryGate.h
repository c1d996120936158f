// Paces the attempts to open a medium that does not open. A drive is tried
// again until a disc is in it, but only after a pause, not on every idle pass:
// each attempt blocks the GUI thread (a drive without a disc can take a while
// to answer). A file or folder that failed will not open by waiting (and a
// failed open may cost the engine memory each time): it is given up until
// another medium is pending.
#pragma once

#include <cstdint>

class OpenRetryGate {
public:
    static constexpr uint32_t kPauseMs = 1000;

    // Whether an attempt may be made at `nowMs` (a steady clock in ms).
    bool mayTry(uint32_t nowMs) const
    {
        return !m_givenUp && (!m_failed || nowMs - m_failedAt >= kPauseMs);
    }
    // Milliseconds until the next attempt may be made (0: now); meaningless
    // once given up.
    uint32_t waitMs(uint32_t nowMs) const
    {
        return mayTry(nowMs) ? 0 : kPauseMs - (nowMs - m_failedAt);
    }
    // An attempt that ended at `nowMs` failed; the next one waits the pause.
    void failed(uint32_t nowMs)
    {
        m_failed = true;
        m_failedAt = nowMs;
    }
    // An attempt failed for good: no more until reset().
    void giveUp()
    {
        m_givenUp = true;
    }
    bool givenUp() const
    {
        return m_givenUp;
    }
    // The medium opened, or another one is pending: try at once.
    void reset()
    {
        m_failed = false;
        m_givenUp = false;
    }

private:
    bool m_failed = false;
    bool m_givenUp = false;
    uint32_t m_failedAt = 0;
};
