// Raises the scheduling priority of the process for the player's lifetime and
// puts the previous one back when destroyed. Without the right to raise it the
// raise fails silently and nothing is restored.
#pragma once

class PriorityBooster {
public:
    PriorityBooster();
    ~PriorityBooster();
    PriorityBooster(const PriorityBooster &) = delete;
    PriorityBooster &operator=(const PriorityBooster &) = delete;

    bool raised() const
    {
        return m_raised;
    }
    int previous() const
    {
        return m_previous;
    }

    // The nice value the booster asks for: one class above normal.
    static constexpr int kRaisedNice = -5;

private:
    int m_previous;
    bool m_raised;
};
