#include "platform/PriorityBooster.h"

#include <cerrno>

#include <sys/resource.h>

// Linux applies these calls to the calling thread; the booster is made on the
// GUI thread before the engine starts its threads, which inherit the value.
PriorityBooster::PriorityBooster() : m_previous(0), m_raised(false)
{
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, 0);
    if (current == -1 && errno != 0)
        return;
    m_previous = current;
    if (current <= kRaisedNice)
        return; // already at or above the raised level
    m_raised = setpriority(PRIO_PROCESS, 0, kRaisedNice) == 0;
}

PriorityBooster::~PriorityBooster()
{
    if (m_raised)
        setpriority(PRIO_PROCESS, 0, m_previous);
}
