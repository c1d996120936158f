// Paces the attempts to open a medium that does not open: each attempt blocks
// the GUI thread (a drive without a disc can take a while to answer), so a
// failed open is tried again only after a pause, not on every idle pass.
#pragma once

#include <cstdint>

class OpenRetryGate {
public:
    static constexpr uint32_t kPauseMs = 1000;

    // Whether an attempt may be made at `nowMs` (a steady clock in ms).
    bool mayTry(uint32_t nowMs) const
    {
        return !m_failed || nowMs - m_failedAt >= kPauseMs;
    }
    // Milliseconds until the next attempt may be made (0: now).
    uint32_t waitMs(uint32_t nowMs) const
    {
        return mayTry(nowMs) ? 0 : kPauseMs - (nowMs - m_failedAt);
    }
    // An attempt that ended at `nowMs` failed.
    void failed(uint32_t nowMs)
    {
        m_failed = true;
        m_failedAt = nowMs;
    }
    // The medium opened, or another one is pending: try at once.
    void reset()
    {
        m_failed = false;
    }

private:
    bool m_failed = false;
    uint32_t m_failedAt = 0;
};
