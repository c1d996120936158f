#include "media/PlaybackPauseGuard.h"

#include "media/MediaController.h"

PlaybackPauseGuard::PlaybackPauseGuard(MediaController *controller)
    : m_controller(controller), m_position(0), m_wasPlaying(false)
{
    TarvexInstance *instance = controller->Instance();
    if (!instance || TarvexStatus(instance) != TarvexStatusPlaying)
        return;
    m_wasPlaying = true;
    if (!TarvexGetPosition(instance, &m_position))
        m_position = 0;
    TarvexStopPlayback(instance);
}

PlaybackPauseGuard::~PlaybackPauseGuard()
{
    if (m_wasPlaying)
        m_controller->PlayFromTime(m_position, true);
}
