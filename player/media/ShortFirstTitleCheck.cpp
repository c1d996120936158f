#include "media/ShortFirstTitleCheck.h"

#include "media/PlaybackStarter.h"
#include "media/StartPosition.h"

void ShortFirstTitleCheck::Begin(PlaybackStarter &target)
{
    m_medium = target.OpenedMedium();
    m_pending = !Decide(target);
}

void ShortFirstTitleCheck::Follow(PlaybackStarter &target)
{
    if (!m_pending)
        return;
    if (target.OpenedMedium() != m_medium) {
        m_pending = false;
        return;
    }
    const int title = target.PlayingTitle();
    if (title > 0)
        m_pending = false;
    else if (title == 0)
        m_pending = !Decide(target);
    // Outside a title (a menu, or not in the title yet) the length is not
    // the first title's: wait.
}

bool ShortFirstTitleCheck::Decide(PlaybackStarter &target)
{
    const int ms = target.Duration();
    if (ms <= 0)
        return false;
    if (ms < 1000)
        target.PostEngineEvent(kTitleMenuEvent);
    return true;
}
