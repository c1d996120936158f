// A stand-in for the main window and its controller in the start-position
// rules: records the calls it gets, in order, as text.
#pragma once

#include <string>
#include <vector>

#include "media/PlaybackStarter.h"

// Each command appends one line to calls, such as "Open 2 3". The queries answer from the public
// fields, which a test sets before it starts playback.
class RecordingStarter : public PlaybackStarter {
public:
    std::vector<std::string> calls;
    // HasTitleChapter accepts only t in [0, titles) and c in [0, chapters), so title 7 or chapter
    // 5 is lacking.
    int titles = 3; // the disc has titles 0..2 with chapters 0..4
    int chapters = 5;
    int duration = 6000; // 0: not known yet
    int title = 0;
    unsigned medium = 1;
    bool openSucceeds = true;

    bool HasTitleChapter(int t, int c) override
    {
        return t >= 0 && t < titles && c >= 0 && c < chapters;
    }
    void SetCurrentTitle(int t, int c) override
    {
        add("Current", t, c);
    }
    bool OpenMedia(int t, int c) override
    {
        add("Open", t, c);
        return openSucceeds;
    }
    void SetSeekStyle(int s) override
    {
        add("SeekStyle", s);
    }
    void SetSubtitleStream(int c) override
    {
        add("Subtitle", c);
    }
    void SetAudioStream(int c) override
    {
        add("Audio", c);
    }
    bool StartAtTime(int ms) override
    {
        add("StartAt", ms);
        return true;
    }
    void Play() override
    {
        calls.push_back("Play");
    }
    int Duration() override
    {
        return duration;
    }
    int PlayingTitle() override
    {
        return title;
    }
    unsigned OpenedMedium() override
    {
        return medium;
    }
    void PostEngineEvent(int type) override
    {
        add("Event", type);
    }

private:
    // -100 marks a missing second number, so one-argument calls read like "Subtitle 0".
    void add(const char *what, int a, int b = -100)
    {
        std::string s = std::string(what) + " " + std::to_string(a);
        if (b != -100)
            s += " " + std::to_string(b);
        calls.push_back(s);
    }
};
