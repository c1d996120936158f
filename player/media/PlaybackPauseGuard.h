// Stops playback for the length of a scope and starts it again where it stood,
// for changes the engine takes only while stopped.
#pragma once

class MediaController;

class PlaybackPauseGuard {
public:
    explicit PlaybackPauseGuard(MediaController *controller);
    ~PlaybackPauseGuard();
    PlaybackPauseGuard(const PlaybackPauseGuard &) = delete;
    PlaybackPauseGuard &operator=(const PlaybackPauseGuard &) = delete;

private:
    MediaController *m_controller;
    int m_position; // ms
    bool m_wasPlaying;
};
