// What the start-position decision drives once a medium has opened: the main
// window implements it over its media controller; tests record the calls.
#pragma once

class PlaybackStarter {
public:
    virtual ~PlaybackStarter() = default;

    // The open disc has this title and chapter (both counted from 0).
    virtual bool HasTitleChapter(int title, int chapter) = 0;
    // The current title and chapter the window follows.
    virtual void SetCurrentTitle(int title, int chapter) = 0;
    // Opens the pending medium again at a title and chapter.
    virtual bool OpenMedia(int title, int chapter) = 0;
    virtual void SetSeekStyle(int choice) = 0;
    virtual void SetSubtitleStream(int channel) = 0;
    virtual void SetAudioStream(int channel) = 0;
    // Starts playback at ms of the medium just opened.
    virtual bool StartAtTime(int ms) = 0;
    virtual void Play() = 0;
    // Length of what plays, in ms; 0 when unknown.
    virtual int Duration() = 0;
    // The title playing, from 0; -1 outside a title (a DVD menu). A file
    // plays title 0.
    virtual int PlayingTitle() = 0;
    // Changes with every medium opened, a disc opened again included.
    virtual unsigned OpenedMedium() = 0;
    virtual void PostEngineEvent(int type) = 0;
};
