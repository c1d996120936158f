/*
 * Stops a playing controller when constructed, keeping its position (0 when unknown), and plays
 * from there when destroyed; does nothing if it was not playing.
 */
#include "media/PlaybackPauseGuard.h"

#include "media/MediaController.h"

PlaybackPauseGuard::PlaybackPauseGuard(MediaController *controller)
    : m_controller(controller), m_position(0), m_wasPlaying(false)
{
    if (!controller->IsPlaying())
        return;
    m_wasPlaying = true;
    if (!controller->GetPosition(&m_position))
        m_position = 0;
    controller->StopPlayback();
}

PlaybackPauseGuard::~PlaybackPauseGuard()
{
    if (m_wasPlaying)
        m_controller->PlayFromTime(m_position, true);
}
