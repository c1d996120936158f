// A disc whose first title is shorter than a second starts in its title menu.
// The engine knows no length until the reader has read into the title, which
// is often not yet the case right after Play: an unknown length is never taken
// for a short one. The check then waits for the length for as long as the
// medium opened at the start still plays its first title, and is made once.
#pragma once

class PlaybackStarter;

class ShortFirstTitleCheck {
public:
    // Right after playback started from the beginning of the medium just
    // opened: decides at once when the length is known.
    void Begin(PlaybackStarter &target);
    // From each idle pass: decides once the first title's length is known;
    // gives up when another medium was opened or another title plays.
    void Follow(PlaybackStarter &target);

private:
    // Calls the title menu for a known length under a second; answers
    // whether the length was known.
    bool Decide(PlaybackStarter &target);

    bool m_pending = false;
    unsigned m_medium = 0;
};
